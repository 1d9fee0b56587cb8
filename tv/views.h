// The core of the text-mode framework: points and rectangles, events, command sets,
// palettes, the draw buffer, views and groups.
//
// Conventions the programs rely on:
// - A rectangle is (left, top, right, bottom) relative to the owner, right and bottom
//   exclusive.
// - A group keeps its views in insertion order, which is also the order they are drawn in
//   (a later view lies in front of an earlier one; a window brought to the front moves to
//   the end). Insertion order is Tab order. After Insert, the last inserted selectable view
//   is current; SelectNext(false) from there moves to the first one.
// - Valid(command) asks the views from the last inserted to the first and stops at the
//   first refusal; GetData/SetData walk them in insertion order.
// - Palettes chain from a view to its owner up to the application, whose palette holds the
//   attributes.
// - A view redraws itself (DrawView) when its state or data changes; the drawing goes
//   straight into the screen buffer, clipped by its owners and by the views in front of
//   it, and darkened where a view in front casts its shadow.
// - An owner frees what it owns: a group deletes its views; deleting a view takes it out
//   of its owner first.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/screen.h"
#include "platform/term/keys.h"
#include "tv/objstream.h"

namespace kade::tv {

// The key codes and helpers of the terminal layer, under their names in the framework
// (kbEsc, AltCode, ...). A name added to platform/term/keys.h gets its line here too.
using term::AltChar;
using term::AltCode;
using term::CtrlCode;
using term::kbAltBack;
using term::kbAltEqual;
using term::kbAltF1;
using term::kbAltF3;
using term::kbAltF5;
using term::kbAltMinus;
using term::kbAltShift;
using term::kbAltSpace;
using term::kbBack;
using term::kbCtrlDel;
using term::kbCtrlDown;
using term::kbCtrlEnd;
using term::kbCtrlEnter;
using term::kbCtrlF1;
using term::kbCtrlF5;
using term::kbCtrlHome;
using term::kbCtrlIns;
using term::kbCtrlLeft;
using term::kbCtrlPgDn;
using term::kbCtrlPgUp;
using term::kbCtrlRight;
using term::kbCtrlShift;
using term::kbCtrlUp;
using term::kbDel;
using term::kbDown;
using term::kbEnd;
using term::kbEnter;
using term::kbEsc;
using term::kbF1;
using term::kbF10;
using term::kbF11;
using term::kbF12;
using term::kbF2;
using term::kbF3;
using term::kbF4;
using term::kbF5;
using term::kbF6;
using term::kbF7;
using term::kbF8;
using term::kbF9;
using term::kbHome;
using term::kbIns;
using term::kbLeft;
using term::kbLeftShift;
using term::kbNoKey;
using term::kbPgDn;
using term::kbPgUp;
using term::kbRight;
using term::kbRightShift;
using term::kbShift;
using term::kbShiftDel;
using term::kbShiftF1;
using term::kbShiftF5;
using term::kbShiftF6;
using term::kbShiftIns;
using term::kbShiftTab;
using term::kbSpace;
using term::kbTab;
using term::kbUp;
using term::ScanCodeOf;

struct TPoint {
  int x = 0, y = 0;
  TPoint& operator+=(const TPoint& p) {
    x += p.x;
    y += p.y;
    return *this;
  }
  TPoint& operator-=(const TPoint& p) {
    x -= p.x;
    y -= p.y;
    return *this;
  }
  friend TPoint operator+(TPoint a, const TPoint& b) { return a += b; }
  friend TPoint operator-(TPoint a, const TPoint& b) { return a -= b; }
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  TPoint a, b;
  TRect() = default;
  TRect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}
  TRect(TPoint p1, TPoint p2) : a(p1), b(p2) {}
  TRect& Move(int dx, int dy) {
    a.x += dx;
    a.y += dy;
    b.x += dx;
    b.y += dy;
    return *this;
  }
  TRect& Grow(int dx, int dy) {
    a.x -= dx;
    a.y -= dy;
    b.x += dx;
    b.y += dy;
    return *this;
  }
  TRect& Intersect(const TRect& r);
  TRect& Union(const TRect& r);
  bool Contains(const TPoint& p) const { return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y; }
  bool Empty() const { return a.x >= b.x || a.y >= b.y; }
  bool operator==(const TRect&) const = default;
};

// ---- Events ----
constexpr uint16_t evNothing = 0x0000, evMouseDown = 0x0001, evMouseUp = 0x0002, evMouseMove = 0x0004,
                   evMouseAuto = 0x0008, evKeyDown = 0x0010, evCommand = 0x0100, evBroadcast = 0x0200;
constexpr uint16_t evMouse = 0x000F, evKeyboard = 0x0010, evMessage = 0xFF00;
// A turn of the mouse wheel (mouse.wheel: -1 up, +1 down); it goes to the view under the
// mouse, like a click, but is no button event.
constexpr uint16_t evMouseWheel = 0x0020;
constexpr uint16_t positionalEvents = evMouse | evMouseWheel, focusedEvents = evKeyboard | evCommand;

constexpr uint8_t mbLeftButton = 0x01, mbRightButton = 0x02, mbMiddleButton = 0x04;

struct TEvent {
  uint16_t what = evNothing;
  struct {
    TPoint where;         // global (screen) cell
    uint8_t buttons = 0;  // mb* bits held
    bool doubleClick = false;
    uint8_t shift = 0;
    int8_t wheel = 0;  // evMouseWheel: -1 up, +1 down
  } mouse;
  struct {
    uint16_t keyCode = 0;
    uint8_t charCode = 0;
    uint8_t shift = 0;
  } keyDown;
  struct {
    uint16_t command = 0;
    void* infoPtr = nullptr;
    long infoLong = 0;
  } message;
};

// ---- Commands ----
// Standard commands keep the classic numbers.
constexpr uint16_t cmValid = 0, cmQuit = 1, cmError = 2, cmMenu = 3, cmClose = 4, cmZoom = 5, cmResize = 6, cmNext = 7,
                   cmPrev = 8, cmHelp = 9, cmOK = 10, cmCancel = 11, cmYes = 12, cmNo = 13, cmDefault = 14, cmTile = 25,
                   cmCascade = 26, cmDosShell = 36;
// Broadcasts of the framework.
constexpr uint16_t cmReceivedFocus = 50, cmReleasedFocus = 51, cmCommandSetChanged = 52, cmScrollBarChanged = 53,
                   cmScrollBarClicked = 54, cmSelectWindowNum = 55, cmListItemSelected = 56, cmRecordHistory = 60,
                   cmGrabDefault = 61, cmReleaseDefault = 62;

// The commands 0-255 can be switched off; higher numbers are always on.
class TCommandSet {
 public:
  TCommandSet() { bits_.set(); }
  bool Has(uint16_t cmd) const { return cmd > 255 || bits_.test(cmd); }
  void Enable(uint16_t cmd) {
    if (cmd <= 255) bits_.set(cmd);
  }
  void Disable(uint16_t cmd) {
    if (cmd <= 255) bits_.reset(cmd);
  }
  bool operator==(const TCommandSet&) const = default;

 private:
  std::bitset<256> bits_;
};

// ---- Palettes ----
// Entry n (1-based) is palette[n - 1]; a view's colour index maps through its palette to
// an index of its owner's, and so on up to the application's, which holds attributes.
using TPalette = std::string;
inline TPalette MakePalette(std::initializer_list<uint8_t> entries) { return TPalette(entries.begin(), entries.end()); }

// ---- Draw buffer ----
// One row of cells. In MoveCStr, '~' switches between the low (normal) and high (hot key)
// attribute of the pair.
class TDrawBuffer {
 public:
  TDrawBuffer() : cells_(kMax) {}
  void MoveChar(int indent, uint8_t ch, uint8_t attr, int count);
  void MoveStr(int indent, std::string_view str, uint8_t attr);
  // attrs: low byte normal, high byte highlight. Returns the cells written.
  int MoveCStr(int indent, std::string_view str, uint16_t attrs);
  void MoveBuf(int indent, const uint8_t* chars, uint8_t attr, int count);
  void PutAttribute(int indent, uint8_t attr);
  void PutChar(int indent, uint8_t ch);
  const screen::Cell* data() const { return cells_.data(); }
  screen::Cell& operator[](int i) { return cells_[static_cast<size_t>(i)]; }
  static constexpr int kMax = 1024;

 private:
  std::vector<screen::Cell> cells_;
};

// Length of a text without its '~' marks, and its hot key (upper case, 0 when none).
int CStrLen(std::string_view s);
char HotKey(std::string_view s);

// ---- State, options, grow and drag modes ----
constexpr uint16_t sfVisible = 0x001, sfCursorVis = 0x002, sfCursorIns = 0x004, sfShadow = 0x008, sfActive = 0x010,
                   sfSelected = 0x020, sfFocused = 0x040, sfDragging = 0x080, sfDisabled = 0x100, sfModal = 0x200,
                   sfDefault = 0x400, sfExposed = 0x800;
constexpr uint16_t ofSelectable = 0x001, ofTopSelect = 0x002, ofFirstClick = 0x004, ofFramed = 0x008,
                   ofPreProcess = 0x010, ofPostProcess = 0x020, ofBuffered = 0x040, ofTileable = 0x080,
                   ofCenterX = 0x100, ofCenterY = 0x200, ofCentered = 0x300, ofValidate = 0x400;
constexpr uint8_t gfGrowLoX = 0x01, gfGrowLoY = 0x02, gfGrowHiX = 0x04, gfGrowHiY = 0x08, gfGrowAll = 0x0F,
                  gfGrowRel = 0x10;
constexpr uint8_t dmDragMove = 0x01, dmDragGrow = 0x02, dmLimitLoX = 0x10, dmLimitLoY = 0x20, dmLimitHiX = 0x40,
                  dmLimitHiY = 0x80, dmLimitAll = 0xF0;
constexpr uint16_t hcNoContext = 0, hcDragging = 1;

class TGroup;

class TView : public TStreamable {
 public:
  explicit TView(const TRect& bounds);
  ~TView() override;
  TView(const TView&) = delete;
  TView& operator=(const TView&) = delete;

  // ---- Drawing ----
  virtual void Draw();
  // Draws the view if it can be seen, then its shadow.
  void DrawView();
  bool Exposed() const;
  virtual const TPalette& GetPalette() const;
  // Two colour indexes (high and low byte) to two attributes.
  uint16_t GetColor(uint16_t color) const;
  uint8_t MapColor(uint8_t index) const;
  void WriteLine(int x, int y, int w, int h, const TDrawBuffer& b);
  void WriteBuf(int x, int y, int w, int h, const screen::Cell* cells);
  void WriteChar(int x, int y, uint8_t ch, uint8_t colorIndex, int count);
  void WriteStr(int x, int y, std::string_view str, uint8_t colorIndex);

  // ---- Events ----
  virtual void HandleEvent(TEvent& event);
  virtual void GetEvent(TEvent& event);
  virtual void PutEvent(TEvent& event);
  void ClearEvent(TEvent& event);
  // Waits for a key event.
  void KeyEvent(TEvent& event);
  // Reads events until one in mask or a mouse-up; false at the mouse-up.
  bool MouseEvent(TEvent& event, uint16_t mask);
  bool MouseInView(TPoint global) const;
  bool ContainsMouse(const TEvent& event) const;

  // ---- Modal execution ----
  virtual uint16_t Execute();
  virtual void EndModal(uint16_t command);
  TView* TopView();
  virtual bool Valid(uint16_t command);

  // ---- State ----
  virtual void SetState(uint16_t aState, bool enable);
  bool GetState(uint16_t aState) const { return (state & aState) == aState; }
  void Select();
  void Show();
  void Hide();
  void MakeFirst();
  bool Focus();
  virtual uint16_t GetHelpCtx();
  virtual void Awaken() {}
  virtual void ResetCursor();
  void SetCursor(int x, int y);
  void ShowCursor() { SetState(sfCursorVis, true); }
  void HideCursor() { SetState(sfCursorVis, false); }
  void BlockCursor() { SetState(sfCursorIns, true); }
  void NormalCursor() { SetState(sfCursorIns, false); }

  // ---- Geometry ----
  TRect GetBounds() const { return TRect(origin, origin + size); }
  TRect GetExtent() const { return TRect(0, 0, size.x, size.y); }
  virtual void ChangeBounds(const TRect& bounds);
  virtual void CalcBounds(TRect& bounds, TPoint delta);
  virtual void SizeLimits(TPoint& min, TPoint& max);
  void SetBounds(const TRect& bounds);
  void Locate(TRect bounds);
  void MoveTo(int x, int y);
  void GrowTo(int x, int y);
  TPoint MakeGlobal(TPoint p) const;
  TPoint MakeLocal(TPoint p) const;
  void DragView(TEvent& event, uint8_t mode, TRect limits, TPoint minSize, TPoint maxSize);

  // ---- Data ----
  virtual size_t DataSize() { return 0; }
  virtual void GetData(void* rec) { (void)rec; }
  virtual void SetData(const void* rec) { (void)rec; }

  // ---- Commands ----
  static bool CommandEnabled(uint16_t command) { return curCommandSet.Has(command); }
  static void EnableCommand(uint16_t command);
  static void DisableCommand(uint16_t command);
  static void EnableCommands(std::initializer_list<uint16_t> commands);
  static void DisableCommands(std::initializer_list<uint16_t> commands);
  static TCommandSet GetCommands() { return curCommandSet; }
  static void SetCommands(const TCommandSet& commands);

  TGroup* owner = nullptr;
  TPoint origin, size, cursor;
  uint8_t growMode = 0, dragMode = dmLimitLoY;
  uint16_t helpCtx = hcNoContext;
  uint16_t state = sfVisible;
  uint16_t options = 0;
  uint16_t eventMask = evMouseDown | evKeyDown | evCommand;

  static TCommandSet curCommandSet;
  static bool commandSetChanged;
  static bool showMarkers;   // monochrome: markers instead of colours
  static uint8_t errorAttr;  // a colour index that maps to nothing
  static constexpr uint8_t shadowAttr = 0x08;
  static TPoint shadowSize;
  static TView* theTopView;

 protected:
  // Where a view in front of it lies, a span of row y from x0 to x1 (global) is cut out;
  // where a shadow of one lies, the span is darkened.
  void PutSpan(int gy, int x0, int x1, const screen::Cell* cells, int cellsX, bool shadow) const;
  void DrawShadow();
  // Redraws what lay under the view after it was hidden, moved or removed.
  void DrawUnderView();
};

enum SelectMode { normalSelect, enterSelect, leaveSelect };

class TGroup : public TView {
 public:
  explicit TGroup(const TRect& bounds);
  ~TGroup() override;

  void Draw() override;
  void Redraw() { DrawView(); }
  void HandleEvent(TEvent& event) override;
  uint16_t Execute() override;
  uint16_t ExecView(TView* p);
  void EndModal(uint16_t command) override;
  bool Valid(uint16_t command) override;
  void SetState(uint16_t aState, bool enable) override;
  void ChangeBounds(const TRect& bounds) override;
  uint16_t GetHelpCtx() override;
  void Awaken() override;
  void ResetCursor() override;
  size_t DataSize() override;
  void GetData(void* rec) override;
  void SetData(const void* rec) override;
  virtual void EventError(TEvent& event);

  // Adds p in front of the other views (the end of the insertion order).
  void Insert(TView* p);
  // Adds p at position index of the insertion order (0: behind everything).
  void InsertAt(TView* p, size_t index);
  // Takes p out without deleting it.
  void Remove(TView* p);
  bool Contains(const TView* p) const;
  void SetCurrent(TView* p, SelectMode mode);
  void SelectNext(bool forwards);
  void ResetCurrent();
  // The frontmost view with the state and options bits, or nullptr.
  TView* FirstMatch(uint16_t aState, uint16_t aOptions);
  size_t IndexOf(const TView* p) const;
  const std::vector<TView*>& Views() const { return views_; }

  TView* current = nullptr;
  enum Phase { phFocused, phPreProcess, phPostProcess } phase = phFocused;
  uint16_t endState = 0;

 protected:
  void DeleteViews();
  std::vector<TView*> views_;
};

// Sends a message event to a view; returns the infoPtr the handler left (the view that
// cleared the event), or nullptr when nobody handled it.
void* Message(TView* receiver, uint16_t what, uint16_t command, void* infoPtr);

}  // namespace kade::tv
