/*
 * Defines the tables of the records for SQLite and PostgreSQL, the statements that count an
 * attempt, and the test for a table's shape. A back end creates a table, reads its columns back
 * and passes them to SameShape; ShapeError words the refusal. The reading back matters because
 * CREATE TABLE IF NOT EXISTS succeeds without changing a table that already has the name.
 */
#pragma once

#include <algorithm>
#include <string>
#include <vector>

// The tables of the records, the same on both back ends, and the check that a table found in a
// database is the one we make.
namespace server {

struct Column {
  std::string name;
  std::string type;  // as the database declares it
};

struct Table {
  const char* name;
  const char* sqliteCreate;
  const char* postgresCreate;
  // Each column and whether it holds a whole number (else text).
  std::vector<std::pair<const char*, bool>> columns;
};

// For each table, both CREATE texts and the column list must agree in names and order, as
// SameShape compares by position. A column added here makes an existing database fail that check,
// since nothing here alters a table.
inline const Table kTables[] = {
    {"first_open",
     "CREATE TABLE IF NOT EXISTS first_open ("
     " app_id TEXT NOT NULL, device_id TEXT NOT NULL,"
     " platform TEXT, version TEXT, country TEXT, device_model TEXT, os_version TEXT,"
     " track_type TEXT, first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL,"
     " reports INTEGER NOT NULL DEFAULT 1,"
     " PRIMARY KEY (app_id, device_id))",
     "CREATE TABLE IF NOT EXISTS first_open ("
     " app_id TEXT NOT NULL, device_id TEXT NOT NULL,"
     " platform TEXT, version TEXT, country TEXT, device_model TEXT, os_version TEXT,"
     " track_type TEXT, first_seen BIGINT NOT NULL, last_seen BIGINT NOT NULL,"
     " reports BIGINT NOT NULL DEFAULT 1,"
     " PRIMARY KEY (app_id, device_id))",
     {{"app_id", false},
      {"device_id", false},
      {"platform", false},
      {"version", false},
      {"country", false},
      {"device_model", false},
      {"os_version", false},
      {"track_type", false},
      {"first_seen", true},
      {"last_seen", true},
      {"reports", true}}},
    {"progress_transfer",
     "CREATE TABLE IF NOT EXISTS progress_transfer ("
     " code TEXT PRIMARY KEY NOT NULL, document TEXT NOT NULL, expires_at INTEGER NOT NULL)",
     "CREATE TABLE IF NOT EXISTS progress_transfer ("
     " code TEXT PRIMARY KEY NOT NULL, document TEXT NOT NULL, expires_at BIGINT NOT NULL)",
     {{"code", false}, {"document", false}, {"expires_at", true}}},
    {"progress_guess",
     "CREATE TABLE IF NOT EXISTS progress_guess ("
     " address TEXT PRIMARY KEY NOT NULL, since INTEGER NOT NULL, wrong INTEGER NOT NULL,"
     " locked_until INTEGER NOT NULL DEFAULT 0)",
     "CREATE TABLE IF NOT EXISTS progress_guess ("
     " address TEXT PRIMARY KEY NOT NULL, since BIGINT NOT NULL, wrong BIGINT NOT NULL,"
     " locked_until BIGINT NOT NULL DEFAULT 0)",
     {{"address", false}, {"since", true}, {"wrong", true}, {"locked_until", true}}},
};

// One attempt: a count within its window grows, an older one starts again at now.
inline constexpr const char* kCountGuessSqlite =
    "INSERT INTO progress_guess (address, since, wrong) VALUES (?1, ?2, 1)"
    " ON CONFLICT (address) DO UPDATE SET"
    " wrong = CASE WHEN since > ?2 - ?3 THEN wrong + 1 ELSE 1 END,"
    " since = CASE WHEN since > ?2 - ?3 THEN since ELSE ?2 END"
    " RETURNING wrong";
// The columns are qualified because PostgreSQL finds a bare name ambiguous here between the stored
// row and the proposed one. Both CASE tests see the row as it was before the update. With a window
// of 60 and since at 1000, an attempt at 1059 grows the count (1000 > 999), while one at 1060 sets
// it to 1 and since to 1060.
inline constexpr const char* kCountGuessPostgres =
    "INSERT INTO progress_guess (address, since, wrong) VALUES ($1, $2, 1)"
    " ON CONFLICT (address) DO UPDATE SET"
    " wrong = CASE WHEN progress_guess.since > $2 - $3 THEN progress_guess.wrong + 1 ELSE 1 END,"
    " since = CASE WHEN progress_guess.since > $2 - $3 THEN progress_guess.since ELSE $2 END"
    " RETURNING wrong";

// An empty list, as for a table that does not exist, fails on the size. Case is ignored in names
// and types.
inline bool SameShape(const std::vector<Column>& found, const Table& table) {
  if (found.size() != table.columns.size()) return false;
  auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
  };
  for (size_t i = 0; i < found.size(); ++i) {
    std::string type = lower(found[i].type);
    // SQLite declares whole numbers as INTEGER and PostgreSQL as BIGINT; either is accepted, so
    // one column list serves both. A type other than these and text fails, even where the name
    // matches.
    bool whole = type == "integer" || type == "bigint";
    if (lower(found[i].name) != table.columns[i].first || (!whole && type != "text") ||
        whole != table.columns[i].second)
      return false;
  }
  return true;
}

inline std::string ShapeError(const Table& table) {
  return std::string("the table ") + table.name + " has another shape than lumo-server's (made by something else?)";
}

}  // namespace server
