#include "manager/resources.h"

#include <memory>

#include "manager/startup.h"
#include "tv/resfile.h"
#include "tv/strlist.h"

namespace kade {

namespace {

struct Resources {
  std::unique_ptr<tv::TResourceFile> file;   // owns the TResourceStream
  std::unique_ptr<tv::TStringList> strings;  // reads through file's stream
};

// Never destroyed: at the very end of the process the DOS layer's own tables may be gone
// already, so the file is closed by CloseResources (the application's destructor) or left
// to the system.
Resources& TheResources() {
  static Resources* resources = new Resources;
  return *resources;
}

}  // namespace

void OpenResources(const std::string& path) {
  Resources& r = TheResources();
  if (r.strings) return;
  tv::RegisterStringListType();
  // Any failure below ends in the resource stream's error routine, which stops the program.
  auto file = std::make_unique<tv::TResourceFile>(std::make_unique<tv::TResourceStream>(path));
  // A "Strings" object of another type counts as no string list.
  std::unique_ptr<tv::TStringList> strings = file->GetAs<tv::TStringList>("Strings");
  if (!strings) StopWithoutStringList(CurrentStartupMode());
  r.file = std::move(file);
  r.strings = std::move(strings);
}

void CloseResources() {
  Resources& r = TheResources();
  r.strings.reset();
  r.file.reset();
}

bool ResourcesOpen() { return TheResources().strings != nullptr; }

std::string Str(uint16_t key) {
  Resources& r = TheResources();
  return r.strings ? r.strings->Get(key) : std::string();
}

}  // namespace kade
