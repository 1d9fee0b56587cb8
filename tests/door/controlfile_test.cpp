/*
 * Checks the binary control file against its record, a fixed image of 2831 bytes that holds menu,
 * screen and firm texts, entry keys and screen positions. Loading creates a missing file, converts
 * the two older layouts of 645 and 725 bytes in place, and unscrambles the texts with a key taken
 * from the file's own header or, if that tells none, from a setting or the default. Saving
 * scrambles the texts again and replaces the file. Tests compare both the record and the raw
 * bytes, because bytes the program does not interpret must be carried through unchanged. The key
 * setting is an environment variable and the loaded key is shared state, so the order of loads and
 * saves matters.
 */
#include "door/controlfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/utils.h"
#include "platform/runtime/runtime.h"
#include "tests/door/doorfiles_support.h"
#include "tests/support/test_support.h"

namespace kade {
namespace {

using test::DoorFixture;
using test::FolderNames;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

constexpr char kOtherKey[] = "Zq!9xY2";  // the key of kade_ctl_otherkey.bin

// The record in memory has the same layout as the file, so its bytes can be compared directly with
// what was written.
std::string ImageBytes(const ControlRecord& r) {
  return std::string(reinterpret_cast<const char*>(r.Bytes().data()), r.Bytes().size());
}

// A record whose every byte is `fill`, as memory might hold after other work.
ControlRecord Filled(uint8_t fill) {
  ControlRecord r;
  r.Bytes().fill(fill);
  return r;
}

// The key setting is removed before and after each test, so neither the surrounding environment
// nor an earlier test can choose the key.
class ControlFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("KADE_CTL_KEY");
    dir_.ChangeInto();
  }
  void TearDown() override { unsetenv("KADE_CTL_KEY"); }
  // Reads the file afresh on each call and gives the bytes as stored, still scrambled.
  std::string File() const { return ReadFile(dir_.File("KADE.CTL")); }
  void Put(const std::string& bytes) { WriteFile(dir_.File("KADE.CTL"), bytes); }
  TempDir dir_;
};

// The menu tree all three fixtures hold.
void ExpectFixtureTree(const ControlRecord& r) {
  EXPECT_EQ(r.HeaderText(), "KadeDoor");
  EXPECT_EQ(r.SpareText1(), "SPARE-1");
  EXPECT_EQ(r.SpareText2(), "S2");
  EXPECT_EQ(r.MenuName(1), "MAIN");
  EXPECT_EQ(r.MenuName(2), "SUB1");
  EXPECT_EQ(r.MenuName(3), "");
  EXPECT_EQ(r.MenuName(5), "SUB4");
  EXPECT_EQ(r.ScreenName(1, 1), "WELCOME");
  EXPECT_EQ(r.ScreenName(1, 2), "*1*");
  EXPECT_EQ(r.ScreenName(1, 3), "*DBF001*");
  EXPECT_EQ(r.ScreenName(2, 1), "NEWS");
  EXPECT_EQ(r.ScreenName(5, 10), "LAST");
  EXPECT_EQ(r.ScreenName(4, 5), "");
  EXPECT_EQ(r.EntryKey(1, 1), 'W');
  EXPECT_EQ(r.EntryKey(2, 1), 'n');
  EXPECT_EQ(r.EntryKey(5, 10), 'z');
  EXPECT_EQ(r.EntryKey(4, 5), ' ');
}

// Entries count from 1 and the tables from 0. Group A has 15 flags with the first 7 on, and group
// B has 20 with the first 9 on. Positions 21 and 22 of group B have coordinates but no flag. Only
// positions that the defaults set are checked here, so callers can look at the others themselves.
void ExpectLayoutDefaults(const ControlRecord& r) {
  const int xa[] = {26, 26, 26, 26, 63, 63, 63}, ya[] = {6, 8, 10, 12, 6, 8, 10};
  for (int i = 1; i <= 15; ++i) EXPECT_EQ(r.LayoutFlagA(i), i <= 7 ? 1 : 0) << i;
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(r.LayoutXA(i), xa[i - 1]) << i;
    EXPECT_EQ(r.LayoutYA(i), ya[i - 1]) << i;
  }
  const int xb[] = {26, 26, 63, 63, 26, 26, 26, 26, 26}, yb[] = {5, 6, 5, 6, 9, 10, 11, 12, 13};
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(r.LayoutFlagB(i), i <= 9 ? 1 : 0) << i;
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(r.LayoutXB(i), xb[i - 1]) << i;
    EXPECT_EQ(r.LayoutYB(i), yb[i - 1]) << i;
  }
  EXPECT_EQ(r.LayoutXB(21), 35);
  EXPECT_EQ(r.LayoutYB(21), 12);
  EXPECT_EQ(r.LayoutXB(22), 67);
  EXPECT_EQ(r.LayoutYB(22), 12);
  EXPECT_EQ(r.LayoutValueA1(), 14);
  EXPECT_EQ(r.LayoutValueA2(), 0);
  EXPECT_EQ(r.LayoutValueB1(), 14);
  EXPECT_EQ(r.LayoutValueB2(), 0);
}

TEST_F(ControlFileTest, MissingFileIsCreatedEmpty) {
  // The fill makes bytes that loading leaves alone easy to recognise, here and in the conversion
  // tests.
  ControlRecord r = Filled(0x5A);
  LoadControlFile(r, "KADE.CTL");
  EXPECT_EQ(FolderNames(dir_.path()), std::vector<std::string>{"KADE.CTL"});
  ASSERT_EQ(File().size(), 2831u);
  EXPECT_EQ(r.HeaderText(), "");
  EXPECT_EQ(r.FirmName(), "");
  EXPECT_EQ(r.FirmManager(), "");
  // Entry keys start as a blank, not as a 0 byte, while names start with length 0.
  for (int m = 1; m <= 5; ++m) {
    EXPECT_EQ(r.MenuName(m), "");
    for (int e = 1; e <= 10; ++e) {
      EXPECT_EQ(r.ScreenName(m, e), "");
      EXPECT_EQ(r.EntryKey(m, e), ' ');
    }
  }
  EXPECT_EQ(r.CarriedValue(), 0);
  // Layout and reserved bytes are those held in memory; empty texts need no scrambling.
  EXPECT_EQ(r.LayoutXA(1), 0x5A5A);
  // The new file is the record as it stands, leftover bytes included.
  EXPECT_EQ(File(), ImageBytes(r));
  ControlRecord again;
  LoadControlFile(again, "KADE.CTL");
  EXPECT_EQ(again, r);
}

TEST_F(ControlFileTest, ConvertsThe645ByteLayoutInPlace) {
  Put(DoorFixture("kade_ctl_645.bin"));
  ControlRecord r = Filled(0x33);
  LoadControlFile(r, "KADE.CTL");
  ExpectFixtureTree(r);
  EXPECT_EQ(r.VersionText(), "v1.0");
  EXPECT_EQ(r.FirmName(), "Acme Trading Co.");
  EXPECT_EQ(r.FirmManager(), "J. Doe");
  EXPECT_EQ(r.CarriedValue(), -123456);
  // No layout defaults for this layout: the bytes held in memory.
  EXPECT_EQ(r.LayoutFlagA(1), 0x33);
  EXPECT_EQ(r.LayoutXB(22), 0x3333);

  std::string file = File();
  ASSERT_EQ(file.size(), 2831u);
  // The conversion fills the first 725 bytes from the old file. The remaining 2106 come from
  // memory and must show the fill.
  EXPECT_EQ(file.substr(725), std::string(2831 - 725, '\x33'));
  ControlRecord again;
  LoadControlFile(again, "KADE.CTL");  // now the current layout: read as it is
  EXPECT_EQ(again, r);
}

TEST_F(ControlFileTest, ConvertsThe725ByteLayoutInPlaceWithLayoutDefaults) {
  const std::string old = DoorFixture("kade_ctl_725.bin");
  Put(old);
  ControlRecord r = Filled(0x44);
  LoadControlFile(r, "KADE.CTL");
  ExpectFixtureTree(r);
  EXPECT_EQ(r.VersionText(), "v1.5");
  EXPECT_EQ(r.FirmName(), "A firm with a name longer than twenty chars");
  EXPECT_EQ(r.FirmManager(), "Manager Name");
  EXPECT_EQ(r.CarriedValue(), 0x7FFFFFF0);
  ExpectLayoutDefaults(r);
  // Positions the defaults do not name, the text and the reserved bytes: as in memory.
  EXPECT_EQ(r.LayoutXA(8), 0x4444);
  EXPECT_EQ(r.LayoutYB(20), 0x4444);
  EXPECT_EQ(r.Bytes()[972], 0x44);
  EXPECT_EQ(r.Bytes()[2830], 0x44);

  std::string file = File();
  ASSERT_EQ(file.size(), 2831u);
  EXPECT_EQ(file.substr(0, 725), old);  // copied as stored, still scrambled
}

TEST_F(ControlFileTest, SaveWritesHeaderAndCarriesEverythingElse) {
  const std::string fixture = DoorFixture("kade_ctl_otherkey.bin");
  Put(fixture);
  ControlRecord r;
  LoadControlFile(r, "KADE.CTL");
  // The key was found from the header of the file just loaded, and the save below uses it again.
  EXPECT_EQ(LoadedControlKey(), kOtherKey);

  // Loading and saving unchanged gives the file back byte for byte: the bytes behind the
  // lengths, the layout and both reserved areas are carried, the key is the file's own.
  SaveControlFile(r, "KADE.CTL");
  EXPECT_EQ(File(), fixture);

  // The header and version set here must not reach the file: saving puts in its own, which the
  // values read back show. The screen name and entry key are ordinary data and must arrive.
  r.SetHeaderText("Hdr");
  r.SetVersionText("v9");
  r.SetScreenName(1, 5, "ADDED");
  r.SetEntryKey(1, 5, 'Q');
  SaveControlFile(r, "KADE.CTL");
  // The texts are scrambled for the file only; a caller can go on using the record after a save.
  EXPECT_EQ(r.ScreenName(1, 5), "ADDED");  // the record stays in clear
  ControlRecord back;
  LoadControlFile(back, "KADE.CTL");
  EXPECT_EQ(back.HeaderText(), "KadeDoor");
  EXPECT_EQ(back.VersionText(), "v2.0");
  EXPECT_EQ(back.ScreenName(1, 5), "ADDED");
  EXPECT_EQ(back.EntryKey(1, 5), 'Q');
  EXPECT_EQ(back.SpareText1(), "SPARE-1");
  EXPECT_EQ(back.SpareText2(), "S2");
  EXPECT_EQ(back.CarriedValue(), 0x7FFFFFF0);
  EXPECT_EQ(back.LayoutText(), "Layout text here");
  // The entry keys start at 671 and number 50, so 721 is the first byte behind them. From there on
  // nothing was changed.
  EXPECT_EQ(File().substr(721), fixture.substr(721));
  // Only the new entry differs from the fixture.
  std::string file = File();
  for (std::size_t i = 0; i < file.size(); ++i) {
    // Menu 1, entry 5 is the fifth of the 9-byte name fields that start at 221, so it covers bytes
    // 257 to 265. Its key is the fifth byte from 671, at 675.
    bool newEntry = (i >= 221 + 4 * 9 && i < 221 + 5 * 9) || i == 671 + 4;
    if (!newEntry) {
      EXPECT_EQ(file[i], fixture[i]) << "byte " << i;
    }
  }
}

TEST_F(ControlFileTest, KeyFromTheHeaderBeatsTheSetting) {
  // A valid setting that differs from the file's key. If it were used, the texts would come out
  // unreadable.
  setenv("KADE_CTL_KEY", "Abc1234", 1);
  Put(DoorFixture("kade_ctl_otherkey.bin"));
  ControlRecord r;
  LoadControlFile(r, "KADE.CTL");
  EXPECT_EQ(r.FirmName(), "A firm with a name longer than twenty chars");
  EXPECT_EQ(r.ScreenName(3, 2), "Zz");  // its 'Z' is stored as a 0 byte
  // Menu 3, entry 2 is field 2 * 10 + 1 = 21 counted from 0, and the extra 1 skips its length
  // byte.
  EXPECT_EQ(File()[221 + 21 * 9 + 1], '\0');
  r.SetFirmName("New Firm");
  SaveControlFile(r, "KADE.CTL");
  // Nine bytes are one length byte in clear and eight scrambled characters. The key has seven, so
  // the eighth character uses the first of them again.
  EXPECT_EQ(File().substr(ctl::kFirmName, 9), std::string("\x08") + XorWithKey("New Firm", kOtherKey));
}

TEST_F(ControlFileTest, SettingReplacesTheDefaultKey) {
  const std::string key = "Abc1234";
  setenv("KADE_CTL_KEY", key.c_str(), 1);
  EXPECT_EQ(ControlFileKey(), key);
  EXPECT_EQ(ControlKeySettingProblem(), "");
  ControlRecord r;
  LoadControlFile(r, "KADE.CTL");  // created: its empty header tells no key
  r.SetFirmName("Firm");
  r.SetMenuName(2, key);  // every character equals its key character
  SaveControlFile(r, "KADE.CTL");
  std::string file = File();
  EXPECT_EQ(file.substr(0, 9), std::string("\x08") + XorWithKey("KadeDoor", key));
  EXPECT_EQ(file.substr(ctl::kFirmName, 5), std::string("\x04") + XorWithKey("Firm", key));
  // The second menu name begins 9 bytes after the first. Its length stays 7 in clear, and the zero
  // bytes behind it must not be mistaken for an empty name when it is read back.
  EXPECT_EQ(file.substr(ctl::kMenuNames + 9, 8), std::string("\x07") + std::string(7, '\0'));

  // With the setting gone the header still tells the key.
  unsetenv("KADE_CTL_KEY");
  ControlRecord back;
  LoadControlFile(back, "KADE.CTL");
  EXPECT_EQ(back.FirmName(), "Firm");
  EXPECT_EQ(back.MenuName(2), key);
}

TEST_F(ControlFileTest, KeySettingOfWrongLengthIsReportedAndIgnored) {
  // Five characters where a key needs seven: the problem is reported as a text, and the default
  // key is used instead.
  setenv("KADE_CTL_KEY", "short", 1);
  EXPECT_NE(ControlKeySettingProblem(), "");
  EXPECT_EQ(ControlFileKey(), kDefaultControlKey);
  unsetenv("KADE_CTL_KEY");
  EXPECT_EQ(ControlFileKey(), kDefaultControlKey);
}

TEST_F(ControlFileTest, HeaderThatDoesNotUnscrambleConsistentlyTellsNoKey) {
  ControlRecord stored;
  stored.SetHeaderText("KadeDoor");
  ScrambleControlTexts(stored, kOtherKey);
  // Combining the stored header with its known text gives back the key. Seven characters make up
  // the key, and the eighth must repeat the first, which serves as the check.
  EXPECT_EQ(KeyFromHeader(stored), kOtherKey);
  stored.Bytes()[8] ^= 1;  // the eighth character no longer repeats the first key character
  EXPECT_EQ(KeyFromHeader(stored), "");
  // A header one character short gives no key either.
  stored.SetHeaderText("KadeDoo");
  EXPECT_EQ(KeyFromHeader(stored), "");
}

TEST_F(ControlFileTest, ScramblingTouchesOnlyTheTextsAndIsItsOwnInverse) {
  ControlRecord r;
  // The pattern gives neighbouring bytes different values, starting 11, 48, 85, so a byte that was
  // changed or moved shows up.
  for (std::size_t i = 0; i < r.Bytes().size(); ++i) r.Bytes()[i] = static_cast<uint8_t>(i * 37 + 11);
  r.SetFirmName("Firm");
  r.SetScreenName(5, 10, "END");
  r.Bytes()[ctl::kMenuNames] = 200;  // a damaged length: only the field's 8 characters
  const ControlRecord original = r;
  ScrambleControlTexts(r, kDefaultControlKey);
  // Everything from the entry keys on lies outside the scrambled texts.
  for (std::size_t i = ctl::kEntryKeys; i < kControlRecordSize; ++i) EXPECT_EQ(r.Bytes()[i], original.Bytes()[i]) << i;
  EXPECT_EQ(r.Bytes()[ctl::kFirmName], 4);  // lengths stay clear
  EXPECT_EQ(r.Text(ctl::kFirmName, 60), XorWithKey("Firm", kDefaultControlKey));
  // "Firm" uses the length byte and 4 of the field's 60 characters. The 56 behind it are
  // leftovers, which scrambling must skip.
  EXPECT_EQ(std::memcmp(&r.Bytes()[ctl::kFirmName + 5], &original.Bytes()[ctl::kFirmName + 5], 56), 0);
  // This is the length byte of the second menu name. A length of 200 taken at its word in the
  // first field would have run over it.
  EXPECT_EQ(r.Bytes()[ctl::kMenuNames + 9], original.Bytes()[ctl::kMenuNames + 9]);
  ScrambleControlTexts(r, kDefaultControlKey);
  EXPECT_EQ(r, original);
}

TEST_F(ControlFileTest, LongerFileIsReadAsTheCurrentLayoutAndCutBySave) {
  std::string bytes = DoorFixture("kade_ctl_otherkey.bin") + std::string(500, 'x');
  Put(bytes);
  ControlRecord r;
  LoadControlFile(r, "KADE.CTL");
  // Loading does not rewrite a file that is too long; the extra bytes go only when it is saved.
  EXPECT_EQ(File().size(), bytes.size());
  EXPECT_EQ(r.FirmManager(), "Manager Name");
  SaveControlFile(r, "KADE.CTL");
  EXPECT_EQ(File(), bytes.substr(0, 2831));
}

TEST_F(ControlFileTest, ShortOrUnreadableFileIsAnErrorAndLeftAlone) {
  // 644 and 2830 are one byte short of a known layout. An empty file is an error as well and is
  // not treated like a missing one, which would be created.
  for (std::size_t size : {0u, 100u, 644u, 2830u}) {
    SCOPED_TRACE(size);
    const std::string bytes(size, '\x01');
    Put(bytes);
    ControlRecord r;
    try {
      LoadControlFile(r, "KADE.CTL");
      ADD_FAILURE() << "no run-time error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), 100);
    }
    // The damaged file must still be there as it was, neither converted nor replaced.
    EXPECT_EQ(File(), bytes);
  }
  std::filesystem::remove(dir_.File("KADE.CTL"));
  ASSERT_EQ(mkdir(dir_.File("KADE.CTL").c_str(), 0755), 0);
  ControlRecord r;
  EXPECT_THROW(LoadControlFile(r, "KADE.CTL"), RunError);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("KADE.CTL")));
}

TEST_F(ControlFileTest, FailedWritesKeepTheOldFile) {
  const std::string fixture = DoorFixture("kade_ctl_otherkey.bin");
  Put(fixture);
  ControlRecord r;
  LoadControlFile(r, "KADE.CTL");
  r.SetFirmName("Changed");
  {
    // 1000 bytes is less than a full record, so the write breaks off partway.
    test::FileSizeLimit full(1000);
    EXPECT_THROW(SaveControlFile(r, "KADE.CTL"), RunError);
  }
  EXPECT_EQ(File(), fixture);

  chmod(dir_.File("KADE.CTL").c_str(), 0444);
  EXPECT_THROW(SaveControlFile(r, "KADE.CTL"), RunError);
  EXPECT_EQ(File(), fixture);
  // The next step writes the file again and needs the permission back.
  chmod(dir_.File("KADE.CTL").c_str(), 0644);

  // A conversion that cannot be written leaves the old layout as it was.
  const std::string old = DoorFixture("kade_ctl_645.bin");
  Put(old);
  {
    test::FileSizeLimit full(1000);
    EXPECT_THROW(LoadControlFile(r, "KADE.CTL"), RunError);
  }
  EXPECT_EQ(File(), old);
  // No helper file may remain after the three failures.
  EXPECT_EQ(FolderNames(dir_.path()), std::vector<std::string>{"KADE.CTL"});
}

// Without arguments, load and save work on the shared record and on KADE.CTL in the current
// folder.
TEST_F(ControlFileTest, GlobalRecordAndBareName) {
  TheControl() = ControlRecord();
  LoadControlFile();
  EXPECT_EQ(FolderNames(dir_.path()), std::vector<std::string>{"KADE.CTL"});
  TheControl().SetMenuName(1, "MAIN");
  SaveControlFile();
  // The record is emptied so that the name checked below can only come from the file.
  TheControl() = ControlRecord();
  LoadControlFile();
  EXPECT_EQ(TheControl().MenuName(1), "MAIN");
  EXPECT_EQ(TheControl().HeaderText(), "KadeDoor");
  // The record is shared by the whole program, so it is left empty for other tests.
  TheControl() = ControlRecord();
}

TEST(ControlRecord, LayoutDefaultsLeaveUnnamedEntriesAlone) {
  ControlRecord r = Filled(0x77);
  ResetLayoutA(r);
  ResetLayoutB(r);
  ExpectLayoutDefaults(r);
  for (int i = 8; i <= 15; ++i) EXPECT_EQ(r.LayoutXA(i), 0x7777);
  for (int i = 10; i <= 20; ++i) EXPECT_EQ(r.LayoutYB(i), 0x7777);
  EXPECT_EQ(r.Bytes()[ctl::kReserved1], 0x77);
  EXPECT_EQ(r.Bytes()[ctl::kLayoutText], 0x77);
  // Clearing sets only the length to 0, and the characters behind it stay.
  ClearLayoutText(r);
  EXPECT_EQ(r.LayoutText(), "");
  EXPECT_EQ(r.Bytes()[ctl::kLayoutText + 1], 0x77);
  // Little-endian, signed positions.
  r.SetLayoutXA(2, -2);
  EXPECT_EQ(r.Bytes()[ctl::kLayoutXA + 2], 0xFE);
  EXPECT_EQ(r.Bytes()[ctl::kLayoutXA + 3], 0xFF);
}

TEST(ControlRecord, TextsAreCutAndCarryTheBytesBehindTheirLength) {
  ControlRecord r;
  r.SetScreenName(2, 3, "ABCDEFGHIJK");
  EXPECT_EQ(r.ScreenName(2, 3), "ABCDEFGH");
  // A shorter name overwrites only the length and its own two characters, so CDEFGH from the name
  // before stays behind them.
  r.SetScreenName(2, 3, "XY");
  EXPECT_EQ(r.ScreenName(2, 3), "XY");
  // Menu 2, entry 3 is field 1 * 10 + 2 = 12 counted from 0, at 9 bytes a field.
  const std::size_t at = ctl::kScreenNames + 12 * 9;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r.Bytes()[at]), 9), std::string("\x02XYCDEFGH", 9));
  EXPECT_EQ(r.ScreenName(2, 4), "");  // the next field is untouched
  r.SetCarriedValue(-2);
  EXPECT_EQ(r.Bytes()[ctl::kCarriedValue], 0xFE);
  EXPECT_EQ(r.Bytes()[ctl::kCarriedValue + 3], 0xFF);
  EXPECT_EQ(r.CarriedValue(), -2);
  // Numbers outside the tables throw instead of reaching into a neighbouring field. Menus run from
  // 1 to 5 and entries from 1 to 10. Group B allows 22 positions but only 20 flags, so the two
  // limits differ.
  EXPECT_THROW(r.MenuName(0), std::out_of_range);
  EXPECT_THROW(r.ScreenName(6, 1), std::out_of_range);
  EXPECT_THROW(r.SetEntryKey(1, 11, 'a'), std::out_of_range);
  EXPECT_THROW(r.LayoutXB(23), std::out_of_range);
  EXPECT_THROW(r.LayoutFlagB(21), std::out_of_range);
}

}  // namespace
}  // namespace kade
