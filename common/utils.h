// Small routines both programs link: the speaker signal that ends every dialog, file
// existence tests, the path-character test, the XOR scrambler of the control file's
// fields, blank trimming and number formatting. Texts are CP437 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kade {

// The sound switch: Beep sounds only when it is exactly 1. Zero until the program sets it
// (the manager's application object and the extractor both set 1 at start).
extern uint8_t SoundOn;
// The signal kind the submenu editor passes to Beep: 100, a rising sweep.
extern uint16_t AlertKind;

// Signal kinds of Beep.
inline constexpr uint16_t kBeepOk = 10;
inline constexpr uint16_t kBeepCancel = 11;

// The end-of-dialog signal through the current speaker: kind 10 is a blip at 1000 Hz,
// kind 11 at 440 Hz (the speaker switched on 100 times in a row, then off), any other kind
// a sweep from 100 Hz to 2000 Hz in steps of 1 Hz. Nothing when SoundOn is not 1.
void Beep(uint16_t kind);

// The tone of a refused input: 220 Hz for 200 ms, whatever SoundOn says.
void RefusalTone();

// True when a directory search for the name as given (wildcards work, relative to the
// current directory unless it has its own drive or folder) finds a file; folders do not
// count. Never raises an error.
bool FileFound(std::string_view name);

// True when the file can be opened for reading. Never raises an error.
bool FileOpens(std::string_view name);

// The current directory (dos::CurrentDirectory) for a sentence: the host's text in CP437, as
// the sentence is, so that it reads as the host spells it when the sentence is shown.
std::string CurrentFolderText();

// True when every character may stand in a DOS file or path name: letters, digits and
// ! # $ % & ( ) - . : @ \ ^ _ ` { } ~. True for the empty text.
bool ValidPathChars(std::string_view name);

// True when bit n (0 to 7) of value is set; false for any other n.
bool BitIsSet(uint8_t value, int n);

// Each byte of text XOR the key's bytes in turn, the key starting again after its last
// byte. The same call unscrambles; an empty key gives text unchanged. The result may hold
// any byte, so it belongs in fixed-size records, never in text lines.
std::string XorWithKey(std::string_view text, std::string_view key);

// Without leading, trailing, or both, blanks (code 32 only; tabs stay).
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
// TrimRight without a copy: the text without its trailing blanks.
std::string_view TrimRightView(std::string_view text);
std::string TrimBoth(std::string_view text);

// n in decimal, right-aligned in 5 characters ("    7", "65535").
std::string PadNumber5(uint16_t n);
// n in decimal, with a minus sign when negative and no blanks.
std::string NumberText(int32_t n);

}  // namespace kade
