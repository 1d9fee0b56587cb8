// The batch progress prints one plain line per table.
#include "batch/batch_progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "batch/batchjob.h"
#include "platform/codepage/cp437.h"

namespace kade {
namespace {

// A host path in a sentence: UTF-8 to the CP437 that SayBatch shows, "?" without a glyph,
// a byte that is no UTF-8 as it is.
TEST(BatchText, HostTextIsShownAsTheHostSpellsIt) {
  const struct {
    std::string host, cp437;
  } cases[] = {
      {"/srv/bbs/door", "/srv/bbs/door"}, {"/srv/caf\xC3\xA9/\xC3\xA4", "/srv/caf\x82/\x84"},
      {"/srv/\xE6\x97\xA5", "/srv/?"},    {"/srv/\xE4x", "/srv/\xE4x"},
      {"/srv/\xC3", "/srv/\xC3"},
  };
  for (const auto& c : cases) EXPECT_EQ(codepage::Utf8ToCp437(c.host), c.cp437) << c.host;
}

// A line per table; control bytes of a table's text shown as glyphs. Without a terminal
// and -v (cron) only the lines that warn.
TEST(BatchProgress, OneLinePerTableWithControlBytesAsGlyphs) {
  for (bool summaries : {true, false}) {
    SCOPED_TRACE(summaries ? "summaries" : "quiet");
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    ASSERT_NE(out, nullptr);
    {
      BatchProgress importing("kademgr", BatchProgress::Job::kImport, out);
      EXPECT_FALSE(importing.ShowsSummaries()) << "a stream that is no terminal, without -v";
      importing.ShowSummaries(summaries);
      TableReport r;
      r.table = "DBF001";
      r.records = 12;
      importing.TableFinished(r);
      TableReport lost;
      lost.table = "DBF002";
      lost.records = 1;
      lost.findings = {{4, false, "the record from here to the end of the text has no end line (@) and was not stored"},
                       {2, true, "the record has no description lines: the PICKLIST listing skips it"}};
      for (const ImportFinding& f : lost.findings) importing.Finding("DBF002.TXT", f);
      importing.Finding("dbf002.txt", {0, false, "not imported"});
      importing.TableFinished(lost);
      EXPECT_EQ(importing.Problems(), 2u);  // the note is none
      BatchProgress listing("kademgr", BatchProgress::Job::kList, out);
      listing.ShowSummaries(summaries);
      r.style = "\x1b[2J";
      r.written = false;
      listing.TableFinished(r);
    }
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    EXPECT_EQ(text.find("kademgr: imported DBF001.TXT into DBF001.DBF: 12 records\n") != std::string::npos, summaries)
        << text;
    // The note, what the rules do on purpose, is a summary too.
    const std::string note =
        summaries ? "DBF002.TXT:2: note: the record has no description lines: the PICKLIST listing skips it\n" : "";
    EXPECT_NE(text.find("DBF002.TXT:4: the record from here to the end of the text has no end line (@) and was "
                        "not stored\n" +
                        note +
                        "dbf002.txt: not imported\nkademgr: imported DBF002.TXT into DBF002.DBF: "
                        "1 record; some of the text was not stored as written, as told above\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_NE(text.find("\xe2\x86\x90[2J"), std::string::npos);  // ESC shown as its glyph
  }
}

// A paced import of 2,500 records at 100 a second, its text read evenly.
std::string MeterOutput(ImportMeter::Style style) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  double now = 100;
  {
    BatchProgress importing(
        "kademgr", BatchProgress::Job::kImport, out, style, [&now] { return now; },
        [] { return std::string("2027-01-01 03:10:00 "); });
    importing.ShowSummaries(style != ImportMeter::Style::kAuto);
    importing.TableStarted("DBF007");
    for (uint32_t record = 1; record <= 2500; ++record) {
      now += 0.01;
      importing.RecordDone(record);
      importing.TextRead(record * 100ull, 250000);
    }
    TableReport done;
    done.table = "DBF007";
    done.records = 2500;
    importing.TableFinished(done);
  }
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

// Without a terminal (cron): with -v a plain line every 10 seconds with the time in
// front, for a log; without it nothing at all.
TEST(BatchProgress, AnImportWithoutATerminalWritesAPlainLineEveryTenSecondsWithVerbose) {
  EXPECT_EQ(MeterOutput(ImportMeter::Style::kLines),
            "2027-01-01 03:10:00 kademgr: importing DBF007.TXT: 1000 records (40%), about 15 s left\n"
            "2027-01-01 03:10:00 kademgr: importing DBF007.TXT: 2000 records (80%), about 5 s left\n"
            "kademgr: imported DBF007.TXT into DBF007.DBF: 2500 records\n");
  EXPECT_EQ(MeterOutput(ImportMeter::Style::kAuto), "") << "a stream that is no terminal, without -v";
}

TEST(BatchProgress, AnImportOnATerminalRewritesOneBarAndClearsIt) {
  std::string text = MeterOutput(ImportMeter::Style::kBar);
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "only the table's own line ends a line";
  // Four redraws a second, the estimate from the second second on, a bar of 34 columns
  // beside the name on 80 columns (a stream that is no terminal counts as 80).
  EXPECT_NE(text.find("\rDBF007 [" + std::string(34, '.') + "]  25 records\x1b[K"), std::string::npos) << text;
  EXPECT_NE(text.find("\rDBF007 [" + std::string(13, '#') + std::string(21, '.') + "]  1000 records  15 s left\x1b[K"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\r\x1b[Kkademgr: imported DBF007.TXT into DBF007.DBF: 2500 records\n"), std::string::npos);
}

TEST(BatchProgress, TimeLeftInSecondsMinutesOrHours) {
  EXPECT_EQ(ImportMeter::TimeText(44.6), "45 s");
  EXPECT_EQ(ImportMeter::TimeText(250), "4 min 10 s");
  EXPECT_EQ(ImportMeter::TimeText(3600 + 5 * 60 + 20), "1 h 05 min");
  EXPECT_EQ(ImportMeter::TimeText(-3), "0 s");
}

}  // namespace
}  // namespace kade
