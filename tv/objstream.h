// Object streams: a binary stream with a status, the registry of stream types, and the
// storing and loading of objects by type number.
//
// A stream carries little-endian integers, short strings (a length byte and up to 255
// bytes) and raw bytes. Every failure goes through the virtual Error(code, info), which
// records the status and the information; once the status is not stOk every read gives
// zero bytes and every write does nothing, so a caller may read a whole record and check
// the status once at the end. A stream that must not go on after a failure (the resource
// stream, tv/resfile.h) overrides Error.
//
// An object is stored as its registered 16-bit type number followed by the object's own
// data (written by the store function of its registration); the nil object is the number 0
// alone. Reading looks the number up in the registry and calls the registered build
// function, which constructs the object from the stream. The string list is type 52; the
// manager's own views use 6014 to 6051 and 10080, 10081. The byte layout is described in
// docs/formats/tvr.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

namespace kade::tv {

// Stream status codes, as Error receives them and the stream error line shows them.
enum StreamStatus : int16_t {
  stOk = 0,
  stError = -1,       // access error (info: the DOS code)
  stInitError = -2,   // the stream could not be opened or is not what it should be
                      // (info: the DOS code, or 0 for a wrong signature)
  stReadError = -3,   // read beyond the end, or data that contradicts itself (info: the DOS
                      // code, 0 at the end of the data)
  stWriteError = -4,  // the stream could not be written or expanded (info: the DOS code)
  stGetError = -5,    // an object of an unregistered type was read (info: its type number)
  stPutError = -6,    // an object of an unregistered type was written (info: 0)
};

// Nil object's type number.
inline constexpr uint16_t kNilObjectType = 0;

class TStream;

// Base of everything that can travel through a stream. The registration of the object's
// C++ type says how it is stored and built (RegisterType); the class itself needs nothing
// but a virtual destructor.
class TStreamable {
 public:
  virtual ~TStreamable() = default;
};

// Hands over obj as a T, or drops it (nullptr) when it is not one.
template <class T>
std::unique_ptr<T> Downcast(std::unique_ptr<TStreamable> obj) {
  if (T* p = dynamic_cast<T*>(obj.get())) {
    obj.release();
    return std::unique_ptr<T>(p);
  }
  return nullptr;
}

// One registered stream type.
struct TStreamRec {
  uint16_t objType = 0;                 // the number in the stream (not 0)
  std::type_index type = typeid(void);  // the C++ type Put recognises (its dynamic type)
  // Constructs the object from the stream, reading its stored data.
  std::function<std::unique_ptr<TStreamable>(TStream&)> build;
  // Writes the object's data (the type number is already written).
  std::function<void(const TStreamable&, TStream&)> store;
  std::string name;  // for messages and tests
};

// Registers a stream type. A number that is already registered, a C++ type that is already
// registered under another number, number 0, or a record with neither a build nor a store
// function is run-time error 212 (the program's stream layout is wrong). A record may have
// only one of them: a type that is only read (its build) or only written (its store).
void RegisterType(TStreamRec rec);

// Registers T under objType with the usual shape: a constructor T(TStream&) that loads the
// object, and a member void Store(TStream&) const that writes its data.
template <class T>
void RegisterType(uint16_t objType, std::string name) {
  TStreamRec rec;
  rec.objType = objType;
  rec.type = typeid(T);
  rec.build = [](TStream& s) -> std::unique_ptr<TStreamable> { return std::make_unique<T>(s); };
  rec.store = [](const TStreamable& obj, TStream& s) { static_cast<const T&>(obj).Store(s); };
  rec.name = std::move(name);
  RegisterType(std::move(rec));
}

bool IsTypeRegistered(uint16_t objType);
// The registration of a number, or nullptr.
const TStreamRec* FindStreamType(uint16_t objType);
// Takes a registration back (a program that builds its registrations again, tests).
void UnregisterType(uint16_t objType);

// The abstract stream. Positions and sizes are 32-bit, as in DOS files.
class TStream {
 public:
  TStream() = default;
  virtual ~TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  int16_t status() const { return status_; }
  int16_t errorInfo() const { return errorInfo_; }
  bool ok() const { return status_ == stOk; }

  // Records the failure. Derived streams may stop the program here instead.
  virtual void Error(int16_t code, int16_t info);
  // Clears the status and the information, so the stream can be used again.
  void Reset();

  // ---- Raw access (the derived stream's job) ----
  // Reads exactly count bytes. A short read is stReadError; a failed read (and every read
  // of a failed stream) gives count zero bytes.
  virtual void Read(void* buffer, std::size_t count) = 0;
  virtual void Write(const void* buffer, std::size_t count) = 0;
  virtual uint32_t GetPos() = 0;
  virtual uint32_t GetSize() = 0;
  // Moves to a position; a position beyond the end is allowed (a later read fails).
  virtual void Seek(uint32_t position) = 0;
  // Cuts the stream at the current position.
  virtual void Truncate() = 0;
  // Writes buffered data out.
  virtual void Flush() {}

  // ---- Typed access, little-endian ----
  uint8_t ReadU8();
  int8_t ReadI8() { return static_cast<int8_t>(ReadU8()); }
  uint16_t ReadU16();
  int16_t ReadI16() { return static_cast<int16_t>(ReadU16()); }
  uint32_t ReadU32();
  int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
  void WriteU8(uint8_t v) { Write(&v, 1); }
  void WriteI8(int8_t v) { WriteU8(static_cast<uint8_t>(v)); }
  void WriteU16(uint16_t v);
  void WriteI16(int16_t v) { WriteU16(static_cast<uint16_t>(v)); }
  void WriteU32(uint32_t v);
  void WriteI32(int32_t v) { WriteU32(static_cast<uint32_t>(v)); }

  // A short string: one length byte and that many bytes. Texts longer than 255 bytes are
  // cut to 255 on writing.
  std::string ReadString();
  void WriteString(std::string_view text);
  // count raw bytes (fewer only when the stream fails).
  std::string ReadBytes(std::size_t count);
  void WriteBytes(std::string_view bytes) { Write(bytes.data(), bytes.size()); }

  // ---- Objects ----
  // Reads one object. Returns nullptr for the nil object, and also when the stream fails:
  // an unregistered type number is Error(stGetError, number); an object whose loading
  // failed (the status is not stOk afterwards) is dropped. Callers tell the nil object from
  // a failure by the status.
  std::unique_ptr<TStreamable> Get();
  // As Get, for a wanted C++ type: an object of another type is dropped (nullptr, status
  // unchanged).
  template <class T>
  std::unique_ptr<T> GetAs() {
    return Downcast<T>(Get());
  }
  // Writes an object by its dynamic type's registration; nullptr writes the nil object.
  // An unregistered type is Error(stPutError, 0) and writes nothing.
  void Put(const TStreamable* obj);

 private:
  int16_t status_ = stOk;
  int16_t errorInfo_ = 0;
};

}  // namespace kade::tv
