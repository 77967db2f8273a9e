/*
 * Runs the tracker and the progress transfers on each storage back end with the same expectations.
 * Most tests call the handlers directly and move a clock held by the fixture, so weeks and rate
 * limits pass without waiting. Others go through HTTP, in this process or against two separate
 * server processes that share one set of records. Where a test is about what was stored, it lets
 * go of its own records and opens the place again, so the answer cannot come from memory.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "protocol/FirstOpenQuery.h"
#include "protocol/ProgressDocument.h"
#include "server/BackEnds.h"
#include "tools/lumo-server/ContentServer.h"
#include "tools/lumo-server/ProgressTransfers.h"
#include "tools/lumo-server/Tracker.h"

// Handed to posix_spawn, so a server process gets the environment of the test.
extern char** environ;

// The tracker and the progress transfers on each back end: the same behaviour on SQLite and on
// PostgreSQL.
namespace {

const std::string kApp = "lumo-palabras";
// Seconds, like the week below: a document posted at kStart expires at 1,790,604,800.
constexpr int64_t kStart = 1'790'000'000;
constexpr int64_t kWeek = 7 * 24 * 3600;

std::string Report(const std::string& deviceId) {
  protocol::QueryParams params = {{"country", "ES"},       {"device_id", deviceId}, {"device_model", "PC"},
                                  {"os_version", "Linux"}, {"platform", "ANDROID"}, {"rd", "42"},
                                  {"version", "1.0.0"}};
  return "/tracker/firstopen/" + kApp + "?" + protocol::WireQuery(protocol::SignFirstOpen(params, kApp));
}

// The coins tell documents apart. The tests build the same document again and compare it with the
// body served, so the text has to come back byte for byte.
std::string Document(int coins) {
  protocol::ProgressDocument document;
  document.ints = {{"game_diamond", coins}, {"current_levelid", 31}};
  document.strings = {{"game_saved_data_31", "{}"}};
  return protocol::WriteProgress(document);
}

// Gives an empty string when the body has no code. The pattern also accepts 0, 1, O and I, so that
// the check for those characters can fail.
std::string CodeIn(const std::string& body) {
  std::smatch match;
  return std::regex_search(body, match, std::regex(R"re("code":"([A-Z0-9]+)")re")) ? match[1].str() : "";
}

class RecordsTest : public testing::TestWithParam<BackEnd> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT(place);
    std::string error;
    records = place.Open(error);
    ASSERT_NE(records, nullptr) << error;
  }

  // The transfers read the fixture's clock at each call, so setting now moves time for them at
  // once. The clock is atomic because over HTTP the server's threads may read it. The result must
  // not outlive the fixture it points to.
  server::ProgressTransfers Transfers() {
    return server::ProgressTransfers(records, {.now = [this] { return now.load(); }}, nullptr);
  }

  // Declared before the records, so it is destroyed after them.
  RecordsPlace place{GetParam()};
  std::shared_ptr<server::Records> records;
  std::atomic<int64_t> now = kStart;
};

TEST_P(RecordsTest, TheTrackerRecordsEachDeviceOnceAndKeepsItAcrossARestart) {
  std::string error;
  {
    auto tracker = server::Tracker::Open({.appIds = {kApp}, .records = records}, nullptr, error);
    ASSERT_NE(tracker, nullptr) << error;
    EXPECT_EQ(tracker->Handle(Report("device-a")).httpStatus, 200);
    EXPECT_EQ(tracker->Handle(Report("device-a")).httpStatus, 200);
    EXPECT_EQ(tracker->Handle(Report("device-b")).httpStatus, 200);
    // Three reports from two devices: a repeat raises the device's count, not the number of
    // devices.
    EXPECT_EQ(tracker->RecordedDevices(kApp), 2);
    EXPECT_EQ(tracker->Reports(kApp, "device-a"), 2);
    EXPECT_EQ(tracker->Reports(kApp, "device-c"), 0);
  }
  // The tracker's share ended with its block and this drops the fixture's, so the counts below are
  // read from storage.
  records.reset();
  auto reopened = place.Open(error);
  ASSERT_NE(reopened, nullptr) << error;
  EXPECT_EQ(reopened->RecordedDevices(kApp), 2);
  EXPECT_EQ(reopened->Reports(kApp, "device-a"), 2);
}

TEST_P(RecordsTest, ATableOfAnotherShapeKeepsTheServerFromStarting) {
  // Lets go of the records before the table under them is replaced.
  records.reset();
  ASSERT_TRUE(place.Run("DROP TABLE first_open"));
  ASSERT_TRUE(place.Run("CREATE TABLE first_open (app_id TEXT, device_id TEXT, seen TEXT)"));
  ASSERT_TRUE(place.Run("INSERT INTO first_open VALUES ('someone', 'else', 'kept')"));
  std::string error;
  EXPECT_EQ(place.Open(error), nullptr);
  EXPECT_NE(error.find("first_open has another shape"), std::string::npos) << error;
  // Left as it was, for its owner.
  ASSERT_TRUE(place.Run("UPDATE first_open SET seen = 'still' WHERE seen = 'kept'"));
}

TEST_P(RecordsTest, ACodeServesItsDocumentOnceAsThePlayerTypesIt) {
  auto transfers = Transfers();
  auto posted = transfers.Post("/progress", Document(900), "10.0.0.1");
  ASSERT_EQ(posted.status, 200) << posted.body;
  std::string code = CodeIn(posted.body);
  ASSERT_EQ(code.size(), 10u) << posted.body;
  EXPECT_EQ(code.find_first_of("01OI"), std::string::npos) << code;
  EXPECT_NE(posted.body.find("\"expires\":" + std::to_string(kStart + kWeek)), std::string::npos);

  // A code K7M2PQX9RT is asked for as k7m2p-qx9rt, grouped as it is shown and in small letters.
  std::string typed = protocol::GroupedTransferCode(code);
  std::transform(typed.begin(), typed.end(), typed.begin(), ::tolower);
  auto got = transfers.Get("/progress/" + typed, "10.0.0.1");
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, Document(900));
  EXPECT_EQ(transfers.Get("/progress/" + code, "10.0.0.1").status, 404);  // spent

  // Two documents get two codes.
  std::string first = CodeIn(transfers.Post("/progress", Document(1), "10.0.0.1").body);
  std::string second = CodeIn(transfers.Post("/progress", Document(2), "10.0.0.1").body);
  EXPECT_NE(first, second);
  // Fetched in the opposite order to the uploads, so the code must choose the document and not its
  // age.
  EXPECT_EQ(transfers.Get("/progress/" + second, "10.0.0.1").body, Document(2));
  EXPECT_EQ(transfers.Get("/progress/" + first, "10.0.0.1").body, Document(1));
}

TEST_P(RecordsTest, WhatIsNotAProgressDocumentIsRefusedAndNothingKept) {
  auto transfers = Transfers();
  for (const std::string body : {"", "{}", "not json", R"({"format":"lumo-progress","version":9})"}) {
    auto posted = transfers.Post("/progress", body, "10.0.0.1");
    EXPECT_EQ(posted.status, 400) << body;
    EXPECT_EQ(CodeIn(posted.body), "");
  }
  // Shares its beginning with the real path and must not be taken for it.
  EXPECT_EQ(transfers.Post("/progressive", Document(1), "10.0.0.1").status, 404);
  // Ten weeks later any document kept would have expired and been counted here, so 0 means that
  // none was stored.
  EXPECT_EQ(records->DeleteExpired(kStart + 10 * kWeek, 60), 0);
}

TEST_P(RecordsTest, ADocumentExpiresAfterAWeekAndIsDeleted) {
  auto transfers = Transfers();
  std::string late = CodeIn(transfers.Post("/progress", Document(5), "10.0.0.1").body);
  std::string inTime = CodeIn(transfers.Post("/progress", Document(6), "10.0.0.1").body);
  // The last second in which a document is served; at kStart + kWeek itself it is already gone.
  now = kStart + kWeek - 1;
  EXPECT_EQ(transfers.Get("/progress/" + inTime, "10.0.0.1").status, 200);
  now = kStart + kWeek;
  EXPECT_EQ(transfers.Get("/progress/" + late, "10.0.0.1").status, 404);
  // Within a minute it is gone from the records too, not only hidden.
  now += 60;
  // This code belongs to nobody; the request is made so that the sweep runs.
  EXPECT_EQ(transfers.Get("/progress/ABCDEFGHJK", "10.0.0.1").status, 404);
  bool failed = true;
  // Asked with the time of the upload, when the document was still valid, so a miss means the row
  // is deleted and not just expired. failed starts as true to show that the call clears it: a miss
  // is no failure.
  EXPECT_FALSE(records->TakeTransfer(late, kStart, failed));
  EXPECT_FALSE(failed);
}

TEST_P(RecordsTest, AnAddressThatGuessesWrongTwentyTimesInAMinuteIsRefusedForAWhile) {
  auto transfers = Transfers();
  std::string code = CodeIn(transfers.Post("/progress", Document(7), "10.0.0.1").body);
  int notFound = 0, refused = 0;
  for (int guess = 0; guess < 1000; ++guess) {
    // The last two characters run from 10 to 89. Of the first twenty guesses, 10 to 29, twelve
    // contain a 0 or a 1 and can be no code, yet they must count like the others for exactly
    // twenty to get a 404.
    auto answer = transfers.Get("/progress/ABCDEFGH" + std::to_string(10 + guess % 80), "203.0.113.9");
    (answer.status == 404 ? notFound : answer.status == 429 ? refused : guess) += 1;
    if (answer.status == 429) {
      ASSERT_EQ(answer.headers.size(), 1u);
      EXPECT_EQ(answer.headers[0].first, "Retry-After");
    }
  }
  // An answer with any other status would have raised guess itself, and the two totals would no
  // longer add up to 1000.
  EXPECT_EQ(notFound, 20);
  EXPECT_EQ(refused, 980);
  // Even the right code, while it lasts; another address is not held up.
  EXPECT_EQ(transfers.Get("/progress/" + code, "203.0.113.9").status, 429);
  EXPECT_EQ(transfers.Get("/progress/ABCDEFGHJK", "198.51.100.4").status, 404);
  now += 600;
  // The refusal above did not spend the code: once the block is over the same address still gets
  // the document.
  EXPECT_EQ(transfers.Get("/progress/" + code, "203.0.113.9").status, 200);

  // Another server on the same records counts the same guesses.
  std::string error;
  auto elsewhere = place.Open(error);
  ASSERT_NE(elsewhere, nullptr) << error;
  server::ProgressTransfers other(elsewhere, {.now = [this] { return now.load(); }}, nullptr);
  // Ten rounds through two servers make twenty wrong guesses in the shared records, so the next
  // one is refused by either.
  for (int guess = 0; guess < 10; ++guess) {
    EXPECT_EQ(transfers.Get("/progress/ABCDEFGHJK", "198.51.100.8").status, 404);
    EXPECT_EQ(other.Get("/progress/ABCDEFGHJK", "198.51.100.8").status, 404);
  }
  EXPECT_EQ(other.Get("/progress/ABCDEFGHJK", "198.51.100.8").status, 429);
  EXPECT_EQ(transfers.Get("/progress/ABCDEFGHJK", "198.51.100.8").status, 429);

  // Twenty spread over more than a minute do not add up.
  for (int guess = 0; guess < 40; ++guess) {
    EXPECT_EQ(transfers.Get("/progress/ABCDEFGHJK", "192.0.2.7").status, 404) << guess;
    now += 4;
  }
}

TEST_P(RecordsTest, AnAddressThatUploadsTenDocumentsInAnHourIsRefusedUntilItEnds) {
  auto transfers = Transfers();
  for (int upload = 0; upload < 10; ++upload) {
    EXPECT_EQ(transfers.Post("/progress", "not a document", "203.0.113.9").status, 400) << "refused ones do not count";
    EXPECT_EQ(transfers.Post("/progress", Document(upload), "203.0.113.9").status, 200) << upload;
    now += 60;
  }
  auto refused = transfers.Post("/progress", Document(11), "203.0.113.9");
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(transfers.Post("/progress", Document(12), "198.51.100.4").status, 200);
  // Sweeps in between keep the count. The hour runs from the tenth upload, a minute ago.
  EXPECT_EQ(transfers.Get("/progress/ABCDEFGHJK", "192.0.2.1").status, 404);
  // The uploads were at 0, 60 and so on to 540 seconds, and the clock now stands at 600. The hour
  // from the tenth ends at 4140: 600 + 3539 is one second short of it, and the next second is
  // accepted.
  now += 3539;
  EXPECT_EQ(transfers.Post("/progress", Document(13), "203.0.113.9").status, 429);
  now += 1;
  EXPECT_EQ(transfers.Post("/progress", Document(14), "203.0.113.9").status, 200);
}

TEST_P(RecordsTest, OverHttpTheBodyIsBoundedAndTheAnswerNeverCached) {
  auto transfers = Transfers();
  // Declared after the transfers, so the server is gone before the object its routes call.
  server::ContentServer content({.dir = place.folder.path, .port = 0}, [](std::string_view) {});
  transfers.Serve(content);
  ASSERT_TRUE(content.Start());
  httplib::Client client("127.0.0.1", content.Port());
  auto posted = client.Post("/progress", Document(44), "application/json");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 200);
  EXPECT_EQ(posted->get_header_value("Cache-Control"), "no-store");
  auto got = client.Get("/progress/" + CodeIn(posted->body));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->body, Document(44));

  // One byte over the limit. Spaces are no document either, so 413 instead of 400 shows that the
  // size is judged first.
  auto large = client.Post("/progress", std::string(protocol::kMaxProgressBytes + 1, ' '), "application/json");
  ASSERT_TRUE(large);
  EXPECT_EQ(large->status, 413);
  auto put = client.Put("/progress", "", "application/json");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 405);
  EXPECT_EQ(put->get_header_value("Allow"), "POST");
  content.Stop();
}

// One lumo-server process, on a free port, with the records given.
class ServerProcess {
 public:
  // Starts the server and returns once it has named its port, or once its output ends. The port
  // stays 0 if the pipe fails or the server exits early, so a test must check Port before it
  // connects.
  ServerProcess(const std::filesystem::path& dir, const std::vector<std::string>& records) {
    std::vector<std::string> arguments = {LUMO_SERVER_EXE, "--dir", dir.string(), "--port", "0"};
    arguments.insert(arguments.end(), records.begin(), records.end());
    // Points into the strings of arguments, which must not change or go away before the spawn. The
    // null ends the list, as posix_spawn requires.
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int out[2];
    // Close-on-exec keeps the pipe ends out of other children, such as a second server. The copy
    // that dup2 makes as standard output does not have the flag and stays open in the child.
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end open, the reads below would never see the end of the output if
    // the server died.
    close(out[1]);
    // The start lines name the port; the log is flushed once a second.
    FILE* log = fdopen(out[0], "r");
    char line[1024];
    std::smatch match;
    while (port_ == 0 && std::fgets(line, sizeof line, log)) {
      std::string text = line;
      if (std::regex_search(text, match, std::regex(R"(carrying progress at http://127\.0\.0\.1:(\d+)/)")))
        port_ = std::stoi(match[1].str());
    }
    // Kept open while the server runs: with no reader left, its next write to standard output
    // would fail or end it with SIGPIPE.
    log_ = log;
  }
  ~ServerProcess() {
    // A pid of 0 would make kill signal the test's own process group. waitpid then reaps the
    // child, so it has ended before the folder is removed.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (log_) std::fclose(log_);
  }
  int Port() const { return port_; }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
  FILE* log_ = nullptr;
};

TEST_P(RecordsTest, TwoServersOnTheSameRecordsServeACodeMadeThroughTheOther) {
  records.reset();
  ServerProcess one(place.folder.path, place.ServerArguments());
  ServerProcess two(place.folder.path, place.ServerArguments());
  ASSERT_NE(one.Port(), 0);
  ASSERT_NE(two.Port(), 0);
  httplib::Client first("127.0.0.1", one.Port()), second("127.0.0.1", two.Port());
  auto posted = first.Post("/progress", Document(321), "application/json");
  ASSERT_TRUE(posted);
  ASSERT_EQ(posted->status, 200);
  auto got = second.Get("/progress/" + CodeIn(posted->body));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body, Document(321));
  // Taken through the second server, the code is spent on the first one too.
  auto again = first.Get("/progress/" + CodeIn(posted->body));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 404);
  // And the tracker's records too.
  auto reported = second.Get(Report("shared-device"));
  ASSERT_TRUE(reported);
  EXPECT_EQ(reported->status, 200);
  auto repeated = first.Get(Report("shared-device"));
  ASSERT_TRUE(repeated);
  EXPECT_EQ(repeated->status, 200);
  std::string error;
  // A third opening of the same records, hiding the fixture's, sees one report made through each
  // server.
  auto records = place.Open(error);
  ASSERT_NE(records, nullptr) << error;
  EXPECT_EQ(records->Reports(kApp, "shared-device"), 2);
}

// Runs each TEST_P above once for each back end, with BackEndName giving the suffix of the test's
// name.
INSTANTIATE_TEST_SUITE_P(BackEnds, RecordsTest, testing::Values(BackEnd::Sqlite, BackEnd::Postgres), BackEndName);

}  // namespace
