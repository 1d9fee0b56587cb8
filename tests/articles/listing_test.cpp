// The list file, compared byte for byte with hand-written expectations: both styles, group
// starts, the 12-line and 56-column cuts, the PICKLIST skip, W and T switching off, both
// note forms, the logo up to its Ctrl-Z, and the tables that are not listed.
#include "articles/listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "articles/import.h"
#include "engine/uniquename.h"
#include "platform/runtime/runtime.h"
#include "tests/support/test_support.h"

namespace kade {
namespace {

namespace fs = std::filesystem;

std::string Texts(uint16_t key) {
  switch (key) {
    case 1709:
      return "KadeDoor article databases";
    case 1710:
      return "End of the article list";
    case 1711:
      return "Tax";
    case 1712:
      return "Warranty";
    case 1713:
      return "months";
    default:
      return "<" + std::to_string(key) + ">";
  }
}

dos::DateTime ListDate() {
  dos::DateTime d;
  d.year = 1995;
  d.month = 3;
  d.day = 7;
  return d;
}

class ListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUniqueClock(&clock_);
    dir_.ChangeInto();
  }
  void TearDown() override { SetUniqueClock(nullptr); }
  std::string Data(const std::string& name) {
    return test::ReadFile(test::SourceDir() + "/tests/data/articles/list/" + name);
  }
  void Fixtures() {
    for (const char* name : {"DBF001.TXT", "DBF002.TXT", "DBF003.TXT", "DBF004.TXT", "LOGO_LST.TXT"})
      test::WriteFile(dir_.File(name), Data(name));
    JobProgress quiet;
    ASSERT_EQ(ImportAllTextFiles(quiet), 4u);
    // Wildcard matches that are not door tables: neither listed nor counted.
    fs::copy_file(dir_.File("DBF001.DBF"), dir_.File("DBF12.DBF"));
    fs::copy_file(dir_.File("DBF001.DBF"), dir_.File("DBFXYZ.DBF"));
  }

  AdvancingClock clock_{ListDate()};
  test::TempDir dir_;
};

// Reports which tables the listing went through.
class Recorder : public JobProgress {
 public:
  void TableFinished(const TableReport& r) override {
    seen += r.table + ":" + r.style + ":" + std::to_string(r.records) + (r.written ? "" : "-") + " ";
  }
  void JobFinished(unsigned count) override { finished = count; }
  std::string seen;
  unsigned finished = 99;
};

TEST_F(ListingTest, BothStylesByteForByte) {
  Fixtures();
  Recorder progress;
  EXPECT_EQ(ListAllDatabases(Texts, progress, ListDate()), 4u);
  EXPECT_EQ(progress.finished, 4u);
  EXPECT_EQ(progress.seen, "DBF001:MEMO:5 DBF002:PICKLIST:5 DBF003:PICKLIST:1 DBF004:memo:0- ");
  std::string expected = Data("KADELST.TXT");
  std::string got = test::ReadFile(dir_.File("KADELST.TXT"));
  EXPECT_EQ(got, expected);
  if (got != expected) {
    // Show the first differing line, to find the fault quickly.
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    std::size_t start = expected.rfind('\n', at == 0 ? 0 : at - 1);
    start = start == std::string::npos ? 0 : start + 1;
    ADD_FAILURE() << "first difference at byte " << at << " in the line starting\n"
                  << expected.substr(start, 80) << "\ngot\n"
                  << got.substr(start, 80);
  }
}

TEST_F(ListingTest, NoTablesNoLogoHeaderAndTrailerOnly) {
  JobProgress quiet;
  EXPECT_EQ(ListAllDatabases(Texts, quiet, ListDate()), 0u);
  EXPECT_EQ(test::ReadFile(dir_.File("KADELST.TXT")), Data("KADELST-EMPTY.TXT"));
}

TEST_F(ListingTest, AFailingTableLeavesTheOldListFile) {
  test::WriteFile(dir_.File("KADELST.TXT"), "old list\r\n");
  test::WriteFile(dir_.File("DBF007.DBF"), "this is not a table");
  JobProgress quiet;
  try {
    ListAllDatabases(Texts, quiet, ListDate());
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 1001);
  }
  EXPECT_EQ(test::ReadFile(dir_.File("KADELST.TXT")), "old list\r\n");
  std::size_t files = 0;
  for (auto& e : fs::directory_iterator(dir_.path())) (void)e, ++files;
  EXPECT_EQ(files, 2u);  // no temporary file left behind
}

// A list file that cannot be written while the logo is copied (a full disk): the run-time
// error comes out, the old list file stays, and the logo's handle is closed all the same.
TEST_F(ListingTest, AFullDiskDuringTheLogoClosesItAndKeepsTheOldList) {
  Fixtures();
  test::WriteFile(dir_.File("LOGO_LST.TXT"), std::string(300000, 'L'));
  test::WriteFile(dir_.File("KADELST.TXT"), "old");
  const int before = test::OpenDescriptors();
  {
    test::FileSizeLimit full(1000);
    JobProgress quiet;
    EXPECT_THROW(ListAllDatabases(Texts, quiet, ListDate()), RunError);
  }
  EXPECT_EQ(test::OpenDescriptors(), before);
  EXPECT_EQ(test::ReadFile(dir_.File("KADELST.TXT")), "old");
}

}  // namespace
}  // namespace kade
