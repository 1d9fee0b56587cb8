#include "manager/resources.h"

#include <memory>

#include "manager/startup.h"
#include "platform/tv/resfile.h"
#include "platform/tv/strlist.h"

namespace kade {

namespace {

struct Resources {
  std::unique_ptr<tv::TResourceFile> file;    // owns the TResourceStream
  std::unique_ptr<tv::TStringList> strings;   // reads through file's stream
};

Resources& TheResources() {
  static Resources resources;
  return resources;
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
