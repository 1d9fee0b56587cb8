// The batch progress prints one plain line per table.
#include "articles/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kade {
namespace {

TEST(BatchProgress, OneLinePerTableWithControlBytesAsGlyphs) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  ASSERT_NE(out, nullptr);
  {
    BatchProgress importing("kademgr", BatchProgress::Job::kImport, out);
    TableReport r;
    r.table = "DBF001";
    r.records = 12;
    importing.TableFinished(r);
    // A fresh report, so the first line shows no loss notes and this one shows both; its count of
    // 1 also checks the singular "1 record".
    TableReport lost;
    lost.table = "DBF002";
    lost.records = 1;
    lost.linesAfterCtrlZ = 3;
    lost.lastRecordUnended = true;
    importing.TableFinished(lost);
    BatchProgress listing("kademgr", BatchProgress::Job::kList, out);
    // An ESC sequence that would clear a terminal if it were printed raw.
    r.style = "\x1b[2J";
    r.written = false;
    listing.TableFinished(r);
  }
  // open_memstream sets buffer and size only on a flush or close, so the text is read after this;
  // both printers are already gone by then.
  std::fclose(out);
  std::string text(buffer, size);
  // The stream's buffer belongs to the caller, even after fclose.
  std::free(buffer);
  EXPECT_NE(text.find("kademgr: imported DBF001.TXT into DBF001.DBF: 12 records\n"), std::string::npos);
  EXPECT_NE(text.find("kademgr: imported DBF002.TXT into DBF002.DBF: 1 record; 3 lines after a Ctrl-Z "
                      "(end-of-file mark) ignored; the last record has no end line (@) and was not stored\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  // The three bytes are UTF-8 for U+2190, the left arrow that code page 437 shows for 0x1B.
  EXPECT_NE(text.find("\xe2\x86\x90[2J"), std::string::npos);  // ESC shown as its glyph
}

}  // namespace
}  // namespace kade
