#include "jobs/console_progress.h"

#include <string>

#include "platform/screen/console.h"

namespace kade {

void ConsoleRecord::Add(int column, int row, uint8_t attr, std::string_view text) {
  const int end = column + static_cast<int>(text.size());
  std::erase_if(texts_, [&](const Text& t) {
    return t.row == row && t.column >= column && t.column + static_cast<int>(t.text.size()) <= end;
  });
  texts_.push_back({column, row, attr, std::string(text)});
}

void ConsoleRows::Write(int column, int row, uint8_t color, std::string_view text, bool lineEnd) const {
  console::TextColor(color);
  console::TextBackground(kJobBackground);
  console::GotoXY(column, row);
  console::Write(text);
  if (record_) record_->Add(column, row, console::TextAttr(), text);
  if (lineEnd) console::WriteLn();
}

void ConsoleRows::Clear(int row, uint8_t color) const {
  Write(column_, row, color, std::string(static_cast<size_t>(width_), ' '), false);
  console::GotoXY(column_, row);
}

namespace {

// The text followed by blanks up to `width`. A row is blanked and written in one write: the
// screen is shown every few tens of milliseconds while the console is written, and a row
// blanked by one write and filled by the next would be shown between the two time after
// time (the job's work lies before the blanking), so that it looked empty all along.
std::string Padded(std::string_view text, int width) {
  std::string padded(text);
  if (static_cast<int>(padded.size()) < width) padded.resize(static_cast<size_t>(width), ' ');
  return padded;
}

}  // namespace

void ConsoleRows::Show(int row, uint8_t color, std::string_view text) const {
  Write(column_, row, color, Padded(text, width_), true);
}

void ConsoleRows::Put(int row, uint8_t color, std::string_view text) const { Write(column_, row, color, text, true); }

void ConsoleRows::ShowAt(int column, int width, int row, uint8_t color, std::string_view text) const {
  Write(column, row, color, Padded(text, width), false);
}

ConsoleTableJobProgress::ConsoleTableJobProgress(ConsoleRows rows, Keys keys, TextSource texts)
    : rows_(rows), keys_(keys), texts_(std::move(texts)) {}

void ConsoleTableJobProgress::JobStarted() {
  rows_.Clear(9, kJobBlack);
  rows_.Clear(10, kJobBlack);
  rows_.Clear(12, kJobBlack);
  rows_.Show(12, kJobBlack, texts_(keys_.started));
  rows_.Show(8, kJobBlue, texts_(keys_.searching));
}

void ConsoleTableJobProgress::Searching() { rows_.Show(8, kJobBlue, texts_(keys_.searching)); }

void ConsoleTableJobProgress::FileFound(std::string_view) { rows_.Show(8, kJobBlue, texts_(keys_.found)); }

void ConsoleTableJobProgress::TableStarted(std::string_view table) {
  rows_.Show(10, kJobBlue, texts_(keys_.tableStarted) + std::string(table) + ".DBF");
}

void ConsoleTableJobProgress::TableFinished(const TableReport& report) {
  if (keys_.tableFinished != 0) rows_.Show(10, kJobBlue, texts_(keys_.tableFinished) + report.table + ".DBF");
}

ConsoleTableJobProgress ConsoleListProgress(TextSource texts, ConsoleRecord* record) {
  return ConsoleTableJobProgress(ConsoleRows(kListColumn, kListWidth, record), {1707, 1705, 1706, 1701, 0},
                                 std::move(texts));
}

ConsoleTableJobProgress ConsoleImportProgress(TextSource texts, ConsoleRecord* record) {
  return ConsoleTableJobProgress(ConsoleRows(kImportColumn, kImportWidth, record), {1603, 1604, 1605, 1601, 1602},
                                 std::move(texts));
}

void ConsoleExtractProgress::JobStarted() {
  rows_.Clear(10, kJobBlack);
  rows_.Clear(9, kJobBlack);
  rows_.Put(9, kJobBlue, "Extraction started:  Record 0");
}

void ConsoleExtractProgress::RecordDone(uint32_t recordNumber) {
  rows_.ShowAt(kExtractNumberColumn, kExtractNumberWidth, 9, kJobBlue, std::to_string(recordNumber));
}

}  // namespace kade
