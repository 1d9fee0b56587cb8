// FrameWriter: the bytes of one screen update for a terminal, put together in one buffer so
// that a frame goes out in one write. It keeps track of what the terminal has been told:
// the cursor's place, the colours and attributes in force and whether the cursor shows, and
// sends a move, a colour or an attribute only when it changes. The sequences come from the
// terminal's description (terminfo), given as its capability strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kade::term {

// The capability strings FrameWriter uses; an empty one is a capability the terminal lacks.
struct FrameCapabilities {
  std::string cup;                     // cursor address, parameters row and column
  std::string cuf;                     // cursor right by a count
  std::string cub;                     // cursor left by a count
  std::string cuf1, cub1, cud1, cuu1;  // one cell right, left, down, up
  std::string hpa, vpa;                // to a column, to a row of the same column
  std::string cr;                      // to the first column
  std::string ech;                     // erase a count of cells from the cursor, which stays
  bool bce = false;                    // erased cells take the background colour in force
  std::string setaf;                   // foreground colour
  std::string setab;                   // background colour
  std::string sgr0;                    // all attributes off
  std::string bold, rev, smul;
  std::string civis, cnorm, cvvis;  // cursor hidden, normal, very visible
  std::string clear;                // clear the screen
};

// How cells look: colour numbers as the terminal counts them (-1: not set) and attributes.
struct CellStyle {
  static constexpr uint8_t kBold = 1, kReverse = 2, kUnderline = 4;
  int fg = -1, bg = -1;
  uint8_t attrs = 0;
  bool operator==(const CellStyle&) const = default;
};

// Appends a capability string to `to` without its padding marks ("$<5>"), which are for
// terminals of long ago.
void AppendWithoutPadding(std::string& to, std::string_view capability);

class FrameWriter {
 public:
  explicit FrameWriter(FrameCapabilities caps, int width = 80);

  // What the terminal shows is not known any more (it was taken over, resized or drawn on):
  // the next frame sets the style, the place and the cursor afresh.
  void Forget(int width);
  // Clears the screen (the style in force is forgotten: the clear uses the terminal's own).
  void Clear();
  // Moves the cursor by the shortest sequence the terminal knows for it.
  void MoveTo(int x, int y);
  // Sends what changes; a foreground and a background that change together go in one
  // sequence where the terminal's colour sequences are both of the ECMA-48 form (CSI ... m).
  void SetStyle(const CellStyle& style);
  // The bytes of one cell's character, written at the cursor, which moves on one column.
  void Put(std::string_view character);
  // The bytes it takes to blank `count` cells from the cursor in the style in force, which
  // then look as spaces of that style would; 0 where the terminal cannot (no erase, no
  // background colour erase, or an attribute that shows on a blank such as reverse).
  size_t EraseCost(int count) const;
  // Blanks `count` cells from the cursor, which stays where it is (EraseCost must be > 0).
  void Erase(int count);
  // 0 hidden, 1 normal, 2 block; sent when it changes.
  void ShowCursor(int visibility);

  // Where the cursor is and whether a style is in force, as far as known (-1: the place is
  // not).
  int Column() const { return x_; }
  int Row() const { return y_; }
  bool StyleIs(const CellStyle& style) const { return styleKnown_ && style == style_; }
  // The style in force, or null where it is not known.
  const CellStyle* StyleInForce() const { return styleKnown_ ? &style_ : nullptr; }

  // The bytes of the frame so far; Take empties them.
  const std::string& Bytes() const { return out_; }
  std::string Take();

 private:
  void Emit(const std::string& capability) { AppendWithoutPadding(out_, capability); }
  void EmitParameters(const std::string& capability, long a, long b = 0) { AppendParameters(out_, capability, a, b); }
  static void AppendParameters(std::string& to, const std::string& capability, long a, long b = 0);
  // The shortest way from the known place to (x, y) that does not depend on the terminal
  // driver's newline handling; empty when none is shorter than `within` bytes.
  std::string RelativeMove(int x, int y, size_t within) const;

  FrameCapabilities caps_;
  std::string out_;
  int width_;
  int x_ = -1, y_ = -1;  // -1: not known
  CellStyle style_;
  bool styleKnown_ = false;
  int cursor_ = -1;  // -1: not known
};

}  // namespace kade::term
