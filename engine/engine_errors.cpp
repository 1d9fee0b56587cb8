/*
 * Maps the engine's numeric error codes to fixed English texts through one stateless switch, so a
 * caller can turn a reported code into a message.
 */
#include "engine/engine_errors.h"

namespace kade {

std::string EngineErrorText(uint16_t code) {
  switch (code) {
    case kErrNotATable:
      return "Not a dBase table (unknown version byte)";
    case kErrBadRecordNumber:
      return "Invalid record number";
    case kErrNoSuchField:
      return "Field not found";
    case kErrWrongFieldType:
      return "Field has the wrong type";
    case kErrBadMemoBlock:
      return "Memo block is damaged";
    case kErrBadKeyField:
      return "Key expression names an unknown field";
    case kErrNoTable:
      return "No table open in the work area";
    case kErrBadHeader:
      return "Table header is damaged";
    case kErrBadRecordLength:
      return "Record length does not match the fields";
    case kErrZeroLengthField:
      return "Table has a field of length 0";
    // Saving reports this too, when the blocks a memo needs would pass the highest block number
    // that 32-bit byte offsets reach.
    case kErrMemoBlockRange:
      return "Memo block is outside the memo file";
    case kErrMemoLength:
      return "Memo length is outside the memo file";
    case kErrMemoUnterminated:
      return "Memo text has no end mark";
    case kErrNoMemoFile:
      return "Table has no usable memo file";
    // Run-time codes such as 2 or 5 and the unassigned 1007 and 1009 end here, so callers must
    // handle an empty text.
    default:
      return "";
  }
}

}  // namespace kade
