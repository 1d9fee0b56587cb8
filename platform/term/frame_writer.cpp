/*
 * Builds the bytes of one frame in out_ and remembers the place, style and cursor state they leave
 * on the terminal. MoveTo, SetStyle and ShowCursor compare a request with that state and append
 * nothing when it already holds, while Put and Clear update it as they append. Forget marks the
 * state as unknown, so the next requests are sent in full. Take hands over the bytes but keeps the
 * state, so a frame that is taken has to reach the terminal.
 */
#include "platform/term/frame_writer.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <cstdint>
#include <utility>

namespace kade::term {

FrameWriter::FrameWriter(FrameCapabilities caps, int width) : caps_(std::move(caps)), width_(width) {
  out_.reserve(16384);
}

void FrameWriter::Forget(int width) {
  width_ = width;
  x_ = y_ = -1;
  styleKnown_ = false;
  cursor_ = -1;
}

std::string FrameWriter::Take() {
  std::string frame;
  // The swap leaves out_ without its large storage, hence the new reserve for the next frame.
  frame.swap(out_);
  out_.reserve(16384);
  return frame;
}

void AppendWithoutPadding(std::string& to, std::string_view capability) {
  for (size_t i = 0; i < capability.size(); ++i) {
    if (capability[i] == '$' && i + 1 < capability.size() && capability[i + 1] == '<') {
      // An unclosed mark ends the copy, so "ab$<5" gives "ab"; a '$' without '<' behind it is
      // copied as it is.
      size_t end = capability.find('>', i);
      if (end == std::string_view::npos) break;
      i = end;
      continue;
    }
    to.push_back(capability[i]);
  }
}

void FrameWriter::AppendParameters(std::string& to, const std::string& capability, long a, long b) {
  if (capability.empty()) return;
  // The result lies in a buffer of the library that its next call reuses, so it is copied at once.
  const char* text = tiparm(capability.c_str(), a, b);
  if (text != nullptr) AppendWithoutPadding(to, text);
}

void FrameWriter::Clear() {
  Emit(caps_.clear);
  // The clear capability also homes the cursor, so the place is known again even after Forget.
  x_ = y_ = 0;
  styleKnown_ = false;
}

// Pairs each way to the row with each way to the column. `within` shrinks with every find, so on a
// tie the earlier candidate, or the caller's absolute address, stays.
std::string FrameWriter::RelativeMove(int x, int y, size_t within) const {
  std::string best;
  if (x_ < 0 || y_ < 0) return best;
  auto consider = [&](const std::string& vertical, const std::string& horizontal) {
    if (vertical.size() + horizontal.size() < within) {
      within = vertical.size() + horizontal.size();
      best = vertical + horizontal;
    }
  };
  // Ways down or up: none, one row, to the row.
  std::string verticals[3];
  // Whether x_ still holds after the vertical part; slot 0 also serves the same row, with an empty
  // string.
  bool columnKept[3] = {true, false, false};
  int nVerticals = 0;
  if (y == y_) {
    nVerticals = 1;
  } else {
    const std::string& one = y == y_ + 1 ? caps_.cud1 : y == y_ - 1 ? caps_.cuu1 : std::string();
    if (!one.empty()) {
      AppendWithoutPadding(verticals[nVerticals], one);
      // A newline may also go back to the first column (the driver's newline mapping).
      columnKept[nVerticals] = one != "\n";
      ++nVerticals;
    }
    if (!caps_.vpa.empty()) {
      AppendParameters(verticals[nVerticals], caps_.vpa, y);
      columnKept[nVerticals] = true;
      ++nVerticals;
    }
  }
  for (int v = 0; v < nVerticals; ++v) {
    const int dx = x - x_;
    // When the column may be lost, only hpa and cr remain, as neither starts from x_. From (5, 3)
    // to (0, 4) with "\n" and "\r" that is 2 bytes against 6 for ESC [ 5 ; 1 H.
    if (columnKept[v]) {
      if (dx == 0) consider(verticals[v], "");
      std::string h;
      if (dx == 1 && !caps_.cuf1.empty()) AppendWithoutPadding(h, caps_.cuf1);
      else if (dx == -1 && !caps_.cub1.empty()) AppendWithoutPadding(h, caps_.cub1);
      else if (dx > 0) AppendParameters(h, caps_.cuf, dx);
      else if (dx < 0) AppendParameters(h, caps_.cub, -dx);
      // An empty h means the terminal lacks the sequence; taking it would leave the cursor in the
      // wrong column.
      if (!h.empty()) consider(verticals[v], h);
    }
    if (!caps_.hpa.empty()) {
      std::string h;
      AppendParameters(h, caps_.hpa, x);
      consider(verticals[v], h);
    }
    if (!caps_.cr.empty()) {
      std::string h;
      AppendWithoutPadding(h, caps_.cr);
      if (x == 1 && !caps_.cuf1.empty()) AppendWithoutPadding(h, caps_.cuf1);
      else if (x > 0) AppendParameters(h, caps_.cuf, x);
      // A longer h proves that the step to the right was added; cr alone is right only for column
      // 0.
      if (x == 0 || h.size() > caps_.cr.size()) consider(verticals[v], h);
    }
  }
  return best;
}

void FrameWriter::MoveTo(int x, int y) {
  if (x == x_ && y == y_) return;
  std::string absolute;
  AppendParameters(absolute, caps_.cup, y, x);
  // Without cup the limit is SIZE_MAX, so a relative way of any length is taken.
  const std::string relative = RelativeMove(x, y, absolute.empty() ? SIZE_MAX : absolute.size());
  out_.append(relative.empty() ? absolute : relative);
  x_ = x;
  y_ = y;
}

size_t FrameWriter::EraseCost(int count) const {
  // The place is also unknown after Put has filled the last column, so no erase is offered there.
  // Where one is, blanking 20 cells with ESC [ 2 0 X costs 5 bytes instead of 20.
  if (caps_.ech.empty() || !caps_.bce || !styleKnown_ || x_ < 0 || count <= 0) return 0;
  if (style_.attrs & (CellStyle::kReverse | CellStyle::kUnderline)) return 0;
  std::string bytes;
  AppendParameters(bytes, caps_.ech, count);
  return bytes.size();
}

void FrameWriter::Erase(int count) { EmitParameters(caps_.ech, count); }

void FrameWriter::SetStyle(const CellStyle& style) {
  if (styleKnown_ && style == style_) return;
  // An attribute that goes off takes all of them off, and the colours with them.
  if (!styleKnown_ || (style_.attrs & ~style.attrs) != 0) {
    Emit(caps_.sgr0);
    // Starting again from the default style makes the code below resend what sgr0 took away: from
    // bold and underline in colour 1 to bold in colour 1 sends sgr0, bold and setaf 1.
    style_ = CellStyle{};
  }
  const uint8_t added = static_cast<uint8_t>(style.attrs & ~style_.attrs);
  if (added & CellStyle::kBold) Emit(caps_.bold);
  if (added & CellStyle::kReverse) Emit(caps_.rev);
  if (added & CellStyle::kUnderline) Emit(caps_.smul);
  std::string fg, bg;
  if (style.fg >= 0 && style.fg != style_.fg) AppendParameters(fg, caps_.setaf, style.fg);
  if (style.bg >= 0 && style.bg != style_.bg) AppendParameters(bg, caps_.setab, style.bg);
  // The first character that is no digit or ';' must be the last one, so only a single sequence
  // with parameters passes, and joining two of them stays valid.
  auto selectsGraphics = [](const std::string& sequence) {
    return sequence.size() > 3 && sequence.compare(0, 2, "\x1b[") == 0 && sequence.back() == 'm' &&
           sequence.find_first_not_of("0123456789;", 2) == sequence.size() - 1;
  };
  if (selectsGraphics(fg) && selectsGraphics(bg)) {
    // ESC [ 3 1 m and ESC [ 4 7 m as ESC [ 3 1 ; 4 7 m.
    fg.back() = ';';
    out_.append(fg).append(bg, 2, std::string::npos);
  } else {
    out_.append(fg).append(bg);
  }
  style_ = style;
  styleKnown_ = true;
}

void FrameWriter::Put(std::string_view character) {
  out_.append(character);
  // An unknown column is not counted on; MoveTo has to set it first. At width 80 a Put in column
  // 79 makes it unknown, and the next MoveTo then needs cup.
  if (x_ < 0) return;
  // After the last column the terminal waits to wrap: the place is not known for sure.
  if (++x_ >= width_) x_ = y_ = -1;
}

void FrameWriter::ShowCursor(int visibility) {
  if (visibility == cursor_) return;
  // Without cvvis, 2 falls back to cnorm but is still recorded as 2, so it is not sent again.
  const std::string& capability = visibility == 0                           ? caps_.civis
                                  : visibility == 2 && !caps_.cvvis.empty() ? caps_.cvvis
                                                                            : caps_.cnorm;
  Emit(capability);
  cursor_ = visibility;
}

}  // namespace kade::term
