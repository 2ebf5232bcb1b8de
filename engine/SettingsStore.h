#pragma once
// The player's settings and small bits of saved state, kept in one SQLite file.
//
// Reads never touch the disk: the whole table is loaded on open and every value lives in
// memory. Writes change memory at once and are written out by Commit(), which the engine
// calls at the end of any frame that changed something, and at scene change, pause and quit.
// A broken or foreign file never stops the game: it is renamed aside (never deleted) and the
// game carries on with empty settings; if no file can be written at all we run memory-only.
// Only SQLite's own verdict that the file is damaged gets it moved: a full disk or an I/O
// error leaves it where it is, the game plays on from memory and the store tries the file
// again at a later commit. One running game holds the file (a lock beside it): a second one
// is refused, so that neither writes its copy over the other's progress.
//
// Not thread-safe: owned and used by the main thread.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SettingsStore {
 public:
  enum class Type { Int, Float, Text };

  // path "" = memory only (no file). Creates the parent folder if needed.
  explicit SettingsStore(std::string path = "");
  ~SettingsStore();  // commits pending writes
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // A read of a missing key, or of a key stored with another type, returns the default.
  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& def = "") const;
  void SetInt(const std::string& key, int v);
  void SetFloat(const std::string& key, float v);
  void SetString(const std::string& key, const std::string& v);
  bool HasKey(const std::string& key) const;
  std::optional<Type> TypeOf(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();  // a fresh install

  // The key's value lives in memory only and is never written to the file: for values that
  // change every physics step and that only the HUD reads (the bus's speed). Reads and writes
  // go through the same calls as every other key.
  void keepInMemory(const std::string& key);

  bool dirty() const;  // something changed since the last commit
  // Writes every changed and deleted key in one transaction. On failure returns false and
  // logs an error; the changes stay pending for the next try. Cheap when nothing is dirty.
  // A memory-only store has nowhere to write and just forgets what was pending.
  bool Commit();

  const std::string& path() const;  // the path asked for, even when running memory-only
  bool persistent() const;          // false when nothing reaches a file
  // Another running game holds the file; this store runs memory-only and has read nothing.
  bool heldElsewhere() const;
  const std::string& heldBy() const;  // "process 1234", or "" when it could not be told
  std::size_t size() const;           // number of keys

  // $BUSGAME_STORE if set (set to "" = memory only), else $XDG_DATA_HOME/busgame/settings.db,
  // else $HOME/.local/share/busgame/settings.db. An empty or relative XDG_DATA_HOME and an
  // empty HOME count as unset; "" (memory only, with a warning) when nothing is usable.
  static std::string DefaultPath();

 private:
  using Value = std::variant<int, float, std::string>;  // index order matches Type
  // ReadOnly: the values were read and the file let go. NoAccess: we may not open it as asked.
  // Failing: the disk or the system failed us (full, I/O error), not the file.
  enum class Opened { Ok, ReadOnly, Unwritable, Busy, NoAccess, Bad, Failing };
  enum class Access { ReadWrite, ReadOnly, Immutable };
  struct Statements {
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* wipe = nullptr;
  };

  void open();
  bool lock();
  Opened tryOpen(std::string& reason, Access access);
  bool openReadOnly(std::string& reason);
  bool readQuietly();
  bool reopen(bool now);
  bool load(sqlite3* db, std::string& reason);
  bool prepareForWriting(sqlite3* db, bool fresh, std::string& reason, int& rc);
  void closeDb();
  void put(const std::string& key, Value v);
  void clearPending();

  std::string path_;
  sqlite3* db_ = nullptr;
  Statements st_;
  std::unordered_map<std::string, Value> values_;
  std::unordered_set<std::string> changed_;  // to write on the next commit
  std::unordered_set<std::string> deleted_;  // to delete on the next commit
  bool wipe_ = false;                        // DeleteAll since the last commit
  std::unordered_set<std::string> memoryOnly_;
  int lockFd_ = -1;
  bool heldElsewhere_ = false;
  std::string heldBy_;
  bool viaLink_ = false;        // the path is a symbolic link
  bool retry_ = false;          // the file failed for a reason of the moment: try it again
  bool commitFailing_ = false;  // the last commit failed; said once, until one succeeds
  std::chrono::steady_clock::time_point nextRetry_{};
};

}  // namespace engine
