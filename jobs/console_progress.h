// The job messages of the database dialogs on the console: the list, import and extraction
// jobs report to a JobProgress (articles/progress.h); these implementations write what the
// job reports straight into the screen buffer at the rows and columns the door's sysops
// know, over the open dialog, and remember what each row last showed so that the dialog can
// write it again when it is drawn anew (jobs/job_dialog.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "articles/progress.h"

namespace kade {

// Console colours of the job messages: black or blue text on light grey.
inline constexpr uint8_t kJobBlack = 0;
inline constexpr uint8_t kJobBlue = 1;
inline constexpr uint8_t kJobBackground = 7;

// The texts written on the console rows of one dialog, oldest first. A text that covers
// earlier ones of its row (a clearing run of blanks, a longer message) replaces them, so
// the record stays as small as what the screen shows. Rows and columns count from 1.
class ConsoleRecord {
 public:
  struct Text {
    int column = 0, row = 0;
    uint8_t attr = 0;
    std::string text;
  };
  void Add(int column, int row, uint8_t attr, std::string_view text);
  const std::vector<Text>& Texts() const { return texts_; }
  void Forget() { texts_.clear(); }

 private:
  std::vector<Text> texts_;
};

// Message rows of one job dialog: every message starts at `column` of its screen row and a
// row is cleared with `width` blanks. Rows and columns count from 1. With a record, every
// text written is added to it.
class ConsoleRows {
 public:
  ConsoleRows(int column, int width, ConsoleRecord* record = nullptr)
      : column_(column), width_(width), record_(record) {}
  // Blanks the row in the colour.
  void Clear(int row, uint8_t color) const;
  // Clears the row and writes the text and a line end, all in the colour, in one write
  // (the text followed by blanks), so that the screen never shows the row cleared alone.
  void Show(int row, uint8_t color, std::string_view text) const;
  // Writes the text and a line end without clearing first.
  void Put(int row, uint8_t color, std::string_view text) const;
  // Writes the text at `column` of the row followed by blanks up to `width` cells, in one
  // write and without a line end (a number that replaces the one before it).
  void ShowAt(int column, int width, int row, uint8_t color, std::string_view text) const;
  int column() const { return column_; }
  int width() const { return width_; }

 private:
  void Write(int column, int row, uint8_t color, std::string_view text, bool lineEnd) const;
  int column_, width_;
  ConsoleRecord* record_;
};

// The list job's messages (column 14, rows cleared with 51 blanks).
inline constexpr int kListColumn = 14, kListWidth = 51;
// The import job's messages (column 20, 46 blanks).
inline constexpr int kImportColumn = 20, kImportWidth = 46;
// The extraction's messages (column 10, 53 blanks; the record number at column 38 of row 9,
// cleared with 28 blanks).
inline constexpr int kExtractColumn = 10, kExtractWidth = 53;
inline constexpr int kExtractNumberColumn = 38, kExtractNumberWidth = 28;

// The list and import jobs on the console: the job's resource strings on rows 8, 10 and 12.
class ConsoleTableJobProgress : public JobProgress {
 public:
  // The resource keys of one job's messages; 0 for a message the job does not show.
  struct Keys {
    uint16_t started;        // row 12, black
    uint16_t searching;      // row 8, blue
    uint16_t found;          // row 8, blue
    uint16_t tableStarted;   // row 10, blue, followed by the table's name and ".DBF"
    uint16_t tableFinished;  // row 10, blue, the same way
  };
  ConsoleTableJobProgress(ConsoleRows rows, Keys keys, TextSource texts);

  void JobStarted() override;
  void Searching() override;
  void FileFound(std::string_view table) override;
  void TableStarted(std::string_view table) override;
  void TableFinished(const TableReport& report) override;

 private:
  ConsoleRows rows_;
  Keys keys_;
  TextSource texts_;
};

// ListAllDatabases' messages: 1707, 1705, 1706, 1701.
ConsoleTableJobProgress ConsoleListProgress(TextSource texts, ConsoleRecord* record = nullptr);
// ImportAllTextFiles' messages: 1603, 1604, 1605, 1601 and 1602.
ConsoleTableJobProgress ConsoleImportProgress(TextSource texts, ConsoleRecord* record = nullptr);

// The extractions on the console: "Extraction started:  Record 0" on row 9, the number
// replaced by each record's number.
class ConsoleExtractProgress : public JobProgress {
 public:
  explicit ConsoleExtractProgress(ConsoleRecord* record = nullptr) : rows_(kExtractColumn, kExtractWidth, record) {}
  void JobStarted() override;
  void RecordDone(uint32_t recordNumber) override;

 private:
  ConsoleRows rows_;
};

}  // namespace kade
