// What a frame pays for saving settings: the engine commits once at the end of any frame
// that changed something, so ten changed keys must cost one transaction, not ten.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "engine/SettingsStore.h"

namespace {
namespace fs = std::filesystem;

// A settings file of its own in the temp folder, removed with its -wal and -shm.
class TempDb {
 public:
  TempDb() {
    std::string tmpl = (fs::temp_directory_path() / "storebench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) dir_ = tmpl;
  }
  ~TempDb() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  TempDb(const TempDb&) = delete;
  TempDb& operator=(const TempDb&) = delete;
  std::string path() const { return (dir_ / "settings.db").string(); }
  bool ok() const { return !dir_.empty(); }

 private:
  fs::path dir_;
};

// A busy frame's worth of changes: a mix of all three types.
const std::array<std::string, 10> kKeys = {"audio.music", "audio.engine", "camera.mode", "camera.zoom", "hud.speedo",
                                           "route.last",  "route.stop",   "driver.name", "ads.shown",   "time.played"};

void Change(engine::SettingsStore& store, std::size_t k, int n) {
  switch (k % 3) {
    case 0:
      store.SetInt(kKeys[k], n);
      break;
    case 1:
      store.SetFloat(kKeys[k], static_cast<float>(n) * 0.25f);
      break;
    default:
      store.SetString(kKeys[k], "value " + std::to_string(n));
      break;
  }
}

bool Open(benchmark::State& state, const TempDb& db, engine::SettingsStore& store) {
  if (!db.ok() || !store.persistent()) {
    state.SkipWithError("cannot create a settings file in the temp folder");
    return false;
  }
  for (std::size_t k = 0; k < kKeys.size(); ++k) Change(store, k, 0);
  return store.Commit();
}

void BM_FrameCommit10KeysOneTransaction(benchmark::State& state) {
  TempDb db;
  engine::SettingsStore store(db.path());
  if (!Open(state, db, store)) return;
  int n = 1;
  for (auto _ : state) {
    for (std::size_t k = 0; k < kKeys.size(); ++k) Change(store, k, n);
    ++n;
    if (!store.Commit()) state.SkipWithError("commit failed");
  }
  state.counters["keys/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kKeys.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameCommit10KeysOneTransaction)->Unit(benchmark::kMicrosecond);

void BM_FrameCommit10KeysOneTransactionEach(benchmark::State& state) {
  TempDb db;
  engine::SettingsStore store(db.path());
  if (!Open(state, db, store)) return;
  int n = 1;
  for (auto _ : state) {
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
      Change(store, k, n);
      if (!store.Commit()) state.SkipWithError("commit failed");
    }
    ++n;
  }
  state.counters["keys/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kKeys.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameCommit10KeysOneTransactionEach)->Unit(benchmark::kMicrosecond);

// Most frames change nothing; their end-of-frame commit must be next to free.
void BM_CommitWithNothingChanged(benchmark::State& state) {
  TempDb db;
  engine::SettingsStore store(db.path());
  if (!Open(state, db, store)) return;
  for (auto _ : state) {
    for (std::size_t k = 0; k < kKeys.size(); ++k) Change(store, k, 0);  // same values re-applied
    benchmark::DoNotOptimize(store.Commit());
  }
}
BENCHMARK(BM_CommitWithNothingChanged);

// Opening checks the whole file (every index entry against its row), not only its pages.
// Run on the game's own size of store (about 30 keys) and on a store far larger than any
// player's; the two check pragmas alone show what the full check adds to the quick one.
void Fill(const TempDb& db, int keys) {
  engine::SettingsStore store(db.path());
  for (int i = 0; i < keys; ++i) store.SetString("key" + std::to_string(i), "value " + std::to_string(i));
}

void BM_OpenSettingsFile(benchmark::State& state) {
  TempDb db;
  Fill(db, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    engine::SettingsStore store(db.path());
    if (!store.persistent()) state.SkipWithError("cannot open the settings file");
    benchmark::DoNotOptimize(store.size());
  }
}
BENCHMARK(BM_OpenSettingsFile)->Arg(30)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_CheckPragma(benchmark::State& state, const char* pragma) {
  TempDb db;
  Fill(db, static_cast<int>(state.range(0)));
  sqlite3* c = nullptr;
  if (sqlite3_open_v2(db.path().c_str(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the settings file");
    sqlite3_close(c);
    return;
  }
  for (auto _ : state) {
    // Reopened each time so that the page cache is as cold as at start-up.
    sqlite3_close(c);
    sqlite3_open_v2(db.path().c_str(), &c, SQLITE_OPEN_READONLY, nullptr);
    if (sqlite3_exec(c, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError(sqlite3_errmsg(c));
  }
  sqlite3_close(c);
}
BENCHMARK_CAPTURE(BM_CheckPragma, quick, "PRAGMA quick_check")->Arg(30)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CheckPragma, integrity, "PRAGMA integrity_check")
    ->Arg(30)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
