// The transfer record of a dialog, as the dialog's GetData and SetData walk its controls in
// insertion order: an input line's field is a short string of its maximum length (a length
// byte, then that many bytes), a cluster's field a 16-bit little-endian value.
//
// A record is declared field by field in the order of the controls, filled, handed to
// SetData, and read back after GetData by field number. ExecuteWithRecord runs a
// sub-dialog that way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tv/dialogs.h"

namespace kade {

class DialogRecord {
 public:
  // Appends a short-string field of at most maxLength characters holding text (cut).
  DialogRecord& AddText(std::string_view text, std::size_t maxLength);
  // Appends a 16-bit field.
  DialogRecord& AddWord(uint16_t value);

  // Field `index` (0-based, in the order of the Add calls). A text field's length byte
  // beyond its maximum counts as the maximum. Asking a text for a word field or the other
  // way round, or past the last field, is a programming error (std::logic_error).
  std::string Text(std::size_t index) const;
  uint16_t Word(std::size_t index) const;
  std::size_t Fields() const { return fields_.size(); }

  // The bytes for SetData and GetData; Size() must equal the dialog's DataSize().
  void* Data() { return bytes_.data(); }
  const void* Data() const { return bytes_.data(); }
  std::size_t Size() const { return bytes_.size(); }

 private:
  struct Field {
    std::size_t offset;
    std::size_t maxLength;  // 0 for a word
    bool isWord;
  };
  const Field& At(std::size_t index, bool word) const;

  std::vector<Field> fields_;
  std::vector<uint8_t> bytes_;
};

// Fills `dialog` from `record` (SetData): an input line that is not the dialog's current
// view shows its text from its start with nothing selected, so a short number field shows
// "26" rather than its scrolled end.
void FillDialog(tv::TDialog* dialog, const DialogRecord& record);

// Runs `dialog` modally on the desktop with `record` as its data, reads the data back
// unless it was cancelled, destroys the dialog and gives Beep kind 11 after cancel, else
// 10. Returns the command that ended it (cmCancel when it could not be built). A record
// whose size differs from the dialog's DataSize() is a programming error.
uint16_t ExecuteWithRecord(tv::TDialog* dialog, DialogRecord& record);

}  // namespace kade
