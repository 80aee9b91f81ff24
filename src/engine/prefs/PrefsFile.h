#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace soccer {

class Log;
class PrefsFlusher;

// The SQLite file behind one preference store: a single table of rows, each
// a key and a value as bytes; what the bytes mean is the store's business.
// The file is stamped with the store's application id, so one store never
// takes another's file for its own.
//
// Each write is one statement in autocommit mode, which SQLite makes one
// transaction; Update reads and writes one row in one transaction, so two
// copies of the game can change the same value. The file runs in WAL mode
// and this connection never syncs (synchronous=OFF, no automatic
// checkpoints): a commit is one write into the log, survives the process
// being killed, and costs no disk flush; Flush() asks a PrefsFlusher to make
// everything durable against a power cut (a synced checkpoint), off the
// calling thread. Closing syncs what it folds into the file.
//
// A missing file is made whole under another name and linked into place, so
// no one ever sees a half-made store. A damaged file (not a database, corrupt,
// another schema, 0 bytes) is renamed to <file>.damaged-<n> with a warning
// and a fresh file is started. Any other failure (no permission, disk full,
// locked by another process) leaves the file alone and reports Failed: the
// caller then keeps its values in memory.
class PrefsFile {
 public:
  enum class Status { Ok, Damaged, Failed };
  using Row = std::pair<std::string, std::string>;

  PrefsFile(std::filesystem::path path, uint32_t applicationId, std::string storeName, Log& log);
  ~PrefsFile();
  PrefsFile(const PrefsFile&) = delete;
  PrefsFile& operator=(const PrefsFile&) = delete;

  // Whether the file at `path` is a store with at least one row; false for
  // a missing file and for one that is not a store (it is moved aside when
  // opened). Reads only.
  static bool HoldsRows(const std::filesystem::path& path);

  // Opens the file, creating it (and its directory) when missing; a damaged
  // one is moved aside first. False when no usable file could be had.
  bool Open();
  bool IsOpen() const { return db_ != nullptr; }
  const std::filesystem::path& Path() const { return path_; }

  Status ReadAll(std::vector<Row>& rows);
  Status Put(std::string_view key, std::string_view value);
  Status Erase(std::string_view key);
  Status EraseAll();
  // Makes the file hold exactly these rows, in one transaction.
  Status ReplaceAll(const std::vector<Row>& rows);
  // What Update writes given the row's bytes (null when there is no row);
  // nothing leaves the row as it is.
  using Change = std::function<std::optional<std::string>(const std::string* old)>;
  // Reads one row and writes what `change` makes of it, in one transaction
  // that holds the write lock throughout. `applied` says whether it wrote.
  Status Update(std::string_view key, const Change& change, bool& applied);
  // Asks for everything committed to be made durable; returns at once.
  void Flush();
  // Blocks until the flushes asked for so far have run (tests, a last save).
  void WaitFlushed();

  // False when the file opened for reading only (its header names a newer
  // writer, or it may not be written): every write to it would fail.
  bool IsWritable() const;
  // Closes, moves the file aside with a warning giving the reason, and
  // starts a fresh one. False when the file could not be moved or reopened.
  bool MoveAsideAndRestart(std::string_view reason);

 private:
  enum class OpenResult { Ok, Damaged, Failed };
  OpenResult TryOpen(std::string& why);
  OpenResult CreateFresh(std::string& why);
  void Close();
  Status Run(sqlite3_stmt* stmt, std::string_view what);
  Status Classify(int rc, std::string_view what);
  bool Exec(const char* sql);

  std::filesystem::path path_;
  uint32_t applicationId_;
  std::string storeName_;
  Log& log_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  sqlite3_stmt* readAll_ = nullptr;
  sqlite3_stmt* readOne_ = nullptr;
  std::unique_ptr<PrefsFlusher> flusher_;
};

}  // namespace soccer
