// The table object: navigation over shown records, SkipRecords at both ends, the read
// cache, key expressions, the index slots with a master index, and memo work through the
// table.
#include "engine/dbftable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/convert.h"
#include "engine/engine_errors.h"
#include "tests/engine/dbf_fixtures.h"

namespace kade {
namespace {

using test::CreateTable;
using test::ErrorReport;
using test::ReadFile;
using test::RecordingTable;
using test::RunErrorOf;
using test::WriteFile;

// Each test starts in its own working directory with an empty table T. Fields are numbered from 1:
// NAME 1, PRICE 2, DAY 3, TEXT 4. A record takes 1 + 8 + 7 + 8 + 10 = 34 bytes, the first being
// the deletion flag, and the header takes 32 + 4 x 32 + 1 = 161 bytes. Several tests have these
// numbers written into them, so a change to the fields here must be carried into them.
class DbfTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.ChangeInto();
    CreateTable("T", {{"NAME", 'C', 8, 0}, {"PRICE", 'N', 7, 2}, {"DAY", 'D', 8, 0}, {"TEXT", 'M', 10, 0}});
  }
  // Works through a table object of its own, closed on return, and adds to the records already
  // there. Called while a test holds T open, it therefore plays the part of another writer.
  void Fill(std::initializer_list<const char*> names) {
    DbfTable t("T");
    t.Open();
    test::AppendTexts(t, "NAME", names);
  }
  test::TempDir dir;
};

// ---- Navigation --------------------------------------------------------------------------

TEST_F(DbfTableTest, EmptyTableNavigation) {
  DbfTable t("T");
  t.Open();
  // With no records, both end flags are set together and the record number is 0. Skips in either
  // direction must leave that state as it is.
  t.GoTo(kMoveFirst);
  EXPECT_TRUE(t.AtEnd());
  EXPECT_TRUE(t.AtStart());
  EXPECT_EQ(t.CurrentRecord(), 0);
  for (int32_t n : {1, -1, 5}) {
    t.SkipRecords(n);
    EXPECT_TRUE(t.AtEnd());
    EXPECT_TRUE(t.AtStart());
    EXPECT_EQ(t.CurrentRecord(), 0);
  }
}

TEST_F(DbfTableTest, SkipRecordsPastBothEnds) {
  Fill({"one", "two", "three"});
  DbfTable t("T");
  t.Open();
  // Each case goes to record `from`, skips, and states where the table then stands. A skip that
  // overshoots stays on the outermost record and sets the flag for that end: from 1, -5 gives
  // record 1 with AtStart. Landing exactly on an outermost record sets no flag: from 1, +2 gives
  // record 3 with AtEnd false.
  struct Case {
    int32_t from, skip, record;
    bool atEnd, atStart;
  } cases[] = {
      {3, 1, 3, true, false},   {1, -5, 1, false, true}, {1, 2, 3, false, false},
      {3, -2, 1, false, false}, {2, 0, 2, false, false}, {1, 100000, 3, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " skip " + std::to_string(c.skip));
    t.GoTo(c.from);
    t.SkipRecords(c.skip);
    EXPECT_EQ(t.CurrentRecord(), c.record);
    EXPECT_EQ(t.AtEnd(), c.atEnd);
    EXPECT_EQ(t.AtStart(), c.atStart);
    EXPECT_EQ(TrimTrailing(t.GetText("NAME")), std::vector<std::string>({"one", "two", "three"})[c.record - 1]);
  }
}

TEST_F(DbfTableTest, RecordsAppendedElsewhereAreReachedAfterACount) {
  Fill({"one", "two"});
  DbfTable reader("T");
  reader.Open();
  reader.GoTo(2);
  Fill({"three"});
  reader.SkipRecords(1);  // the count last worked out still says 2
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.CurrentRecord(), 2);
  // Going to the last record works out the count anew, which is why the same skip from record 2
  // that failed above now reaches record 3.
  reader.GoTo(kMoveLast);
  EXPECT_EQ(reader.CurrentRecord(), 3);
  reader.GoTo(2);
  reader.SkipRecords(1);
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.CurrentRecord(), 3);
}

TEST_F(DbfTableTest, DeletedRecordsAreShownUnlessTheSettingSaysOtherwise) {
  Fill({"one", "two", "three", "four"});
  {
    DbfTable t("T");
    t.Open();
    // Record 3 is left as the one that is not deleted, so with deleted records hidden it is both
    // the first and the last.
    for (int32_t n : {1, 2, 4}) {
      t.GoTo(n);
      t.DeleteRecord();
    }
  }
  DbfTable t("T");
  t.Open();
  EXPECT_EQ(t.GoTo(kMoveFirst), 1);
  EXPECT_TRUE(t.Deleted());
  t.SkipRecords(1);
  EXPECT_EQ(t.CurrentRecord(), 2);

  // ShowDeleted is a global that outlives this test. The destructor sets it back however the test
  // body is left, so that later tests still see deleted records.
  struct Restore {
    ~Restore() { ShowDeleted = true; }
  } restore;
  ShowDeleted = false;
  EXPECT_EQ(t.GoTo(kMoveFirst), 3);
  EXPECT_EQ(t.GoTo(kMoveLast), 3);
  // Record 4 lies ahead but is deleted, so the move finds nothing to show and ends at the end of
  // the table.
  t.GoTo(kMoveNext);
  EXPECT_TRUE(t.AtEnd());
  t.GoTo(1);  // a record number is read whatever it holds
  EXPECT_TRUE(t.Deleted());
  t.SkipRecords(1);
  EXPECT_EQ(t.CurrentRecord(), 3);
}

// ---- Cache -------------------------------------------------------------------------------

TEST_F(DbfTableTest, CacheHoldsWholeRecordsAndNeverServesAStaleOne) {
  Fill({"one", "two", "three"});
  DbfTable t("T");
  t.Open();
  t.SetCache(true);
  EXPECT_TRUE(t.CacheOn());
  EXPECT_EQ(t.RecordLength(), 34);
  // The cache is cut down to a multiple of the record length, so that no record is held in part.
  EXPECT_EQ(t.CacheSize(), DbfTable::kCacheBytes - DbfTable::kCacheBytes % 34u);
  EXPECT_EQ(t.CacheRecords(), int(DbfTable::kCacheBytes / 34));
  std::vector<std::string> names;
  for (t.GoTo(kMoveFirst); !t.AtEnd(); t.SkipRecords(1)) names.push_back(TrimTrailing(t.GetText("NAME")));
  EXPECT_EQ(names, (std::vector<std::string>{"one", "two", "three"}));

  // The saved "TWO" must replace the "two" that the walk above brought into the cache. The later
  // "garbage" is put into the current record but not saved, so leaving record 2 drops it, and
  // coming back must show neither it nor the old text.
  t.GoTo(2);
  t.PutText("NAME", "TWO");
  t.SaveRecord();
  t.PutText("NAME", "garbage");
  t.GoTo(1);
  t.GoTo(2);
  EXPECT_EQ(TrimTrailing(t.GetText("NAME")), "TWO");

  // A record another writer appends lies beyond the cached range and is read from the file.
  Fill({"four"});
  EXPECT_EQ(t.GoTo(kMoveLast), 4);
  EXPECT_EQ(TrimTrailing(t.GetText("NAME")), "four");
  t.SetCache(false);
  EXPECT_FALSE(t.CacheOn());
  EXPECT_EQ(t.CacheSize(), 0u);
}

// Whether a field holds one text in every record, over several stretches of the file:
// deleted records count too, and a walk's place is kept.
TEST_F(DbfTableTest, SameTextInEveryRecordLooksAtEveryRecordOfTheFile) {
  // A record of U takes 1 + 5 + 3 + 5 = 14 bytes, so the file fills three cache stretches and
  // leaves a short fourth one of at least 5 records. The last case puts its difference into that
  // remainder.
  const uint32_t records = 3 * (DbfTable::kCacheBytes / 14) + 5;
  // Writes U.DBF byte by byte, giving record `odd`, counted from 0, a different TAX and the given
  // deletion flag. WARRANTY is the same throughout, while NAME ends in r % 10 and so differs in
  // every case. UINT32_MAX matches no record, which leaves TAX alike everywhere.
  auto make = [&](uint32_t odd, char mark) {
    std::string file = test::HeaderBytes(0x03, records, {{"TAX", 'N', 5, 2}, {"WARRANTY", 'N', 3, 0}, {"NAME", 'C', 5, 0}});
    for (uint32_t r = 0; r < records; ++r)
      file += std::string(1, r == odd ? mark : ' ') + (r == odd ? "16.50" : "16.00") + " 12" + "n" +
              std::to_string(r % 10) + "   ";
    WriteFile(dir.File("U.DBF"), file + "\x1A");
  };
  struct Case {
    uint32_t odd;  // the record that differs, or none
    char mark;     // its deletion flag
    bool taxAlike, warrantyAlike, nameAlike;
  } cases[] = {
      {UINT32_MAX, ' ', true, true, false},
      {records - 1, ' ', false, true, false},  // in the last stretch
      {9000, '*', false, true, false},         // deleted, yet in the file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.odd);
    make(c.odd, c.mark);
    DbfTable t("U");
    t.Open();
    t.SetCache(true);
    t.GoTo(3);
    EXPECT_EQ(t.SameTextInEveryRecord({1}), c.taxAlike);
    EXPECT_EQ(t.SameTextInEveryRecord({2}), c.warrantyAlike);
    EXPECT_EQ(t.SameTextInEveryRecord({1, 2}), c.taxAlike && c.warrantyAlike);
    EXPECT_EQ(t.SameTextInEveryRecord({3}), c.nameAlike);
    // In the first case field 1 by itself is alike in all records, so the false here comes from
    // the 0 in the list. A field number the table does not have gives false as well.
    EXPECT_FALSE(t.SameTextInEveryRecord({1, 0}));  // no field
    EXPECT_FALSE(t.SameTextInEveryRecord({9}));
    EXPECT_EQ(t.CurrentRecord(), 3);
  }
}

TEST_F(DbfTableTest, CacheOfVeryWideRecordsHoldsWholeOnes) {
  DbfCreator creator("WIDE");
  // A record takes 1 + 140 x 255 = 35701 bytes. F139 is its last field, so reading it back through
  // the cache shows that the record is held to its end.
  for (int i = 0; i < 140; ++i) creator.AddField("F" + std::to_string(i), 'C', 255, 0);
  creator.Done();
  DbfTable t("WIDE");
  t.Open();
  t.BlankRecord();
  t.PutText("F139", "last");
  t.AppendRecord();
  t.SetCache(true);
  EXPECT_EQ(t.CacheSize() % t.RecordLength(), 0u);
  EXPECT_GE(t.CacheRecords(), 1);
  EXPECT_EQ(t.GoTo(kMoveFirst), 1);
  EXPECT_EQ(TrimTrailing(t.GetText("F139")), "last");
}

// ---- Keys --------------------------------------------------------------------------------

TEST_F(DbfTableTest, ParseKeyAndBuildKey) {
  Fill({"widget"});
  RecordingTable t("T");
  t.Open();
  t.GoTo(1);
  t.PutNumber("PRICE", 3.5);
  t.PutText("DAY", "19950102");
  // A key is the sum of its fields in the order written: STR(PRICE)+NAME is 7 + 8 = 15 characters
  // from fields 2 and 1. PRICE without STR makes the key numeric and ends it there, so the NAME
  // after it is dropped. Letter case, blanks and empty parts between plus signs do not matter, and
  // DTOC gives the same year-first text as DTOS.
  struct Case {
    const char* expression;
    char type;
    int decimals, length;
    std::vector<uint16_t> fields;
    std::string key;
  } cases[] = {
      {"STR(PRICE)+NAME", 'C', 0, 15, {2, 1}, "   3.50widget  "},        {"PRICE+NAME", 'N', 2, 7, {2}, "   3.50"},
      {" name + dtos(day) ", 'C', 0, 16, {1, 3}, "widget  19950102"},    {"DAY", 'D', 0, 8, {3}, "19950102"},
      {"DTOC(DAY)+STR( PRICE )", 'C', 0, 15, {3, 2}, "19950102   3.50"}, {"++NAME", 'C', 0, 8, {1}, "widget  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    KeyDescriptor key;
    t.ParseKey(c.expression, key);
    EXPECT_EQ(key.type, c.type);
    EXPECT_EQ(key.decimals, c.decimals);
    EXPECT_EQ(key.length, c.length);
    std::vector<uint16_t> fields;
    // Entries of 0 stand for no field and are left out before the comparison.
    for (uint16_t f : key.fields)
      if (f != 0) fields.push_back(f);
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(t.BuildKey(key), c.key);
  }
  EXPECT_TRUE(t.errors.empty());
  KeyDescriptor key;
  // The recording table notes the error and carries on, so the part parsed before the bad name
  // remains: NAME, length 8. The plain table below turns the same fault into a run-time error. It
  // is not opened first, as field names are known once the table object exists.
  t.ParseKey("NAME+WRONG", key);
  EXPECT_EQ(t.errors, (std::vector<ErrorReport>{{kErrBadKeyField, kCtxParseKey}}));
  EXPECT_EQ(key.length, 8);
  DbfTable plain("T");
  EXPECT_EQ(RunErrorOf([&] { plain.ParseKey("WRONG", key); }), ErrorReport(kErrBadKeyField, kCtxParseKey));
}

// ---- Index slots -------------------------------------------------------------------------

// An in-memory index over NAME, to drive the table's index branches.
class NameIndex : public TableIndex {
 public:
  // Walks the table to collect its keys, so the table must be open, and the walk leaves it at its
  // end. The map does the sorting. Two records with the same key would share one entry, the later
  // record replacing the earlier.
  explicit NameIndex(DbfTable& table) : table_(table) {
    table.ParseKey("NAME", key_);
    for (table.GoTo(kMoveFirst); !table.AtEnd(); table.GoTo(kMoveNext))
      entries_[table.BuildKey(key_)] = table.CurrentRecord();
  }
  DbfTable* Owner() override { return &table_; }
  const KeyDescriptor& Key() const override { return key_; }
  // Returns 0 unless the key matches in full, but still leaves at_ on the next greater key.
  // Looking for "b" returns 0 with at_ on "bravo   ". Beyond the last key there is no such entry,
  // and end_ is set.
  int32_t Find(const std::string& key) override {
    at_ = entries_.lower_bound(key);
    end_ = at_ == entries_.end();
    return !end_ && at_->first == key ? at_->second : 0;
  }
  // Returns the record number at the new place, or 0 when there is none. Both flags are cleared
  // first, so they describe the latest move. A code without a case of its own leaves at_ alone and
  // returns the record it stands on.
  int32_t Move(int32_t code) override {
    start_ = end_ = false;
    if (entries_.empty()) return 0;
    switch (code) {
      case kMoveFirst:
        at_ = entries_.begin();
        break;
      case kMoveLast:
        at_ = std::prev(entries_.end());
        break;
      case kMoveNext:
        // On the last entry at_ stays where it is and end_ is set, so a following kMovePrevious
        // steps back from that last entry. The test for end() comes first because std::next must
        // not be applied to it.
        if (at_ == entries_.end() || std::next(at_) == entries_.end()) {
          end_ = true;
          return 0;
        }
        ++at_;
        break;
      case kMovePrevious:
        if (at_ == entries_.begin()) {
          start_ = true;
          return 0;
        }
        --at_;
        break;
      default:
        break;
    }
    return at_ == entries_.end() ? 0 : at_->second;
  }
  bool AtStart() const override { return start_; }
  bool AtEnd() const override { return end_; }
  // Notes the call for the test and leaves entries_ as it was, so keys added after construction
  // are not found through this index.
  void KeyChanged(const std::string& key, bool isNew) override { changes.emplace_back(key, isNew); }
  std::vector<std::pair<std::string, bool>> changes;

 private:
  DbfTable& table_;
  KeyDescriptor key_;
  std::map<std::string, int32_t> entries_;
  // Members are initialised in the order declared, so entries_ has to stay above at_. The end
  // iterator of a std::map remains valid while the constructor adds entries.
  std::map<std::string, int32_t>::iterator at_ = entries_.end();
  bool start_ = false, end_ = false;
};

TEST_F(DbfTableTest, MasterIndexSteersNavigationAndSeeks) {
  Fill({"delta", "alpha", "charlie", "bravo"});
  DbfTable t("T");
  t.Open();
  EXPECT_FALSE(t.Seek("alpha   "));  // no master index: nothing moves
  EXPECT_EQ(t.CurrentRecord(), 0);
  // With no index attached the count is -1 rather than 0, and it returns to -1 after Close.
  EXPECT_EQ(t.IndexCount(), -1);
  // The index is built before it is attached, so its constructor still walks T in record order.
  // The plain pointer is kept because the table takes over ownership, and it is used no more once
  // Close has emptied the slots.
  auto owned = std::make_unique<NameIndex>(t);
  NameIndex* index = owned.get();
  EXPECT_EQ(t.AttachIndex(std::move(owned)), 1);
  EXPECT_EQ(t.IndexCount(), 1);
  t.SetMasterIndex(1);
  ASSERT_EQ(t.MasterIndex(), index);

  std::vector<int32_t> order;
  for (t.GoTo(kMoveFirst); !t.AtEnd(); t.SkipRecords(1)) order.push_back(t.CurrentRecord());
  // Key order is alpha (2), bravo (4), charlie (3), delta (1). The skip past delta sets AtEnd and
  // stays on record 1, as it does without an index.
  EXPECT_EQ(order, (std::vector<int32_t>{2, 4, 3, 1}));
  EXPECT_EQ(t.CurrentRecord(), 1);
  t.GoTo(kMoveLast);
  t.SkipRecords(-10);
  EXPECT_TRUE(t.AtStart());
  EXPECT_EQ(t.CurrentRecord(), 2);

  EXPECT_TRUE(t.Seek("charlie "));
  EXPECT_EQ(t.CurrentRecord(), 3);
  // Both calls return false for a key that is not matched in full, but they leave the table in
  // different places: Seek at the end, SeekNear on the next greater key with AtEnd cleared.
  EXPECT_FALSE(t.Seek("b"));
  EXPECT_TRUE(t.AtEnd());
  EXPECT_FALSE(t.SeekNear("b"));
  EXPECT_EQ(t.CurrentRecord(), 4);  // bravo, the next greater key
  EXPECT_FALSE(t.AtEnd());

  t.GoTo(3);
  t.SaveRecord();
  t.BlankRecord();
  t.PutText("NAME", "echo");
  t.AppendRecord();
  // A save reports its key even though NAME did not change, with false for an existing record. An
  // append reports true. Keys arrive padded to the field's 8 characters.
  EXPECT_EQ(index->changes, (std::vector<std::pair<std::string, bool>>{{"charlie ", false}, {"echo    ", true}}));
  t.Close();
  EXPECT_EQ(t.IndexCount(), -1);
  EXPECT_EQ(t.MasterIndex(), nullptr);
}

// ---- Memos through the table -------------------------------------------------------------

TEST_F(DbfTableTest, AddingRecordsWithMemosAndReadingThemBack) {
  {
    DbfTable t("T");
    t.Open();
    for (const char* name : {"first", "second"}) {
      t.BlankRecord();
      t.PutText("NAME", name);
      t.PutMemoLine(0, std::string("memo of ") + name);
      t.PutMemoLine(0, "line 2");
      t.PutMemoLine(1, "inserted");
      // Saving the memo puts its block number into the TEXT field of the current record, so it has
      // to come before AppendRecord writes that record. ClearMemo then empties the line list for
      // the next name.
      t.SaveMemo("text");
      t.AppendRecord();
      t.ClearMemo();
    }
    t.BlankRecord();
    t.PutText("NAME", "none");
    t.SaveMemo("TEXT");  // no lines: the field stays blank
    t.AppendRecord();
  }
  std::string dbf = ReadFile(dir.File("T.DBF"));
  // TEXT starts 1 + 8 + 7 + 8 = 24 bytes into a record, and records follow the 161 header bytes
  // every 34 bytes. Block 0 of the memo file is its header, so the two memos have blocks 1 and 2
  // and the next free block is 3.
  EXPECT_EQ(dbf.substr(161 + 24, 10), "         1");
  EXPECT_EQ(dbf.substr(161 + 34 + 24, 10), "         2");
  EXPECT_EQ(dbf.substr(161 + 68 + 24, 10), "          ");
  EXPECT_EQ(test::Le32At(ReadFile(dir.File("T.DBT")), 0), 3u);

  DbfTable t("T");
  t.Open();
  t.GoTo(2);
  t.LoadMemo("TEXT");
  ASSERT_EQ(t.MemoLineCount(), 3);
  EXPECT_EQ(t.MemoLine(1), "inserted");
  EXPECT_EQ(t.MemoLine(2), "memo of second");
  EXPECT_EQ(t.MemoLine(3), "line 2");
  EXPECT_EQ(RunErrorOf([&] { t.MemoLine(4); }).first, 213);
  t.LoadMemoN(4);  // TEXT by its number: the same memo
  EXPECT_EQ(t.MemoLineCount(), 3);
  EXPECT_EQ(t.MemoLine(1), "inserted");
  t.GoTo(3);
  t.LoadMemo("TEXT");
  EXPECT_EQ(t.MemoLineCount(), 0);
  EXPECT_EQ(t.GetDisplay("TEXT"), "---memo---");
  t.GoTo(1);
  EXPECT_EQ(t.GetDisplay("TEXT"), "---MEMO---");
  // Replacing the memo of record 1 with a longer one moves it; the field follows.
  t.LoadMemo("TEXT");
  // Ten lines of 100 characters with two end bytes each make 1020 bytes, on top of the three lines
  // just loaded. That needs three blocks where the memo had one, so it goes to the next free
  // block, 3.
  for (int i = 0; i < 10; ++i) t.PutMemoLine(0, std::string(100, 'x'));
  t.SaveMemoN(4);
  t.SaveRecord();
  EXPECT_EQ(t.GetText("TEXT"), "         3");
}

TEST_F(DbfTableTest, MemoAccessRefusals) {
  Fill({"one"});
  RecordingTable t("T");
  t.Open();
  t.GoTo(1);
  // A field of another type, an unknown name, number 0 and a number past the last field are all
  // refused with the same code, differing by load or save.
  t.LoadMemo("NAME");
  t.LoadMemo("NOSUCH");
  t.LoadMemoN(0);  // a field looked up by a name that is missing
  t.LoadMemoN(9);
  t.SaveMemo("PRICE");
  t.SaveMemoN(9);
  EXPECT_EQ(t.errors, (std::vector<ErrorReport>{{kErrWrongFieldType, kCtxLoadMemo},
                                                {kErrWrongFieldType, kCtxLoadMemo},
                                                {kErrWrongFieldType, kCtxLoadMemo},
                                                {kErrWrongFieldType, kCtxLoadMemo},
                                                {kErrWrongFieldType, kCtxSaveMemo},
                                                {kErrWrongFieldType, kCtxSaveMemo}}));

  // A table flagged 0xF5 has no memo object: memo work refuses with its own code.
  WriteFile(dir.File("FOX.DBF"), test::HeaderBytes(0xF5, 1, {{"M", 'M', 10, 0}}) + "          1\x1A");
  RecordingTable fox("FOX");
  fox.Open();
  EXPECT_EQ(fox.Memo(), nullptr);
  fox.GoTo(1);
  fox.LoadMemo("M");
  // Putting a line without a memo object does nothing and reports nothing, so three calls leave
  // two errors.
  fox.PutMemoLine(0, "x");
  fox.SaveMemo("M");
  EXPECT_EQ(fox.MemoLineCount(), 0);
  EXPECT_EQ(fox.errors, (std::vector<ErrorReport>{{kErrNoMemoFile, kCtxLoadMemo}, {kErrNoMemoFile, kCtxSaveMemo}}));

  // A table with a memo field whose memo file is gone.
  std::remove(dir.File("T.DBT").c_str());
  // The missing memo file is reported by the constructor, before any Open.
  EXPECT_EQ(RunErrorOf([] { DbfTable gone("T"); }), ErrorReport(dos::kFileNotFound, kCtxMemoMissing));
}

TEST_F(DbfTableTest, SecondLayoutTableUsesTheSecondMemoLayout) {
  WriteFile(dir.File("IV.DBF"), test::HeaderBytes(0x8B, 0, {{"M", 'M', 10, 0}}) + "\x1A");
  // A header block whose free list starts at block 1, the end of the file, so there is no released
  // run and the first memo takes block 1.
  WriteFile(dir.File("IV.DBT"), test::Le32(1) + std::string(508, '\0'));
  {
    DbfTable t("IV");
    t.Open();
    ASSERT_NE(t.Memo(), nullptr);
    EXPECT_TRUE(t.Memo()->SecondLayout());
    t.BlankRecord();
    t.PutMemoLine(0, "dBase IV");
    t.SaveMemo("M");
    t.AppendRecord();
  }
  std::string dbt = ReadFile(dir.File("IV.DBT"));
  // The length in the memo's header counts the header too: 8 + 8 characters + 2 end bytes = 18, or
  // 0x12. The explicit size of 8 is needed because the expected bytes contain zeros.
  EXPECT_EQ(dbt.substr(512, 8), std::string("\xFF\xFF\x08\x00\x12\x00\x00\x00", 8));
  DbfTable t("IV");
  t.Open();
  t.GoTo(1);
  t.LoadMemo("M");
  ASSERT_EQ(t.MemoLineCount(), 1);
  EXPECT_EQ(t.MemoLine(1), "dBase IV");
}

// ---- Private tables ----------------------------------------------------------------------

// The same work on a table: appends with memos of none, one and several blocks, reading
// back in between, rewriting records, a memo replaced by a longer one (moved) and by a
// shorter one (in place), a deletion.
void WorkOn(DbfTable& t) {
  t.Open();
  for (int i = 0; i < 300; ++i) {
    t.BlankRecord();
    t.PutText("NAME", "n" + std::to_string(i));
    t.PutNumber("PRICE", i * 1.25);
    // Lines are 20 to 69 characters long, below the wrap width of 70, so a loaded memo has as many
    // lines as were put in: i % 9.
    for (int l = 0; l < i % 9; ++l) t.PutMemoLine(0, std::string(20 + size_t(i * 7 + l) % 50, char('a' + l)));
    t.SaveMemo("TEXT");
    t.AppendRecord();
    t.ClearMemo();
    if (i % 50 == 49) {
      t.GoTo(i - 10);  // record i - 10 holds the text of i - 11
      EXPECT_EQ(t.GetText("NAME"), PadRight("n" + std::to_string(i - 11), 8));
      t.LoadMemo("TEXT");
      EXPECT_EQ(t.MemoLineCount(), (i - 11) % 9);
      t.ClearMemo();
    }
  }
  // Record 7 holds i = 6, a memo of six lines in one block; 200 more characters push it into a
  // second block. Its lines are still in the list when record 8 becomes current, so ClearMemo must
  // run before "short" is put in.
  t.GoTo(7);
  t.PutText("NAME", "seven");
  t.LoadMemo("TEXT");
  t.PutMemoLine(0, std::string(200, 'm'));
  t.SaveMemo("TEXT");
  t.SaveRecord();
  t.GoTo(8);
  t.ClearMemo();
  t.PutMemoLine(0, "short");
  t.SaveMemo("TEXT");
  t.SaveRecord();
  t.GoTo(9);
  t.DeleteRecord();
}

TEST_F(DbfTableTest, PrivateTableWritesTheFilesASharedOneWrites) {
  for (uint8_t version : {uint8_t{0x83}, uint8_t{0x8B}}) {
    SCOPED_TRACE(version);
    test::TempDir shared, own;
    for (test::TempDir* d : {&shared, &own}) {
      d->ChangeInto();
      if (version == 0x83) {
        CreateTable("T", {{"NAME", 'C', 8, 0}, {"PRICE", 'N', 7, 2}, {"TEXT", 'M', 10, 0}});
      } else {
        WriteFile(
            d->File("T.DBF"),
            test::HeaderBytes(0x8B, 0, {{"NAME", 'C', 8, 0}, {"PRICE", 'N', 7, 2}, {"TEXT", 'M', 10, 0}}) + "\x1A");
        WriteFile(d->File("T.DBT"), test::Le32(1) + std::string(508, '\0'));
      }
      DbfTable t("T", d == &own ? TableAccess::kPrivate : TableAccess::kShared);
      EXPECT_EQ(t.Access(), d == &own ? TableAccess::kPrivate : TableAccess::kShared);
      WorkOn(t);
    }
    // The two directories go away at the end of each pass, so the working directory is moved out
    // of them first.
    dir.ChangeInto();
    EXPECT_EQ(ReadFile(own.File("T.DBF")), ReadFile(shared.File("T.DBF")));
    EXPECT_EQ(ReadFile(own.File("T.DBT")), ReadFile(shared.File("T.DBT")));
    // The record count is at byte 4 of the header, and the deleted record 9 is still part of it.
    EXPECT_EQ(test::Le32At(ReadFile(own.File("T.DBF")), 4), 300u);
  }
}

// A private table that records its errors.
class PrivateRecordingTable : public DbfTable {
 public:
  // Loading waits for the constructor body because, while the base is being built, a virtual call
  // reaches the base's Error and `errors` does not exist yet. The destructor calls Close itself
  // for the same reason, while both are still there.
  explicit PrivateRecordingTable(const std::string& name) : DbfTable(name, Deferred{}, TableAccess::kPrivate) {
    LoadTable();
  }
  ~PrivateRecordingTable() override { Close(); }
  void Error(uint16_t code, uint16_t context) override { errors.emplace_back(code, context); }
  std::vector<ErrorReport> errors;
};

TEST_F(DbfTableTest, PrivateTableTakesNoLocks) {
  // Another program holds the header bytes, every record and append region, and the memo
  // file's byte 0: a shared table could not write at all.
  int table = 0, memo = 0;
  ASSERT_EQ(dos::Open(dir.File("T.DBF"), kModeShared, table), 0);
  ASSERT_EQ(dos::Open(dir.File("T.DBT"), kModeShared, memo), 0);
  ASSERT_EQ(dos::LockRegion(table, 0, 8), 0);
  ASSERT_EQ(dos::LockRegion(table, kLockBase, kLockBase - 1), 0);
  ASSERT_EQ(dos::LockRegion(memo, 0, 1), 0);
  {
    PrivateRecordingTable t("T");
    t.Open();
    EXPECT_FALSE(t.Shared());
    // The second append leaves record 2 current, so the memo below belongs to "two", as the read
    // through the shared table checks.
    test::AppendTexts(t, "NAME", {"one", "two"});
    t.PutMemoLine(0, "memo");
    t.SaveMemo("TEXT");
    t.SaveRecord();
    EXPECT_EQ(t.LockCount(), 0);
    EXPECT_TRUE(t.errors.empty());
  }
  dos::Close(table);
  dos::Close(memo);
  DbfTable t("T");
  t.Open();
  EXPECT_EQ(t.RecordCount(), 2);
  t.GoTo(2);
  t.LoadMemo("TEXT");
  EXPECT_EQ(t.MemoLine(1), "memo");
}

TEST_F(DbfTableTest, ReadCacheBringsTheMemoReadAheadWithIt) {
  Fill({"one"});
  DbfTable t("T");
  t.Open();
  EXPECT_FALSE(t.Memo()->ReadAheadOn());
  t.SetCache(true);
  EXPECT_TRUE(t.Memo()->ReadAheadOn());
  t.GoTo(1);
  t.PutMemoLine(0, "first");
  t.SaveMemo("TEXT");
  t.SaveRecord();
  t.LoadMemo("TEXT");
  EXPECT_EQ(t.MemoLine(1), "first");
  // The table's own rewrite of the memo is seen at once.
  t.ClearMemo();
  t.PutMemoLine(0, "again");
  // No SaveRecord follows: "again" fits into the block "first" had, so the memo stays in place and
  // the number in TEXT still holds.
  t.SaveMemo("TEXT");
  t.LoadMemo("TEXT");
  EXPECT_EQ(t.MemoLine(1), "again");
  t.SetCache(false);
  EXPECT_FALSE(t.Memo()->ReadAheadOn());
}

}  // namespace
}  // namespace kade
