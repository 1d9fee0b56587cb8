#include "door/stats_report.h"

#include <cstdio>
#include <functional>

#include "common/utils.h"
#include "door/controlfile.h"
#include "door/statistics.h"
#include "platform/screen/cp437.h"

namespace kade {

namespace {

using Counts = std::array<int16_t, kStatisticsEntries>;
using CountOf = std::function<int16_t(int menu, int entry)>;  // menu 1-5, entry 1-10

// Width of one menu's column: the screen name, a blank, the count in 5 and a blank; five
// of them and the entry number fill 79 columns.
constexpr size_t kMenuColumn = 15;

std::string Shown(std::string_view cp437) { return screen::Cp437ToUtf8(cp437); }

std::string PadRight(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

void AddLine(std::string& out, std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out += Shown(line);
  out += '\n';
}

void AddField(std::string& out, std::string_view caption, std::string_view value) {
  AddLine(out, PadRight(std::string(caption), 14) + ": " + std::string(value));
}

void AddOptions(std::string& out, const Counts& options) {
  for (const ShownOption& o : kShownOptions)
    AddLine(out, std::string(o.caption) + " " + PadNumber5(static_cast<uint16_t>(options[static_cast<size_t>(o.option - 1)])));
}

// The ten entries of the five menus side by side, each count beside its screen name.
void AddMenus(std::string& out, const ControlRecord& control, const CountOf& count) {
  std::string labels = "    ", names = "    ";
  for (int m = 1; m <= kStatisticsMenus; ++m) {
    labels += PadRight(std::string(kMenuLabels[static_cast<size_t>(m - 1)]), kMenuColumn);
    names += PadRight(control.MenuName(m), kMenuColumn);
  }
  AddLine(out, labels);
  AddLine(out, names);
  for (int e = 1; e <= kStatisticsEntries; ++e) {
    char number[4];
    std::snprintf(number, sizeof number, "%02d", e);
    std::string row = std::string(number) + "  ";
    for (int m = 1; m <= kStatisticsMenus; ++m)
      row += PadRight(PadRight(control.ScreenName(m, e), kScreenNameLength) + " " +
                          PadNumber5(static_cast<uint16_t>(count(m, e))),
                      kMenuColumn);
    AddLine(out, row);
  }
}

std::string JsonNumbers(const Counts& counts) {
  std::string out = "[";
  for (size_t i = 0; i < counts.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(static_cast<uint16_t>(counts[i]));
  }
  return out + "]";
}

template <typename MenuCounts>
std::string JsonEntries(const MenuCounts& menus, size_t first, const std::string& indent) {
  std::string out = "[\n";
  for (size_t m = 0; m < static_cast<size_t>(kStatisticsMenus); ++m)
    out += indent + "  " + JsonNumbers(menus[first + m]) + (m + 1 < kStatisticsMenus ? ",\n" : "\n");
  return out + indent + "]";
}

}  // namespace

std::string JsonString(std::string_view cp437) {
  std::string out = "\"";
  for (char c : Shown(cp437)) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string StatisticsReportText(const StatisticsBook& book, const ControlRecord& control) {
  std::string out;
  AddField(out, "Firm-Name", control.FirmName());
  AddField(out, "Firm-manager", control.FirmManager());
  AddField(out, "Reports", std::to_string(book.count));
  for (int r = 1; r <= book.count; ++r) {
    const BbsStatistics& s = book.records[static_cast<size_t>(r - 1)];
    out += '\n';
    AddLine(out, "BBS " + std::to_string(r) + " of " + std::to_string(book.count));
    AddField(out, "BBS", s.BbsName);
    AddField(out, "Sysop", s.SysopName);
    AddField(out, "Security", NumberText(s.SecurityLevel));
    AddField(out, "Date/Time", s.PostDate + "/" + s.PostTime);
    AddOptions(out, s.OptionCounts);
    AddMenus(out, control, [&](int m, int e) {
      return s.EntryCounts[static_cast<size_t>(m - 1)][static_cast<size_t>(e - 1)];
    });
  }
  out += '\n';
  AddLine(out, "Totals of " + std::to_string(book.count) + (book.count == 1 ? " BBS" : " BBSes"));
  AddOptions(out, book.totals.groups[0]);
  AddMenus(out, control, [&](int m, int e) {
    return book.totals.groups[static_cast<size_t>(m)][static_cast<size_t>(e - 1)];
  });
  return out;
}

std::string StatisticsReportJson(const StatisticsBook& book, const ControlRecord& control) {
  std::string out = "{\n  \"count\": " + std::to_string(book.count) + ",\n  \"records\": [";
  for (int r = 1; r <= book.count; ++r) {
    const BbsStatistics& s = book.records[static_cast<size_t>(r - 1)];
    out += r > 1 ? ",\n    {\n" : "\n    {\n";
    out += "      \"bbs\": " + JsonString(s.BbsName) + ",\n";
    out += "      \"sysop\": " + JsonString(s.SysopName) + ",\n";
    out += "      \"security\": " + std::to_string(s.SecurityLevel) + ",\n";
    out += "      \"date\": " + JsonString(s.PostDate) + ",\n";
    out += "      \"time\": " + JsonString(s.PostTime) + ",\n";
    out += "      \"from\": " + JsonString(s.Sender) + ",\n";
    out += "      \"to\": " + JsonString(s.Addressee) + ",\n";
    out += "      \"subject\": " + JsonString(s.Subject) + ",\n";
    out += "      \"options\": " + JsonNumbers(s.OptionCounts) + ",\n";
    out += "      \"entries\": " + JsonEntries(s.EntryCounts, 0, "      ") + "\n    }";
  }
  out += book.count > 0 ? "\n  ],\n" : "],\n";
  out += "  \"totals\": {\n    \"options\": " + JsonNumbers(book.totals.groups[0]) + ",\n";
  out += "    \"entries\": " + JsonEntries(book.totals.groups, 1, "    ") + "\n  },\n";
  out += "  \"menus\": [";
  for (int m = 1; m <= kStatisticsMenus; ++m) {
    out += m > 1 ? ",\n" : "\n";
    out += "    {\"label\": " + JsonString(kMenuLabels[static_cast<size_t>(m - 1)]) +
           ", \"name\": " + JsonString(control.MenuName(m)) + ", \"screens\": [";
    for (int e = 1; e <= kStatisticsEntries; ++e)
      out += (e > 1 ? ", " : "") + JsonString(control.ScreenName(m, e));
    out += "]}";
  }
  out += "\n  ]\n}\n";
  return out;
}

}  // namespace kade
