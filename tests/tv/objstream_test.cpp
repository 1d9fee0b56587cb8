// Object streams: typed values, the type registry, objects and the nil object.
#include "tv/objstream.h"

#include <gtest/gtest.h>

#include "platform/runtime/runtime.h"
#include "tv/bufstream.h"

namespace kade::tv {
namespace {

// Checks how objects are written to a stream and rebuilt from it, with a memory stream so that the
// exact bytes can be compared. Put writes a type number followed by what Store writes; Get reads
// the number and builds the object through the constructor that takes a TStream, which must read
// the fields in Store's order. The type registry outlasts a single test, so the fixture registers
// its types only if they are absent, and a test that adds a type removes it again.
struct Point : TStreamable {
  int16_t x = 0, y = 0;
  Point(int16_t px, int16_t py) : x(px), y(py) {}
  explicit Point(TStream& s) : x(s.ReadI16()), y(s.ReadI16()) {}
  void Store(TStream& s) const {
    s.WriteI16(x);
    s.WriteI16(y);
  }
};

struct Label : TStreamable {
  std::string text;
  uint32_t color = 0;
  Label(std::string t, uint32_t c) : text(std::move(t)), color(c) {}
  // Members are initialised in the order they are declared, so text must stay declared before
  // color to match Store.
  explicit Label(TStream& s) : text(s.ReadString()), color(s.ReadU32()) {}
  void Store(TStream& s) const {
    s.WriteString(text);
    s.WriteU32(color);
  }
};

struct Unregistered : TStreamable {};

constexpr uint16_t kPointType = 901;
constexpr uint16_t kLabelType = 902;

class ObjStreamTest : public ::testing::Test {
 protected:
  // A repeated run in the same process comes here again, and registering a number twice is
  // run-time error 212.
  static void SetUpTestSuite() {
    if (!IsTypeRegistered(kPointType)) RegisterType<Point>(kPointType, "Point");
    if (!IsTypeRegistered(kLabelType)) RegisterType<Label>(kLabelType, "Label");
  }
};

TEST_F(ObjStreamTest, IntegersAreLittleEndianAndStringsHaveALengthByte) {
  TMemoryStream s;
  s.WriteU16(0x1234);
  s.WriteI32(-2);
  s.WriteString("ab");
  s.WriteString(std::string(300, 'x'));  // cut to 255
  const std::string& d = s.data();
  // Two bytes for the word, four for the long, a length byte plus "ab", and a length byte plus the
  // 255 characters kept.
  ASSERT_EQ(d.size(), 2u + 4u + 3u + 256u);
  // The literal is split because "ab" would otherwise be read as further hex digits of \x02.
  EXPECT_EQ(d.substr(0, 9), std::string("\x34\x12\xFE\xFF\xFF\xFF\x02"
                                        "ab",
                                        9));
  EXPECT_EQ(static_cast<uint8_t>(d[9]), 255);

  s.Seek(0);
  EXPECT_EQ(s.ReadU16(), 0x1234);
  EXPECT_EQ(s.ReadI32(), -2);
  EXPECT_EQ(s.ReadString(), "ab");
  EXPECT_EQ(s.ReadString(), std::string(255, 'x'));
  EXPECT_TRUE(s.ok());
}

TEST_F(ObjStreamTest, TwoTypesAndTheNilObjectRoundTrip) {
  TMemoryStream s;
  Point p(-7, 300);
  Label l("Hello \xB0\xB1", 0xDEADBEEF);
  // 901 is 0x0385, so the point gives 85 03, then F9 FF for -7 and 2C 01 for 300. The nil object
  // adds 00 00.
  s.Put(&p);
  s.Put(nullptr);
  s.Put(&l);
  ASSERT_TRUE(s.ok());
  // Type number, then the object's own data; nil is a zero type number.
  EXPECT_EQ(s.data().substr(0, 8), std::string("\x85\x03\xF9\xFF\x2C\x01\x00\x00", 8));

  s.Seek(0);
  auto a = s.GetAs<Point>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->x, -7);
  EXPECT_EQ(a->y, 300);
  // Get returns null for nil as well as for a failure; only the status tells them apart.
  EXPECT_EQ(s.Get(), nullptr);
  EXPECT_TRUE(s.ok());  // nil is not a failure
  auto b = s.GetAs<Label>();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->text, "Hello \xB0\xB1");
  EXPECT_EQ(b->color, 0xDEADBEEFu);
  EXPECT_EQ(s.GetPos(), s.GetSize());
}

TEST_F(ObjStreamTest, GetAsAnotherTypeDropsTheObject) {
  TMemoryStream s;
  Point p(1, 2);
  s.Put(&p);
  s.Seek(0);
  EXPECT_EQ(s.GetAs<Label>(), nullptr);
  EXPECT_TRUE(s.ok());
}

TEST_F(ObjStreamTest, AnUnknownTypeFailsWithItsNumber) {
  TMemoryStream s;
  s.WriteU16(9999);
  s.WriteU32(12345);
  s.Seek(0);
  EXPECT_EQ(s.Get(), nullptr);
  EXPECT_EQ(s.status(), stGetError);
  EXPECT_EQ(s.errorInfo(), 9999);
  // A failed stream reads nothing more.
  EXPECT_EQ(s.ReadU32(), 0u);
  EXPECT_EQ(s.status(), stGetError);
}

TEST_F(ObjStreamTest, ATruncatedObjectIsDropped) {
  TMemoryStream full;
  Label l("twelve bytes", 5);
  full.Put(&l);
  // The whole object takes 19 bytes: 2 for the type number, 13 for the text with its length byte,
  // 4 for the color. The cuts run from 1 to 18, so they also fall inside the type number.
  for (std::size_t cut = 1; cut < full.data().size(); ++cut) {
    TMemoryStream s(full.data().substr(0, cut));
    EXPECT_EQ(s.Get(), nullptr) << "cut at " << cut;
    EXPECT_EQ(s.status(), stReadError) << "cut at " << cut;
  }
}

TEST_F(ObjStreamTest, PuttingAnUnregisteredTypeWritesNothing) {
  TMemoryStream s;
  Unregistered u;
  s.Put(&u);
  EXPECT_EQ(s.status(), stPutError);
  EXPECT_TRUE(s.data().empty());
}

TEST_F(ObjStreamTest, WrongRegistrationsAreRunTimeError212) {
  // Fails the test if f returns normally or raises a run-time error with another code.
  auto expect212 = [](const std::function<void()>& f) {
    try {
      f();
      ADD_FAILURE() << "no run-time error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), 212);
    }
  };
  expect212([] {
    RegisterType(TStreamRec{kPointType, typeid(Unregistered), nullptr, [](const TStreamable&, TStream&) {}, "again"});
  });                                                          // number taken
  expect212([] { RegisterType<Point>(903, "Point again"); });  // C++ type taken
  // Number 0 stands for the nil object in a stream, so no type may take it.
  expect212([] {
    RegisterType(TStreamRec{0, typeid(Unregistered), nullptr, [](const TStreamable&, TStream&) {}, "nil"});
  });
  expect212([] { RegisterType(TStreamRec{904, typeid(Unregistered), nullptr, nullptr, "empty"}); });
  EXPECT_FALSE(IsTypeRegistered(903));
  EXPECT_FALSE(IsTypeRegistered(904));
  // The refused attempts have left the first registration in place.
  EXPECT_EQ(FindStreamType(kPointType)->name, "Point");
}

TEST_F(ObjStreamTest, UnregisterFreesTheNumberAndTheType) {
  struct Temp : TStreamable {
    explicit Temp(TStream&) {}
    Temp() = default;
    void Store(TStream&) const {}
  };
  RegisterType<Temp>(905, "Temp");
  UnregisterType(905);
  EXPECT_FALSE(IsTypeRegistered(905));
  RegisterType<Temp>(906, "Temp");  // the C++ type is free again
  TMemoryStream s;
  Temp t;
  s.Put(&t);
  // 906 is 0x038A. Temp stores no data, so the type number is all that is written.
  EXPECT_EQ(s.data(), std::string("\x8A\x03", 2));
  UnregisterType(906);
}

}  // namespace
}  // namespace kade::tv
