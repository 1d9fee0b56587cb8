// mkarticles RECORDS: writes the article tables DBF001.DBF/.DBT (MEMO style, 5 description
// lines a record) and XARVO.DBF of RECORDS records each into the current folder, the tables
// the speed figures of the README are measured on (`kademgr list`, `kadeext door`,
// `kadeext xarvo` run there as a sysop runs them).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/runtime/runtime.h"
#include "tools/article_folder.h"

int main(int argc, char** argv) {
  char* end = nullptr;
  long records = argc == 2 ? std::strtol(argv[1], &end, 10) : 0;
  if (argc != 2 || *end != '\0' || records < 1 || records > 10000000) {
    std::fputs("Usage: mkarticles RECORDS   (1 to 10000000)\n", stderr);
    return 2;
  }
  return kade::RunProgram([&]() -> int {
    kade::MakeArticleTables(static_cast<int>(records));
    std::printf("DBF001.DBF and XARVO.DBF written: %ld records each\n", records);
    return 0;
  });
}
