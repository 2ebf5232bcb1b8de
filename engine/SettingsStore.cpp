#include "engine/SettingsStore.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <sqlite3.h>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Marks the file as ours, so a database some other program left at our path is told apart
// from an empty one and moved aside instead of being written into.
constexpr int kAppId = 0x42757347;  // "BusG"
constexpr int kSchemaVersion = 1;

// Opening may wait for another instance to finish a write; a frame must not.
// A commit that loses the race just stays pending for the next frame.
constexpr int kOpenBusyMs = 1000;
constexpr int kFrameBusyMs = 5;

// How often a file that failed for a reason of the moment (a full disk) is tried again, while
// there is something to save; opening costs a check of the whole file.
constexpr std::chrono::seconds kRetryEvery{1};

// Type codes in the file; never renumber, old files depend on them.
constexpr int kCodeInt = 1;
constexpr int kCodeFloat = 2;
constexpr int kCodeText = 3;

constexpr const char* kCreateSchema =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";

// Files SQLite may keep beside the database; they belong to it and must move with it,
// or a stale WAL would be replayed into the fresh file we create in its place.
constexpr std::initializer_list<const char*> kSidecars = {"-wal", "-shm", "-journal"};

class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  bool ok() const { return rc_ == SQLITE_OK; }
  int rc() const { return rc_; }
  sqlite3_stmt* get() const { return s_; }

 private:
  sqlite3_stmt* s_ = nullptr;
  int rc_;
};

std::string ErrorOf(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Only SQLite's own verdict (not a database, a damaged image) blames the file. A full disk,
// an I/O error, a -shm that cannot be made or a lock held elsewhere say nothing about it,
// and must never get a good file moved aside.
bool IsFilesFault(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsBusy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// We may not write here (a read-only folder cannot take the -wal and -shm files, say): the
// file itself may be perfectly good, and is read without writing instead of being blamed.
bool IsAccessFault(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH;
}

// SQLite's URI form of a file name: '?', '#' and '%' would otherwise end or escape the path.
std::string FileUri(const std::string& path, const char* query) {
  std::string uri = "file:";
  for (const unsigned char ch : path) {
    if (ch == '?' || ch == '#' || ch == '%' || ch < 0x20 || ch >= 0x7f) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[ch >> 4];
      uri += kHex[ch & 0xf];
    } else {
      uri += static_cast<char>(ch);
    }
  }
  return uri + "?" + query;
}

// What PRAGMA integrity_check found, one message per entry (none when the file is sound).
// Damage to an index alone can be rebuilt from the table; anything else cannot.
struct CheckResult {
  std::vector<std::string> problems;
  bool indexOnly() const {
    for (const std::string& p : problems)
      if (p.find(" index ") == std::string::npos) return false;
    return !problems.empty();
  }
  std::string summary() const {
    std::string out = problems.empty() ? "" : problems.front();
    if (problems.size() > 1) out += " (and " + std::to_string(problems.size() - 1) + " more)";
    return out;
  }
};

// Checks every page and every index entry against its row: quick_check alone misses an index
// that points at another key's row, which an upsert would then write into. The store is a
// few pages, so the whole check costs about as much as the quick one (see the store benchmark).
bool IntegrityCheck(sqlite3* db, CheckResult& out, int& rc, std::string& reason) {
  out.problems.clear();
  Stmt q(db, "PRAGMA integrity_check(20)");
  rc = q.rc();
  if (q.ok()) {
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
      std::string line = text ? text : "?";
      if (line == "ok") continue;
      for (char& ch : line)
        if (ch == '\n') ch = ' ';  // keep the warning on one log line
      out.problems.push_back(std::move(line));
    }
  }
  if (rc == SQLITE_DONE) return true;
  reason = ErrorOf(db);
  return false;
}

// One-row query; false (with the reason) when it fails or yields no row.
bool QueryRow(sqlite3* db, const char* sql, Stmt& q, int& rc, std::string& reason) {
  rc = q.rc();
  if (q.ok()) rc = sqlite3_step(q.get());
  if (rc == SQLITE_ROW) return true;
  reason = rc == SQLITE_DONE ? std::string(sql) + " returned nothing" : ErrorOf(db);
  return false;
}

bool Exec(sqlite3* db, const std::string& sql, int& rc, std::string& reason) {
  rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  reason = ErrorOf(db);
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

bool Run(sqlite3* db, sqlite3_stmt* s, std::string& err) {
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) err = ErrorOf(db);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return rc == SQLITE_DONE;
}

bool BindKey(sqlite3_stmt* s, const std::string& key) {
  return sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
}

bool Taken(const std::string& name) {
  std::error_code ec;
  if (fs::symlink_status(name, ec).type() != fs::file_type::not_found) return true;
  for (const char* s : kSidecars)
    if (fs::symlink_status(name + s, ec).type() != fs::file_type::not_found) return true;
  return false;
}

std::string Stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
#if defined(_WIN32)
  localtime_s(&tm, &now);
#else
  localtime_r(&now, &tm);
#endif
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Renames the file and its sidecars to a free timestamped name. `aside` is set once the
// main file has moved; `error` says what failed, empty when everything moved.
void MoveAside(const std::string& path, std::string& aside, std::string& error) {
  const std::string base = path + ".corrupt-" + Stamp();
  std::string name = base;
  for (int n = 2; Taken(name); ++n) name = base + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(path, name, ec);
  if (ec) {
    error = ec.message();
    return;
  }
  aside = name;
  for (const char* s : kSidecars) {
    if (fs::symlink_status(path + s, ec).type() == fs::file_type::not_found) continue;
    fs::rename(path + s, name + s, ec);
    if (ec && error.empty()) error = "'" + path + s + "' stayed behind: " + ec.message();
  }
}

bool SameValue(const std::variant<int, float, std::string>& a, const std::variant<int, float, std::string>& b) {
  if (a.index() != b.index()) return false;
  // Bitwise for floats: -0.0 must replace 0.0, and a NaN must not count as a change forever.
  if (const float* fa = std::get_if<float>(&a)) {
    const float fb = std::get<float>(b);
    return std::memcmp(fa, &fb, sizeof fb) == 0;
  }
  return a == b;
}

}  // namespace

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) { open(); }

SettingsStore::~SettingsStore() {
  // Quitting: one last try at a file that failed for a reason of the moment.
  if (!db_ && retry_ && dirty()) reopen(true);
  if (db_) {
    // Quit or scene teardown: worth waiting a little longer than a frame for a lock.
    sqlite3_busy_timeout(db_, kOpenBusyMs);
    Commit();
  }
  closeDb();
#ifndef __EMSCRIPTEN__
  if (lockFd_ >= 0) ::close(lockFd_);
#endif
}

void SettingsStore::open() {
  if (path_.empty()) return;
  std::error_code ec;
  const fs::path file(path_);
  // A failure here shows up as the open failing, which is reported below.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  viaLink_ = fs::is_symlink(fs::symlink_status(file, ec));
  const fs::file_status status = fs::status(file, ec);
  const bool existed = fs::exists(status);
  if (viaLink_ && (!fs::is_regular_file(status) || fs::file_size(file, ec) == 0)) {
    // Through a link we write only into a settings file of ours; creating or filling the
    // file at its other end would write wherever the link points.
    Log::Warning("settings: '" + path_ + "' is a link to " +
                 (existed ? "a file that is not a settings file" : "nothing") +
                 " of this game; running memory-only, changes will not be saved");
    return;
  }
  if (existed && !fs::is_regular_file(status)) {
    // Whatever sits there (a folder, a device) is not something we should rename.
    Log::Warning("settings: '" + path_ + "' is not a regular file; running memory-only, changes will not be saved");
    return;
  }
  if (!lock()) return;

  std::string reason;
  switch (tryOpen(reason, Access::ReadWrite)) {
    case Opened::Ok:
      return;
    case Opened::Unwritable:
      Log::Warning("settings: cannot write '" + path_ + "' (" + reason +
                   "); running memory-only, changes will not be saved");
      return;
    case Opened::Busy:
      Log::Warning("settings: '" + path_ + "' is held by another process (" + reason +
                   "); running memory-only, changes will not be saved");
      return;
    case Opened::Failing: {
      // The disk failed us, not the file: keep it as it is, play on what can be read of it,
      // and save once the disk takes writes again.
      const bool read = !values_.empty() || (existed && readQuietly());
      Log::Warning("settings: cannot use '" + path_ + "' now (" + reason + "); " +
                   (read ? "playing on its saved settings" : "playing on empty settings") +
                   " from memory and saving when it can be written again");
      retry_ = true;
      nextRetry_ = std::chrono::steady_clock::now() + kRetryEvery;
      return;
    }
    case Opened::ReadOnly:  // not asked for, so not returned
    case Opened::NoAccess:
      if (existed) {
        if (openReadOnly(reason)) return;
        if (!reason.empty()) break;  // readable, and damaged
      }
      Log::Warning("settings: cannot " + std::string(existed ? "open '" : "create '") + path_ + "' (" + reason +
                   "); running memory-only, changes will not be saved");
      return;
    case Opened::Bad:
      break;
  }
  if (!existed) {
    Log::Warning("settings: cannot create '" + path_ + "' (" + reason +
                 "); running memory-only, changes will not be saved");
    return;
  }
  if (viaLink_) {
    Log::Warning("settings: '" + path_ + "' is a link to a file that is not a settings file of this game (" + reason +
                 "); leaving it alone and running memory-only, changes will not be saved");
    return;
  }

  std::string aside;
  std::string moveError;
  MoveAside(path_, aside, moveError);
  if (aside.empty()) {
    Log::Warning("settings: '" + path_ + "' is unusable (" + reason + ") and could not be moved aside (" + moveError +
                 "); running memory-only, changes will not be saved");
    return;
  }
  if (!moveError.empty()) {
    // Opening fresh beside a leftover WAL could replay the old file's pages into it.
    Log::Warning("settings: '" + path_ + "' is unusable (" + reason + "); moved it aside to '" + aside + "' but " +
                 moveError + "; running memory-only, changes will not be saved");
    return;
  }
  Log::Warning("settings: '" + path_ + "' is unusable (" + reason + "); moved it aside to '" + aside +
               "' and starting with empty settings");
  values_.clear();
  if (tryOpen(reason, Access::ReadWrite) != Opened::Ok) {
    Log::Warning("settings: cannot create a fresh '" + path_ + "' (" + reason +
                 "); running memory-only, changes will not be saved");
  }
}

// One game per file: each keeps all of it in memory and writes its changes back, so a second
// game on the same file would write its copy over the first's progress. The lock lives in a
// file of its own beside the store, since closing any other handle on the database would drop
// SQLite's own locks. Where no lock file can be made (a read-only folder, a full disk) there
// is nothing to hold, and no reason to refuse the file: true unless another game holds it.
bool SettingsStore::lock() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  std::error_code ec;
  const std::string name = fs::weakly_canonical(path_, ec).string() + ".lock";
  if (ec) return true;
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    if (held) {
      char buf[24] = {};
      const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
      const long pid = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
      heldElsewhere_ = true;
      heldBy_ = pid > 0 ? "process " + std::to_string(pid) : "";
      Log::Warning("settings: '" + path_ + "' is in use by another running game" +
                   (heldBy_.empty() ? "" : " (" + heldBy_ + ")") + "; running memory-only, changes will not be saved");
    }
    ::close(fd);
    return !held;  // a file system without locks: nothing to hold
  }
  // Who holds it, for the message the next game shows; a lock without it still locks.
  const std::string pid = std::to_string(getpid()) + "\n";
  [[maybe_unused]] const bool told =
      ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
  lockFd_ = fd;
  return true;
#endif
}

// What can be read of a file that cannot be opened for writing just now; quiet, since the
// caller says what happened.
bool SettingsStore::readQuietly() {
  std::string why;
  Opened r = tryOpen(why, Access::ReadOnly);
  std::error_code ec;
  const fs::path wal = path_ + "-wal";
  if (r != Opened::ReadOnly && (!fs::exists(wal, ec) || fs::file_size(wal, ec) == 0))
    r = tryOpen(why, Access::Immutable);
  return r == Opened::ReadOnly;
}

// Tries a file that failed for a reason of the moment again; true once it is open. What the
// game changed meanwhile goes on top of what the file holds, key by key.
bool SettingsStore::reopen(bool now) {
  const auto clock = std::chrono::steady_clock::now();
  if (!now && clock < nextRetry_) return false;
  nextRetry_ = clock + kRetryEvery;
  std::unordered_map<std::string, Value> session = std::move(values_);
  values_.clear();
  std::string reason;
  const Opened r = tryOpen(reason, Access::ReadWrite);
  if (r != Opened::Ok) {
    values_ = std::move(session);
    if (r == Opened::Failing || r == Opened::Busy) return false;
    // Damaged, or no longer ours to write: leave it for the next start to sort out.
    retry_ = false;
    Log::Warning("settings: still cannot use '" + path_ + "' (" + reason +
                 "); running memory-only, changes will not be saved");
    return false;
  }
  retry_ = false;
  if (wipe_) values_.clear();
  for (const std::string& k : deleted_) values_.erase(k);
  for (auto& [k, v] : session) {
    const auto it = values_.find(k);
    if (it != values_.end() && !changed_.count(k) && !memoryOnly_.count(k)) continue;  // the file's own
    if (!memoryOnly_.count(k) && (it == values_.end() || !SameValue(it->second, v))) changed_.insert(k);
    values_[k] = std::move(v);
  }
  Log::Info("settings: '" + path_ + "' can be written again");
  return true;
}

// A healthy file where we may not write (a read-only folder, a read-only -wal) still sets up
// the game: it is read as it is and never renamed. True when it was read; otherwise `reason`
// is set only when the file itself turned out to be damaged.
bool SettingsStore::openReadOnly(std::string& reason) {
  const std::string denied = reason;
  std::string why;
  Opened r = tryOpen(why, Access::ReadOnly);
  // Without the -shm beside it SQLite cannot read a WAL-mode file read-only, unless told that
  // nobody writes it; that holds only while no -wal has commits that would be skipped.
  std::error_code ec;
  const fs::path wal = path_ + "-wal";
  if (r == Opened::NoAccess && (!fs::exists(wal, ec) || fs::file_size(wal, ec) == 0))
    r = tryOpen(why, Access::Immutable);
  if (r == Opened::ReadOnly) {
    Log::Warning("settings: cannot write '" + path_ + "' (" + denied +
                 "); using its saved settings read-only, changes will not be saved");
    return true;
  }
  reason = r == Opened::Bad ? why : "";
  if (r != Opened::Bad) {
    Log::Warning("settings: cannot open '" + path_ + "' (" + denied + "; read-only: " + why +
                 "); running memory-only, changes will not be saved");
  }
  return false;
}

SettingsStore::Opened SettingsStore::tryOpen(std::string& reason, Access access) {
  sqlite3* db = nullptr;
  const bool readOnly = access != Access::ReadWrite;
  const std::string name = access == Access::Immutable ? FileUri(path_, "immutable=1") : path_;
  const int flags = readOnly ? SQLITE_OPEN_READONLY | (access == Access::Immutable ? SQLITE_OPEN_URI : 0)
                             : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  // A -shm or -wal that cannot be made on a full disk comes back as "cannot open"; the
  // system's own error tells it from a folder we may not write.
  const auto classify = [&db](int code) {
    const int sys = db ? sqlite3_system_errno(db) : 0;
    if ((code & 0xff) == SQLITE_NOMEM) return Opened::Unwritable;
    if (sys == ENOSPC || sys == EDQUOT || sys == EIO) return Opened::Failing;
    if (IsAccessFault(code)) return Opened::NoAccess;
    if (IsFilesFault(code)) return Opened::Bad;
    return IsBusy(code) ? Opened::Busy : Opened::Failing;
  };
  if (rc != SQLITE_OK) {
    reason = db ? ErrorOf(db) : sqlite3_errstr(rc);
    const Opened result = classify(rc);
    sqlite3_close_v2(db);
    return result;
  }
  // Until the file has passed the checks, closing must not checkpoint a foreign WAL into it:
  // a file we move aside should keep exactly the bytes it had.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, kOpenBusyMs);
  // close_v2: statements still in scope are finalized after the connection is let go.
  auto fail = [&](int code) {
    const Opened result = classify(code);
    sqlite3_close_v2(db);
    return result;
  };

  CheckResult check;
  if (!IntegrityCheck(db, check, rc, reason)) return fail(rc);
  if (!check.problems.empty() && !check.indexOnly()) {
    reason = "integrity check failed: " + check.summary();
    return fail(SQLITE_CORRUPT);
  }
  Stmt q(db,
         "SELECT (SELECT application_id FROM pragma_application_id), (SELECT user_version FROM pragma_user_version),"
         " (SELECT count(*) FROM sqlite_master),"
         " (SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || pk, ', ')"
         "  FROM (SELECT * FROM pragma_table_info('prefs') ORDER BY cid))");
  if (!QueryRow(db, "schema", q, rc, reason)) return fail(rc);
  const int appId = sqlite3_column_int(q.get(), 0);
  const int version = sqlite3_column_int(q.get(), 1);
  const int objects = sqlite3_column_int(q.get(), 2);
  const auto* columns = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 3));
  const bool fresh = appId == 0 && version == 0 && objects == 0;
  if (fresh && viaLink_) {
    // An empty file (or none) at the end of a link is someone else's: never write through.
    reason = "an empty database";
    sqlite3_close_v2(db);
    return Opened::Bad;
  }
  if (!fresh) {
    if (appId != kAppId) {
      reason = "not a settings file of this game (application_id " + std::to_string(appId) + ")";
      return fail(SQLITE_CORRUPT);
    }
    if (version != kSchemaVersion) {
      reason = "schema version " + std::to_string(version) + ", expected " + std::to_string(kSchemaVersion);
      return fail(SQLITE_CORRUPT);
    }
    constexpr const char* kColumns = "key TEXT 1 1, type INTEGER 1 0, value  0 0";
    if (!columns || std::strcmp(columns, kColumns) != 0) {
      reason = std::string("unexpected columns in prefs: ") + (columns ? columns : "no such table");
      return fail(SQLITE_CORRUPT);
    }
  }
  sqlite3_reset(q.get());
  if (!check.problems.empty()) {
    // Every row is intact (the table passed); only the key index is off, so rebuild it from
    // the rows. Read-only, the rows are read by a table scan that never consults it.
    const std::string damage = check.summary();
    if (readOnly) {
      Log::Warning("settings: the key index of '" + path_ + "' is damaged (" + damage +
                   "); reading the rows as they are");
    } else {
      if (!Exec(db, "REINDEX", rc, reason)) {
        reason = "integrity check failed: " + damage + "; rebuilding the index failed: " + reason;
        // Rows the index cannot hold (one key twice) are damage in the file itself.
        return fail((rc & 0xff) == SQLITE_CONSTRAINT ? SQLITE_CORRUPT : rc);
      }
      if (!IntegrityCheck(db, check, rc, reason)) return fail(rc);
      if (!check.problems.empty()) {
        reason = "integrity check failed after rebuilding the index: " + check.summary();
        return fail(SQLITE_CORRUPT);
      }
      Log::Warning("settings: rebuilt the damaged key index of '" + path_ + "' (" + damage +
                   "); every saved value was kept");
    }
  }
  if (!fresh && !load(db, reason)) return fail(sqlite3_errcode(db) == SQLITE_OK ? SQLITE_CORRUPT : sqlite3_errcode(db));
  if (readOnly) {
    sqlite3_close_v2(db);
    return Opened::ReadOnly;
  }

  // On failure the loaded values stay: a file someone made read-only still sets up the game.
  if (!prepareForWriting(db, fresh, reason, rc)) {
    closeDb();
    sqlite3_close_v2(db);
    const int primary = rc & 0xff;
    // A full disk or an I/O error passes; a read-only file does not.
    return primary == SQLITE_FULL || primary == SQLITE_IOERR || IsBusy(rc) ? Opened::Failing : Opened::Unwritable;
  }
  db_ = db;
  return Opened::Ok;
}

bool SettingsStore::load(sqlite3* db, std::string& reason) {
  Stmt q(db, "SELECT key, type, value FROM prefs");
  if (!q.ok()) {
    reason = ErrorOf(db);
    return false;
  }
  std::unordered_map<std::string, Value> loaded;
  std::size_t skipped = 0;
  int rc;
  while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
    sqlite3_stmt* s = q.get();
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    if (!keyText) {
      ++skipped;
      continue;
    }
    std::string key(keyText, sqlite3_column_bytes(s, 0));
    const int code = sqlite3_column_int(s, 1);
    const int storage = sqlite3_column_type(s, 2);
    if (code == kCodeInt && storage == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(s, 2);
      if (v >= INT_MIN && v <= INT_MAX) {
        loaded.emplace(std::move(key), static_cast<int>(v));
        continue;
      }
    } else if (code == kCodeFloat && storage == SQLITE_FLOAT) {
      loaded.emplace(std::move(key), static_cast<float>(sqlite3_column_double(s, 2)));
      continue;
    } else if (code == kCodeFloat && storage == SQLITE_NULL) {
      // SQLite keeps a bound NaN as NULL.
      loaded.emplace(std::move(key), std::numeric_limits<float>::quiet_NaN());
      continue;
    } else if (code == kCodeText && storage == SQLITE_TEXT) {
      loaded.emplace(std::move(key),
                     std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)), sqlite3_column_bytes(s, 2)));
      continue;
    }
    // A hand-edited row is not worth losing the other settings over; the next write of
    // that key simply replaces it.
    ++skipped;
  }
  if (rc != SQLITE_DONE) {
    reason = ErrorOf(db);
    return false;
  }
  if (skipped)
    Log::Warning("settings: ignored " + std::to_string(skipped) + " unreadable entr" + (skipped == 1 ? "y" : "ies") +
                 " in '" + path_ + "'");
  values_ = std::move(loaded);
  return true;
}

bool SettingsStore::prepareForWriting(sqlite3* db, bool fresh, std::string& reason, int& rc) {
  {
#ifdef __EMSCRIPTEN__
    // The browser's file system has no shared memory for a write-ahead log; its files live in
    // memory until they are synced, so a plain rollback journal costs nothing.
    constexpr const char* kJournal = "delete";
#else
    constexpr const char* kJournal = "wal";
#endif
    Stmt q(db, (std::string("PRAGMA journal_mode=") + kJournal).c_str());
    if (!QueryRow(db, "journal_mode", q, rc, reason)) return false;
    const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
    if (!mode || std::strcmp(mode, kJournal) != 0)
      Log::Warning("settings: '" + path_ + "' stays in journal mode " + (mode ? mode : "?") +
                   "; commits will be slower");
  }
  if (!Exec(db, "PRAGMA synchronous=NORMAL", rc, reason)) return false;
  // Written even when the file already has it: a write now finds out whether we can write
  // at all (a read-only -wal left by a read-only session, say), so that failure shows up
  // once here instead of as an error on every frame's commit.
  const std::string create =
      fresh ? std::string(kCreateSchema) + ";PRAGMA application_id=" + std::to_string(kAppId) + ";" : std::string();
  if (!Exec(db, "BEGIN IMMEDIATE;" + create + "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;", rc,
            reason))
    return false;

  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&st_.begin, "BEGIN IMMEDIATE"},
      {&st_.commit, "COMMIT"},
      {&st_.rollback, "ROLLBACK"},
      {&st_.upsert,
       "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"
       " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
      {&st_.erase, "DELETE FROM prefs WHERE key = ?1"},
      {&st_.wipe, "DELETE FROM prefs"},
  };
  for (const auto& [slot, sql] : statements) {
    if ((rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr)) != SQLITE_OK) {
      reason = ErrorOf(db);
      return false;
    }
  }
  // The file is ours now: let a clean close fold the WAL back in.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  sqlite3_busy_timeout(db, kFrameBusyMs);
  return true;
}

void SettingsStore::closeDb() {
  for (sqlite3_stmt** s : {&st_.begin, &st_.commit, &st_.rollback, &st_.upsert, &st_.erase, &st_.wipe}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

int SettingsStore::GetInt(const std::string& key, int def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : def;
}

float SettingsStore::GetFloat(const std::string& key, float def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : def;
}

void SettingsStore::SetInt(const std::string& key, int v) { put(key, v); }
void SettingsStore::SetFloat(const std::string& key, float v) { put(key, v); }
void SettingsStore::SetString(const std::string& key, const std::string& v) { put(key, v); }

void SettingsStore::put(const std::string& key, Value v) {
  const auto [it, inserted] = values_.try_emplace(key, std::move(v));
  if (!inserted) {
    // Menus re-apply every value each frame; only a real change should cost a commit.
    if (SameValue(it->second, v)) return;
    it->second = std::move(v);
  }
  if (memoryOnly_.count(key)) return;
  deleted_.erase(key);
  changed_.insert(key);
}

bool SettingsStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

std::optional<SettingsStore::Type> SettingsStore::TypeOf(const std::string& key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return static_cast<Type>(it->second.index());
}

void SettingsStore::DeleteKey(const std::string& key) {
  if (values_.erase(key) == 0) return;
  if (memoryOnly_.count(key)) return;
  changed_.erase(key);
  deleted_.insert(key);
}

void SettingsStore::DeleteAll() {
  values_.clear();
  changed_.clear();
  deleted_.clear();
  wipe_ = true;  // also clears rows we skipped on load
}

void SettingsStore::keepInMemory(const std::string& key) {
  memoryOnly_.insert(key);
  // What the file holds for it stays as it is, whatever was pending.
  changed_.erase(key);
  deleted_.erase(key);
}

bool SettingsStore::dirty() const { return wipe_ || !changed_.empty() || !deleted_.empty(); }

void SettingsStore::clearPending() {
  changed_.clear();
  deleted_.clear();
  wipe_ = false;
}

bool SettingsStore::Commit() {
  if (!dirty()) return true;
  if (!db_ && retry_ && !reopen(false)) return false;  // kept for the next try
  if (!db_) {
    clearPending();
    return true;
  }
  std::string err;
  bool ok = Run(db_, st_.begin, err);
  if (ok && wipe_) ok = Run(db_, st_.wipe, err);
  for (auto it = deleted_.begin(); ok && it != deleted_.end(); ++it)
    ok = BindKey(st_.erase, *it) && Run(db_, st_.erase, err);
  for (auto it = changed_.begin(); ok && it != changed_.end(); ++it) {
    const auto found = values_.find(*it);
    if (found == values_.end()) continue;
    sqlite3_stmt* s = st_.upsert;
    const Value& v = found->second;
    int bound = BindKey(s, *it) ? SQLITE_OK : SQLITE_ERROR;
    if (bound == SQLITE_OK) {
      if (const int* i = std::get_if<int>(&v)) {
        bound = sqlite3_bind_int(s, 2, kCodeInt);
        if (bound == SQLITE_OK) bound = sqlite3_bind_int(s, 3, *i);
      } else if (const float* f = std::get_if<float>(&v)) {
        // Every float is exactly representable as a double, so it reads back bit for bit.
        bound = sqlite3_bind_int(s, 2, kCodeFloat);
        if (bound == SQLITE_OK) bound = sqlite3_bind_double(s, 3, static_cast<double>(*f));
      } else {
        const std::string& t = std::get<std::string>(v);
        bound = sqlite3_bind_int(s, 2, kCodeText);
        if (bound == SQLITE_OK) bound = sqlite3_bind_text64(s, 3, t.data(), t.size(), SQLITE_STATIC, SQLITE_UTF8);
      }
    }
    if (bound != SQLITE_OK) {
      err = ErrorOf(db_);
      sqlite3_clear_bindings(s);
      ok = false;
    } else {
      ok = Run(db_, s, err);
    }
  }
  if (ok) ok = Run(db_, st_.commit, err);
  if (!ok) {
    std::string ignored;
    if (!sqlite3_get_autocommit(db_)) Run(db_, st_.rollback, ignored);
    // Said once: a full disk fails every frame's commit until space is freed.
    if (!commitFailing_) Log::Error("settings: could not save to '" + path_ + "' (" + err + "); will retry");
    commitFailing_ = true;
    return false;
  }
  if (commitFailing_) Log::Info("settings: saved to '" + path_ + "' again");
  commitFailing_ = false;
  clearPending();
#ifdef __EMSCRIPTEN__
  // The page copies the file system to the browser's IndexedDB, so that progress survives a
  // reload or a closed tab.
  EM_ASM({
    if (Module.busgameSync) Module.busgameSync();
  });
#endif
  return true;
}

const std::string& SettingsStore::path() const { return path_; }
bool SettingsStore::persistent() const { return db_ != nullptr; }
bool SettingsStore::heldElsewhere() const { return heldElsewhere_; }
const std::string& SettingsStore::heldBy() const { return heldBy_; }
std::size_t SettingsStore::size() const { return values_.size(); }

std::string SettingsStore::DefaultPath() {
  const auto env = [](const char* name) -> std::string {
    const char* v = std::getenv(name);
    return v ? v : "";
  };
  // Set but empty means memory only: how test runs keep their hands off the player's file.
  if (const char* store = std::getenv("BUSGAME_STORE")) return store;
  fs::path base;
  // A relative XDG_DATA_HOME is invalid by its own rules and would follow the working directory.
  if (const std::string xdg = env("XDG_DATA_HOME"); !xdg.empty() && fs::path(xdg).is_absolute()) {
    base = xdg;
  } else if (const std::string home = env("HOME"); !home.empty()) {
    base = fs::path(home) / ".local" / "share";
  } else {
    Log::Warning("settings: neither XDG_DATA_HOME nor HOME is set; settings will not be saved");
    return "";
  }
  return (base / "busgame" / "settings.db").string();
}

}  // namespace engine
