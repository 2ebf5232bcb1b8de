// Whatever bytes sit where the settings file should be, opening it gives a usable store: the
// file is read, repaired or moved aside, and a value written afterwards reads back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Log.h"
#include "engine/SettingsStore.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path dir = [] {
    engine::Log::setQuiet(true);
    // In memory where there is such a folder: every open syncs the file, which a disk makes slow.
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string tmpl = (base / "busgame-fuzz-store-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    return fs::path(tmpl);
  }();
  const std::string path = (dir / "settings.db").string();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  {
    engine::SettingsStore store(path);
    store.SetInt("fuzz.check", 7);
    store.Commit();
    if (store.GetInt("fuzz.check") != 7) __builtin_trap();
  }
  {
    // What the first open left behind opens again as a store that holds the value.
    engine::SettingsStore again(path);
    if (again.persistent() && again.GetInt("fuzz.check") != 7) __builtin_trap();
  }
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove(e.path(), ec);
  engine::Log::clear();
  return 0;
}
