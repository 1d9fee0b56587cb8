// Opens arbitrary bytes as a resource file, takes its string list and reads every text.
// A damaged file must fail through the stream's status, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tv/bufstream.h"
#include "tv/resfile.h"
#include "tv/strlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kade::tv;
  RegisterStringListType();
  auto stream = std::make_unique<TMemoryStream>(std::string(reinterpret_cast<const char*>(data), size));
  TResourceFile file(std::move(stream));
  for (std::size_t i = 0; i < file.Count(); ++i) (void)file.Has(file.KeyAt(i));
  if (auto list = file.GetAs<TStringList>("Strings")) {
    for (uint16_t key : list->Keys()) (void)list->Get(key);
    (void)list->Get(0xFFFF);
  }
  return 0;
}
