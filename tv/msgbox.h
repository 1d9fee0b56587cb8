// The message box: a small dialog with a text and any of the buttons Yes, No, OK and
// Cancel, in the styles warning, error, information and confirmation (the title says
// which). It returns the command of its answer; when it closes it gives the signal of the
// answer through the hook below (the programs make it their Beep: 10 for OK, 11 for any
// other answer).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "tv/views.h"

namespace kade::tv {

constexpr uint16_t mfWarning = 0x0000, mfError = 0x0001, mfInformation = 0x0002, mfConfirmation = 0x0003;
constexpr uint16_t mfYesButton = 0x0100, mfNoButton = 0x0200, mfOKButton = 0x0400, mfCancelButton = 0x0800;
constexpr uint16_t mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton;
constexpr uint16_t mfOKCancel = mfOKButton | mfCancelButton;

// A 40 x 9 box centred on the desktop.
uint16_t MessageBox(std::string_view text, uint16_t options);
uint16_t MessageBoxRect(const TRect& r, std::string_view text, uint16_t options);

// Called with the signal kind when a message box closes: 10 after OK, 11 otherwise.
void SetMessageBoxSignal(std::function<void(uint16_t)> signal);

}  // namespace kade::tv
