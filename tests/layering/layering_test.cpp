// The rooms of the tree and the one direction their includes may go: a room includes
// itself, the rooms below it and the system's headers, never a room above it. The jobs
// (door/, articles/, engine/, batch/ and the formats) run without a screen: they reach no
// screen buffer, console, speaker, terminal, framework or dialog; the code page is a room of
// its own below the screen. Inside a program, only the application's own files include its application
// header, so no dialog reaches back up to the frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace kade {
namespace {

namespace fs = std::filesystem;

// The project headers a file includes ("room/name.h").
std::vector<std::string> Includes(const fs::path& file) {
  static const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::vector<std::string> out;
  std::ifstream in(file);
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, include)) out.push_back(m[1]);
  return out;
}

// Every .h and .cpp below a folder of the source tree, as paths relative to the tree.
std::vector<std::string> Sources(const std::string& folder) {
  std::vector<std::string> out;
  const fs::path root = test::SourceDir();
  for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
    const auto ext = e.path().extension();
    if (ext == ".h" || ext == ".cpp") out.push_back(fs::relative(e.path(), root).string());
  }
  return out;
}

bool Starts(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

const std::string kCodePage = "platform/codepage/";

struct Room {
  std::string folder;
  std::vector<std::string> may;  // include prefixes besides the room itself
};

const std::vector<Room>& Rooms() {
  static const std::vector<Room> rooms = {
      {"platform/runtime/", {}},
      {"platform/codepage/", {}},
      {"platform/dos/", {"platform/runtime/"}},
      {"platform/screen/", {kCodePage, "platform/runtime/"}},
      {"platform/term/", {"platform/screen/", kCodePage, "platform/runtime/"}},
      {"common/", {"platform/dos/", "platform/screen/", kCodePage, "platform/runtime/"}},
      {"engine/", {"common/", "platform/dos/", "platform/runtime/", kCodePage}},
      {"door/", {"engine/", "common/", "platform/dos/", "platform/runtime/", kCodePage}},
      {"articles/", {"engine/", "common/", "platform/dos/", "platform/runtime/", kCodePage}},
      {"batch/", {"articles/", "door/", "engine/", "common/", "platform/dos/", "platform/runtime/", kCodePage}},
      {"tv/", {"platform/term/", "platform/screen/", kCodePage, "platform/dos/", "platform/runtime/"}},
      {"jobs/", {"articles/", "engine/", "common/", "tv/", "platform/"}},
      {"frame/", {"tv/", "common/", "platform/"}},
      {"manager/",
       {"frame/", "jobs/", "batch/", "articles/", "door/", "engine/", "common/", "tv/", "platform/", "resources/"}},
      {"extractor/",
       {"frame/", "jobs/", "batch/", "articles/", "engine/", "common/", "tv/", "platform/", "resources/"}},
  };
  return rooms;
}

TEST(Layering, EveryRoomIncludesOnlyItselfAndTheRoomsBelowIt) {
  for (const Room& room : Rooms()) {
    const std::vector<std::string> files = Sources(room.folder);
    EXPECT_FALSE(files.empty()) << "no sources in " << room.folder;
    for (const std::string& file : files)
      for (const std::string& inc : Includes(test::SourceDir() + "/" + file)) {
        bool allowed = Starts(inc, room.folder);
        for (const std::string& p : room.may) allowed = allowed || Starts(inc, p);
        EXPECT_TRUE(allowed) << file << " includes " << inc;
      }
  }
}

TEST(Layering, TheJobsRoomsReachNoScreen) {
  // Stated apart from the table above, so that widening a room's list cannot let the
  // screen in by accident.
  for (const std::string folder : {"door", "articles", "engine", "batch"})
    test::ExpectNoIncludes(folder, {"platform/screen/", "platform/term/", "tv/", "jobs/", "frame/"});
}

TEST(Layering, OnlyTheApplicationsOwnFilesIncludeItsHeader) {
  const std::map<std::string, std::set<std::string>> owners = {
      {"manager/app.h", {"manager/app.cpp", "manager/app_main.cpp", "manager/main.cpp"}},
      {"extractor/app.h",
       {"extractor/app.cpp", "extractor/app_main.cpp", "extractor/main.cpp", "extractor/file_choice.cpp"}},
  };
  for (const std::string folder : {"manager", "extractor", "jobs", "frame", "tv"})
    for (const std::string& file : Sources(folder))
      for (const std::string& inc : Includes(test::SourceDir() + "/" + file)) {
        auto it = owners.find(inc);
        if (it != owners.end()) {
          EXPECT_TRUE(it->second.count(file)) << file << " reaches back up to " << inc;
        }
      }
}

TEST(Layering, ToolsFuzzTargetsAndBenchmarksLinkNoProgramLibrary) {
  for (const std::string folder : {"tools", "fuzz", "bench"}) {
    std::ifstream in(test::SourceDir() + "/" + folder + "/CMakeLists.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty()) << folder;
    EXPECT_EQ(text.find("kade_manager"), std::string::npos) << folder;
    EXPECT_EQ(text.find("kade_extractor"), std::string::npos) << folder;
    for (const std::string& file : Sources(folder))
      for (const std::string& inc : Includes(test::SourceDir() + "/" + file))
        EXPECT_FALSE(Starts(inc, "manager/") || Starts(inc, "extractor/")) << file << " includes " << inc;
  }
}

}  // namespace
}  // namespace kade
