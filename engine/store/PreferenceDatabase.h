#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/store/PrefValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The SQLite file behind a preference store. Every write is its own committed transaction in
// a write-ahead log, so it survives a crash of the process once it returns; Flush() makes it
// survive a power loss too. The connection holds the file's lock for its whole life: a second
// opener (another copy of the game) is refused rather than left with a stale mirror.
class PreferenceDatabase {
 public:
  struct Opened {
    std::unique_ptr<PreferenceDatabase> database;  // null when the file could not be used
    PrefMap values;
    bool damaged = false;  // the file is not a readable preference database
    bool locked = false;   // another connection (another copy of the game) holds it
    bool full = false;     // the disk has no room for what opening it must write
    std::string error;
  };
  // The changes not yet in the file, as one batch: nullopt deletes the key.
  struct Batch {
    bool deleteAll = false;
    std::map<std::string, std::optional<PrefValue>, std::less<>> changes;
    bool Empty() const { return !deleteAll && changes.empty(); }
  };

  static Opened Open(const std::filesystem::path& file);
  // The values of a file this process may only read (a read-only file or folder), without
  // writing or locking it; nullopt with error when it cannot be read either.
  static std::optional<PrefMap> ReadOnly(const std::filesystem::path& file, std::string& error);
  // Renames the file and its log companions with a ".damaged-<UTC time>" suffix; returns the
  // new name of the file, or an empty path when it could not be moved.
  static std::filesystem::path MoveAside(const std::filesystem::path& file);

  // Each is committed before it returns true; false (with one error line a run of failures)
  // when it could not be stored.
  bool Write(std::string_view key, const PrefValue& value);
  bool Delete(std::string_view key);
  bool DeleteAll();
  // The whole batch in one transaction: stored entirely or not at all.
  bool Commit(const Batch& batch);
  void Flush();

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
    void operator()(sqlite3_stmt* statement) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, Closer>;

  PreferenceDatabase(std::unique_ptr<sqlite3, Closer> db, std::filesystem::path file);
  static bool Refuse(Opened& result, bool damaged, std::string error);
  static std::optional<PrefMap> ReadOnlyAs(const std::string& name, int flags, const std::filesystem::path& file,
                                           std::string& error);
  bool Start(Opened& result);
  bool PrepareWrites(Opened& result);
  bool Load(Opened& result);
  bool Prepare(Statement& statement, const char* sql);
  bool Run(sqlite3_stmt* statement, std::string_view verb, std::string_view key);
  void Report(bool failed, std::string_view verb, std::string_view key);

  std::unique_ptr<sqlite3, Closer> db_;
  std::filesystem::path file_;
  // Declared after db_, so that they are finalised before it closes.
  Statement upsert_, delete_, deleteAll_;
  bool failing_ = false;
  bool folderSynced_ = false;
};

}  // namespace engine
