#include "manager/dialog_record.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "common/utils.h"
#include "platform/tv/app.h"
#include "platform/tv/inputline.h"

namespace kade {

DialogRecord& DialogRecord::AddText(std::string_view text, std::size_t maxLength) {
  if (maxLength == 0 || maxLength > 255) throw std::logic_error("a short string holds 1 to 255 characters");
  fields_.push_back({bytes_.size(), maxLength, false});
  const std::size_t length = std::min(text.size(), maxLength);
  bytes_.push_back(static_cast<uint8_t>(length));
  bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
  bytes_.resize(bytes_.size() + (maxLength - length), 0);
  return *this;
}

DialogRecord& DialogRecord::AddWord(uint16_t value) {
  fields_.push_back({bytes_.size(), 0, true});
  bytes_.push_back(static_cast<uint8_t>(value & 0xFF));
  bytes_.push_back(static_cast<uint8_t>(value >> 8));
  return *this;
}

const DialogRecord::Field& DialogRecord::At(std::size_t index, bool word) const {
  if (index >= fields_.size() || fields_[index].isWord != word)
    throw std::logic_error("no such field in the dialog record");
  return fields_[index];
}

std::string DialogRecord::Text(std::size_t index) const {
  const Field& f = At(index, false);
  const std::size_t length = std::min<std::size_t>(bytes_[f.offset], f.maxLength);
  const auto* first = reinterpret_cast<const char*>(bytes_.data() + f.offset + 1);
  return std::string(first, length);
}

uint16_t DialogRecord::Word(std::size_t index) const {
  const Field& f = At(index, true);
  return static_cast<uint16_t>(bytes_[f.offset] | (bytes_[f.offset + 1] << 8));
}

void FillDialog(tv::TDialog* dialog, const DialogRecord& record) {
  if (dialog->DataSize() != record.Size()) throw std::logic_error("the dialog's data does not match its record");
  dialog->SetData(record.Data());
  for (tv::TView* view : dialog->Views())
    if (auto* line = dynamic_cast<tv::TInputLine*>(view); line && !line->GetState(tv::sfSelected)) line->SelectAll(false);
}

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
  if (result != tv::cmCancel) valid->GetData(record.Data());
  running.reset();
  Beep(result == tv::cmCancel ? kBeepCancel : kBeepOk);
  return result;
}

}  // namespace kade
