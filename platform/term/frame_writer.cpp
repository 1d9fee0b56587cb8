#include "platform/term/frame_writer.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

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
  frame.swap(out_);
  out_.reserve(16384);
  return frame;
}

void FrameWriter::Emit(const std::string& capability) {
  // Padding marks ("$<5>") are for terminals of long ago; they are left out.
  for (size_t i = 0; i < capability.size(); ++i) {
    if (capability[i] == '$' && i + 1 < capability.size() && capability[i + 1] == '<') {
      size_t end = capability.find('>', i);
      if (end == std::string::npos) break;
      i = end;
      continue;
    }
    out_.push_back(capability[i]);
  }
}

void FrameWriter::EmitParameters(const std::string& capability, long a, long b) {
  if (capability.empty()) return;
  const char* text = tiparm(capability.c_str(), a, b);
  if (text != nullptr) Emit(text);
}

void FrameWriter::Clear() {
  Emit(caps_.clear);
  x_ = y_ = 0;
  styleKnown_ = false;
}

void FrameWriter::MoveTo(int x, int y) {
  if (x == x_ && y == y_) return;
  if (y == y_ && x_ >= 0 && x > x_ && !caps_.cuf.empty() && x - x_ > 1) {
    EmitParameters(caps_.cuf, x - x_);
  } else {
    EmitParameters(caps_.cup, y, x);
  }
  x_ = x;
  y_ = y;
}

void FrameWriter::SetStyle(const CellStyle& style) {
  if (styleKnown_ && style == style_) return;
  // An attribute that goes off takes all of them off, and the colours with them.
  if (!styleKnown_ || (style_.attrs & ~style.attrs) != 0) {
    Emit(caps_.sgr0);
    style_ = CellStyle{};
  }
  const uint8_t added = static_cast<uint8_t>(style.attrs & ~style_.attrs);
  if (added & CellStyle::kBold) Emit(caps_.bold);
  if (added & CellStyle::kReverse) Emit(caps_.rev);
  if (added & CellStyle::kUnderline) Emit(caps_.smul);
  if (style.fg >= 0 && style.fg != style_.fg) EmitParameters(caps_.setaf, style.fg);
  if (style.bg >= 0 && style.bg != style_.bg) EmitParameters(caps_.setab, style.bg);
  style_ = style;
  styleKnown_ = true;
}

void FrameWriter::Put(std::string_view character) {
  out_.append(character);
  if (x_ < 0) return;
  // After the last column the terminal waits to wrap: the place is not known for sure.
  if (++x_ >= width_) x_ = y_ = -1;
}

void FrameWriter::ShowCursor(int visibility) {
  if (visibility == cursor_) return;
  const std::string& capability = visibility == 0 ? caps_.civis : visibility == 2 && !caps_.cvvis.empty() ? caps_.cvvis : caps_.cnorm;
  Emit(capability);
  cursor_ = visibility;
}

}  // namespace kade::term
