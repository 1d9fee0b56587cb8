// The statistics as one self-contained HTML page (`kademgr stats --html`): the firm, the
// reports' dates and the totals; a bar chart of the counted options per BBS; per menu a bar
// chart of the entries chosen, labelled with KADE.CTL's screen names and keys; under every
// chart a table with the same numbers. Styles and charts are inline (CSS, SVG), there is no
// script and nothing is loaded from elsewhere, so the page can be mailed or published as it
// is. Texts from the message base and KADE.CTL are CP437, converted and escaped.
#pragma once

#include <string>

namespace kade {

class ControlRecord;
struct StatisticsBook;

// The page for `book` read with `control`'s menu tree. Counters are the stored 16-bit
// values read unsigned, as the viewer and the JSON document show them; BBSes come in the
// book's order, newest report first.
std::string StatisticsReportHtml(const StatisticsBook& book, const ControlRecord& control);

}  // namespace kade
