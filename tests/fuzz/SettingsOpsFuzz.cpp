// The store under any sequence of writes, deletes, wipes, commits and reopens: every read
// answers what was last written, and a reopened store holds what the last one saved. The
// input is read as a list of operations; a small model of the expected contents runs beside.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "engine/Log.h"
#include "engine/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

using Value = std::variant<int, float, std::string>;
using Contents = std::map<std::string, Value>;

const char* const kKeys[] = {"UserCash", "BusSpeed", "Bus2Status", "CurrentLevel1", "", "a\x01b", "Sound", "k'; --"};
constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  bool empty() const { return p_ == end_; }
  std::uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
    return v;
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

bool Same(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    const float fb = std::get<float>(b);
    // SQLite keeps any NaN as NULL, read back as the quiet one: a NaN is a NaN.
    if (std::isnan(*fa) && std::isnan(fb)) return true;
    return std::memcmp(fa, &fb, sizeof fb) == 0;
  }
  return a == b;
}

void Expect(const engine::SettingsStore& s, const Contents& want) {
  if (s.size() != want.size()) __builtin_trap();
  for (const auto& [k, v] : want) {
    const auto type = s.TypeOf(k);
    if (!type) __builtin_trap();
    Value got;
    if (*type == engine::SettingsStore::Type::Int)
      got = s.GetInt(k);
    else if (*type == engine::SettingsStore::Type::Float)
      got = s.GetFloat(k);
    else
      got = s.GetString(k);
    if (!Same(got, v)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path dir = [] {
    engine::Log::setQuiet(true);
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string tmpl = (base / "busgame-fuzz-ops-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    return fs::path(tmpl);
  }();
  if (size > 4096) return 0;
  const std::string path = (dir / "settings.db").string();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove(e.path(), ec);

  Bytes in(data, size);
  std::set<std::string> memoryOnly;
  Contents memory;  // what reads answer
  Contents saved;   // what the file holds
  bool wiped = false;
  auto store = std::make_unique<engine::SettingsStore>(path);
  if (!store->persistent()) __builtin_trap();
  // What a commit leaves in the file: the wipe, then every key that reaches the disk.
  auto commit = [&] {
    if (wiped) saved.clear();
    wiped = false;
    for (std::size_t i = 0; i < kKeyCount; ++i) {
      const std::string k = kKeys[i];
      if (memoryOnly.count(k)) continue;
      const auto it = memory.find(k);
      if (it == memory.end())
        saved.erase(k);
      else
        saved[k] = it->second;
    }
  };
  while (!in.empty()) {
    const std::uint8_t op = in.byte();
    const std::string key = kKeys[in.byte() % kKeyCount];
    switch (op % 9) {
      case 0: {
        const int v = static_cast<int>(in.u32());
        store->SetInt(key, v);
        memory[key] = v;
        break;
      }
      case 1: {
        const std::uint32_t bits = in.u32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        store->SetFloat(key, v);
        memory[key] = v;
        break;
      }
      case 2: {
        std::string v;
        for (std::uint8_t n = in.byte() % 16; n > 0; --n) v += static_cast<char>(in.byte());
        store->SetString(key, v);
        memory[key] = v;
        break;
      }
      case 3:
        store->DeleteKey(key);
        memory.erase(key);
        break;
      case 4:
        store->DeleteAll();
        memory.clear();
        wiped = true;
        break;
      case 5:
        if (!store->Commit()) __builtin_trap();
        commit();
        if (store->dirty()) __builtin_trap();
        break;
      case 6:
      case 7: {
        // The old store commits as it goes; a second one must not open while it holds the file.
        store.reset();
        commit();
        store = std::make_unique<engine::SettingsStore>(path);
        if (!store->persistent()) __builtin_trap();
        memory = saved;
        for (const std::string& k : memoryOnly) store->keepInMemory(k);
        break;
      }
      case 8:
        store->keepInMemory(key);
        memoryOnly.insert(key);
        break;
    }
    Expect(*store, memory);
  }
  store.reset();
  commit();
  engine::SettingsStore last(path);
  Expect(last, saved);
  engine::Log::clear();
  return 0;
}
