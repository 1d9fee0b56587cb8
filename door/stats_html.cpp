/*
 * Turns a filled StatisticsBook and the control record into one complete HTML page, returned as a
 * string. StatisticsReportHtml joins the head, a header with summary cards, a section per BBS and
 * a section on the menus; the two sections draw the same figures twice, as a chart and as a table.
 * Names arrive in code page 437 and take one of two ways: HtmlFromCp437 where they go straight
 * into markup, Utf8 where plain text is wanted. Nothing here reads the message base, so the book
 * must have been filled before.
 */
#include "door/stats_html.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "door/bar_chart.h"
#include "door/controlfile.h"
#include "door/html_text.h"
#include "door/menutree.h"
#include "door/statistics.h"
#include "door/stats_report.h"
#include "platform/codepage/cp437.h"

namespace kade {

namespace {

// Indexed by menu number less one, in the order of BbsStatistics::EntryCounts.
constexpr std::array<std::string_view, kStatisticsMenus> kMenuTitles = {"Main menu", "Submenu 1", "Submenu 2",
                                                                        "Submenu 3", "Submenu 4"};

// The classes s1 to s5 match the five shown options by position: BbsSection numbers its legend
// that way, so a sixth option would need a colour in both schemes and a class of its own. Each
// class sets fill for SVG shapes and background for the legend's HTML squares.
constexpr std::string_view kStyle =
    R"(:root{color-scheme:light dark;--bg:#f4f5f7;--card:#fff;--ink:#1c2230;--muted:#5d6678;
--line:#dfe3ea;--grid:#e9ecf1;--s1:#3a6ea8;--s2:#e0892b;--s3:#35945a;--s4:#b5467c;--s5:#7a5fb5}
@media (prefers-color-scheme:dark){:root{--bg:#13161b;--card:#1c2027;--ink:#e4e8ef;--muted:#99a2b3;--line:#2d333d;
--grid:#272c35;--s1:#6c9fdb;--s2:#f0a45a;--s3:#5cbf83;--s4:#df74a8;--s5:#a58be0}}
*{box-sizing:border-box}
body{margin:0;background:var(--bg);color:var(--ink);font:15px/1.45 system-ui,"Segoe UI",Roboto,"Noto Sans","DejaVu Sans",sans-serif}
main{max-width:980px;margin:0 auto;padding:28px 20px 36px}
h1{margin:0;font-size:27px;line-height:1.2}
h2{margin:0 0 4px;font-size:19px}
h3{margin:22px 0 2px;font-size:16px}
h3 small{font-weight:400;color:var(--muted);font-family:ui-monospace,"DejaVu Sans Mono",monospace;margin-left:6px}
p{margin:4px 0}
.muted{color:var(--muted)}
.cards{display:grid;grid-template-columns:repeat(auto-fit,minmax(125px,1fr));gap:12px;margin:22px 0 6px;padding:0}
.cards div{background:var(--card);border:1px solid var(--line);border-radius:10px;padding:12px 16px}
.cards dt{color:var(--muted);font-size:13px}
.cards dd{margin:2px 0 0;font-size:28px;font-weight:650;font-variant-numeric:tabular-nums}
section{background:var(--card);border:1px solid var(--line);border-radius:12px;padding:20px 22px;margin:18px 0}
.legend{list-style:none;padding:0;margin:10px 0 4px;display:flex;flex-wrap:wrap;gap:4px 18px;font-size:13px;color:var(--muted)}
.legend i{display:inline-block;width:12px;height:12px;border-radius:3px;margin-right:6px;vertical-align:-1px}
.figure{overflow-x:auto}
svg.chart{display:block;width:100%;min-width:560px;height:auto;margin-top:8px}
time{white-space:nowrap}
.chart text{font-size:13px;fill:var(--ink)}
.chart .tick{font-size:11px;fill:var(--muted);text-anchor:middle}
.chart .label{text-anchor:end}
.chart .badge{font-family:ui-monospace,"DejaVu Sans Mono",monospace;font-weight:700;fill:var(--muted)}
.chart .value{font-size:11px;fill:var(--muted)}
.chart .grid{stroke:var(--grid);stroke-width:1}
.s1{fill:var(--s1);background:var(--s1)}.s2{fill:var(--s2);background:var(--s2)}.s3{fill:var(--s3);background:var(--s3)}
.s4{fill:var(--s4);background:var(--s4)}.s5{fill:var(--s5);background:var(--s5)}
.table{overflow-x:auto;margin-top:14px}
table{border-collapse:collapse;width:100%;font-size:13.5px}
caption{text-align:left;color:var(--muted);font-size:13px;padding-bottom:4px}
th,td{padding:5px 7px;border-bottom:1px solid var(--line);text-align:left;white-space:nowrap}
thead th{color:var(--muted);font-weight:600;border-bottom:2px solid var(--line);vertical-align:bottom;white-space:normal}
.n{text-align:right;font-variant-numeric:tabular-nums}
.total{font-weight:650}
.key{font-family:ui-monospace,"DejaVu Sans Mono",monospace;font-weight:700}
tfoot th,tfoot td{font-weight:700;border-top:2px solid var(--line);border-bottom:0}
footer{color:var(--muted);font-size:12.5px;text-align:center;margin-top:24px}
@media print{body{background:#fff}section,.cards div{border-color:#ccc;break-inside:avoid}}
)";

// Changes the character set only. The result is plain text, so it has to pass through HtmlEscape
// before it is put into markup, as the table in MenuPart does.
std::string Utf8(std::string_view cp437) { return codepage::Cp437ToUtf8(cp437); }

std::string Cell(uint32_t n) { return "<td class=\"n\">" + std::to_string(n) + "</td>"; }

// "2026-12-20 21:40" of an ISO date, for reading.
std::string Readable(std::string iso) {
  // Replacing each T is enough because a numeric ISO date holds that letter only between date and
  // time: "2026-12-20T21:40" becomes "2026-12-20 21:40".
  std::replace(iso.begin(), iso.end(), 'T', ' ');
  return iso;
}

// When a report was posted: the ISO date as a <time>, or the header's own text when it
// holds no date.
std::string Posted(const BbsStatistics& s) {
  const std::string iso = IsoPostedDate(s.PostDate, s.PostTime);
  if (iso.empty()) return HtmlFromCp437(s.PostDate + " " + s.PostTime);
  return "<time datetime=\"" + iso + "\">" + Readable(iso) + "</time>";
}

// A chart in a frame that scrolls sideways on a narrow screen rather than shrinking its
// text out of reach.
std::string Figure(const BarChart& chart) { return "<div class=\"figure\">" + BarChartSvg(chart) + "</div>\n"; }

std::string BbsCount(int count) { return std::to_string(count) + (count == 1 ? " BBS" : " BBSes"); }

std::string Head(const ControlRecord& control) {
  const std::string firm = HtmlFromCp437(control.FirmName());
  // The content policy lets a browser apply the inline style and load nothing else. A script,
  // image or outside font added to the page would be blocked until the policy is widened too.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
         "<title>Door usage" +
         (firm.empty() ? "" : " \xE2\x80\x93 " + firm) + "</title>\n<style>\n" + std::string(kStyle) +
         "</style>\n</head>\n<body>\n<main>\n";
}

std::string Header(const StatisticsBook& book, const ControlRecord& control) {
  const std::string firm = HtmlFromCp437(control.FirmName()), manager = HtmlFromCp437(control.FirmManager());
  std::string out = "<header>\n<h1>" + (firm.empty() ? std::string("Door usage") : firm) + "</h1>\n";
  // The blank after the \xB7 escape is needed: without it the "f" of "firm" would be read as
  // another hex digit of the escape.
  out +=
      "<p class=\"muted\">Door usage reports" + (manager.empty() ? "" : " \xC2\xB7 firm manager " + manager) + "</p>\n";
  // The earliest and latest posting dates are searched for rather than taken from the first and
  // last record, because the records follow the order of the message index, which need not be the
  // order of their dates.
  std::string first, last;
  for (int r = 0; r < book.count; ++r) {
    const BbsStatistics& s = book.records[static_cast<size_t>(r)];
    const std::string iso = IsoPostedDate(s.PostDate, s.PostTime);
    // A report without a usable date is left out of the period but still counts in book.count, so
    // the sentence below may cover more reports than the dates do.
    if (iso.empty()) continue;
    // ISO dates put the year first and have fixed widths, so comparing them as text compares them
    // in time: "2026-12-20T21:40" is less than "2027-01-03T08:15".
    if (first.empty() || iso < first) first = iso;
    if (last.empty() || iso > last) last = iso;
  }
  // The wording fits a reading that returned true but kept no report. A board without a live
  // message also leaves the count at 0, but there ReadStatistics returns false, and the caller has
  // to tell the two apart.
  if (book.count == 0) {
    out +=
        "<p>No BBS has reported: the firm-area board holds messages, but none of them is a report of the door.</p>\n";
  } else {
    out += "<p>The newest report of each of " + BbsCount(book.count);
    // There are three endings: no date at all, a single moment when first and last are equal, or a
    // range.
    if (!first.empty())
      out += first == last ? ", posted <time datetime=\"" + first + "\">" + Readable(first) + "</time>"
                           : ", posted from <time datetime=\"" + first + "\">" + Readable(first) +
                                 "</time> to <time datetime=\"" + last + "\">" + Readable(last) + "</time>";
    out += ".</p>\n";
  }
  out += "</header>\n<dl class=\"cards\">\n";
  out += "<div><dt>BBSes reporting</dt><dd>" + std::to_string(book.count) + "</dd></div>\n";
  // Group 0 of the totals holds the option sums. They wrap at 16 bits, so a card can show less
  // than the reports add up to.
  for (const ShownOption& o : kShownOptions)
    out += "<div><dt>" + std::string(o.title) + "</dt><dd>" +
           std::to_string(ShownOptionCount(book.totals.groups[0], o)) + "</dd></div>\n";
  return out + "</dl>\n";
}

std::string BbsSection(const StatisticsBook& book) {
  std::string out =
      "<section id=\"bbs\">\n<h2>Per BBS</h2>\n<p class=\"muted\">What the callers of each BBS did in "
      "the door, newest report first.</p>\n";
  BarChart chart;
  chart.title = "Door entries, messages, orders and downloads per BBS";
  out += "<ul class=\"legend\">";
  // The series names, the legend and the values of each group all run through kShownOptions, which
  // keeps name, colour and bar together by position alone.
  for (size_t o = 0; o < kShownOptions.size(); ++o) {
    chart.series.emplace_back(kShownOptions[o].title);
    out += "<li><i class=\"s" + std::to_string(o + 1) + "\"></i>" + std::string(kShownOptions[o].title) + "</li>";
  }
  out += "</ul>\n";
  for (int r = 0; r < book.count; ++r) {
    const BbsStatistics& s = book.records[static_cast<size_t>(r)];
    BarGroup group;
    group.label = Utf8(s.BbsName);
    // The values are picked in display order, options 1, 2, 3, 5, 4, so they come from
    // OptionCounts at 0, 1, 2, 4 and 3.
    for (const ShownOption& o : kShownOptions) group.values.push_back(ShownOptionCount(s.OptionCounts, o));
    chart.groups.push_back(std::move(group));
  }
  out += Figure(chart);
  out +=
      "<div class=\"table\"><table>\n<caption>The numbers of the chart</caption>\n<thead><tr><th>BBS</th>"
      "<th>Sysop</th><th class=\"n\">Security</th><th>Posted</th>";
  for (const ShownOption& o : kShownOptions) out += "<th class=\"n\">" + std::string(o.title) + "</th>";
  out += "</tr></thead>\n<tbody>\n";
  for (int r = 0; r < book.count; ++r) {
    const BbsStatistics& s = book.records[static_cast<size_t>(r)];
    // The security level is printed as the signed 32-bit number it is, and may be negative, unlike
    // the counters, which are read as unsigned 16 bits.
    out += "<tr><th scope=\"row\">" + HtmlFromCp437(s.BbsName) + "</th><td>" + HtmlFromCp437(s.SysopName) +
           "</td><td class=\"n\">" + std::to_string(s.SecurityLevel) + "</td><td>" + Posted(s) + "</td>";
    for (const ShownOption& o : kShownOptions) out += Cell(ShownOptionCount(s.OptionCounts, o));
    out += "</tr>\n";
  }
  // The heading spans the BBS, Sysop, Security and Posted columns, so that the five totals stand
  // under their options. A new column before the options must raise the 4.
  out += "</tbody>\n<tfoot><tr><th scope=\"row\" colspan=\"4\">Total of " + BbsCount(book.count) + "</th>";
  for (const ShownOption& o : kShownOptions) out += Cell(ShownOptionCount(book.totals.groups[0], o));
  return out + "</tr></tfoot>\n</table></div>\n</section>\n";
}

// True when entry `e` of menu `mi` (from 0) has a count in any report.
bool Counted(const StatisticsBook& book, size_t mi, int e) {
  // The reports are searched instead of testing the total, because a total can wrap to 0 while
  // counts exist: 32768 and 32768 make 65536, stored as 0.
  for (int r = 0; r < book.count; ++r)
    if (book.records[static_cast<size_t>(r)].EntryCounts[mi][static_cast<size_t>(e - 1)] != 0) return true;
  return false;
}

// Menu `m` (1 to 5): its entries that have a screen, or a count all the same.
std::string MenuPart(const StatisticsBook& book, const ControlRecord& control, int m) {
  const auto mi = static_cast<size_t>(m - 1);
  const std::string name = HtmlFromCp437(control.MenuName(m));
  std::string out =
      "<h3>" + std::string(kMenuTitles[mi]) + (name.empty() ? "" : "<small>" + name + "</small>") + "</h3>\n";
  // Entry numbers run from 1. The list drives both the chart and the table, so the two show the
  // same entries in the same order.
  std::vector<int> entries;
  for (int e = 1; e <= kStatisticsEntries; ++e)
    if (!control.ScreenName(m, e).empty() || Counted(book, mi, e)) entries.push_back(e);
  if (entries.empty()) return out + "<p class=\"muted\">No entry of this menu has a screen or a count.</p>\n";

  BarChart chart;
  chart.title = std::string(kMenuTitles[mi]) + ": entries chosen per screen, all BBSes together";
  chart.series = {"entries chosen"};
  // Both helpers return plain UTF-8 text, which the chart takes as it is and the table escapes. An
  // entry can lack a screen and still be listed when a report counted it.
  auto screen = [&](int e) {
    const std::string s = control.ScreenName(m, e);
    return s.empty() ? std::string("(no screen)") : Utf8(s);
  };
  auto key = [&](int e) {
    const char k = control.EntryKey(m, e);
    return IsEmptyKey(k) ? std::string() : Utf8(std::string(1, k));
  };
  // The menu's totals are in group mi + 1, since group 0 holds the options. Each group has one
  // value to match the single series.
  for (int e : entries)
    chart.groups.push_back({screen(e), key(e), {ShownCount(book.totals.groups[mi + 1][static_cast<size_t>(e - 1)])}});
  out += Figure(chart);

  out +=
      "<div class=\"table\"><table>\n<caption>Entries chosen per BBS</caption>\n<thead><tr><th class=\"n\">No.</th>"
      "<th>Key</th><th>Screen</th>";
  // Headings and cells both walk records 0 to count - 1; changing one loop alone would put counts
  // under the wrong BBS.
  for (int r = 0; r < book.count; ++r)
    out += "<th class=\"n\">" + HtmlFromCp437(book.records[static_cast<size_t>(r)].BbsName) + "</th>";
  out += "<th class=\"n\">Total</th></tr></thead>\n<tbody>\n";
  for (int e : entries) {
    const auto ei = static_cast<size_t>(e - 1);
    out += "<tr><td class=\"n\">" + std::to_string(e) + "</td><td class=\"key\">" + HtmlEscape(key(e)) +
           "</td><th scope=\"row\">" + HtmlEscape(screen(e)) + "</th>";
    for (int r = 0; r < book.count; ++r)
      out += Cell(ShownCount(book.records[static_cast<size_t>(r)].EntryCounts[mi][ei]));
    // The total comes from the book and is not the sum of the cells in this row: with 40000 and
    // 30000 beside it, it reads 4464.
    out += "<td class=\"n total\">" + std::to_string(ShownCount(book.totals.groups[mi + 1][ei])) + "</td></tr>\n";
  }
  return out + "</tbody>\n</table></div>\n";
}

}  // namespace

std::string StatisticsReportHtml(const StatisticsBook& book, const ControlRecord& control) {
  std::string out = Head(control) + Header(book, control);
  // Without a report the page ends after the header, whose text already says that none was found,
  // and no empty chart or table is drawn.
  if (book.count > 0) {
    out += BbsSection(book);
    out +=
        "<section id=\"menus\">\n<h2>Menus</h2>\n<p class=\"muted\">How often the callers chose each screen of the "
        "door's menus; screen names and keys as KADE.CTL has them now.</p>\n";
    for (int m = 1; m <= kStatisticsMenus; ++m) out += MenuPart(book, control, m);
    out += "</section>\n";
  }
  // This closes the main, body and html elements that Head opened, so it must be added in both
  // cases.
  return out +
         "<footer>Written by kademgr stats --html from the door&#39;s reports in the message base.</footer>\n"
         "</main>\n</body>\n</html>\n";
}

}  // namespace kade
