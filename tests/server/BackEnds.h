#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "server/TempFolder.h"
#include "tools/lumo-server/Records.h"

// The two places lumo-server keeps its records. The tests of the records run on both: SQLite in a
// fresh folder, and PostgreSQL in a fresh schema of the server named by LUMO_TEST_POSTGRESQL (the
// test command starts one; without it those cases are skipped).
enum class BackEnd { Sqlite, Postgres };

inline std::string BackEndName(const testing::TestParamInfo<BackEnd>& info) {
  return info.param == BackEnd::Sqlite ? "SQLite" : "PostgreSQL";
}

class RecordsPlace {
 public:
  explicit RecordsPlace(BackEnd backEnd) : backEnd_(backEnd) {
    if (backEnd_ != BackEnd::Postgres) return;
    const char* server = std::getenv("LUMO_TEST_POSTGRESQL");
    if (!server || !*server) return;
    static std::atomic<int> made = 0;
    schema_ = "t" + std::to_string(getpid()) + "_" + std::to_string(made++);
    if (!Exec(server, "CREATE SCHEMA " + schema_)) return;
    server_ = server;
    std::string separator = server_.find('?') == std::string::npos ? "?" : "&";
    url_ = server_ + separator + "options=-csearch_path%3D" + schema_;
  }
  ~RecordsPlace() {
    if (!server_.empty()) Exec(server_, "DROP SCHEMA " + schema_ + " CASCADE");
  }
  RecordsPlace(const RecordsPlace&) = delete;
  RecordsPlace& operator=(const RecordsPlace&) = delete;

  // False for PostgreSQL when no server was given: the test is then skipped.
  bool Available() const { return backEnd_ == BackEnd::Sqlite || !url_.empty(); }
  // Opens the records (again), as a server starting would.
  std::shared_ptr<server::Records> Open(std::string& error) const {
    if (backEnd_ == BackEnd::Sqlite) return server::OpenSqliteRecords(folder.path, error);
    return server::OpenPostgresRecords(url_, error);
  }
  // Runs SQL directly on the database, as someone else would.
  bool Run(const std::string& sql) const {
    if (backEnd_ == BackEnd::Postgres) return Exec(url_, sql);
    sqlite3* db = nullptr;
    bool done = sqlite3_open((folder.path / "tracker.db").c_str(), &db) == SQLITE_OK &&
                sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!done) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
    return done;
  }
  // lumo-server's options for these records.
  std::vector<std::string> ServerArguments() const {
    if (backEnd_ == BackEnd::Sqlite) return {"--tracker-dir", folder.path.string()};
    return {"--db", url_};
  }

  TempFolder folder;

 private:
  static bool Exec(const std::string& url, const std::string& sql) {
    PGconn* connection = PQconnectdb(url.c_str());
    bool done = false;
    if (PQstatus(connection) == CONNECTION_OK) {
      PGresult* result = PQexec(connection, sql.c_str());
      done = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
      if (!done) ADD_FAILURE() << sql << ": " << PQresultErrorMessage(result);
      PQclear(result);
    } else {
      ADD_FAILURE() << "no PostgreSQL at LUMO_TEST_POSTGRESQL: " << PQerrorMessage(connection);
    }
    PQfinish(connection);
    return done;
  }

  BackEnd backEnd_;
  std::string server_, schema_, url_;
};

#define SKIP_WITHOUT(place) \
  if (!(place).Available()) GTEST_SKIP() << "no PostgreSQL server: LUMO_TEST_POSTGRESQL is not set"
