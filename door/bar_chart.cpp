/*
 * Builds the chart as one string from top to bottom: the grid first, then each group's label and
 * bars, so that the bars are painted over the grid lines. The largest value fixes the grid step,
 * the step fixes the end of the scale, and every horizontal position comes from that one scale.
 * The total height is worked out beforehand from the same sizes that later move y down, so the two
 * calculations must change together.
 */
#include "door/bar_chart.h"

#include <algorithm>

#include "door/html_text.h"

namespace kade {

namespace {

// Geometry in the SVG's own units; the page scales the chart to its column.
constexpr int kWidth = 760;
constexpr int kLabelWidth = 200;  // label column, right-aligned against the bars
// Taken off the bar area, so a bar at full scale ends at 704 of 760.
constexpr int kNumberRoom = 56;   // behind the longest bar, for its number
constexpr int kAxisHeight = 24;   // grid numbers above the bars
constexpr int kBarHeight = 14;
constexpr int kBarGap = 2;
constexpr int kGroupGap = 12;

std::string Num(long long n) { return std::to_string(n); }

}  // namespace

// Tries 1, 2, 5, 10, 20 and so on until five steps reach max: for 37, 5 reaches only 25, so the
// step is 10. The products are 64-bit because five steps can pass the 32-bit range; the largest
// step needed, 1000000000, still fits the result.
uint32_t GridStep(uint32_t max) {
  uint64_t power = 1;
  while (true) {
    for (uint64_t factor : {1u, 2u, 5u}) {
      const uint64_t step = factor * power;
      if (static_cast<uint64_t>(max) <= step * 5) return static_cast<uint32_t>(step);
    }
    power *= 10;
  }
}

std::string BarChartSvg(const BarChart& chart) {
  if (chart.groups.empty()) return "";
  uint32_t max = 0;
  for (const BarGroup& g : chart.groups)
    for (uint32_t v : g.values) max = std::max(max, v);
  const uint32_t step = GridStep(max);
  // Rounds max up to a whole step, 37 with step 10 to 40, so the last grid line falls on the end
  // of the scale.
  const uint64_t top = (static_cast<uint64_t>(max) + step - 1) / step * step;
  // When all values are 0, top is 0 too; one step is used instead, so x never divides by zero.
  const uint64_t scaleMax = std::max<uint64_t>(top, step);
  const int barArea = kWidth - kLabelWidth - kNumberRoom;
  // Multiplies before dividing to keep precision: 37 on a scale of 40 is 37 * 504 / 40 = 466, so x
  // is 666.
  auto x = [&](uint64_t v) { return kLabelWidth + static_cast<int>(v * static_cast<uint64_t>(barArea) / scaleMax); };

  const int bars = static_cast<int>(chart.series.size());
  const int groupHeight = bars * kBarHeight + (bars - 1) * kBarGap;
  // Two series give groups of 30, so three groups need 24 + 3 * 42 = 150.
  const int height = kAxisHeight + static_cast<int>(chart.groups.size()) * (groupHeight + kGroupGap);

  std::string out = "<svg class=\"chart\" viewBox=\"0 0 " + Num(kWidth) + " " + Num(height) +
                    "\" role=\"img\" aria-label=\"" + HtmlEscape(chart.title) + "\">\n";
  // The grid: a line and its number at every step.
  for (uint64_t v = 0; v <= scaleMax; v += step) {
    out += "<line class=\"grid\" x1=\"" + Num(x(v)) + "\" x2=\"" + Num(x(v)) + "\" y1=\"" + Num(kAxisHeight - 6) +
           "\" y2=\"" + Num(height - kGroupGap / 2) + "\"/>";
    out += "<text class=\"tick\" x=\"" + Num(x(v)) + "\" y=\"" + Num(kAxisHeight - 10) + "\">" +
           Num(static_cast<long long>(v)) + "</text>\n";
  }
  int y = kAxisHeight + kGroupGap / 2;
  for (const BarGroup& g : chart.groups) {
    // SVG places text by its baseline, so it sits a little below the middle to look centred.
    const int middle = y + groupHeight / 2 + 5;
    out += "<text class=\"label\" x=\"" + Num(kLabelWidth - 10) + "\" y=\"" + Num(middle) + "\">";
    if (!g.badge.empty()) out += "<tspan class=\"badge\">" + HtmlEscape(g.badge) + "</tspan> ";
    out += HtmlEscape(g.label) + "</text>\n";
    for (int s = 0; s < bars; ++s) {
      // A group with fewer values than there are series shows 0 for the rest.
      const uint32_t v = static_cast<size_t>(s) < g.values.size() ? g.values[static_cast<size_t>(s)] : 0;
      const int barY = y + s * (kBarHeight + kBarGap);
      const int w = x(v) - kLabelWidth;
      out += "<rect class=\"s" + Num(s + 1) + "\" x=\"" + Num(kLabelWidth) + "\" y=\"" + Num(barY) + "\" width=\"" +
             Num(std::max(w, v > 0 ? 1 : 0)) + "\" height=\"" + Num(kBarHeight) + "\" rx=\"2\"><title>" +
             HtmlEscape(g.label) + " \xE2\x80\x93 " + HtmlEscape(chart.series[static_cast<size_t>(s)]) + ": " + Num(v) +
             "</title></rect>";
      out += "<text class=\"value\" x=\"" + Num(kLabelWidth + w + 5) + "\" y=\"" + Num(barY + kBarHeight - 3) + "\">" +
             Num(v) + "</text>\n";
    }
    y += groupHeight + kGroupGap;
  }
  return out + "</svg>\n";
}

}  // namespace kade
