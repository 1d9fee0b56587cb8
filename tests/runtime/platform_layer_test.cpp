// The platform layers sit below everything: no file under platform/ includes a header of
// common/ or of the programs' own folders; the run time they share is platform/runtime.
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace kade {
namespace {

TEST(PlatformLayer, IncludesNothingAboveIt) {
  test::ExpectNoIncludes("platform",
                         {"\"common/", "\"engine/", "\"articles/", "\"jobs/", "\"manager/", "\"extractor/"});
}

}  // namespace
}  // namespace kade
