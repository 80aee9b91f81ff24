#include "engine/prefs/PrefsFile.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/log/Log.h"
#include "engine/prefs/MoveAside.h"
#include "engine/prefs/PrefsFlusher.h"

namespace soccer {

namespace {

constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 2000;  // another copy of the game may hold the file for a moment

constexpr const char* kCreateSchema =
    "CREATE TABLE prefs (key BLOB PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID";
constexpr const char* kPut =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kErase = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kEraseAll = "DELETE FROM prefs";
constexpr const char* kReadAll = "SELECT key, value FROM prefs";
constexpr const char* kReadOne = "SELECT value FROM prefs WHERE key = ?1";

// A zero-length string may have no data pointer, which SQLite would bind as
// NULL; an empty key is a real key, so bind an empty blob instead.
int BindBytes(sqlite3_stmt* stmt, int index, std::string_view bytes) {
  if (bytes.empty()) return sqlite3_bind_zeroblob(stmt, index, 0);
  return sqlite3_bind_blob64(stmt, index, bytes.data(), bytes.size(), SQLITE_STATIC);
}

std::string ColumnBytes(sqlite3_stmt* stmt, int column) {
  const void* data = sqlite3_column_blob(stmt, column);
  const int size = sqlite3_column_bytes(stmt, column);
  if (!data || size <= 0) return {};
  return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

}  // namespace

PrefsFile::PrefsFile(std::filesystem::path path, uint32_t applicationId, std::string storeName, Log& log)
    : path_(std::move(path)), applicationId_(applicationId), storeName_(std::move(storeName)), log_(log) {}

PrefsFile::~PrefsFile() { Close(); }

void PrefsFile::Close() {
  flusher_.reset();  // its connection goes before the file may be moved
  for (sqlite3_stmt** s : {&put_, &erase_, &eraseAll_, &readAll_, &readOne_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) {
    // Closing folds the log into the file; that copy must be synced like the
    // flusher's, or a power cut just after the game quits could tear the file.
    Exec("PRAGMA synchronous = NORMAL");
    sqlite3_close_v2(db_);
  }
  db_ = nullptr;
}

bool PrefsFile::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool PrefsFile::HoldsRows(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return false;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_stmt* stmt = nullptr;
  bool rows = false;
  if (sqlite3_prepare_v2(db, "SELECT EXISTS (SELECT 1 FROM prefs)", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    rows = sqlite3_column_int(stmt, 0) != 0;
  sqlite3_finalize(stmt);
  sqlite3_close_v2(db);
  return rows;
}

bool PrefsFile::Open() {
  std::error_code ec;
  const std::filesystem::path dir = path_.parent_path();
  if (!dir.empty() && !std::filesystem::exists(dir, ec)) {
    // Saves are the player's own business: a directory we make is theirs alone.
    if (std::filesystem::create_directories(dir, ec))
      std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
  }
  std::string why;
  switch (TryOpen(why)) {
    case OpenResult::Ok:
      return true;
    case OpenResult::Failed:
      log_.Error(storeName_ + ": cannot open " + path_.string() + " (" + why +
                 "); values are kept in memory only");
      return false;
    case OpenResult::Damaged:
      break;
  }
  return MoveAsideAndRestart(why);
}

PrefsFile::OpenResult PrefsFile::CreateFresh(std::string& why) {
  // The file is made whole under a name of its own and then linked into
  // place, so nobody ever opens a half-made store: a second copy of the game
  // starting at the same moment either finds no file or a finished one, and
  // a file of 0 bytes under the real name is always damage.
  const std::filesystem::path fresh = FreshSibling(path_);
  if (fresh.empty()) {
    why = "no random source for a temporary name";
    return OpenResult::Failed;
  }

  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(fresh.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    const std::string setup = std::string("PRAGMA journal_mode = WAL; BEGIN IMMEDIATE; ") + kCreateSchema +
                              "; PRAGMA application_id = " + std::to_string(applicationId_) +
                              "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT";
    rc = sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  // Closing the only connection folds the log into the file.
  sqlite3_close_v2(db);
  std::error_code ec;
  if (rc == SQLITE_OK) {
    std::filesystem::permissions(fresh, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
    if (::link(fresh.c_str(), path_.c_str()) != 0 && errno != EEXIST) {
      why = std::string("cannot create: ") + std::strerror(errno);
      rc = SQLITE_CANTOPEN;
    }
  }
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::filesystem::path p = fresh;
    p += suffix;
    std::filesystem::remove(p, ec);
  }
  return rc == SQLITE_OK ? OpenResult::Ok : OpenResult::Failed;
}

PrefsFile::OpenResult PrefsFile::TryOpen(std::string& why) {
  Close();
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      why = std::strerror(errno);
      return OpenResult::Failed;
    }
    if (const OpenResult made = CreateFresh(why); made != OpenResult::Ok) return made;
  } else if (S_ISREG(st.st_mode) && st.st_size == 0) {
    // Stores are made whole before they appear, so an empty one lost what it held.
    why = "the file is empty (0 bytes)";
    return OpenResult::Damaged;
  }
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    Close();
    return OpenResult::Failed;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);

  const auto fail = [&](int code) {
    why = sqlite3_errmsg(db_);
    Close();
    return IsDamage(code) ? OpenResult::Damaged : OpenResult::Failed;
  };

  // Reads one integer (or the first text) a pragma or query answers with.
  const auto query = [&](const char* sql, long long& number, std::string& text) {
    sqlite3_stmt* stmt = nullptr;
    int r = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    if (r == SQLITE_OK) {
      r = sqlite3_step(stmt);
      if (r == SQLITE_ROW) {
        number = sqlite3_column_int64(stmt, 0);
        const unsigned char* t = sqlite3_column_text(stmt, 0);
        text = t ? reinterpret_cast<const char*>(t) : "";
        r = SQLITE_OK;
      } else if (r == SQLITE_DONE) {
        r = SQLITE_OK;
      }
    }
    sqlite3_finalize(stmt);
    return r;
  };

  // Random bytes fail here ("file is not a database"), a broken page as a
  // quick_check complaint.
  long long number = 0;
  std::string text;
  if ((rc = query("PRAGMA quick_check", number, text)) != SQLITE_OK) return fail(rc);
  if (text != "ok") {
    why = "integrity check failed: " + text;
    Close();
    return OpenResult::Damaged;
  }

  long long appId = 0, version = 0, objects = 0;
  if ((rc = query("PRAGMA application_id", appId, text)) != SQLITE_OK) return fail(rc);
  if ((rc = query("PRAGMA user_version", version, text)) != SQLITE_OK) return fail(rc);
  if ((rc = query("SELECT count(*) FROM sqlite_master", objects, text)) != SQLITE_OK) return fail(rc);

  // Nothing is written to a file before it is known to be ours: one that is
  // not must be moved aside exactly as it was found.
  const auto useWal = [&] {
    // A file another process holds may refuse the switch, which is harmless.
    Exec("PRAGMA journal_mode = WAL");
    // This connection never waits for the disk: a commit is a write into the
    // log (safe from a kill), and even the log's header, rewritten when the
    // log starts over, goes unsynced. The flusher's connection, at NORMAL,
    // syncs the log before it copies it into the file and the file after, so
    // a power cut costs at most the commits since the last flush, never the
    // file. Checkpoints therefore belong to the flusher alone.
    Exec("PRAGMA synchronous = OFF");
    sqlite3_wal_autocheckpoint(db_, 0);
  };

  if (appId == 0 && version == 0 && objects == 0) {
    // An empty database: ours to set up.
    useWal();
    const std::string setup = std::string("BEGIN IMMEDIATE; ") + kCreateSchema +
                              "; PRAGMA application_id = " + std::to_string(applicationId_) +
                              "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT";
    rc = sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      Exec("ROLLBACK");
      return fail(rc);
    }
  } else if (appId != static_cast<long long>(applicationId_)) {
    why = "not a file of this store (application id " + std::to_string(appId) + ")";
    Close();
    return OpenResult::Damaged;
  } else if (version != kSchemaVersion) {
    why = "unknown schema version " + std::to_string(version);
    Close();
    return OpenResult::Damaged;
  } else {
    useWal();
    // A key overwritten in place leaves every page readable, so the quick
    // check passes, but the rows are out of key order: a lookup can then miss
    // a row and a write add a second one, which the next start reads back
    // stale. The full check sees it; the table is rebuilt from what it
    // holds, so only the damaged row is lost.
    if ((rc = query("PRAGMA integrity_check", number, text)) != SQLITE_OK) return fail(rc);
    if (text != "ok") {
      const std::string complaint = text;
      std::string schema = kCreateSchema;
      schema.replace(schema.find("prefs ("), 5, "prefs_rebuilt");
      const std::string rebuild =
          "BEGIN IMMEDIATE; " + schema + "; "
          "INSERT OR REPLACE INTO prefs_rebuilt (key, value) SELECT key, value FROM prefs; "
          "DROP TABLE prefs; ALTER TABLE prefs_rebuilt RENAME TO prefs; COMMIT";
      rc = sqlite3_exec(db_, rebuild.c_str(), nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) {
        Exec("ROLLBACK");
        why = "integrity check failed (" + complaint + ") and the table could not be rebuilt: " + sqlite3_errmsg(db_);
        Close();
        return OpenResult::Damaged;
      }
      if ((rc = query("PRAGMA integrity_check", number, text)) != SQLITE_OK) return fail(rc);
      if (text != "ok") {
        why = "integrity check failed: " + text;
        Close();
        return OpenResult::Damaged;
      }
      log_.Warning(storeName_ + ": " + path_.string() + " had rows out of order (" + complaint +
                   "); rebuilt its table from the rows it still holds");
    }
  }

  // Preparing against the table also checks its shape: the upsert needs the
  // key to be the primary key.
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&put_, kPut}, {&erase_, kErase}, {&eraseAll_, kEraseAll}, {&readAll_, kReadAll}, {&readOne_, kReadOne}};
  for (const auto& [stmt, sql] : statements) {
    rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK) {
      const int primary = rc & 0xff;
      why = std::string("unexpected schema: ") + sqlite3_errmsg(db_);
      Close();
      // A table of another shape reads as a plain SQL error.
      return primary == SQLITE_ERROR || IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
    }
  }
  return OpenResult::Ok;
}

bool PrefsFile::IsWritable() const { return db_ && sqlite3_db_readonly(db_, "main") == 0; }

bool PrefsFile::MoveAsideAndRestart(std::string_view reason) {
  Close();
  const std::filesystem::path aside = MoveAside(path_, {"-wal", "-shm", "-journal"});
  if (aside.empty()) {
    log_.Error(storeName_ + ": " + path_.string() + " is damaged (" + std::string(reason) +
               ") and could not be moved aside; values are kept in memory only");
    return false;
  }
  log_.Warning(storeName_ + ": " + path_.string() + " is damaged (" + std::string(reason) + "); moved it to " +
               aside.string() + " and started a fresh store");
  std::string why;
  if (TryOpen(why) == OpenResult::Ok) return true;
  log_.Error(storeName_ + ": cannot start a fresh " + path_.string() + " (" + why +
             "); values are kept in memory only");
  Close();
  return false;
}

PrefsFile::Status PrefsFile::Classify(int rc, std::string_view what) {
  log_.Error(storeName_ + ": " + std::string(what) + " failed: " + sqlite3_errmsg(db_));
  return IsDamage(rc) ? Status::Damaged : Status::Failed;
}

PrefsFile::Status PrefsFile::Run(sqlite3_stmt* stmt, std::string_view what) {
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (rc == SQLITE_DONE) return Status::Ok;
  return Classify(rc, what);
}

PrefsFile::Status PrefsFile::ReadAll(std::vector<Row>& rows) {
  rows.clear();
  if (!db_) return Status::Failed;
  int rc;
  while ((rc = sqlite3_step(readAll_)) == SQLITE_ROW) rows.emplace_back(ColumnBytes(readAll_, 0), ColumnBytes(readAll_, 1));
  sqlite3_reset(readAll_);
  if (rc == SQLITE_DONE) return Status::Ok;
  rows.clear();
  return Classify(rc, "reading");
}

PrefsFile::Status PrefsFile::Put(std::string_view key, std::string_view value) {
  if (!db_) return Status::Failed;
  if (BindBytes(put_, 1, key) != SQLITE_OK || BindBytes(put_, 2, value) != SQLITE_OK) {
    sqlite3_clear_bindings(put_);
    return Classify(sqlite3_errcode(db_), "writing");
  }
  return Run(put_, "writing");
}

PrefsFile::Status PrefsFile::Erase(std::string_view key) {
  if (!db_) return Status::Failed;
  if (BindBytes(erase_, 1, key) != SQLITE_OK) {
    sqlite3_clear_bindings(erase_);
    return Classify(sqlite3_errcode(db_), "deleting");
  }
  return Run(erase_, "deleting");
}

PrefsFile::Status PrefsFile::EraseAll() {
  if (!db_) return Status::Failed;
  return Run(eraseAll_, "deleting all");
}

PrefsFile::Status PrefsFile::ReplaceAll(const std::vector<Row>& rows) {
  if (!db_) return Status::Failed;
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Classify(rc, "starting a rewrite");
  if (const Status s = Run(eraseAll_, "rewriting"); s != Status::Ok) {
    Exec("ROLLBACK");
    return s;
  }
  for (const Row& row : rows) {
    const Status s = Put(row.first, row.second);
    if (s != Status::Ok) {
      Exec("ROLLBACK");
      return s;
    }
  }
  rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    const Status s = Classify(rc, "finishing a rewrite");
    Exec("ROLLBACK");
    return s;
  }
  return Status::Ok;
}

void PrefsFile::Flush() {
  if (!db_) return;
  // Started at the first flush, not at the open: a store only read (the
  // profile printed and the game gone) never needs the thread.
  if (!flusher_) flusher_ = std::make_unique<PrefsFlusher>(path_);
  flusher_->Request();
}

void PrefsFile::WaitFlushed() {
  if (flusher_) flusher_->Wait();
}

PrefsFile::Status PrefsFile::Update(std::string_view key, const Change& change, bool& applied) {
  applied = false;
  if (!db_) return Status::Failed;
  // IMMEDIATE takes the write lock before the read, so no other copy of the
  // game can change the row between this read and this write.
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Classify(rc, "starting a change");
  std::optional<std::string> old;
  if (BindBytes(readOne_, 1, key) != SQLITE_OK) {
    sqlite3_clear_bindings(readOne_);
    const Status s = Classify(sqlite3_errcode(db_), "reading a row");
    Exec("ROLLBACK");
    return s;
  }
  rc = sqlite3_step(readOne_);
  if (rc == SQLITE_ROW) old = ColumnBytes(readOne_, 0);
  sqlite3_reset(readOne_);
  sqlite3_clear_bindings(readOne_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    const Status s = Classify(rc, "reading a row");
    Exec("ROLLBACK");
    return s;
  }
  const std::optional<std::string> next = change(old ? &*old : nullptr);
  if (!next) {
    Exec("ROLLBACK");
    return Status::Ok;
  }
  if (const Status s = Put(key, *next); s != Status::Ok) {
    Exec("ROLLBACK");
    return s;
  }
  rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    const Status s = Classify(rc, "finishing a change");
    Exec("ROLLBACK");
    return s;
  }
  applied = true;
  return Status::Ok;
}

}  // namespace soccer
