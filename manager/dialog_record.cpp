/*
 * Carries values between a caller and a dialog as one packed block of bytes. AddText and AddWord
 * append fields and note their offsets, FillDialog hands the block to the controls, and Text and
 * Word read the fields back by index. ExecuteWithRecord joins these steps around a modal run.
 */
#include "manager/dialog_record.h"

#include <memory>
#include <stdexcept>

#include "common/utils.h"
#include "platform/dos/bytes.h"
#include "tv/app.h"

namespace kade {

DialogRecord& DialogRecord::AddText(std::string_view text, std::size_t maxLength) {
  // The length is kept in a single byte, hence the limit of 255.
  if (maxLength == 0 || maxLength > 255) throw std::logic_error("a short string holds 1 to 255 characters");
  // The offset is taken before the block grows, so it marks the start of the new field.
  fields_.push_back({bytes_.size(), maxLength, false});
  bytes_.resize(bytes_.size() + 1 + maxLength, 0);
  bytes::PutShortString(&bytes_[fields_.back().offset], maxLength, text);
  return *this;
}

DialogRecord& DialogRecord::AddWord(uint16_t value) {
  fields_.push_back({bytes_.size(), 0, true});
  bytes_.resize(bytes_.size() + 2);
  bytes::PutU16(&bytes_[fields_.back().offset], value);
  return *this;
}

// Asking for a text as a word, or the reverse, throws just like an index past the end.
const DialogRecord::Field& DialogRecord::At(std::size_t index, bool word) const {
  if (index >= fields_.size() || fields_[index].isWord != word)
    throw std::logic_error("no such field in the dialog record");
  return fields_[index];
}

std::string DialogRecord::Text(std::size_t index) const {
  const Field& f = At(index, false);
  return bytes::GetShortString(&bytes_[f.offset], f.maxLength);
}

uint16_t DialogRecord::Word(std::size_t index) const {
  const Field& f = At(index, true);
  return bytes::GetU16(&bytes_[f.offset]);
}

void FillDialog(tv::TDialog* dialog, const DialogRecord& record) {
  if (dialog->DataSize() != record.Size()) throw std::logic_error("the dialog's data does not match its record");
  dialog->SetData(record.Data());
}

// Takes ownership of the dialog on every path. On cancel the record keeps the caller's values.
uint16_t ExecuteWithRecord(tv::TDialog* dialog, DialogRecord& record) {
  std::unique_ptr<tv::TDialog> owned(dialog);
  tv::TProgram* app = tv::TProgram::application;
  if (!app || !tv::TProgram::deskTop) return tv::cmCancel;
  FillDialog(dialog, record);
  // ValidView destroys a dialog that failed to build.
  tv::TView* valid = app->ValidView(owned.release());
  if (!valid) return tv::cmCancel;
  std::unique_ptr<tv::TView> running(valid);
  const uint16_t result = tv::TProgram::deskTop->ExecView(valid);
  // The controls must be read before reset destroys them.
  if (result != tv::cmCancel) valid->GetData(record.Data());
  running.reset();
  Beep(result == tv::cmCancel ? kBeepCancel : kBeepOk);
  return result;
}

}  // namespace kade
