// Speed of the table engine on an article-sized table: appending records with memos,
// walking the records with and without the read cache, loading memos.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/dbfcreator.h"
#include "engine/dbftable.h"

namespace {

// A private folder holding BENCH.DBF / BENCH.DBT with `records` records and memos.
class BenchTable {
 public:
  explicit BenchTable(int records) {
    // mkdtemp writes the unique name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/kade-bench-engine-XXXXXX";
    if (mkdtemp(folder) == nullptr) abort();
    folder_ = folder;
    name_ = folder_ + "/BENCH";
    Create();
    kade::DbfTable table(name_);
    table.Open();
    for (int i = 0; i < records; ++i) AppendOne(table, i);
  }
  // The benchmarks declare their BenchTable before the DbfTable that uses it, so the table object
  // is destroyed first and the folder is removed after it.
  ~BenchTable() { std::filesystem::remove_all(folder_); }
  const std::string& Name() const { return name_; }

  void Create() {
    kade::DbfCreator creator(name_);
    creator.AddField("NAME", 'C', 30, 0);
    creator.AddField("PRICE", 'N', 10, 2);
    creator.AddField("DAY", 'D', 8, 0);
    creator.AddField("ARTICLE", 'M', 10, 0);
    creator.Done();
  }

  // Appends one record with eight memo lines; i = 3 gives "Article number 3" at 3.75. The memo is
  // saved before the record is appended, and its lines are cleared last so the next record starts
  // without them.
  static void AppendOne(kade::DbfTable& table, int i) {
    table.BlankRecord();
    table.PutText("NAME", "Article number " + std::to_string(i));
    table.PutNumber("PRICE", i * 1.25);
    for (int line = 0; line < 8; ++line) table.PutMemoLine(0, "A line of article text that the door shows.");
    table.SaveMemo("ARTICLE");
    table.AppendRecord();
    table.ClearMemo();
  }

 private:
  std::string folder_;
  std::string name_;
};

// Starts from an empty table that keeps growing while it is timed; i runs on across iterations, so
// each record gets its own name and price.
void BM_AppendWithMemo(benchmark::State& state) {
  BenchTable bench(0);
  kade::DbfTable table(bench.Name());
  table.Open();
  int i = 0;
  for (auto _ : state) BenchTable::AppendOne(table, i++);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendWithMemo);

void BM_WalkRecords(benchmark::State& state) {
  BenchTable bench(2000);
  kade::DbfTable table(bench.Name());
  table.Open();
  table.SetCache(state.range(0) != 0);
  for (auto _ : state) {
    for (table.GoTo(kade::kMoveFirst); !table.AtEnd(); table.SkipRecords(1)) {
      benchmark::DoNotOptimize(table.GetText("NAME"));
    }
  }
  // One iteration walks the whole table, so the factor must stay equal to the record count given
  // to BenchTable above.
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_WalkRecords)->Arg(0)->Arg(1)->ArgName("cache");

// Loads the memo of the same record again and again, so moving between records is not part of the
// time. Reading the line at the line count uses the loaded text.
void BM_LoadMemo(benchmark::State& state) {
  BenchTable bench(200);
  kade::DbfTable table(bench.Name());
  table.Open();
  table.GoTo(100);
  for (auto _ : state) {
    table.LoadMemo("ARTICLE");
    benchmark::DoNotOptimize(table.MemoLine(table.MemoLineCount()));
  }
}
BENCHMARK(BM_LoadMemo);

}  // namespace

BENCHMARK_MAIN();
