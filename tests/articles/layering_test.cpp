// The article jobs run without a screen: no file of articles/ reaches the screen buffer,
// the console, the terminal, the framework or the dialogs built on them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/test_support.h"

namespace kade {
namespace {

TEST(ArticlesLayer, IncludesNothingOfTheScreen) {
  const char* forbidden[] = {"platform/screen/screen.h", "platform/screen/console.h",
                             "platform/screen/speaker.h", "platform/term/", "platform/tv/", "jobs/"};
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test::SourceDir() + "/articles")) {
    if (entry.path().extension() != ".h" && entry.path().extension() != ".cpp") continue;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("#include", 0) != 0) continue;
      for (const char* f : forbidden)
        EXPECT_EQ(line.find(f), std::string::npos) << entry.path().filename() << ": " << line;
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace kade
