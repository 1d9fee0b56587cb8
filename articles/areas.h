// Reading a table through work area 1, as the listing and the extractions do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "articles/progress.h"

namespace kade {

// SelectArea(1), UseTable(name) with the read cache on (the jobs read every record in
// order, so whole runs of records come in one read), GoTop.
void UseTableInAreaOne(std::string_view name);

// UseTableInAreaOne for a table of a folder where an import may replace it meanwhile (the
// listing, the extractions): the table file and the memo file that are opened belong to
// one import. The table's own stopped move is finished first (FinishInterruptedMoves);
// then the table file is held open while the engine opens the pair, and the pair is kept
// only when the table file is still the one at its name and no move into place is under
// way; otherwise it is opened again a moment later. Raises JobRefused, naming the table,
// when imports keep replacing it for a few seconds.
void UseImportedTableInAreaOne(std::string_view table, JobProgress& progress);

// Closes every work area when it goes out of scope, so a failing table leaves none open.
class AreasClosedAtEnd {
 public:
  AreasClosedAtEnd() = default;
  ~AreasClosedAtEnd();
  AreasClosedAtEnd(const AreasClosedAtEnd&) = delete;
  AreasClosedAtEnd& operator=(const AreasClosedAtEnd&) = delete;
};

class AreaTable;

// Field access to the table in the current work area with each name looked up once, for
// jobs that read every record: the same values as FieldText and FieldNumber by name.
class AreaFields {
 public:
  AreaFields();
  // The number of a field read as text; 0 for a missing field, which reads as "".
  int Text(std::string_view name) const;
  // The number of a numeric field. A missing field, or one of another type, is reported as
  // FieldNumber reports it (errors 1003 and 1004).
  int Numeric(std::string_view name) const;
  std::string TextOf(int n) const;
  // TextOf without a copy, valid until the table moves to another record.
  std::string_view ViewOf(int n) const;
  // The value of a numeric field; a text that is the same as the last one of that field
  // gives the last value without reading it again (tables mostly repeat their numbers).
  double NumberOf(int n) const;
  // Whether every record holds the same texts in the fields a and b as the first one does
  // (DbfTable::SameTextInEveryRecord).
  bool SameTextInEveryRecord(int a, int b) const;
  // MemoLoad of the memo field numbered n by Text(name) (0, a missing field, reports as
  // MemoLoad(name) does).
  void LoadMemoOf(int n) const;

 private:
  AreaTable* table_;
  struct LastNumber {
    std::string text;
    double value = 0;
    bool read = false;
  };
  mutable std::vector<LastNumber> numbers_;  // by field number
};

}  // namespace kade
