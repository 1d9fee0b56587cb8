// The page of `kademgr stats --html` as a sysop opens it: the demo's reports rendered by a
// real browser (headless Chromium), whose screenshot must show the page and its charts.
// Skips where no Chromium is installed (KADE_CHROMIUM names another one).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef KADE_HAVE_PNG
#include <png.h>
#endif

#include "tests/support/test_support.h"

namespace kade::test {
namespace {

namespace fs = std::filesystem;

std::string FindChromium() {
  if (const char* set = std::getenv("KADE_CHROMIUM"); set && *set) return set;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin";
  for (size_t at = 0; at <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', at), dirs.size());
    for (const char* name : {"chromium", "chromium-browser"}) {
      const fs::path candidate = fs::path(dirs.substr(at, end - at)) / name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    at = end + 1;
  }
  return "";
}

struct Rgb {
  int r, g, b;
};

// The pixels of an 8-bit PNG as RGB, row by row; empty when it cannot be read.
std::vector<Rgb> ReadPng(const std::string& path, int& width, int& height) {
  std::vector<Rgb> pixels;
#ifdef KADE_HAVE_PNG
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return pixels;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  for (size_t i = 0; i + 2 < bytes.size(); i += 3) pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
#else
  (void)path, (void)width, (void)height;
#endif
  return pixels;
}

bool Near(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 24; }

TEST(E2eStatsPage, ChromiumShowsTheDemosChartsAndTables) {
#ifndef KADE_HAVE_PNG
  GTEST_SKIP() << "built without libpng: the screenshot cannot be read";
#endif
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no Chromium on PATH (install the chromium package, or set KADE_CHROMIUM)";

  // The demo's door folder C:\KADE and message base C:\RA\MSGBASE.
  TempDir root;
  const std::string door = root.File("c/kade"), base = root.File("c/ra/msgbase");
  fs::create_directories(door);
  fs::create_directories(base);
  WriteFile(door + "/KADEMGR.TVR", ReadFile(BinDir() + "/KADEMGR.TVR"));
  ASSERT_EQ(std::system(("'" + BinDir() + "/mkmsgbase' '" + base + "' '" + door + "' >/dev/null").c_str()), 0);
  const ProgramRun stats = RunBuiltProgram(door, "kademgr", {"stats", "--html"}, {"KADE_DRIVES=C=" + root.File("c")});
  ASSERT_EQ(stats.code, 0) << stats.err;
  const std::string page = root.File("usage.html");
  WriteFile(page, stats.out);

  // Headless, with a profile of its own and nothing that reaches out to the network; as
  // root Chromium starts only without its sandbox.
  const std::string shot = root.File("usage.png");
  std::string command = "timeout 120 '" + chromium +
                        "' --headless --disable-gpu --no-first-run --disable-background-networking "
                        "--disable-component-update --disable-sync --disable-quic --hide-scrollbars "
                        "--user-data-dir='" +
                        root.File("profile") + "' --window-size=1000,1400 --screenshot='" + shot + "' " +
                        (geteuid() == 0 ? "--no-sandbox " : "") + "'file://" + page + "' >'" +
                        root.File("chromium.log") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(root.File("chromium.log"));

  int width = 0, height = 0;
  const std::vector<Rgb> pixels = ReadPng(shot, width, height);
  ASSERT_FALSE(pixels.empty()) << "no readable screenshot\n" << ReadFile(root.File("chromium.log"));
  EXPECT_EQ(width, 1000);
  EXPECT_EQ(height, 1400);
  // Not blank: text and cards on the background, and the bars of the charts in their
  // colours (door entries blue, messages orange, orders green).
  const Rgb background = pixels.front();
  size_t drawn = 0, blue = 0, orange = 0, green = 0;
  for (const Rgb& p : pixels) {
    drawn += !Near(p, background);
    blue += Near(p, {0x3a, 0x6e, 0xa8});
    orange += Near(p, {0xe0, 0x89, 0x2b});
    green += Near(p, {0x35, 0x94, 0x5a});
  }
  EXPECT_GT(drawn, pixels.size() / 5) << "the screenshot is nearly blank";
  EXPECT_GT(blue, 10000u);
  EXPECT_GT(orange, 1000u);
  EXPECT_GT(green, 1000u);
}

}  // namespace
}  // namespace kade::test
