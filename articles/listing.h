// The list job: writes every article table of the current directory into the list file
// KADELST.TXT (code page 437, CR LF), in the MEMO or PICKLIST style that the KADETYPE of
// each table's first record chooses.
//
// The file is: the logo LOGO_LST.TXT (up to its end or a Ctrl-Z) when it exists; a framed
// header with resource string 1709 and the date; the body of every table DBFnnn.DBF in
// name order; a framed trailer with resource string 1710. Tables whose KADETYPE is neither
// "MEMO" nor "PICKLIST" (an empty table included) are counted but add nothing; names such
// as DBF12.DBF or DBFXYZ.DBF are not tables of the door and are neither listed nor counted.
// KADELST.TXT is written aside and replaces the old one only when it is complete.
//
// Tables are read through work area 1 of the engine; failures (a table that cannot be
// opened, an unwritable folder) are run-time errors, as everywhere in the engine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "articles/progress.h"
#include "platform/dos/dos.h"

namespace kade {

class AtomicFile;

inline constexpr const char* kListFileName = "KADELST.TXT";
inline constexpr const char* kLogoFileName = "LOGO_LST.TXT";

// The resource strings the list file holds: 1709 header, 1710 trailer, 1711 tax label,
// 1712 warranty label, 1713 after the warranty value.
inline constexpr uint16_t kListHeaderText = 1709, kListTrailerText = 1710, kTaxText = 1711, kWarrantyText = 1712,
                          kWarrantyUnitText = 1713;

// How the listing reads a record's stored WARRANTY text (a whole number, leading blanks
// allowed) and TAX text (a number in full): the value, or -1 for a text that is not one.
// The first -1 of a table switches that part of the note off for the rest of the table,
// and in the PICKLIST style a change of either value starts a new group.
double ListedWarranty(std::string_view stored);
double ListedTax(std::string_view stored);

// Lines of the list file, each ended by CR LF.
class ListWriter {
 public:
  explicit ListWriter(AtomicFile& out) : out_(out) {}
  void Line(std::string_view text);
  void Raw(std::string_view bytes);

  // A line put together in parts, ended by End() with its line end. The parts go straight
  // into the file's buffer, so listing a record makes no heap strings.
  ListWriter& Put(std::string_view text);
  // The text padded with blanks to `width`, or cut to it, as PadRight (keeps the first
  // characters) and PadLeft (keeps the last) do.
  ListWriter& PutPaddedRight(std::string_view text, std::size_t width);
  ListWriter& PutPaddedLeft(std::string_view text, std::size_t width);
  void End();

 private:
  void PutBlanks(std::size_t count);
  AtomicFile& out_;
};

// Writes KADELST.TXT; `today` is the date of the header. Returns the number of tables
// listed (counted).
unsigned ListAllDatabases(const TextSource& texts, JobProgress& progress, const dos::DateTime& today);

// Writes the body of one table, named without extension (DBF001); a missing table writes
// nothing. The report tells the style and the records written.
TableReport ListDatabase(std::string_view table, ListWriter& out, const TextSource& texts, JobProgress& progress);

// Write the body of the table open in the current work area, from its current record to
// its end, and return the number of records written.
uint32_t WriteMemoStyle(ListWriter& out, const TextSource& texts);
uint32_t WritePicklistStyle(ListWriter& out, const TextSource& texts);

}  // namespace kade
