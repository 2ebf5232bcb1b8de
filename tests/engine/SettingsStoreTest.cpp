#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/Log.h"
#include "engine/SettingsStore.h"

namespace {
namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::SettingsStore;
using Type = SettingsStore::Type;

// A file that cannot be opened reads as an empty string, which lets callers ask for a -wal that
// may not exist.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Deterministic junk that no SQLite header could start with.
std::string Garbage(std::size_t n, unsigned seed) {
  // A SQLite file begins with "SQLite format 3", so this opening text rules it out. It also holds
  // the seed, so different seeds give different files.
  std::string s = "this is not a database #" + std::to_string(seed) + "\n";
  std::uint32_t x = 2463534242u + seed;
  while (s.size() < n) {
    // A xorshift step: the same seed yields the same bytes on every run, so a failure can be
    // repeated.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s.push_back(static_cast<char>(x & 0xff));
  }
  return s;
}

// A plain second connection, to see what really reached the file.
class Peer {
 public:
  explicit Peer(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      ADD_FAILURE() << "peer cannot open " << path;
    // Waits up to two seconds for a lock instead of failing at once, as the store under test may
    // be busy with the file.
    sqlite3_busy_timeout(db_, 2000);
  }
  ~Peer() { sqlite3_close_v2(db_); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  void exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK)
      ADD_FAILURE() << sql << ": " << (err ? err : "?");
    // sqlite3_free accepts null, so the path without an error needs no branch.
    sqlite3_free(err);
  }
  // Every row, its columns joined by '|'.
  std::vector<std::string> rows(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return out;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        if (c) row += '|';
        // SQLite returns a null pointer for an SQL NULL, and the text it does return lasts only
        // until the next step, so it is copied into the row here.
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        row += t ? t : "NULL";
      }
      out.push_back(row);
    }
    sqlite3_finalize(s);
    return out;
  }
  std::string one(const std::string& sql) {
    const auto r = rows(sql);
    // A marker distinct from the empty string, so a missing row is not mistaken for an empty
    // value.
    return r.empty() ? "<no row>" : r.front();
  }
  sqlite3* db() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::path(::testing::TempDir()) / "settingsstore-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    Log::setQuiet(true);  // the warnings here are provoked on purpose
    mark_ = Log::written();
  }
  void TearDown() override {
    Log::setQuiet(false);
    std::error_code ec;
    // Tests take write permission away, and a folder without it cannot be emptied. The rights are
    // given back before remove_all, with errors ignored so that cleanup does not throw.
    for (const auto& e : fs::recursive_directory_iterator(dir_, ec))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  std::string file(const std::string& name = "settings.db") const { return (dir_ / name).string(); }

  std::vector<std::string> since(LogLevel level) {
    std::vector<std::string> out;
    for (const auto& line : Log::since(mark_))
      if (line.level == level) out.push_back(line.text);
    return out;
  }
  std::vector<std::string> warnings() { return since(LogLevel::Warning); }
  void resetLog() { mark_ = Log::written(); }
  void readOnlyCases();

  // Root ignores file permissions, so as root the body runs in a child process that has
  // given them up, over a temp folder handed to it; the child's failures are printed there
  // and fail the test here.
  void unprivileged(const std::function<void()>& body) {
    if (geteuid() != 0) {
      body();
      return;
    }
    constexpr uid_t kNobody = 65534;
    std::error_code ec;
    // lchown acts on a link itself and not on its target, so nothing outside the temp folder
    // changes hands.
    for (const auto& e : fs::recursive_directory_iterator(dir_, ec))
      ASSERT_EQ(lchown(e.path().c_str(), kNobody, kNobody), 0) << e.path();
    ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
    // Output still buffered at the fork would exist in both processes and be printed twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The group goes first: once the user id is given up, the process no longer has the right to
      // change its group.
      if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
      // An exception leaving the body would unwind into the child's copy of the test runner, which
      // would then carry on with the remaining tests.
      try {
        body();
      } catch (const std::exception& e) {
        ADD_FAILURE() << "exception: " << e.what();
      }
      std::fflush(nullptr);
      // _exit ends the child without destructors or exit handlers. Status 1 reports failed checks,
      // 2 means the rights could not be dropped, and the parent accepts only 0.
      _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the unprivileged run failed (status " << status << ")";
  }

  // Moved-aside databases in `dir`, without their -wal/-shm companions.
  static std::vector<fs::path> asideFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      // SQLite keeps companion files next to a database. They are filtered out so that the result
      // counts databases, one for each file moved aside.
      const bool sidecar = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
      if (name.starts_with("settings.db.corrupt-") && !sidecar) out.push_back(e.path());
    }
    return out;
  }

  fs::path dir_;
  std::size_t mark_ = 0;
};

// ---------------------------------------------------------------------------------------
// Typed values

TEST_F(SettingsStoreTest, AReadOfAnotherTypeOrAMissingKeyReturnsTheDefault) {
  SettingsStore s;
  // Values that would convert cleanly, so a lenient read would be caught.
  s.SetInt("laps", 7);
  s.SetFloat("volume", 3.0f);
  s.SetString("route", "12");

  struct Case {
    const char* key;
    Type read;
    bool stored;  // expect the stored value, else the default
  };
  // Each stored key is read as its own type and as the two others. The defaults, such as -99,
  // differ from the stored values, so the result shows which of the two was returned.
  const Case cases[] = {
      {"laps", Type::Int, true},      {"laps", Type::Float, false},  // an int is not widened
      {"laps", Type::Text, false},                                   // nor printed
      {"volume", Type::Float, true},  {"volume", Type::Int, false},  // a float is not truncated
      {"volume", Type::Text, false},  {"route", Type::Text, true},   {"route", Type::Int, false},  // "12" is not parsed
      {"route", Type::Float, false},  {"missing", Type::Int, false}, {"missing", Type::Float, false},
      {"missing", Type::Text, false}, {"Laps", Type::Int, false},  // keys are case-sensitive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " read as type " + std::to_string(static_cast<int>(c.read)));
    switch (c.read) {
      case Type::Int:
        EXPECT_EQ(s.GetInt(c.key, -99), c.stored ? 7 : -99);
        // The same read without a default must fall back to the type's zero: 0, 0.0f or empty
        // text.
        EXPECT_EQ(s.GetInt(c.key), c.stored ? 7 : 0);
        break;
      case Type::Float:
        EXPECT_EQ(s.GetFloat(c.key, -1.5f), c.stored ? 3.0f : -1.5f);
        EXPECT_EQ(s.GetFloat(c.key), c.stored ? 3.0f : 0.0f);
        break;
      case Type::Text:
        EXPECT_EQ(s.GetString(c.key, "dflt"), c.stored ? "12" : "dflt");
        EXPECT_EQ(s.GetString(c.key), c.stored ? "12" : "");
        break;
    }
  }
}

TEST_F(SettingsStoreTest, OverwritingWithAnotherTypeReplacesTheType) {
  SettingsStore s;
  s.SetInt("camera", 2);
  s.SetString("camera", "chase");
  EXPECT_EQ(s.TypeOf("camera"), Type::Text);
  EXPECT_EQ(s.GetInt("camera", -1), -1);
  EXPECT_EQ(s.GetString("camera"), "chase");
  s.SetFloat("camera", 0.5f);
  EXPECT_EQ(s.TypeOf("camera"), Type::Float);
  EXPECT_EQ(s.GetString("camera", "none"), "none");
  // Three writes under three types leave one entry, so the type is a property of the value and not
  // part of the key.
  EXPECT_EQ(s.size(), 1u);

  s.SetInt("horn", 1);
  EXPECT_TRUE(s.HasKey("horn"));
  s.DeleteKey("horn");
  EXPECT_FALSE(s.HasKey("horn"));
  EXPECT_EQ(s.TypeOf("horn"), std::nullopt);
  EXPECT_EQ(s.GetInt("horn", 5), 5);
  s.DeleteAll();
  EXPECT_EQ(s.size(), 0u);
  EXPECT_FALSE(s.HasKey("camera"));
}

// ---------------------------------------------------------------------------------------
// Persistence

using Stored = std::variant<int, float, std::string>;

void Put(SettingsStore& s, const std::string& key, const Stored& v) {
  // get_if gives null for the alternatives not held, so exactly one of the three setters runs.
  if (const int* i = std::get_if<int>(&v)) s.SetInt(key, *i);
  if (const float* f = std::get_if<float>(&v)) s.SetFloat(key, *f);
  if (const std::string* t = std::get_if<std::string>(&v)) s.SetString(key, *t);
}

TEST_F(SettingsStoreTest, EveryValueSurvivesARestartExactly) {
  using namespace std::string_literals;
  struct Case {
    std::string key;
    Stored value;
    const char* why;
  };
  // The s suffix builds the strings with their full length, so "before\0after" has 12 characters;
  // as a plain literal it would end at the NUL.
  const std::vector<Case> cases = {
      {"int.min", INT_MIN, "full 32-bit range"},
      {"int.max", INT_MAX, "full 32-bit range"},
      {"int.zero", 0, "zero is a value, not an absence"},
      {"float.tenth", 0.1f, "not exact in decimal; must come back bit for bit"},
      {"float.negzero", -0.0f, "the sign of zero is kept"},
      {"float.denorm", std::numeric_limits<float>::denorm_min(), "subnormals are not flushed"},
      {"float.max", FLT_MAX, "largest finite float"},
      {"float.inf", -std::numeric_limits<float>::infinity(), "infinities are REALs too"},
      {"float.nan", std::numeric_limits<float>::quiet_NaN(), "SQLite turns a NaN into NULL"},
      {"text.empty", ""s, "empty text is still text"},
      {"text.utf8", "Haltestelle Große Straße – 路线 7 🚌"s, "multi-byte text"},
      {"text.nul", "before\0after"s, "an embedded NUL does not cut the value"},
      {"text.sql", "'); DROP TABLE prefs; --"s, "values are bound, never spliced into SQL"},
      {"text.long", std::string(1 << 20, 'x'), "a large blob of text"},
      {""s, 42, "the empty key"},
      {"it's \"quoted\""s, 1, "quotes in a key"},
      {"k\0ey"s, 2, "a NUL inside a key"},
      {"'; DELETE FROM prefs; --"s, 3, "keys are bound too"},
  };
  {
    SettingsStore s(file());
    ASSERT_TRUE(s.persistent());
    for (const Case& c : cases) Put(s, c.key, c.value);
    // No Commit: the destructor must write it out.
  }
  SettingsStore s(file());
  // The count catches keys that collapse into one another or get lost, which the lookups below
  // might not tell apart.
  EXPECT_EQ(s.size(), cases.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The cast relies on the variant listing int, float and string in the same order as the values
    // of Type. Changing one order means changing the other.
    ASSERT_EQ(s.TypeOf(c.key), static_cast<Type>(c.value.index()));
    if (const int* i = std::get_if<int>(&c.value)) {
      EXPECT_EQ(s.GetInt(c.key), *i);
    }
    if (const float* f = std::get_if<float>(&c.value)) {
      // A NaN is unequal even to itself, so it is checked by kind and not by value.
      if (std::isnan(*f)) {
        EXPECT_TRUE(std::isnan(s.GetFloat(c.key)));
      } else {
        // Comparing bits tells -0.0f from 0.0f, which == does not. The default of 1.0f keeps a
        // missing key from passing as a zero.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s.GetFloat(c.key, 1.0f)), std::bit_cast<std::uint32_t>(*f));
      }
    }
    if (const std::string* t = std::get_if<std::string>(&c.value)) {
      EXPECT_EQ(s.GetString(c.key), *t);
    }
  }
  EXPECT_TRUE(warnings().empty());
}

// Follows keys through several changes between two commits, since what counts is a key's last
// state and not the list of operations.
TEST_F(SettingsStoreTest, PendingDeletesAndRewritesReachTheFileInTheirFinalState) {
  {
    SettingsStore s(file());
    s.SetInt("a", 1);
    s.SetInt("b", 2);
    s.SetInt("c", 3);
    ASSERT_TRUE(s.Commit());
    s.DeleteKey("b");   // committed key deleted
    s.SetInt("c", 30);  // rewritten, deleted, then written again
    s.DeleteKey("c");
    s.SetInt("c", 300);
    s.SetInt("d", 4);  // never committed, then deleted
    s.DeleteKey("d");
  }
  {
    SettingsStore s(file());
    // Left over are a with 1 and c with 300; b was deleted after its commit and d before it ever
    // had one.
    EXPECT_EQ(s.size(), 2u);
    EXPECT_EQ(s.GetInt("a"), 1);
    EXPECT_FALSE(s.HasKey("b"));
    EXPECT_EQ(s.GetInt("c"), 300);
    EXPECT_FALSE(s.HasKey("d"));
    // The wipe is still pending when the new key is set. Applied in the wrong order at the commit,
    // it would take that key with it.
    s.DeleteAll();
    s.SetString("e", "after the wipe");  // a fresh install's first setting
  }
  {
    SettingsStore s(file());
    EXPECT_EQ(s.size(), 1u);
    EXPECT_EQ(s.GetString("e"), "after the wipe");
    s.SetInt("f", 1);
    s.DeleteAll();  // wipes what was pending too
  }
  SettingsStore s(file());
  EXPECT_EQ(s.size(), 0u);
}

TEST_F(SettingsStoreTest, OnlyRealChangesMakeTheStoreDirty) {
  SettingsStore s(file());
  EXPECT_FALSE(s.dirty());
  s.SetInt("a", 1);
  s.SetFloat("z", 0.0f);
  s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(s.dirty());
  ASSERT_TRUE(s.Commit());
  EXPECT_FALSE(s.dirty());

  struct Case {
    std::function<void(SettingsStore&)> change;
    bool dirties;
    const char* why;
  };
  // The cases run in order on one store, so each starts from what the earlier ones left; the
  // delete of "a", for example, needs "a" to exist still. Reordering them can change which ones
  // dirty the store.
  const Case cases[] = {
      {[](SettingsStore& st) { st.SetInt("a", 1); }, false, "same value again (menus re-apply every frame)"},
      {[](SettingsStore& st) { st.SetFloat("nan", std::numeric_limits<float>::quiet_NaN()); }, false,
       "a NaN is the same NaN, or it would commit forever"},
      {[](SettingsStore& st) { st.DeleteKey("nope"); }, false, "deleting a missing key"},
      {[](SettingsStore& st) { st.SetInt("a", 2); }, true, "a new value"},
      {[](SettingsStore& st) { st.SetFloat("a", 1.0f); }, true, "same number, other type"},
      {[](SettingsStore& st) { st.SetFloat("z", -0.0f); }, true, "-0.0 is not 0.0"},
      {[](SettingsStore& st) { st.DeleteKey("a"); }, true, "a delete"},
      {[](SettingsStore& st) { st.DeleteAll(); }, true, "a wipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    c.change(s);
    EXPECT_EQ(s.dirty(), c.dirties);
    // Committing after each case, even one that changed nothing, gives the next case a store that
    // is not dirty.
    EXPECT_TRUE(s.Commit());
    EXPECT_FALSE(s.dirty());
  }
}

TEST_F(SettingsStoreTest, ACommitReachesASecondConnectionAllAtOnce) {
  SettingsStore s(file());
  Peer peer(file());
  EXPECT_EQ(peer.one("PRAGMA journal_mode"), "wal");
  // SQLite changes data_version on a connection when another connection has modified the file.
  // Comparing two readings therefore shows whether the store wrote anything.
  const std::string version = peer.one("PRAGMA data_version");

  for (int i = 0; i < 4; ++i) s.SetInt("int" + std::to_string(i), i);
  // 0.5, 1.5 and 2.5 are exact in binary, so their printed form is predictable when the rows are
  // compared as text.
  for (int i = 0; i < 3; ++i) s.SetFloat("float" + std::to_string(i), 0.5f + static_cast<float>(i));
  for (int i = 0; i < 3; ++i) s.SetString("text" + std::to_string(i), "v" + std::to_string(i));
  EXPECT_EQ(peer.one("SELECT count(*) FROM prefs"), "0") << "writes must wait for Commit";

  ASSERT_TRUE(s.Commit());
  EXPECT_EQ(peer.rows("SELECT key, typeof(value), value FROM prefs ORDER BY key"),
            (std::vector<std::string>{"float0|real|0.5", "float1|real|1.5", "float2|real|2.5", "int0|integer|0",
                                      "int1|integer|1", "int2|integer|2", "int3|integer|3", "text0|text|v0",
                                      "text1|text|v1", "text2|text|v2"}));
  const std::string afterCommit = peer.one("PRAGMA data_version");
  EXPECT_NE(afterCommit, version);

  EXPECT_TRUE(s.Commit());  // nothing dirty: must not touch the file
  // The baseline was read after the first commit, so an unchanged number means the second Commit
  // did not write, not even an empty transaction.
  EXPECT_EQ(peer.one("PRAGMA data_version"), afterCommit);
}

TEST_F(SettingsStoreTest, ACommitFailingMidwayWritesNothingAndRetriesLater) {
  SettingsStore s(file());
  s.SetInt("seed", 1);
  ASSERT_TRUE(s.Commit());
  Peer peer(file());
  // Lets the first few rows of the next commit in, then fails it, like a disk filling up.
  peer.exec(
      "CREATE TRIGGER full BEFORE INSERT ON prefs WHEN (SELECT count(*) FROM prefs) >= 5"
      " BEGIN SELECT RAISE(ABORT, 'disk is full'); END");

  s.DeleteKey("seed");
  // Ten inserts exceed the trigger's limit of five rows, so the commit breaks off after some rows
  // have already gone in.
  for (int i = 0; i < 10; ++i) s.SetInt("k" + std::to_string(i), i);
  EXPECT_FALSE(s.Commit());
  const auto errors = since(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("disk is full"), std::string::npos) << errors[0];
  EXPECT_TRUE(s.dirty());
  // ABORT undoes only the failing statement. The rows inserted before it, and the delete of
  // "seed", disappear only if the store rolls back the whole transaction.
  EXPECT_EQ(peer.rows("SELECT key FROM prefs"), std::vector<std::string>{"seed"}) << "half a commit reached the file";

  peer.exec("DROP TRIGGER full");
  ASSERT_TRUE(s.Commit());
  EXPECT_FALSE(s.dirty());
  // Ten keys from k0 to k9, with the values 0 to 9 adding up to 45: the retry wrote every pending
  // row, and the delete of "seed" too.
  EXPECT_EQ(peer.one("SELECT count(*), min(key), max(key), sum(value) FROM prefs"), "10|k0|k9|45");
}

TEST_F(SettingsStoreTest, ALockHeldByAnotherProcessFailsTheCommitAndKeepsItPending) {
  SettingsStore s(file());
  Peer peer(file());
  // IMMEDIATE takes the write lock at once, without changing anything, and holds it until the
  // ROLLBACK below.
  peer.exec("BEGIN IMMEDIATE");
  EXPECT_TRUE(s.Commit()) << "with nothing to write, a lock elsewhere is none of our business";
  s.SetString("route", "night line");
  EXPECT_FALSE(s.Commit());
  EXPECT_EQ(since(LogLevel::Error).size(), 1u);
  // The failed commit must leave the change marked as pending, or the second Commit would find
  // nothing to write and the route would be lost.
  EXPECT_TRUE(s.dirty());
  peer.exec("ROLLBACK");
  EXPECT_TRUE(s.Commit());
  EXPECT_EQ(peer.one("SELECT value FROM prefs WHERE key = 'route'"), "night line");
}

TEST_F(SettingsStoreTest, AFileHeldByAnotherInstanceIsNeverMovedAside) {
  {
    SettingsStore s(file());
    s.SetInt("volume", 6);
  }
  const std::string before = ReadBytes(file());
  Peer other(file());
  // In exclusive locking mode the lock is not released at COMMIT, so the file stays held for as
  // long as `other` is open.
  other.exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT");
  {
    SettingsStore s(file());
    // A file that cannot be opened because it is locked is not a damaged one: the store works from
    // memory and leaves the file where it is.
    EXPECT_FALSE(s.persistent());
    EXPECT_EQ(warnings().size(), 1u);
    s.SetInt("volume", 7);  // still playable
    EXPECT_EQ(s.GetInt("volume"), 7);
  }
  EXPECT_TRUE(asideFiles(dir_).empty());
  // Compared inside EXPECT_TRUE so that a mismatch does not print two whole binary files.
  EXPECT_TRUE(ReadBytes(file()) == before);
}

// A child commits without pause and reports each finished round through a pipe, the parent kills
// it at some point after round 300, and the file must then hold at least the last reported round.
TEST_F(SettingsStoreTest, KillNineLosesNothingThatWasCommitted) {
  const std::string path = file();
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Commit as fast as possible and tell the parent after each commit returns.
    close(report[0]);
    SettingsStore s(path);
    for (int i = 0;; ++i) {
      s.SetInt("round", i);
      s.SetFloat("round.f", static_cast<float>(i));
      s.SetString("round.s", std::to_string(i));
      // Each round adds a key of its own, so a lost commit leaves a gap that the overwritten
      // "round" keys would not show.
      s.SetInt("k" + std::to_string(i), i);
      if (!s.Commit()) _exit(3);
      // The report follows the commit, so a number in the pipe stands for a commit that has
      // returned.
      if (write(report[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
    }
  }
  // The parent has to close its own writing end: while it is open, the read loop after the kill
  // would wait forever for an end of file.
  close(report[1]);
  int last = -1;
  int got = 0;
  while (last < 300 && read(report[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got)) last = got;
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Commits reported before the kill landed count too.
  while (read(report[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got)) last = got;
  close(report[0]);
  // A child that left by _exit(3) or _exit(4) had failed by itself, and the file would then say
  // nothing about a kill.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended on its own, status " << status;
  ASSERT_GE(last, 300);

  SettingsStore s(path);
  ASSERT_TRUE(s.persistent());
  EXPECT_TRUE(warnings().empty()) << warnings().front();
  const int round = s.GetInt("round", -1);
  EXPECT_GE(round, last) << "a reported commit was lost";
  // With a last report of 300 the file may hold round 300, or 301 if the kill fell between the
  // commit and its report.
  EXPECT_LE(round, last + 1) << "only the commit in flight may have landed unreported";
  // The keys of one commit land together or not at all.
  EXPECT_EQ(s.GetFloat("round.f", -1.0f), static_cast<float>(round));
  EXPECT_EQ(s.GetString("round.s"), std::to_string(round));
  // Three fixed keys plus k0 up to k<round>: for round 300 that is 3 + 301 = 304.
  EXPECT_EQ(s.size(), 3u + static_cast<std::size_t>(round) + 1u);
  for (int k = 0; k <= round; ++k) ASSERT_EQ(s.GetInt("k" + std::to_string(k), -1), k);
}

// ---------------------------------------------------------------------------------------
// Recovery

// A file the game wrote, then two bytes changed in its key index: the entries for
// "SelectedBus" and "UserCash" point at each other's rows. Every page is sound, so a quick
// check passes, but an upsert of one key would land in the other's row.
const fs::path kIndexOffFile = fs::path(BUSGAME_TEST_DATA) / "settings-index-off.db";

// Builds a file through the store itself, so its header is ours, then lets `tweak` spoil it.
void OurFile(const std::string& path, const std::function<void(Peer&)>& tweak) {
  {
    SettingsStore s(path);
    // 300 values of 200 characters spread the table over many pages, which leaves room to damage
    // some of them. The letter depends on the index, so key1 holds b's.
    for (int i = 0; i < 300; ++i) s.SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
  }
  // Opened after the store above has closed, so the change is made to a finished file with no
  // other connection on it.
  Peer peer(path);
  tweak(peer);
}

// A database of some other program whose rows still sit in its WAL.
void ForeignInWal(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // The last connection to close normally copies the WAL into the database and deletes it. With
  // this switched off, the rows stay in the -wal file.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; CREATE TABLE scores(name, points);"
               " INSERT INTO scores VALUES ('ana', 3), ('bo', 5), ('cy', 8);",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// Each case makes a file the store cannot use, then checks four things: the file is moved with its
// bytes unchanged, one warning names both paths, the new store works, and opening it again finds
// nothing to complain about.
TEST_F(SettingsStoreTest, AnUnusableFileIsMovedAsideIntactAndAFreshStoreTakesItsPlace) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* askAside;  // must still answer from the moved copy, or nullptr
    const char* answer;
  };
  const Case cases[] = {
      {"garbage bytes", [](const std::string& p) { WriteBytes(p, Garbage(8192, 1)); }, nullptr, nullptr},
      {"garbage with -wal and -shm beside it",
       [](const std::string& p) {
         WriteBytes(p, Garbage(4096, 2));
         WriteBytes(p + "-wal", Garbage(4096, 3));
         WriteBytes(p + "-shm", Garbage(32768, 4));
       },
       nullptr, nullptr},
      {"torn pages behind an intact header",
       [](const std::string& p) {
         OurFile(p, [](Peer&) {});
         std::string bytes = ReadBytes(p);
         ASSERT_GT(bytes.size(), 4u * 4096u);
         // Overwrites bytes 4096 to 12287, the second and third blocks of 4096, and leaves the
         // first block with the header alone, so that the file still looks like ours at the start.
         for (std::size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0x5a);
         WriteBytes(p, bytes);
       },
       nullptr, nullptr},
      {"a broken index behind intact rows",
       [](const std::string& p) {
         OurFile(p, [](Peer&) {});
         int root = 0;
         int pageSize = 0;
         {
           // The inner block closes this connection before the bytes are read and rewritten below.
           Peer q(p);
           root = std::stoi(q.one("SELECT rootpage FROM sqlite_master WHERE type = 'index'"));
           pageSize = std::stoi(q.one("PRAGMA page_size"));
         }
         std::string bytes = ReadBytes(p);
         // SQLite numbers pages from 1, so page n starts at (n - 1) times the page size: with
         // pages of 4096, root page 3 would begin at byte 8192.
         const std::size_t from = static_cast<std::size_t>(root - 1) * pageSize;
         ASSERT_GE(bytes.size(), from + pageSize);
         // The junk is exactly one page long, so the file keeps its size and the pages behind it
         // keep their places.
         bytes.replace(from, pageSize, Garbage(pageSize, 5));
         WriteBytes(p, bytes);
       },
       nullptr, nullptr},
      {"a key index that cannot be rebuilt: two rows hold one key",
       [](const std::string& p) {
         fs::copy_file(kIndexOffFile, p);
         // Found by row number, the damaged index lets the rename through.
         Peer(p).exec("UPDATE prefs SET key = 'SelectedBus' WHERE rowid = 4");
       },
       "SELECT count(*) FROM prefs NOT INDEXED WHERE key = 'SelectedBus'", "2"},
      {"another program's database",
       [](const std::string& p) {
         Peer(p).exec("CREATE TABLE scores(name, points); INSERT INTO scores VALUES ('ana', 3)");
       },
       "SELECT points FROM scores", "3"},
      {"another program's database, rows still in its WAL", ForeignInWal, "SELECT sum(points) FROM scores", "16"},
      {"our file from a newer schema version",
       [](const std::string& p) { OurFile(p, [](Peer& q) { q.exec("PRAGMA user_version = 2"); }); },
       "SELECT count(*) FROM prefs", "300"},
      {"our file with other columns",
       [](const std::string& p) { OurFile(p, [](Peer& q) { q.exec("ALTER TABLE prefs ADD COLUMN extra"); }); },
       "SELECT count(*) FROM prefs", "300"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = dir_ / ("case" + std::to_string(n++));
    fs::create_directory(dir);
    const std::string path = (dir / "settings.db").string();
    c.make(path);
    const std::string before = ReadBytes(path);
    const bool hadWal = fs::exists(path + "-wal");
    // Empty when there is no -wal; hadWal records the difference.
    const std::string walBefore = ReadBytes(path + "-wal");
    // Some cases build their file with the store itself, so the mark is set again to leave out
    // whatever that logged.
    resetLog();
    {
      SettingsStore s(path);
      EXPECT_TRUE(s.persistent());
      EXPECT_EQ(s.size(), 0u);
      const auto aside = asideFiles(dir);
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_TRUE(ReadBytes(aside[0]) == before) << "the moved file changed";
      if (hadWal) {
        // Rows not yet copied into the database live in the -wal, so moving the database without
        // it would lose them.
        EXPECT_TRUE(ReadBytes(aside[0].string() + "-wal") == walBefore) << "the -wal did not move with it";
      }
      const auto warned = warnings();
      ASSERT_EQ(warned.size(), 1u);
      EXPECT_NE(warned[0].find("'" + path + "'"), std::string::npos) << warned[0];
      EXPECT_NE(warned[0].find("'" + aside[0].string() + "'"), std::string::npos) << warned[0];
      if (c.askAside) {
        // Asked only after the byte comparisons, because opening and closing the copy can fold its
        // WAL into the database and change both files.
        EXPECT_EQ(Peer(aside[0].string()).one(c.askAside), c.answer);
      }
      s.SetInt("fresh", 1);
      EXPECT_TRUE(s.Commit());
    }
    resetLog();
    // The second opening shows that the replacement is an ordinary store: its value is there and
    // no second file was moved aside.
    SettingsStore again(path);
    EXPECT_EQ(again.size(), 1u);
    EXPECT_EQ(again.GetInt("fresh"), 1);
    EXPECT_TRUE(warnings().empty());
    EXPECT_EQ(asideFiles(dir).size(), 1u);
  }
}

TEST_F(SettingsStoreTest, RepeatedBreakageNeverOverwritesAnEarlierCopy) {
  // Back to back, these land within the same second, so the names collide.
  std::multiset<std::string> written;
  for (unsigned i = 0; i < 3; ++i) {
    // The contents differ from round to round, so an overwritten copy shows up as a missing entry
    // when the two sets are compared.
    const std::string bytes = Garbage(4096, 10 + i);
    WriteBytes(file(), bytes);
    written.insert(bytes);
    // The store closes at the end of each round, so the next WriteBytes spoils a file that nobody
    // has open.
    SettingsStore s(file());
    EXPECT_TRUE(s.persistent());
  }
  std::multiset<std::string> kept;
  for (const fs::path& p : asideFiles(dir_)) kept.insert(ReadBytes(p));
  EXPECT_TRUE(kept == written);
  EXPECT_EQ(warnings().size(), 3u);
}

TEST_F(SettingsStoreTest, UnreadableRowsAreSkippedWithoutLosingTheRest) {
  // Three rows the store cannot turn into settings: text where the type calls for something else,
  // 2 to the power of 40, which does not fit a 32-bit int, and a type number it does not know.
  OurFile(file(), [](Peer& q) {
    q.exec(
        "INSERT INTO prefs VALUES ('wrong.storage', 1, 'text'), ('too.big', 1, 1099511627776),"
        " ('unknown.type', 9, 1)");
  });
  {
    SettingsStore s(file());
    EXPECT_EQ(s.size(), 300u);
    EXPECT_EQ(s.GetString("key1"), std::string(200, 'b'));
    EXPECT_FALSE(s.HasKey("too.big"));
    // One warning for the three rows together, with their number in it, so a badly damaged file
    // does not flood the log.
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("3"), std::string::npos) << warnings()[0];
    EXPECT_TRUE(asideFiles(dir_).empty());
    // The skipped row is still in the file under this key, so the commit has to replace it and not
    // trip over it.
    s.SetInt("too.big", 5);
  }
  SettingsStore s(file());
  EXPECT_EQ(s.GetInt("too.big"), 5);
}

TEST_F(SettingsStoreTest, WithNowhereToWriteItRunsFromMemory) {
  struct Case {
    const char* what;
    std::function<std::string(const fs::path&)> place;  // returns the path to open
  };
  const Case cases[] = {
      {"parent is a regular file",
       [](const fs::path& d) {
         // A regular file cannot contain anything, so neither the folder nor the database below it
         // can be created.
         WriteBytes(d / "blocker", "x");
         return (d / "blocker" / "busgame" / "settings.db").string();
       }},
      {"path is a folder",
       [](const fs::path& d) {
         // The inner folder makes a later check possible: if it still exists, the folder was
         // neither moved nor replaced.
         fs::create_directories(d / "settings.db" / "keep");
         return (d / "settings.db").string();
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = dir_ / ("case" + std::to_string(n++));
    fs::create_directory(dir);
    const std::string path = c.place(dir);
    resetLog();
    {
      SettingsStore s(path);
      EXPECT_FALSE(s.persistent());
      EXPECT_EQ(s.path(), path);
      const auto warned = warnings();
      ASSERT_EQ(warned.size(), 1u);
      EXPECT_NE(warned[0].find(path), std::string::npos) << warned[0];
      s.SetInt("volume", 8);
      EXPECT_EQ(s.GetInt("volume"), 8);
      // In memory there is nothing to write, yet Commit reports success and clears dirty(), so
      // callers need no special handling for a store without a file.
      EXPECT_TRUE(s.Commit());
      EXPECT_FALSE(s.dirty());
    }
    EXPECT_TRUE(asideFiles(dir).empty()) << "something that was never ours got moved";
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "case1" / "settings.db" / "keep"));
}

TEST_F(SettingsStoreTest, ReadOnlyFilesAreLoadedButNeverMovedOrWritten) {
  unprivileged([&] { readOnlyCases(); });
}

void SettingsStoreTest::readOnlyCases() {
  {
    SettingsStore s(file());
    s.SetInt("volume", 6);
  }
  const std::string before = ReadBytes(file());
  // A folder needs its exec right for the files in it to be reachable; what is missing here is the
  // right to write.
  const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec;
  struct Case {
    const char* what;
    std::function<void(const fs::path& dir, const std::string& db)> lock;
  };
  // The cases build on each other: the file locked by the first is still locked in the second, and
  // the third gives the folder and the database their rights back before it locks the -wal alone.
  const Case cases[] = {
      {"read-only file", [&](const fs::path&, const std::string& db) { fs::permissions(db, fs::perms::owner_read); }},
      {"read-only file in a read-only folder",
       [&](const fs::path& d, const std::string&) { fs::permissions(d, readOnly); }},
      {"writable file behind a read-only -wal",
       [&](const fs::path& d, const std::string& db) {
         fs::permissions(d, fs::perms::owner_all);
         fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write);
         // A store that closed normally leaves no -wal behind, so an empty one is put there to
         // carry the read-only permission.
         if (!fs::exists(db + "-wal")) WriteBytes(db + "-wal", "");
         fs::permissions(db + "-wal", fs::perms::owner_read);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.lock(dir_, file());
    resetLog();
    {
      SettingsStore s(file());
      EXPECT_FALSE(s.persistent());
      EXPECT_EQ(s.GetInt("volume"), 6);
      const auto warned = warnings();
      ASSERT_EQ(warned.size(), 1u);
      EXPECT_NE(warned[0].find(file()), std::string::npos) << warned[0];
      s.SetInt("volume", 7);
      // The change lives in memory only, and the commit still returns true; the comparison below
      // shows that the file did not take it.
      EXPECT_TRUE(s.Commit());
    }
    EXPECT_TRUE(since(LogLevel::Error).empty()) << "a commit per frame would fail and log";
    EXPECT_TRUE(asideFiles(dir_).empty());
    EXPECT_TRUE(ReadBytes(file()) == before);
  }

  // With the folder closed to writing, a database that does not exist yet cannot be created, which
  // leaves a store in memory.
  fs::permissions(dir_, readOnly);
  resetLog();
  SettingsStore fresh(file("new.db"));
  EXPECT_FALSE(fresh.persistent());
  EXPECT_EQ(warnings().size(), 1u);
}

TEST_F(SettingsStoreTest, AHealthyFileInAReadOnlyFolderIsUsedAsItIs) {
  {
    // Closed cleanly, so no -wal or -shm is left beside it: reading it needs new files there.
    SettingsStore s(file());
    s.SetInt("CurrentLevel1", 4);
    s.SetString("PlayerName", "Ana");
  }
  ASSERT_FALSE(fs::exists(file() + "-wal"));
  unprivileged([&] {
    // Set inside the body because it may be running in a child process that now owns the folder;
    // root would not be held back by these rights.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string before = ReadBytes(file());
    {
      SettingsStore s(file());
      EXPECT_FALSE(s.persistent());
      EXPECT_EQ(s.GetInt("CurrentLevel1"), 4);
      EXPECT_EQ(s.GetString("PlayerName"), "Ana");
      const auto warned = warnings();
      ASSERT_EQ(warned.size(), 1u);
      EXPECT_NE(warned[0].find("'" + file() + "'"), std::string::npos) << warned[0];
      // The file is healthy, so the warning may say that changes will not be kept but must not
      // call the file unusable.
      EXPECT_EQ(warned[0].find("unusable"), std::string::npos) << warned[0];
      s.SetInt("CurrentLevel1", 5);
      EXPECT_TRUE(s.Commit());
    }
    EXPECT_TRUE(since(LogLevel::Error).empty());
    EXPECT_TRUE(asideFiles(dir_).empty());
    EXPECT_TRUE(ReadBytes(file()) == before);
    // Gives the rights back, so the folder can be emptied when the test ends.
    fs::permissions(dir_, fs::perms::owner_all);
  });
}

// Only the index is damaged while the rows still hold the right values, so the store can repair
// the file in place and does not have to start afresh.
TEST_F(SettingsStoreTest, AKeyIndexThatNoLongerMatchesItsRowsIsRebuiltKeepingEveryValue) {
  fs::copy_file(kIndexOffFile, file());
  {
    SettingsStore s(file());
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(s.size(), 7u);
    EXPECT_EQ(s.GetInt("SelectedBus"), 2);
    EXPECT_EQ(s.GetInt("UserCash"), 1500);
    const auto warned = warnings();
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_NE(warned[0].find("'" + file() + "'"), std::string::npos) << warned[0];
    EXPECT_NE(warned[0].find("missing from index"), std::string::npos) << warned[0];
    // Writes both affected keys. With the index still crossed, each new value would end up in the
    // other key's row, and the reopened store below would show them swapped.
    s.SetInt("UserCash", 2000);
    s.SetInt("SelectedBus", 3);
  }
  EXPECT_TRUE(asideFiles(dir_).empty());
  // Asks SQLite itself through another connection, so the result does not depend on the store's
  // own idea of a healthy file.
  EXPECT_EQ(Peer(file()).one("PRAGMA integrity_check"), "ok");
  resetLog();
  SettingsStore s(file());
  EXPECT_TRUE(warnings().empty());
  EXPECT_EQ(s.GetInt("UserCash"), 2000);
  EXPECT_EQ(s.GetInt("SelectedBus"), 3);
  EXPECT_EQ(s.GetInt("CurrentLevel1"), 4);
  EXPECT_EQ(s.GetString("PlayerName"), "Ana");
  EXPECT_EQ(s.GetFloat("BusSpeed"), 3.5f);
  EXPECT_EQ(s.size(), 7u);
}

TEST_F(SettingsStoreTest, ADamagedKeyIndexIsReadAsItIsWhereNothingMayBeWritten) {
  fs::copy_file(kIndexOffFile, file());
  unprivileged([&] {
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string before = ReadBytes(file());
    resetLog();
    SettingsStore s(file());
    EXPECT_FALSE(s.persistent());
    // The index cannot be rebuilt here, so the right values show that loading does not follow its
    // crossed entries.
    EXPECT_EQ(s.GetInt("SelectedBus"), 2);
    EXPECT_EQ(s.GetInt("UserCash"), 1500);
    EXPECT_EQ(warnings().size(), 2u);  // the damage, and that nothing will be saved
    EXPECT_TRUE(ReadBytes(file()) == before);
    EXPECT_TRUE(asideFiles(dir_).empty());
    fs::permissions(dir_, fs::perms::owner_all);
  });
}

// ---------------------------------------------------------------------------------------
// A full disk, a second game, links and values that live in memory

// A small tmpfs of its own, so that the disk can be filled without touching anything else.
// Mounting needs root (and a machine that lets it); elsewhere the test says so and skips.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& at) : at_(at) {
    fs::create_directories(at_);
    if (geteuid() != 0) {
      why_ = "mounting a small tmpfs needs root";
      return;
    }
    if (mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=512k,mode=0700") != 0) {
      why_ = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  // Writes a ballast file until the disk refuses another byte.
  void fill() {
    std::FILE* f = std::fopen((at_ / "ballast").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
  }
  void free() { fs::remove(at_ / "ballast"); }

 private:
  fs::path at_;
  bool mounted_ = false;
  std::string why_;
};

TEST_F(SettingsStoreTest, AFullDiskNeverMovesAHealthyFileAsideAndTheGameSavesOnceThereIsRoom) {
  SmallDisk disk(dir_ / "disk");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const std::string path = (dir_ / "disk" / "settings.db").string();
  {
    SettingsStore s(path);
    s.SetInt("UserCash", 100);
    s.SetInt("totalLevels1", 3);
  }
  ASSERT_FALSE(fs::exists(path + "-shm")) << "a clean close leaves no -shm, so the next start must make one";
  disk.fill();
  resetLog();
  {
    SettingsStore s(path);
    EXPECT_FALSE(s.persistent());
    EXPECT_TRUE(asideFiles(dir_ / "disk").empty()) << "a healthy file was moved aside";
    const auto warned = warnings();
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_NE(warned[0].find("'" + path + "'"), std::string::npos) << warned[0];
    EXPECT_EQ(warned[0].find("unusable"), std::string::npos) << warned[0];
    // What was saved still sets up the game.
    EXPECT_EQ(s.GetInt("UserCash"), 100);
    EXPECT_EQ(s.GetInt("totalLevels1"), 3);
    s.SetInt("UserCash", 300);  // a level's reward while the disk is full
    EXPECT_FALSE(s.Commit());
    EXPECT_TRUE(s.dirty());
    disk.free();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    s.SetInt("CurrentLevel1", 2);
    EXPECT_TRUE(s.Commit()) << "room again: the pending changes go to the file";
    EXPECT_TRUE(s.persistent());
    EXPECT_FALSE(s.dirty());
  }
  SettingsStore again(path);
  EXPECT_TRUE(again.persistent());
  EXPECT_EQ(again.GetInt("UserCash"), 300);
  EXPECT_EQ(again.GetInt("totalLevels1"), 3);
  EXPECT_EQ(again.GetInt("CurrentLevel1"), 2);
  EXPECT_TRUE(asideFiles(dir_ / "disk").empty());
}

TEST_F(SettingsStoreTest, ADiskStillFullAtQuitKeepsTheFileAsItWas) {
  SmallDisk disk(dir_ / "disk");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const std::string path = (dir_ / "disk" / "settings.db").string();
  {
    SettingsStore s(path);
    s.SetInt("UserCash", 100);
  }
  disk.fill();
  {
    SettingsStore s(path);
    s.SetInt("UserCash", 200);
    s.Commit();
  }  // the quit's last try fails as well
  disk.free();
  SettingsStore again(path);
  EXPECT_TRUE(again.persistent());
  EXPECT_EQ(again.GetInt("UserCash"), 100);
  EXPECT_TRUE(asideFiles(dir_ / "disk").empty());
}

TEST_F(SettingsStoreTest, ASecondGameOnTheSameFileIsRefusedUntilTheFirstQuits) {
  auto first = std::make_unique<SettingsStore>(file());
  first->SetInt("UserCash", 2000);
  ASSERT_TRUE(first->Commit());
  {
    resetLog();
    SettingsStore second(file());
    EXPECT_TRUE(second.heldElsewhere());
    EXPECT_FALSE(second.persistent());
    EXPECT_EQ(second.heldBy(), "process " + std::to_string(getpid()));
    EXPECT_EQ(second.size(), 0u) << "a refused store reads nothing";
    const auto warned = warnings();
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_NE(warned[0].find("in use by another running game"), std::string::npos) << warned[0];
    second.SetInt("UserCash", 100);  // its reward can reach nothing
  }
  // Another process is refused the same way.
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SettingsStore other(file());
    _exit(other.heldElsewhere() && !other.persistent() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process got the file";
  first->SetInt("UserCash", 2100);
  first.reset();
  SettingsStore later(file());
  EXPECT_FALSE(later.heldElsewhere());
  EXPECT_TRUE(later.persistent());
  EXPECT_EQ(later.GetInt("UserCash"), 2100);
}

TEST_F(SettingsStoreTest, ALinkIsFollowedOnlyToASettingsFileOfThisGame) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& target)> make;  // what the link points at
    bool used;
  };
  const Case cases[] = {
      {"our own settings file",
       [](const fs::path& t) {
         SettingsStore s(t.string());
         s.SetInt("UserCash", 500);
       },
       true},
      {"nothing (a dangling link)", [](const fs::path&) {}, false},
      {"an empty file", [](const fs::path& t) { WriteBytes(t, ""); }, false},
      {"a text file", [](const fs::path& t) { WriteBytes(t, "export PATH=/usr/bin\n"); }, false},
      {"another program's database",
       [](const fs::path& t) { Peer(t.string()).exec("CREATE TABLE scores(name, points)"); }, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = dir_ / ("case" + std::to_string(n++));
    fs::create_directories(dir / "elsewhere");
    const fs::path target = dir / "elsewhere" / "file";
    c.make(target);
    const bool existed = fs::exists(target);
    const std::string before = existed ? ReadBytes(target) : "";
    const fs::path link = dir / "settings.db";
    fs::create_symlink(target, link);
    resetLog();
    {
      SettingsStore s(link.string());
      EXPECT_EQ(s.persistent(), c.used);
      EXPECT_EQ(warnings().size(), c.used ? 0u : 1u);
      if (c.used) {
        EXPECT_EQ(s.GetInt("UserCash"), 500);
      }
      s.SetInt("UserCash", 900);
      s.Commit();
    }
    EXPECT_TRUE(fs::is_symlink(link)) << "the link was moved or replaced";
    EXPECT_TRUE(asideFiles(dir).empty());
    if (c.used) {
      EXPECT_EQ(SettingsStore(target.string()).GetInt("UserCash"), 900);
    } else {
      EXPECT_EQ(fs::exists(target), existed) << "the link's far end was created";
      if (existed) {
        EXPECT_TRUE(ReadBytes(target) == before) << "written through the link";
      }
    }
  }
}

TEST_F(SettingsStoreTest, AValueKeptInMemoryNeverMakesTheStoreDirty) {
  {
    SettingsStore s(file());
    s.keepInMemory("BusSpeed");
    s.SetInt("UserCash", 7);
    ASSERT_TRUE(s.Commit());
    for (int step = 0; step < 1000; ++step) {
      s.SetFloat("BusSpeed", 0.01f * static_cast<float>(step));
      EXPECT_FALSE(s.dirty());
    }
    EXPECT_FLOAT_EQ(s.GetFloat("BusSpeed"), 9.99f);
    EXPECT_EQ(s.TypeOf("BusSpeed"), Type::Float);
    s.DeleteKey("BusSpeed");
    EXPECT_FALSE(s.HasKey("BusSpeed"));
    EXPECT_FALSE(s.dirty());
    s.SetFloat("BusSpeed", -2.5f);
  }
  EXPECT_EQ(Peer(file()).one("SELECT count(*) FROM prefs WHERE key = 'BusSpeed'"), "0");
  SettingsStore again(file());
  EXPECT_EQ(again.GetInt("UserCash"), 7);
  EXPECT_FALSE(again.HasKey("BusSpeed"));
}

// ---------------------------------------------------------------------------------------
// Where the file lives

class DefaultPathTest : public SettingsStoreTest {
 protected:
  // saved_ is filled in this order and restored by position, so the two must keep matching.
  static constexpr const char* kVars[] = {"BUSGAME_STORE", "XDG_DATA_HOME", "HOME"};
  void SetUp() override {
    SettingsStoreTest::SetUp();
    for (const char* v : kVars) {
      const char* value = std::getenv(v);
      // Unset and empty are recorded as different states, because DefaultPath treats them
      // differently: an empty BUSGAME_STORE means memory only, an unset one moves on to the next
      // variable.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) setEnv(kVars[i], saved_[i]);
    SettingsStoreTest::TearDown();
  }
  static void setEnv(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(DefaultPathTest, FollowsTheEnvironmentInOrder) {
  using V = std::optional<std::string>;
  struct Case {
    V store, xdg, home;
    std::string expected;
    const char* why;
  };
  // The order is BUSGAME_STORE, then XDG_DATA_HOME, then HOME. Each row sets or removes all three,
  // so no row depends on the one before it or on the environment the tests were started in.
  const Case cases[] = {
      {"/srv/s.db", "/xdg", "/home/u", "/srv/s.db", "an explicit store wins"},
      {"", "/xdg", "/home/u", "", "set but empty: memory only, as test runs ask for"},
      {std::nullopt, "/xdg", "/home/u", "/xdg/busgame/settings.db", "XDG data home"},
      {std::nullopt, "", "/home/u", "/home/u/.local/share/busgame/settings.db", "empty XDG falls back to HOME"},
      {std::nullopt, "rel/xdg", "/home/u", "/home/u/.local/share/busgame/settings.db", "relative XDG is invalid"},
      {std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/busgame/settings.db", "HOME alone"},
      {std::nullopt, std::nullopt, std::nullopt, "", "nothing set: memory only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    setEnv("BUSGAME_STORE", c.store);
    setEnv("XDG_DATA_HOME", c.xdg);
    setEnv("HOME", c.home);
    EXPECT_EQ(SettingsStore::DefaultPath(), c.expected);
  }
}

TEST_F(DefaultPathTest, OpeningTheDefaultPathCreatesItsFolder) {
  unsetenv("BUSGAME_STORE");
  // Neither "data" nor "busgame" exists under the temp folder yet, so opening the store has to
  // create two levels.
  setEnv("XDG_DATA_HOME", (dir_ / "data").string());
  const std::string path = SettingsStore::DefaultPath();
  ASSERT_EQ(path, (dir_ / "data" / "busgame" / "settings.db").string());
  {
    SettingsStore s(path);
    EXPECT_TRUE(s.persistent());
    s.SetInt("seen.intro", 1);
  }
  EXPECT_TRUE(fs::is_regular_file(path));
  // Reads through a second store, after the first has closed, to show that the value went into the
  // file at this path.
  EXPECT_EQ(SettingsStore(path).GetInt("seen.intro"), 1);
}

}  // namespace
