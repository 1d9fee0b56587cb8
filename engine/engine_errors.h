// The error codes the table engine reports through Error(code, context), and their texts.
//
// Codes below 1000 are DOS and run-time codes (2 file not found, 5 access denied, 213 list
// index, ...); the engine's own codes start at 1001. An engine object hands the code to its
// Error operation; the default ends the program with a run-time error of that number, the
// work areas pass it to ErrorHook (engine/workareas.h).
#pragma once

#include <cstdint>
#include <string>

namespace kade {

enum EngineError : uint16_t {
  kErrNotATable = 1001,        // the version byte is not 0x03, 0x83, 0x8B or 0xF5
  kErrBadRecordNumber = 1002,  // GoTo with a number of 0 or below that is not a move
  kErrNoSuchField = 1003,      // typed access by name to a field that does not exist
  kErrWrongFieldType = 1004,   // typed or memo access to a field of another type
  kErrBadMemoBlock = 1005,     // second memo layout: a memo block without its 0xFFFF mark
  kErrBadKeyField = 1006,      // a key expression names a field that does not exist
  kErrNoTable = 1008,          // a work-area operation without a table in the current area
  // Damaged files. A damaged table is refused when it is constructed (state 0); a damaged
  // memo is reported when it is loaded, and the lines read up to the damage are kept.
  kErrBadHeader = 1010,         // header length below 33 or beyond the file, descriptors cut
  kErrBadRecordLength = 1011,   // record length 0 or not 1 + the sum of the field lengths
  kErrZeroLengthField = 1012,   // a field descriptor with length 0
  kErrMemoBlockRange = 1013,    // a memo block number outside the memo file
  kErrMemoLength = 1014,        // second memo layout: memo length below 8 or beyond the file
  kErrMemoUnterminated = 1015,  // first memo layout: the file ends before the memo's 0x1A
  kErrNoMemoFile = 1016,        // memo work on a table without a usable memo file (0xF5)
};

// Context codes of the table and memo layers (the file layer's are in engine/datafile.h).
enum EngineContext : uint16_t {
  kCtxHeaderLock = 1201,   // UpdateHeader could not lock the header bytes
  kCtxRecordLock = 1202,   // WriteRecord could not lock the record
  kCtxTableOpen = 1204,    // constructing a table: missing file or damaged header
  kCtxAppendLock = 1206,   // AppendRecord could not lock the append region
  kCtxGoTo = 1207,         // GoTo with a bad record number
  kCtxField = 1299,        // typed field access by name
  kCtxParseKey = 2101,     // ParseKey
  kCtxLoadMemo = 2102,     // LoadMemo on the table
  kCtxSaveMemo = 2104,     // SaveMemo on the table
  kCtxMemoMissing = 6101,  // the memo file does not exist
  kCtxMemoLock = 6102,     // byte 0 of the memo file could not be locked for Save
  kCtxMemoLoad = 6103,     // a damaged memo found by Load
  kCtxMemoSave = 6104,     // a damaged memo file found by Save
  kCtxMemoHeader = 6199,   // second layout: a memo block without its mark
};

// A short English text for an engine code (1001 and up), "" for any other code.
std::string EngineErrorText(uint16_t code);

}  // namespace kade
