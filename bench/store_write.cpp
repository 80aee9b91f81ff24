// What saving progress costs the thread that plays, on a real file in the
// system's temporary folder (so on whatever disk that is):
//
//   BM_GoalSaves/0   the writes of a goal as the game makes them: the coin
//                    reward (an increment and a Save) and the goal count in
//                    the secure store; the flush to disk is asked for, and
//                    runs on the store's own thread
//   BM_GoalSaves/1   the same, waiting for that flush on the calling thread
//                    each time: what a goal cost when the flush ran inline
//   BM_PlainSet      one plain store value (a marker such as the match-start
//                    balance), one commit

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/log/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SecurePlayerPrefs.h"

namespace soccer {
namespace {

namespace fs = std::filesystem;

class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "soccer-bench-store-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~Folder() { fs::remove_all(path); }
  fs::path path;
};

void BM_GoalSaves(benchmark::State& state) {
  Folder folder;
  Log log;
  log.SetEcho(false);
  SecurePlayerPrefs secure(folder.path / "secure-prefs.db", folder.path / "secure-prefs.key", log);
  const bool waitForDisk = state.range(0) != 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(secure.AddInt("PlayerMoney", 8, 2000));
    secure.Save();
    benchmark::DoNotOptimize(secure.AddInt("Goals", 1));
    if (waitForDisk) secure.WaitSaved();
  }
  secure.WaitSaved();
  state.SetLabel(waitForDisk ? "flush waited for" : "flush on the store's thread");
}
BENCHMARK(BM_GoalSaves)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PlainSet(benchmark::State& state) {
  Folder folder;
  Log log;
  log.SetEcho(false);
  PlayerPrefs prefs(folder.path / "prefs.db", log);
  int i = 0;
  for (auto _ : state) prefs.SetInt("MS", ++i);
  prefs.Save();
  prefs.WaitSaved();
}
BENCHMARK(BM_PlainSet)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace soccer

BENCHMARK_MAIN();
