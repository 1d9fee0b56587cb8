// The statistics as an HTML page: every figure of its tables and charts is the JSON
// document's, every outside text shows as text, and the demo's page is kept as a golden copy.
#include "door/stats_html.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "door/bar_chart.h"
#include "door/controlfile.h"
#include "door/html_text.h"
#include "door/statistics.h"
#include "door/stats_report.h"
#include "tests/support/test_support.h"
#include "tools/hudson_writer.h"

namespace kade {
namespace {

// ---- Reading the page and the document back ---------------------------------------------

std::string Unescaped(std::string text) {
  // Tags go before the entities are decoded; the other way round, a decoded "<b>" would be taken
  // for a tag and lost.
  static const std::regex tags("<[^>]*>");
  text = std::regex_replace(text, tags, "");
  // The ampersand comes last so that nothing is decoded twice: "&amp;lt;" must become "&lt;" and
  // not "<". Going on at at + 1 steps over the character just put in, for the same reason.
  for (auto [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}}) {
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::string(entity).size(), c);
  }
  return text;
}

using Table = std::vector<std::vector<std::string>>;  // rows of cell texts

std::vector<Table> Tables(const std::string& html) {
  // A table may span lines, but the dot does not match a line end, so a row with its cells has to
  // stand on one line. Head cells match as well, which makes row 0 of a table its head.
  static const std::regex table("<table>([\\s\\S]*?)</table>"), row("<tr>(.*?)</tr>"),
      cell("<t[hd][^>]*>(.*?)</t[hd]>");
  std::vector<Table> out;
  for (std::sregex_iterator t(html.begin(), html.end(), table), end; t != end; ++t) {
    // The inner iterators point into this string, so it needs a name and must outlive their loop;
    // a temporary would be gone after the loop's first statement.
    const std::string body = (*t)[1];
    Table rows;
    for (std::sregex_iterator r(body.begin(), body.end(), row); r != end; ++r) {
      const std::string cells = (*r)[1];
      std::vector<std::string> texts;
      for (std::sregex_iterator c(cells.begin(), cells.end(), cell); c != end; ++c) texts.push_back(Unescaped((*c)[1]));
      rows.push_back(texts);
    }
    out.push_back(rows);
  }
  return out;
}

// The numbers at the bars' ends, in order.
std::vector<std::string> BarNumbers(const std::string& html) {
  // Only texts of class "value" match, which keeps the numbers along the chart's axis out of the
  // list.
  static const std::regex value("class=\"value\"[^>]*>(\\d+)<");
  std::vector<std::string> out;
  for (std::sregex_iterator v(html.begin(), html.end(), value), end; v != end; ++v) out.push_back((*v)[1]);
  return out;
}

// The loop leaves out the outer quotes and keeps the character after a backslash as it is, which
// suits an escaped quote or backslash. A null reads as an empty text, so a missing screen compares
// equal to "".
std::string JsonText(const std::string& literal) {  // "..." or null
  if (literal == "null") return "";
  std::string out;
  for (size_t i = 1; i + 1 < literal.size(); ++i) out += literal[i] == '\\' ? literal[++i] : literal[i];
  return out;
}

// One record of the document, or its totals.
struct JsonGroup {
  // This stays empty for the totals, whose part of the document has no "bbs" member.
  std::string bbs;
  std::vector<std::string> options;  // the five counted ones, as written
  std::string menuNames[kStatisticsMenus];
  // The first index is the menu and the second the entry, both from 0. The figures stay text so
  // that the page must show the same digits as the document.
  std::string screens[kStatisticsMenus][kStatisticsEntries], keys[kStatisticsMenus][kStatisticsEntries];
  std::string counts[kStatisticsMenus][kStatisticsEntries];
};

JsonGroup ReadGroup(const std::string& part) {
  static const std::regex options(
      R"("options": \{"door_entries": (\d+), "messages_sent": (\d+), "orders_sent": (\d+), "order_downloads": (\d+), "downloads": (\d+)\})");
  // The string pattern takes a backslash together with the character after it, so an escaped quote
  // inside a name does not end the name early.
  static const std::regex bbs(R"("bbs": ("(?:[^"\\]|\\.)*"))"), menu(R"(\{"name": ("(?:[^"\\]|\\.)*"))");
  static const std::regex entry(
      R"(\{"screen": (null|"(?:[^"\\]|\\.)*"), "key": (null|"(?:[^"\\]|\\.)*"), "count": (\d+)\})");
  JsonGroup g;
  std::smatch m;
  if (std::regex_search(part, m, bbs)) g.bbs = JsonText(m[1]);
  EXPECT_TRUE(std::regex_search(part, m, options)) << part;
  // Match 0 is the whole text, so the five figures start at 1. If the search failed, m is empty
  // and options stays empty too.
  for (size_t i = 1; i < m.size(); ++i) g.options.push_back(m[i]);
  int n = 0;
  for (std::sregex_iterator i(part.begin(), part.end(), menu), end; i != end && n < kStatisticsMenus; ++i, ++n)
    g.menuNames[n] = JsonText((*i)[1]);
  n = 0;
  for (std::sregex_iterator i(part.begin(), part.end(), entry), end; i != end; ++i, ++n) {
    // Entries are matched in one run through all menus, ten to a menu: match 23 is entry 3 of menu
    // 2, both from 0. The check after the loop catches a missing or an extra entry.
    g.screens[n / 10][n % 10] = JsonText((*i)[1]);
    g.keys[n / 10][n % 10] = JsonText((*i)[2]);
    g.counts[n / 10][n % 10] = (*i)[3];
  }
  EXPECT_EQ(n, kStatisticsMenus * kStatisticsEntries);
  return g;
}

// The records of the document, then its totals.
std::vector<JsonGroup> ReadDocument(const std::string& json) {
  std::vector<JsonGroup> out;
  const size_t totals = json.find("\"totals\": {");
  // Each record runs from its "bbs" to the next one, the last up to the totals. Without records
  // the search gives npos, which is not below totals, so the loop is skipped and the totals alone
  // are returned.
  for (size_t at = json.find("\"bbs\": "); at < totals;) {
    const size_t next = std::min(json.find("\"bbs\": ", at + 1), totals);
    out.push_back(ReadGroup(json.substr(at, next - at)));
    at = next;
  }
  out.push_back(ReadGroup(json.substr(totals)));
  return out;
}

// Every BBS and menu figure of the page, in its tables and at its bars, is the document's.
void ExpectPageShowsTheDocument(const std::string& html, const std::string& json) {
  const std::vector<JsonGroup> doc = ReadDocument(json);
  // ReadDocument puts the totals last, so the records are those before the last element.
  const size_t bbses = doc.size() - 1;
  const JsonGroup& totals = doc.back();
  const size_t menus = html.find("id=\"menus\"");
  // This has to stop the check, because the position is used below to cut the page into the BBS
  // part and the menu part.
  ASSERT_NE(menus, std::string::npos);

  const std::string perBbs = html.substr(0, menus);
  const std::vector<Table> bbsTables = Tables(perBbs);
  ASSERT_EQ(bbsTables.size(), 1u);
  const Table& t = bbsTables[0];
  ASSERT_EQ(t.size(), bbses + 2) << "a head, a row per BBS and the totals";
  std::vector<std::string> bars;
  for (size_t r = 0; r < bbses; ++r) {
    ASSERT_EQ(t[r + 1].size(), 9u);
    EXPECT_EQ(t[r + 1][0], doc[r].bbs);
    // Four cells come before the five counts in a BBS row, but the totals row has a single cell
    // before them, hence the offsets 4 here and 1 below.
    EXPECT_EQ(std::vector<std::string>(t[r + 1].begin() + 4, t[r + 1].end()), doc[r].options) << doc[r].bbs;
    bars.insert(bars.end(), doc[r].options.begin(), doc[r].options.end());
  }
  EXPECT_EQ(std::vector<std::string>(t.back().begin() + 1, t.back().end()), totals.options);
  // The bars stand BBS by BBS with five counters each; the totals have a table row but no bars in
  // this part.
  EXPECT_EQ(BarNumbers(perBbs), bars);

  // One part per menu, each headed by its name.
  std::vector<std::string> parts;
  // A part runs from its heading to the next one, and the last part to the end of the page.
  for (size_t at = html.find("<h3>", menus); at != std::string::npos;) {
    const size_t next = html.find("<h3>", at + 1);
    parts.push_back(html.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  ASSERT_EQ(parts.size(), static_cast<size_t>(kStatisticsMenus));
  for (int m = 0; m < kStatisticsMenus; ++m) {
    const std::string& part = parts[static_cast<size_t>(m)];
    EXPECT_NE(Unescaped(part.substr(0, part.find("</h3>"))).find(totals.menuNames[m]), std::string::npos) << part;
    const std::vector<Table> tables = Tables(part);
    bool shown[kStatisticsEntries] = {};
    std::vector<std::string> menuBars;
    // A menu may come without a table. Then menuBars stays empty, so the part may not hold bars
    // either, and the last loop demands that its entries have no screen and no count.
    if (!tables.empty()) {
      const Table& mt = tables[0];
      ASSERT_EQ(mt[0].size(), bbses + 4) << "No., Key, Screen, a column per BBS, Total";
      for (size_t r = 0; r < bbses; ++r) EXPECT_EQ(mt[0][3 + r], doc[r].bbs);
      for (size_t row = 1; row < mt.size(); ++row) {
        // Entries may be left out, so the row's place does not tell the entry; its No. cell does,
        // counted from 1.
        const int e = std::stoi(mt[row][0]) - 1;
        ASSERT_TRUE(e >= 0 && e < kStatisticsEntries);
        shown[e] = true;
        EXPECT_EQ(mt[row][1], totals.keys[m][e]);
        // An entry that was counted but has no screen in the menu tree still gets a row, with this
        // text in place of the name.
        EXPECT_EQ(mt[row][2], totals.screens[m][e].empty() ? "(no screen)" : totals.screens[m][e]);
        for (size_t r = 0; r < bbses; ++r) EXPECT_EQ(mt[row][3 + r], doc[r].counts[m][e]) << "menu " << m + 1;
        EXPECT_EQ(mt[row].back(), totals.counts[m][e]);
        menuBars.push_back(totals.counts[m][e]);
      }
    }
    EXPECT_EQ(BarNumbers(part), menuBars) << "menu " << m + 1;
    // What the page leaves out has no screen and no count.
    for (int e = 0; e < kStatisticsEntries; ++e) {
      if (shown[e]) continue;
      EXPECT_EQ(totals.screens[m][e], "") << "menu " << m + 1 << " entry " << e + 1;
      // The counts of each BBS are checked rather than their total, since a total can wrap to 0:
      // 65535 + 1 is 65536, which leaves 0 in 16 bits although two BBSes counted the entry.
      for (size_t r = 0; r < bbses; ++r) EXPECT_EQ(doc[r].counts[m][e], "0");
    }
  }
}

// Nothing of the page is fetched from elsewhere, and nothing runs.
void ExpectSelfContained(const std::string& html) {
  // The search looks at the whole page, shown texts included, so a BBS name with "://" in it would
  // fail here too.
  for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "://", "<link", "<iframe", "<img"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  // The policy in the page itself refuses all sources and allows inline styles alone, so a browser
  // would not load or run anything that slipped past the list above.
  EXPECT_NE(html.find("content=\"default-src 'none'; style-src 'unsafe-inline'\""), std::string::npos);
}

// ---- Bases to read -------------------------------------------------------------------------

struct Report {
  // options and menus are data lines in the door's notation. Fewer than five menu lines or ten
  // counts may be given; what is missing reads as 0.
  std::string bbs, sysop, options;
  std::vector<std::string> menus;
  std::string date = "12-01-26", time = "18:45";
};

// A base with the reports, newest last, on board 7 (a "Statistics Total" text without
// control lines carries its data in lines 1 to 9).
StatisticsBook ReadReports(const test::TempDir& dir, const std::vector<Report>& reports) {
  hudson::Writer base;
  for (const Report& r : reports) {
    hudson::Message m;
    m.board = 7;
    m.subject = "Statistics Total";
    m.date = r.date;
    m.time = r.time;
    m.text = r.bbs + "\r" + r.sysop + "\r10*\r" + r.options + "\r";
    for (const std::string& line : r.menus) m.text += line + "\r";
    base.Add(m);
  }
  base.Save(dir.path());
  StatisticsBook book;
  // An ASSERT would return without a value, which a function returning a book cannot do, so a
  // failed reading is reported and the test goes on.
  EXPECT_TRUE(ReadStatistics(book, 7, dir.path()));
  return book;
}

// The names and keys hold characters that mean something in HTML. Menus 2, 4 and 5 have no name
// and no screens, so an entry appears there just because it was counted.
ControlRecord SmallTree() {
  ControlRecord control;
  control.SetFirmName("Kade & Sons <Trading>");
  control.SetFirmManager("Anna \"AV\" Verbeek");
  control.SetMenuName(1, "MAIN");
  control.SetScreenName(1, 1, "WELCOME");
  control.SetEntryKey(1, 1, 'W');
  control.SetScreenName(1, 2, "<NEWS>");
  control.SetEntryKey(1, 2, '<');
  control.SetMenuName(3, "O&RDERS");
  control.SetScreenName(3, 4, "ORD\"FRM");
  control.SetEntryKey(3, 4, '&');
  return control;
}

// The demo's base and menu tree, as mkmsgbase lays them out.
class DemoPage : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string base = dir_.File("msgbase"), door = dir_.File("door");
    // The directories must exist before mkmsgbase writes into them. ASSERT ends the set-up when a
    // command fails, so the files are not read in that case.
    ASSERT_EQ(std::system(("mkdir -p '" + base + "' '" + door + "' && '" + test::BinDir() + "/mkmsgbase' '" + base +
                           "' '" + door + "' >/dev/null")
                              .c_str()),
              0);
    LoadControlFile(control_, door + "/KADE.CTL");
    // The demo's reports are on board 10, not on board 7 as in ReadReports.
    ASSERT_TRUE(ReadStatistics(book_, 10, base));
  }
  test::TempDir dir_;
  ControlRecord control_;
  StatisticsBook book_;
};

// ---- The tests -----------------------------------------------------------------------------

TEST_F(DemoPage, ShowsTheDocumentsFiguresAndLooksAsReviewed) {
  const std::string html = StatisticsReportHtml(book_, control_);
  // Page and document come from the same book and menu tree, so a difference lies in how one of
  // them presents the figures.
  ExpectPageShowsTheDocument(html, StatisticsReportJson(book_, control_));
  ExpectSelfContained(html);
  for (const char* part : {"<h1>Kade Trading Company</h1>", "firm manager Anna Verbeek",
                           "posted from <time datetime=\"2026-12-02T06:30\">2026-12-02 06:30</time> to "
                           "<time datetime=\"2026-12-20T21:40\">2026-12-20 21:40</time>",
                           "<dt>Door entries</dt><dd>592</dd>", ">WELCOME<", ">NEWS<", ">CONTACT<"})
    EXPECT_NE(html.find(part), std::string::npos) << part;
  test::ExpectGoldenScreen(html, "door/stats_demo.html");
}

TEST(StatisticsPage, ShowsTheDocumentsFiguresOfTheTestBases) {
  const std::string zero = "0*0*0*0*0*0*0*0*0*0*";
  // In the second base the older report of Jo drops out. The first option then totals 65535 + 1,
  // which wraps to 0, and the second 4464 + 2 = 4466, because 70000 is cut to 16 bits when read.
  const std::vector<std::vector<Report>> bases = {
      // One report.
      {{"Kade Central BBS", "Mara Jensen", "3*4*5*6*7*", {"11*22*", "", "0*0*0*9*"}}},
      // A sysop twice (the newer report counts), counters beyond 16 bits, totals that wrap,
      // a count for an entry without a screen, names with markup and CP437 letters.
      {{"Old report", "Jo", "1*1*1*1*1*", {"1*"}},
       {"<b>Harbour</b> & \"Co\"", "O'Neil <sysop>", "65535*70000*0*1*2*", {"65535*0*7*", zero, zero, zero, "1*"}},
       {"Caf\x82 BBS", "Jo", "1*2*3*4*5*6*7*8*9*10*", {"1*0*0*", zero, zero, zero, "0*0*0*0*0*0*0*0*0*65535*"}}},
  };
  for (const std::vector<Report>& reports : bases) {
    // Each base gets its own directory, so no files of the one before are left to be read.
    test::TempDir dir;
    const StatisticsBook book = ReadReports(dir, reports);
    const ControlRecord control = SmallTree();
    const std::string html = StatisticsReportHtml(book, control);
    SCOPED_TRACE(reports.front().bbs);
    ExpectPageShowsTheDocument(html, StatisticsReportJson(book, control));
    ExpectSelfContained(html);
  }
}

// Texts from the message base and KADE.CTL read back as they are and add no markup: the
// page with them has as many tags and quotes as with a plain name.
TEST(StatisticsPage, OutsideTextsAreTextNotMarkup) {
  auto page = [](const std::string& name) {
    // The book is filled directly, so the names reach the page whole, without passing through a
    // message text or header.
    StatisticsBook book;
    book.count = 1;
    book.records[0].BbsName = name;
    book.records[0].SysopName = name;
    book.records[0].PostDate = name;  // no date: shown as the header has it
    // This is the first entry of menu 2, the one that gets its key and screen below. The other
    // menus have neither screens nor counts, which makes the menu table the second on the page.
    book.records[0].EntryCounts[1][0] = 1;
    ControlRecord control;
    control.SetFirmName(name);
    control.SetFirmManager(name);
    control.SetMenuName(2, name.substr(0, 8));
    control.SetScreenName(2, 1, name.substr(0, 8));
    control.SetEntryKey(2, 1, name[0]);
    return StatisticsReportHtml(book, control);
  };
  auto markup = [](const std::string& html, char c) { return std::count(html.begin(), html.end(), c); };
  const std::string plain = page("Plain BBS");
  for (const std::string name : {"<script>alert(1)</script>", "Tom & Jerry", "\"Quoted\" O'Neil", "</td></table><!--",
                                 "&amp; &lt;", "'><svg onload=x>"}) {
    const std::string html = page(name);
    // An escaped character becomes an entity that holds none of these four, so the counts match
    // the plain page exactly. One character let through unescaped raises its count and fails the
    // test.
    for (char c : {'<', '>', '"', '\''}) EXPECT_EQ(markup(html, c), markup(plain, c)) << name << " adds " << c;
    const Table bbs = Tables(html)[0];
    EXPECT_EQ(bbs[1][0], name);
    EXPECT_EQ(bbs[1][1], name);
    EXPECT_NE(html.find("<h1>" + HtmlEscape(name) + "</h1>"), std::string::npos) << name;
    const Table menu = Tables(html)[1];
    EXPECT_EQ(menu[1][1], name.substr(0, 1));
    EXPECT_EQ(menu[1][2], name.substr(0, 8));
  }
  EXPECT_NE(page("Caf\x82").find("<h1>Caf\xc3\xa9</h1>"), std::string::npos) << "CP437 in, UTF-8 out";
}

TEST(StatisticsPage, ABoardWithoutReportsSaysSo) {
  StatisticsBook none;
  const std::string html = StatisticsReportHtml(none, SmallTree());
  EXPECT_NE(html.find("No BBS has reported"), std::string::npos);
  EXPECT_NE(html.find("<dt>BBSes reporting</dt><dd>0</dd>"), std::string::npos);
  EXPECT_EQ(html.find("<svg"), std::string::npos);
  EXPECT_EQ(html.find("<table"), std::string::npos);
  // The page must still be complete to its closing tag when the tables and charts are left out.
  EXPECT_NE(html.find("</html>\n"), std::string::npos);
  ExpectSelfContained(html);
}

TEST(BarChart, ScalesToAGridOfRoundSteps) {
  // The steps are 1, 2 or 5 times a power of ten, the smallest that reaches max in at most five
  // steps: 25 takes five steps of 5, but 26 would need six and so goes to 10. A max of 0 still
  // gets step 1.
  struct Case {
    uint32_t max, step;
  } cases[] = {{0, 1},  {4, 1},   {5, 1},    {6, 2},     {10, 2},        {11, 5},
               {25, 5}, {26, 10}, {155, 50}, {592, 200}, {65535, 20000}, {4294967295u, 1000000000u}};
  for (const Case& c : cases) EXPECT_EQ(GridStep(c.max), c.step) << c.max;

  // Two groups with two series each: the numbers come group by group, and the longest bar is not
  // in the last group, so the scale has to be taken over all of them.
  BarChart chart{"Chart", {"a", "b"}, {{"one", "", {0, 155}}, {"two", "K", {40, 0}}}};
  const std::string svg = BarChartSvg(chart);
  EXPECT_EQ(BarNumbers(svg), (std::vector<std::string>{"0", "155", "40", "0"}));
  // The longest bar reaches 155/200 of the bar area, a zero bar has no width.
  EXPECT_NE(svg.find("width=\"390\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("width=\"0\""), std::string::npos) << svg;
  // For 155 the step is 50 and the axis ends at the first step not below it, 200, which gives five
  // marks with the 0.
  for (const char* tick : {">0</text>", ">50</text>", ">100</text>", ">150</text>", ">200</text>"})
    EXPECT_NE(svg.find(tick), std::string::npos) << tick;
  EXPECT_NE(svg.find("<tspan class=\"badge\">K</tspan> two"), std::string::npos);
  // A chart without groups gives no text at all, not an empty frame.
  EXPECT_EQ(BarChartSvg(BarChart{"Empty", {"a"}, {}}), "");
}

}  // namespace
}  // namespace kade
