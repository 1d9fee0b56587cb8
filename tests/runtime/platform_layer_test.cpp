// The platform layers sit below everything: no file under platform/ includes a header of
// common/ or of the programs' own folders; the run time they share is platform/runtime.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_support.h"

namespace kade {
namespace {

TEST(PlatformLayer, IncludesNothingAboveIt) {
  const char* forbidden[] = {"\"common/", "\"engine/", "\"articles/", "\"jobs/", "\"manager/", "\"extractor/"};
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(test::SourceDir() + "/platform")) {
    if (entry.path().extension() != ".h" && entry.path().extension() != ".cpp") continue;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("#include", 0) != 0) continue;
      for (const char* f : forbidden) EXPECT_EQ(line.find(f), std::string::npos) << entry.path() << ": " << line;
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace kade
