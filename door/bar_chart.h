// Horizontal bar charts as inline SVG for the HTML reports: one row per group (a BBS, a
// menu entry), one bar per series in it, all on one scale with its grid, each bar with its
// number at its end and a tooltip. Colours come from the page's style sheet: the bars of
// series k (from 1) have class "sk", so a dark scheme or a print style can change them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kade {

struct BarGroup {
  std::string label;             // UTF-8, shown left of the bars
  std::string badge;             // UTF-8, a short text in front of the label (a menu key); may be empty
  std::vector<uint32_t> values;  // one per series
};

struct BarChart {
  std::string title;                // UTF-8: the SVG's accessible name
  std::vector<std::string> series;  // UTF-8 names, for the tooltips
  std::vector<BarGroup> groups;
};

// The chart as one <svg> element; every text is escaped. A chart without groups is an
// empty string.
std::string BarChartSvg(const BarChart& chart);

// The step of the scale's grid for values up to `max`: 1, 2 or 5 times a power of ten,
// giving at most about five lines (1 for a maximum of 0).
uint32_t GridStep(uint32_t max);

}  // namespace kade
