#include "door/config.h"

#include <array>

#include "common/atomicfile.h"
#include "engine/convert.h"
#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"

namespace kade {

namespace {

// Everything after the twelve values, written anew by every write (lines 13 to 28).
constexpr std::array<std::string_view, 16> kTrailer = {
    "------------------------------------------------------------------------------",
    "Configuration File of this nice program written by: Dalhoven.",
    "Line  1: Echomail-Board number from the Firm-area.",
    "Line  2: BBS name",
    "Line  3: Sysop's name",
    "Line  4: Echomail-Board number from the BBS-area.",
    "Line  5: MSGBASE Fullpath,  eg: 'c:\\ra\\msgbase\\'",
    "Line  6: Download commando, eg: 'dsz.com CON port 1 sz'",
    "                            or: 'dsz.com CON portx 3F8,5 sz'",
    "Line  7: Fax available = 1",
    "Line  8: BBS Type: 1=RA1.11 , 2=RA2.0x , 3=PROBOARD v2.0x , 4=SBBS v1.17 ",
    "Line  9: BBS Fullpath,  eg: 'c:\\ra\\bin\\'",
    "Line 10: TXT Fullpath,  eg: 'c:\\ra\\kadedoor\\'",
    "Line 11: Netmail Fullpath,  eg: 'c:\\ra\\netmail\\'",
    "Line 12: Logfile with Fullpath,  eg: 'c:\\ra\\log\\bbs.log'",
    "------------------------------------------------------------------------------",
};

std::string Cut(std::string_view text, std::size_t length) { return std::string(text.substr(0, length)); }

// Hands out the lines of a DOS text file the way the door's run time reads them: a line
// ends at CR LF (a lone CR or LF counts too), a Ctrl-Z ends the file, and reading past the
// end gives empty lines.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text.substr(0, text.find('\x1a'))) {}

  // The next line, cut to `length` characters; the rest of the line is skipped.
  std::string Next(std::size_t length) {
    std::size_t end = text_.find_first_of("\r\n", pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string line = Cut(text_.substr(pos_, end - pos_), length);
    pos_ = end;
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return line;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

ConfigRecord& TheConfig() {
  static ConfigRecord config;
  return config;
}

// The engine's whole-number reading is exactly this conversion.
bool ConfigTextToInteger(std::string_view text, int32_t& value) { return ParseInt(text, value); }

uint8_t ConfigTextToByte(std::string_view text) {
  int32_t value = 0;
  ConfigTextToInteger(text, value);
  return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFF);
}

void ParseConfig(std::string_view text, ConfigRecord& config) {
  LineReader in(text);
  config.firmAreaBoard = ConfigTextToByte(in.Next(kConfigTextLength));
  config.bbsName = in.Next(kConfigTextLength);
  config.sysopName = in.Next(kConfigTextLength);
  config.bbsAreaBoard = ConfigTextToByte(in.Next(kConfigTextLength));
  config.messageBasePath = in.Next(kConfigPathLength);
  config.downloadCommand = in.Next(kDownloadCommandLength);
  config.fax = in.Next(kConfigTextLength) == "1" ? 1 : 0;
  int32_t type = 0;
  bool isNumber = ConfigTextToInteger(in.Next(kConfigTextLength), type);
  config.bbsType = isNumber && type >= kBbsRemoteAccess111 && type <= kBbsSuperBbs117 ? static_cast<int16_t>(type)
                                                                                      : int16_t{kBbsRemoteAccess20x};
  config.bbsPath = in.Next(kConfigPathLength);
  config.txtPath = in.Next(kConfigPathLength);
  config.netmailPath = in.Next(kConfigPathLength);
  config.logFile = in.Next(kConfigPathLength);
}

std::vector<std::string> ConfigValueLines(std::string_view text) {
  LineReader in(text);
  std::vector<std::string> lines;
  while (lines.size() < 12 && !in.AtEnd()) lines.push_back(in.Next(std::string::npos));
  return lines;
}

std::string FormatConfig(const ConfigRecord& config) {
  std::string out;
  auto line = [&out](std::string_view text) {
    out.append(text);
    out.append("\r\n");
  };
  line(std::to_string(config.firmAreaBoard));
  line(Cut(config.bbsName, kConfigTextLength));
  line(Cut(config.sysopName, kConfigTextLength));
  line(std::to_string(config.bbsAreaBoard));
  line(Cut(config.messageBasePath, kConfigPathLength));
  line(Cut(config.downloadCommand, kDownloadCommandLength));
  line(config.fax == 1 ? "1" : "0");
  line(std::to_string(config.bbsType));
  line(Cut(config.bbsPath, kConfigPathLength));
  line(Cut(config.txtPath, kConfigPathLength));
  line(Cut(config.netmailPath, kConfigPathLength));
  line(Cut(config.logFile, kConfigPathLength));
  for (std::string_view text : kTrailer) line(text);
  return out;
}

bool ReadConfig(std::string_view fileName, ConfigRecord& config) {
  std::string host;
  // Only a file that is not there gets the defaults; one that is there but cannot be read
  // is an I/O error below, so a sysop's configuration is never overwritten by accident.
  if (dos::ResolveExisting(fileName, host) != 0) {
    config = ConfigRecord{};
    config.fileName = Cut(fileName, kConfigTextLength);
    WriteConfig(config);
    return false;
  }
  std::string text;
  if (ReadWholeFile(fileName, text) != 0) return true;  // I/O checking off: see IoResult
  std::string name = Cut(fileName, kConfigTextLength);
  ParseConfig(text, config);
  config.fileName = name;
  return true;
}

bool ReadConfig(std::string_view fileName) { return ReadConfig(fileName, TheConfig()); }

void WriteConfig(const ConfigRecord& config) { WriteWholeFile(config.fileName, FormatConfig(config)); }

void WriteConfig() { WriteConfig(TheConfig()); }

}  // namespace kade
