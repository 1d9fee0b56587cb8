/*
 * Keeps the registry of stream types and builds the typed access of TStream on the virtual Read
 * and Write. Put finds a record by the object's dynamic type and writes its number before the
 * store function runs; Get reads the number back and calls the build function. Types must
 * therefore be registered before objects pass through a stream.
 */
#include "tv/objstream.h"

#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/dos/bytes.h"
#include "platform/runtime/runtime.h"

namespace kade::tv {

namespace {

// Run-time error of a wrong stream registration.
constexpr uint16_t kRegistrationError = 212;

// The records live in byNumber, and byType only leads to their numbers. Map nodes do not move, so
// a pointer from FindStreamType holds until that number is unregistered.
struct Registry {
  std::map<uint16_t, TStreamRec> byNumber;
  std::unordered_map<std::type_index, uint16_t> byType;
};

// Created at the first call, so registrations made while globals are being constructed find it
// ready.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterType(TStreamRec rec) {
  Registry& r = TheRegistry();
  // A record left at typeid(void) has no C++ type: it is not entered in byType, so several can
  // coexist, and Put cannot find them.
  bool knownType = rec.type != std::type_index(typeid(void)) && r.byType.count(rec.type) != 0;
  if (rec.objType == kNilObjectType || (!rec.build && !rec.store) || r.byNumber.count(rec.objType) != 0 || knownType)
    RaiseRunError(kRegistrationError, rec.objType);
  if (rec.type != std::type_index(typeid(void))) r.byType.emplace(rec.type, rec.objType);
  uint16_t number = rec.objType;
  r.byNumber.emplace(number, std::move(rec));
}

bool IsTypeRegistered(uint16_t objType) { return TheRegistry().byNumber.count(objType) != 0; }

const TStreamRec* FindStreamType(uint16_t objType) {
  auto& m = TheRegistry().byNumber;
  auto it = m.find(objType);
  return it == m.end() ? nullptr : &it->second;
}

void UnregisterType(uint16_t objType) {
  Registry& r = TheRegistry();
  auto it = r.byNumber.find(objType);
  if (it == r.byNumber.end()) return;
  // Goes first, because the type is read from the entry that the next line destroys.
  r.byType.erase(it->second.type);
  r.byNumber.erase(it);
}

// ---- TStream -------------------------------------------------------------------------------

void TStream::Error(int16_t code, int16_t info) {
  status_ = code;
  errorInfo_ = info;
}

void TStream::Reset() {
  status_ = stOk;
  errorInfo_ = 0;
}

uint8_t TStream::ReadU8() {
  uint8_t b = 0;
  Read(&b, 1);
  return b;
}

uint16_t TStream::ReadU16() {
  uint8_t b[2] = {0, 0};
  Read(b, 2);
  return bytes::GetU16(b);
}

uint32_t TStream::ReadU32() {
  uint8_t b[4] = {0, 0, 0, 0};
  Read(b, 4);
  return bytes::GetU32(b);
}

void TStream::WriteU16(uint16_t v) {
  uint8_t b[2];
  bytes::PutU16(b, v);
  Write(b, 2);
}

void TStream::WriteU32(uint32_t v) {
  uint8_t b[4];
  bytes::PutU32(b, v);
  Write(b, 4);
}

std::string TStream::ReadString() {
  uint8_t length = ReadU8();
  return ReadBytes(length);
}

void TStream::WriteString(std::string_view text) {
  if (text.size() > 255) text = text.substr(0, 255);
  WriteU8(static_cast<uint8_t>(text.size()));
  WriteBytes(text);
}

std::string TStream::ReadBytes(std::size_t count) {
  std::string bytes(count, '\0');
  if (count != 0) Read(bytes.data(), count);
  // A failed read yields an empty string, not count zero bytes.
  if (!ok()) bytes.clear();
  return bytes;
}

std::unique_ptr<TStreamable> TStream::Get() {
  uint16_t objType = ReadU16();
  if (!ok() || objType == kNilObjectType) return nullptr;
  const TStreamRec* rec = FindStreamType(objType);
  if (rec == nullptr || !rec->build) {
    // The information is signed, so type number 40000 is reported as -25536.
    Error(stGetError, static_cast<int16_t>(objType));
    return nullptr;
  }
  std::unique_ptr<TStreamable> obj = rec->build(*this);
  // The build function may have run on zero bytes after a failure; its object is destroyed here.
  if (!ok()) return nullptr;
  return obj;
}

void TStream::Put(const TStreamable* obj) {
  if (!ok()) return;
  if (obj == nullptr) {
    WriteU16(kNilObjectType);
    return;
  }
  auto& byType = TheRegistry().byType;
  auto it = byType.find(std::type_index(typeid(*obj)));
  const TStreamRec* rec = it == byType.end() ? nullptr : FindStreamType(it->second);
  if (rec == nullptr || !rec->store) {
    Error(stPutError, 0);
    return;
  }
  WriteU16(rec->objType);
  rec->store(*obj, *this);
}

}  // namespace kade::tv
