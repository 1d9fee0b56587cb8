// mkmsgbase MSGBASE-FOLDER DOOR-FOLDER: lays out the demo's Hudson message base with the
// statistics reports of several BBSes, and the door's KADE.CTL with a menu tree, so that
// the statistics viewer and `kademgr stats` show real numbers on the demo.
//
// The reports go to the firm-area board of the door's KADE.CFG; a door folder without
// KADE.CFG gets one with the default values and firm-area board 10, and a KADE.CFG whose
// firm-area board is 0 (a fresh file's default) gets board 10 too. Existing message-base
// files and an existing KADE.CTL are never overwritten: the tool stops instead.
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "door/config.h"
#include "door/controlfile.h"
#include "platform/runtime/runtime.h"
#include "tools/hudson_writer.h"

namespace {

namespace fs = std::filesystem;
using kade::hudson::Message;

constexpr uint8_t kDefaultFirmBoard = 10;
constexpr uint8_t kDefaultBbsBoard = 11;

struct Report {
  std::string bbs, sysop, security, date, time;
  bool kadeCfg;       // subject "Kade.cfg", else "Statistics Total"
  bool controlLines;  // the text starts with kludge lines
  int seed;           // varies the counters
};

// Ten counters followed by "*", made up from the seed and the line.
std::string Counters(int seed, int line, int count) {
  std::string out;
  for (int i = 0; i < 10; ++i) {
    int n = i < count ? (seed * 37 + line * 11 + i * 7) % 53 + (line == 0 && i == 0 ? 120 : 0) : 0;
    out += std::to_string(n) + "*";
  }
  return out;
}

std::string ReportText(const Report& r) {
  std::vector<std::string> lines;
  if (r.controlLines) {
    lines.push_back("\x01MSGID: 2:280/" + std::to_string(r.seed) + " 5f" + std::to_string(1000 + r.seed));
    lines.push_back("\x01PID: KadeDoor 2.0");
  }
  if (r.kadeCfg) {
    // The block starts at line 6 after a control line, at line 5 without.
    const size_t before = r.controlLines ? 5 : 4;
    const char* intro[] = {"KadeDoor usage report", "=====================", "Door version 2.0",
                           "Counters since the last report:", ""};
    for (size_t i = 0; lines.size() < before; ++i) lines.push_back(intro[i]);
  } else {
    while (r.controlLines && lines.size() < 8) lines.push_back("\x01Via 2:280/1 KadeDoor");
  }
  lines.push_back(r.bbs);
  lines.push_back(r.sysop);
  lines.push_back(r.security);
  lines.push_back(Counters(r.seed, 0, 5));
  // The main menu uses seven entries, the submenus five, three, four and three.
  const int used[] = {7, 5, 3, 4, 3};
  for (int m = 0; m < 5; ++m) lines.push_back(Counters(r.seed, m + 1, used[m]));
  if (r.kadeCfg) {
    lines.push_back("--- KadeDoor v2.0");
    lines.push_back(" * Origin: " + r.bbs + " (2:280/" + std::to_string(r.seed) + ")");
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r";
  return text;
}

void AddReport(kade::hudson::Writer& base, uint8_t board, const Report& r) {
  Message m;
  m.board = board;
  m.from = r.sysop;
  m.to = "Kade Trading";
  m.subject = r.kadeCfg ? "Kade.cfg" : "Statistics Total";
  m.date = r.date;
  m.time = r.time;
  m.text = ReportText(r);
  base.Add(m);
}

void AddNote(kade::hudson::Writer& base, uint8_t board, std::string from, std::string subject, std::string text,
             int16_t number = 0) {
  Message m;
  m.board = board;
  m.number = number;
  m.from = std::move(from);
  m.subject = std::move(subject);
  m.date = "12-15-26";
  m.time = "09:12";
  m.text = std::move(text);
  base.Add(m);
}

void RefuseExistingBase(const std::string& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* file : {"MSGINFO.BBS", "MSGIDX.BBS", "MSGHDR.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS"})
      if (name == file) throw std::runtime_error(dir + " already holds a message base; not overwritten");
  }
}

void WriteMessageBase(const std::string& dir, uint8_t firmBoard, uint8_t bbsBoard) {
  kade::hudson::Writer base;
  AddNote(base, 1, "Sysop", "Welcome",
          "Welcome to the demo BBS.\rThe door's reports are on board " + std::to_string(firmBoard) + ".\r");
  AddReport(base, firmBoard, {"Kade Central BBS", "Mara Jensen", "100*", "11-28-26", "22:05", true, true, 3});
  AddNote(base, bbsBoard, "Eli Brandt", "New price list?", "Is the December price list out yet?\r");
  AddReport(base, firmBoard, {"The Harbour BBS", "Jo Lindqvist", "20", "12-02-26", "06:30", false, false, 8});
  AddNote(base, firmBoard, "Kade Trading", "Order 1042", "Order 1042 was shipped today.\r");
  AddReport(base, firmBoard, {"Northern Lights", "Eli Brandt", "50*", "12-09-26", "23:59", true, false, 5});
  AddNote(base, bbsBoard, "Sam Okafor", "Deleted", "This message was deleted.\r", -1);
  AddReport(base, firmBoard, {"Dockside Online", "Sam Okafor", "80*", "12-14-26", "03:15", false, true, 12});
  AddNote(base, 1, "Jo Lindqvist", "Door hours", "The door is open all night now.\r");
  // Mara Jensen reports again: this newer report replaces her first one.
  AddReport(base, firmBoard, {"Kade Central BBS", "Mara Jensen", "100*", "12-20-26", "21:40", true, true, 21});
  base.Save(dir);
}

kade::ControlRecord DemoControl() {
  kade::ControlRecord c;
  c.SetFirmName("Kade Trading Company");
  c.SetFirmManager("Anna Verbeek");
  struct Entry {
    const char* screen;
    char key;
  };
  // Keys as the menu editor accepts them: P, B and D belong to the door, X is never a key.
  const char* names[5] = {"MAIN", "ARTICLE", "ORDERS", "INFO", "FILES"};
  const std::vector<Entry> menus[5] = {
      {{"WELCOME", 'W'}, {"*1*", 'A'}, {"*2*", 'O'}, {"*3*", 'I'}, {"*4*", 'F'}, {"NEWS", 'N'}, {"CONTACT", 'C'}},
      {{"*DBF001*", 'H'}, {"*DBF002*", 'S'}, {"*DBF003*", 'T'}, {"PRICES", 'R'}, {"NEWITEMS", 'N'}},
      {{"ORDERFRM", 'O'}, {"ORDSTAT", 'S'}, {"PAYMENT", 'A'}},
      {{"ABOUT", 'A'}, {"HOURS", 'H'}, {"WARRANTY", 'W'}, {"SHIPPING", 'S'}},
      {{"CATALOG", 'C'}, {"PRICELST", 'L'}, {"DRIVERS", 'R'}},
  };
  for (int m = 1; m <= 5; ++m) {
    c.SetMenuName(m, names[m - 1]);
    for (int e = 1; e <= 10; ++e) {
      const auto& entries = menus[m - 1];
      bool used = static_cast<size_t>(e) <= entries.size();
      c.SetScreenName(m, e, used ? entries[static_cast<size_t>(e - 1)].screen : "");
      c.SetEntryKey(m, e, used ? entries[static_cast<size_t>(e - 1)].key : ' ');
    }
  }
  kade::ResetLayoutA(c);
  kade::ResetLayoutB(c);
  return c;
}

int Run(const std::string& msgbaseDir, const std::string& doorDir) {
  RefuseExistingBase(msgbaseDir);
  kade::ConfigRecord config;
  const std::string cfgName = doorDir + "/KADE.CFG";
  if (fs::exists(cfgName)) kade::ReadConfig(cfgName, config);
  config.fileName = cfgName;
  // Board 0 is the default of a fresh KADE.CFG and no board a BBS has: the demo's door
  // gets boards of its own.
  if (!fs::exists(cfgName) || config.firmAreaBoard == 0) {
    config.firmAreaBoard = kDefaultFirmBoard;
    if (config.bbsAreaBoard == 0) config.bbsAreaBoard = kDefaultBbsBoard;
    kade::WriteConfig(config);
  }
  uint8_t bbsBoard = config.bbsAreaBoard != config.firmAreaBoard ? config.bbsAreaBoard : kDefaultBbsBoard;
  WriteMessageBase(msgbaseDir, config.firmAreaBoard, bbsBoard);

  const std::string ctlName = doorDir + "/KADE.CTL";
  if (fs::exists(ctlName)) {
    std::fprintf(stderr, "mkmsgbase: %s exists; left as it is\n", ctlName.c_str());
  } else {
    kade::ControlRecord control = DemoControl();
    kade::SaveControlFile(control, ctlName);
  }
  std::printf("mkmsgbase: message base in %s, reports on board %u\n", msgbaseDir.c_str(),
              unsigned{config.firmAreaBoard});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Usage: mkmsgbase MSGBASE-FOLDER DOOR-FOLDER\n", stderr);
    return 2;
  }
  try {
    return kade::RunProgram([&] { return Run(argv[1], argv[2]); });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkmsgbase: %s\n", e.what());
    return 1;
  }
}
