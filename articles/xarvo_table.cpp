/*
 * Creates a table with ten fixed fields and fills it record by record. The writer's constructor
 * defines the fields and then opens the new table, Append stores one article in it, and the
 * destructor releases it. CreateXarvoTable runs that whole sequence for a list.
 */
#include "articles/xarvo_table.h"

#include <memory>

#include "engine/dbfcreator.h"
#include "engine/dbftable.h"

namespace kade {

struct XarvoTableWriter::Table {
  explicit Table(std::string_view name) : table(name) { table.Open(); }
  DbfTable table;
};

XarvoTableWriter::XarvoTableWriter(std::string_view name) {
  DbfCreator creator(name);
  creator.AddField("CATEGORY", 'C', 30, 0);
  creator.AddField("NOMENCLA", 'C', 40, 0);
  creator.AddField("MANUFACTU", 'C', 25, 0);
  creator.AddField("VENDER", 'C', 25, 0);
  creator.AddField("COST", 'N', 10, 2);
  creator.AddField("MARKUP", 'N', 6, 3);
  creator.AddField("WEIGHT", 'N', 8, 3);
  creator.AddField("STOCKNO", 'C', 10, 0);
  creator.AddField("GIFNAME", 'C', 12, 0);
  creator.AddField("QUANTITY", 'N', 5, 0);
  creator.Done();
  // Must follow Done, which ends the creation, because Table's constructor opens the table by the
  // same name.
  table_ = new Table(name);
}

XarvoTableWriter::~XarvoTableWriter() { delete table_; }

void XarvoTableWriter::Append(const XarvoArticle& a) {
  DbfTable& t = table_->table;
  t.BlankRecord();
  t.PutText("CATEGORY", a.category);
  t.PutText("NOMENCLA", a.nomencla);
  t.PutText("MANUFACTU", a.manufactu);
  t.PutText("VENDER", a.vender);
  t.PutNumber("COST", a.cost);
  t.PutNumber("MARKUP", a.markup);
  t.PutNumber("WEIGHT", a.weight);
  t.PutText("STOCKNO", a.stockNo);
  t.PutText("GIFNAME", a.gifName);
  t.PutNumber("QUANTITY", a.quantity);
  t.AppendRecord();
}

void CreateXarvoTable(std::string_view name, const std::vector<XarvoArticle>& articles) {
  XarvoTableWriter writer(name);
  // An empty list still leaves a table, without records, as the writer's constructor has already
  // created it.
  for (const XarvoArticle& a : articles) writer.Append(a);
}

}  // namespace kade
