// The door configuration file KADE.CFG and its in-memory record.
//
// KADE.CFG is a DOS text file (CR LF lines, no end-of-file mark) of twelve value lines and a
// fixed comment trailer; docs/formats/kade_cfg.md describes it line by line. The manager
// reads it once at start-up into TheConfig(), the configuration dialogs edit the record, and
// WriteConfig writes the whole file back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kade {

inline constexpr std::string_view kConfigFileName = "KADE.CFG";

// Longest texts the fields hold; longer input is cut to these on reading and writing.
inline constexpr std::size_t kConfigTextLength = 255;      // lines 2 and 3, the file name
inline constexpr std::size_t kConfigPathLength = 80;       // lines 5, 9, 10, 11 and 12
inline constexpr std::size_t kDownloadCommandLength = 40;  // line 6

// BBS types of line 8.
enum BbsType : int16_t {
  kBbsRemoteAccess111 = 1,
  kBbsRemoteAccess20x = 2,
  kBbsProBoard20x = 3,
  kBbsSuperBbs117 = 4,
};

// The twelve values in file order, and the name the file was read under.
struct ConfigRecord {
  uint8_t firmAreaBoard = 0;                              // line 1: board of the door's statistics
  std::string bbsName = "The Kade-Door BBS";              // line 2 (never edited by the manager)
  std::string sysopName = "Sysop Name";                   // line 3 (never edited by the manager)
  uint8_t bbsAreaBoard = 0;                               // line 4: the BBS-area echomail board
  std::string messageBasePath = "c:\\ra\\msgbase\\";      // line 5: the Hudson message base folder
  std::string downloadCommand = "dsz.com CON port 1 sz";  // line 6
  uint8_t fax = 0;                                        // line 7: 1 = fax available, else 0
  int16_t bbsType = kBbsRemoteAccess20x;                  // line 8: 1 to 4
  std::string bbsPath = "c:\\ra\\bin\\";                  // line 9
  std::string txtPath = "c:\\ra\\kadedoor\\";             // line 10
  std::string netmailPath = "c:\\ra\\netmail\\";          // line 11
  std::string logFile = "c:\\ra\\log\\bbs.log";           // line 12: the BBS log, full path

  std::string fileName;  // where ReadConfig read it and WriteConfig writes it
};

// The program's one configuration record (defaults until ReadConfig runs).
ConfigRecord& TheConfig();

// The conversion of the number lines (1, 4, 8), also used for numbers typed into the
// configuration and layout dialogs: leading blanks are skipped, then an optionally signed
// decimal number must fill the rest of the text. Returns false (and value 0) for anything
// else: an empty text, letters, trailing blanks, a number beyond 32 bits.
bool ConfigTextToInteger(std::string_view text, int32_t& value);
// The same conversion kept to its low 8 bits, as the board numbers are stored: "300" -> 44,
// "-1" -> 255, "ab" -> 0.
uint8_t ConfigTextToByte(std::string_view text);

// Reads `fileName` into `config` and remembers the name. Returns true when an existing file
// was read. When no file of that name exists, `config` gets the defaults, the file is
// written with them and the result is false. A file that exists but cannot be read is never
// replaced: it raises a run-time I/O error (through CheckIo), as a failing write does.
bool ReadConfig(std::string_view fileName, ConfigRecord& config);
bool ReadConfig(std::string_view fileName);  // into TheConfig()

// Writes the 28 lines of `config` to config.fileName, whole: the old file stays as it was
// when the write fails (run-time I/O error through CheckIo).
void WriteConfig(const ConfigRecord& config);
void WriteConfig();  // TheConfig()

// The complete file text for `config`: twelve value lines and the comment trailer.
std::string FormatConfig(const ConfigRecord& config);
// Fills `config` from file text; every line that is missing reads as an empty text.
void ParseConfig(std::string_view text, ConfigRecord& config);
// The value lines of file text as ParseConfig reads them, uncut: twelve, or fewer when the
// file ends before (ParseConfig reads the missing ones as empty texts).
std::vector<std::string> ConfigValueLines(std::string_view text);

}  // namespace kade
