#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace soccer {

class Log;

// The SQLite file behind one preference store: a single table of rows, each
// a key and a value as bytes; what the bytes mean is the store's business.
// The file is stamped with the store's application id, so one store never
// takes another's file for its own.
//
// Each write is one statement in autocommit mode, which SQLite makes one
// transaction. The file runs in WAL mode with synchronous=NORMAL: a commit
// costs no disk flush on the main thread and the file cannot be corrupted by
// a crash; Flush() makes everything durable.
//
// A damaged file (not a database, corrupt, another schema) is renamed to
// <file>.damaged-<n> with a warning and a fresh file is started. Any other
// failure (no permission, disk full, locked by another process) leaves the
// file alone and reports Failed: the caller then keeps its values in memory.
class PrefsFile {
 public:
  enum class Status { Ok, Damaged, Failed };
  using Row = std::pair<std::string, std::string>;

  PrefsFile(std::filesystem::path path, uint32_t applicationId, std::string storeName, Log& log);
  ~PrefsFile();
  PrefsFile(const PrefsFile&) = delete;
  PrefsFile& operator=(const PrefsFile&) = delete;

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
  void Flush();

  // Closes, moves the file aside with a warning giving the reason, and
  // starts a fresh one. False when the file could not be moved or reopened.
  bool MoveAsideAndRestart(std::string_view reason);

 private:
  enum class OpenResult { Ok, Damaged, Failed };
  OpenResult TryOpen(std::string& why);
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
};

}  // namespace soccer
