// The article jobs run without a screen: no file of articles/ reaches the screen buffer,
// the console, the terminal, the framework or the dialogs built on them.
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace kade {
namespace {

TEST(ArticlesLayer, IncludesNothingOfTheScreen) {
  test::ExpectNoIncludes("articles", {"platform/screen/screen.h", "platform/screen/console.h",
                                      "platform/screen/speaker.h", "platform/term/", "tv/", "jobs/"});
}

}  // namespace
}  // namespace kade
