// The large article tables the benchmarks and tools/mkarticles measure on: DBF001 (MEMO
// style, 5 description lines a record, built by the import from its DBF001.TXT) and XARVO,
// each of `records` records, written into the current folder. The identifier clock moves on
// by itself, so building takes seconds and not the import's hundred records a second.
#pragma once

#include <fstream>
#include <string>

#include "articles/import.h"
#include "articles/xarvo_table.h"
#include "engine/uniquename.h"

namespace kade {

inline void MakeArticleTables(int records) {
  {
    std::ofstream out("DBF001.TXT", std::ios::binary);
    out << "@TAX=16\r\n@WARRANTY=12\r\n@VALUTA=$\r\n@KADETYPE=MEMO\r\n";
    for (int i = 0; i < records; ++i) {
      out << "GROUP" << i / 50 << "\r\nArticle group " << i / 50 << "\r\n" << (i % 1000) << ".95\r\n";
      for (int l = 1; l <= 5; ++l)
        out << "Description line " << l << " of article " << i << ", with some words to fill it\r\n";
      out << "@STORAGE=" << i % 77 << "\r\n@ARTICLENO=A-" << i << "\r\n@\r\n";
    }
  }
  static AdvancingClock clockAhead({1996, 5, 1});
  SetUniqueClock(&clockAhead);
  JobProgress quiet;
  ImportTextFile("DBF001", quiet);
  SetUniqueClock(nullptr);
  XarvoTableWriter xarvo("XARVO");
  for (int i = 0; i < records; ++i) {
    XarvoArticle a;
    a.category = "Category " + std::to_string(i / 100);
    a.cost = i % 500 + 0.5;
    a.markup = 0.25;
    a.nomencla = "Article " + std::to_string(i);
    a.manufactu = "Maker";
    a.vender = "Vendor";
    a.weight = 1.5;
    a.stockNo = "S" + std::to_string(i);
    xarvo.Append(a);
  }
}

}  // namespace kade
