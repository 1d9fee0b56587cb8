// Helpers shared by the KADE.CFG and KADE.CTL tests.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace kade::test {

// The fixtures of these tests (tests/data/doorfiles/, made by make_fixtures.py there).
inline std::string DoorFixture(const std::string& name) {
  return ReadFile(SourceDir() + "/tests/data/doorfiles/" + name);
}

// The names in a folder, sorted (to see that no temporary file was left behind).
inline std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kade::test
