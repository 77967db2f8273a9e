/*
 * Checks first-open reports at three levels: CheckFirstOpen judging a bare request target, Tracker
 * recording devices and wording the JSON answer, and ContentServer passing tracker paths on over
 * HTTP. The helpers build a report, sign it and encode it as a target. A fault is put in either
 * before signing, so that the signature is right and another rule must refuse it, or by editing
 * the finished text, so that the signature no longer fits. Records are checked both in a live
 * tracker and after reopening its folder.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <string>
#include <vector>

#include "protocol/FirstOpenQuery.h"
#include "server/TempFolder.h"
#include "tools/lumo-server/ContentServer.h"
#include "tools/lumo-server/Tracker.h"

using server::Tracker;

namespace {

const std::string kApp = "lumo-palabras";
const std::set<std::string, std::less<>> kApps = {kApp};

// The seven fields of a valid report, still unsigned. An empty or overlong deviceId can be passed
// to break just that field.
protocol::QueryParams Report(const std::string& deviceId = "3f2a9c1e-77b4-4d1a-9e2f-5c6d7e8f9a0b") {
  return {{"country", "ES"},
          {"device_id", deviceId},
          {"device_model", "PC (Q35)"},
          {"os_version", "Linux 6.1 x86_64"},
          {"platform", "ANDROID"},
          {"rd", "1393551804"},
          {"version", "1.0.0"}};
}

std::string Target(const protocol::QueryParams& params, const std::string& appId = kApp) {
  return "/tracker/firstopen/" + appId + "?" + protocol::WireQuery(params);
}

// Signs the plain values first and encodes them afterwards, so the signature covers "PC (Q35)" and
// not its percent-encoded form.
std::string Signed(const protocol::QueryParams& params = Report(), const std::string& appId = kApp) {
  return Target(protocol::SignFirstOpen(params, appId), appId);
}

// Changes the first match only. A missing match fails the test, since an unchanged target would
// otherwise be checked in place of the broken one.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

TEST(TrackerCheckTest, ASignedReportIsAcceptedWithItsValuesDecoded) {
  auto check = server::CheckFirstOpen(Signed(), kApps);
  ASSERT_EQ(check.status, server::kAccepted) << check.reason;
  EXPECT_EQ(check.appId, kApp);
  EXPECT_EQ(check.params.at("device_model"), "PC (Q35)");
  auto att = Report();
  // The one field that may be there or not: the report is accepted above without it and here with
  // it.
  att["track_type"] = "ATT";
  EXPECT_EQ(server::CheckFirstOpen(Signed(att), kApps).status, server::kAccepted);
}

TEST(TrackerCheckTest, RefusalsSayWhy) {
  const std::string good = Signed();
  // The field is removed before signing, so the signature is right for what is left and the
  // missing field is the only reason to refuse.
  auto unsignedReport = Report();
  unsignedReport.erase("version");
  auto extra = Report();
  // Makes seventeen fields before the signature is added, all short, so that it is their number
  // and not the target's length that is too large.
  for (int i = 0; i < 10; ++i) extra["x" + std::to_string(i)] = "1";
  struct Case {
    std::string target;
    int status;
  };
  // Among the malformed ones, a second country is refused instead of one value winning. So is a
  // pair named "lumo-", the first five characters of the application id, which goes into the
  // signed text but must not come with the request. The byte cases need valid UTF-8 after
  // decoding: %C3 followed by "C" is a two-byte character cut short.
  const Case cases[] = {
      {Replace(good, "device_id=3f2a", "device_id=3f2b"), server::kBadSignature},
      {Replace(good, "rd=1393551804", "rd=1393551805"), server::kBadSignature},
      {Replace(good, "&version=1.0.0", "&version=1.0.1"), server::kBadSignature},
      {Replace(good, "sign=", "sign=f"), server::kBadSignature},
      {Signed(Report(), "lumo-otra"), server::kUnknownApp},  // its five characters match, the id does not
      {Replace(good, "lumo-palabras?", "LUMO-palabras?"), server::kUnknownApp},
      {Signed(unsignedReport), server::kMissingField},
      {Signed(Report("")), server::kMissingField},
      {Replace(good, "&sign=", "&signature="), server::kMissingField},
      {"/tracker/firstopen/" + kApp, server::kMissingField},
      {good + "&" + std::string(2100, 'a') + "=1", server::kTooLarge},
      {Signed(extra), server::kTooLarge},
      {Signed(Report(std::string(300, 'd'))), server::kTooLarge},
      {good + "&country=FR", server::kMalformed},
      {good + "&lumo-=1393551804", server::kMalformed},
      {good + "&flag", server::kMalformed},
      {good + "&=1", server::kMalformed},
      {Replace(good, "device_model=PC", "device_model=%G0"), server::kMalformed},
      {Replace(good, "device_model=PC", "device_model=P%00C"), server::kMalformed},
      {Replace(good, "device_model=PC", "device_model=P%C3C"), server::kMalformed},      // a lead byte alone
      {Replace(good, "device_model=PC", "device_model=%C0%AF"), server::kMalformed},     // an overlong "/"
      {Replace(good, "device_model=PC", "device_model=%ED%A0%80"), server::kMalformed},  // a surrogate
      {Replace(good, "country=ES", "coun%FFtry=ES"), server::kMalformed},
      {"/tracker/firstopen/lumo-palabras%?a=1", server::kUnknownApp},
      {"/tracker/lastopen/" + kApp + "?a=1", server::kNotFound},
  };
  for (const auto& c : cases) {
    auto check = server::CheckFirstOpen(c.target, kApps);
    EXPECT_EQ(check.status, c.status) << c.target.substr(0, 200) << " -> " << check.reason;
    // The reason is what gets logged and returned, so a refusal without one would leave nothing to
    // go by.
    EXPECT_FALSE(check.reason.empty());
  }
}

TEST(TrackerCheckTest, ApplicationIdsMustBeUrlSafeAndLongEnoughToSign) {
  // Five characters is the shortest id allowed, as that many go into the signature: "abcde" passes
  // and "abcd" does not. Letters outside ASCII are refused too.
  for (const char* good : {"lumo-palabras", "abcde", "A.b_c~d-e"}) EXPECT_TRUE(server::ValidTrackerAppId(good)) << good;
  for (const char* bad : {"", "abcd", "lumo palabras", "lumo/es", "lumo?es", "ñandú"})
    EXPECT_FALSE(server::ValidTrackerAppId(bad)) << bad;
  TempFolder folder;
  std::string error;
  // One bad id keeps the whole tracker from opening, and the error quotes it so that the setting
  // can be found.
  EXPECT_EQ(Tracker::Open({.dir = folder.path, .appIds = {"bad id"}}, nullptr, error), nullptr);
  EXPECT_NE(error.find("bad id"), std::string::npos) << error;
}

TEST(TrackerTest, EachDeviceIsRecordedOnceAndARepeatIsAcceptedAgain) {
  TempFolder folder;
  std::vector<std::string> lines;
  std::string error;
  {
    // Lives in an inner block so that the tracker is destroyed, and lets go of its database,
    // before the same folder is opened again below.
    auto tracker = Tracker::Open(
        {.dir = folder.path, .appIds = {kApp}}, [&](std::string_view line) { lines.emplace_back(line); }, error);
    ASSERT_NE(tracker, nullptr) << error;
    auto answer = tracker->Handle(Signed());
    EXPECT_EQ(answer.httpStatus, 200);
    EXPECT_EQ(answer.body, R"({"status":0,"msg":""})");
    // A client that missed the first answer may send again, so a repeat gets the same success. It
    // raises the report count to 2 and leaves the device count at 1.
    EXPECT_EQ(tracker->Handle(Signed()).body, R"({"status":0,"msg":""})");
    EXPECT_EQ(tracker->RecordedDevices(kApp), 1);
    EXPECT_EQ(tracker->Reports(kApp, "3f2a9c1e-77b4-4d1a-9e2f-5c6d7e8f9a0b"), 2);

    // Signed for "other" and then renamed, so the signature belongs to another device id. Neither
    // count may change, and the refusal is the only line logged so far: the accepted reports wrote
    // none.
    auto refused = tracker->Handle(Replace(Signed(Report("other")), "device_id=other", "device_id=another"));
    EXPECT_EQ(refused.httpStatus, 400);
    EXPECT_EQ(refused.body, R"({"status":1,"msg":"bad sign"})");
    EXPECT_EQ(tracker->RecordedDevices(kApp), 1);
    EXPECT_EQ(tracker->Reports(kApp, "another"), 0);
    EXPECT_EQ(lines, std::vector<std::string>{"tracker: refused a first-open report: bad sign"});
    EXPECT_EQ(tracker->Handle("/tracker/ping").body, R"({"status":0,"msg":""})");
    EXPECT_EQ(tracker->Handle("/tracker/nothing").httpStatus, 404);
  }
  // The records outlive the server.
  auto reopened = Tracker::Open({.dir = folder.path, .appIds = {kApp}}, nullptr, error);
  ASSERT_NE(reopened, nullptr) << error;
  EXPECT_EQ(reopened->RecordedDevices(kApp), 1);
  // Either file will do, since a write-ahead log can hold the records beside the main database
  // file.
  EXPECT_TRUE(std::filesystem::exists(folder.path / "tracker.db-wal") ||
              std::filesystem::exists(folder.path / "tracker.db"));
}

TEST(TrackerTest, ADamagedDatabaseIsLeftAloneAndTheTrackerDoesNotStart) {
  TempFolder folder;
  // 8192 bytes of "x" are no database header, so opening must fail. The bytes are compared
  // afterwards because the file may be an owner's damaged records, which must not be replaced by a
  // new empty database.
  const std::string junk(8192, 'x');
  folder.Write("tracker.db", junk);
  std::string error;
  EXPECT_EQ(Tracker::Open({.dir = folder.path, .appIds = {kApp}}, nullptr, error), nullptr);
  EXPECT_NE(error.find("tracker.db"), std::string::npos) << error;
  std::ifstream in(folder.path / "tracker.db", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), junk);
}

TEST(TrackerTest, TheContentServerAnswersTrackerPathsOnlyWithATracker) {
  TempFolder folder;
  std::string error;
  // Opened without a folder, the tracker still records, as the device count below shows.
  auto tracker = Tracker::Open({.appIds = {kApp}}, nullptr, error);
  ASSERT_NE(tracker, nullptr) << error;
  auto quiet = [](std::string_view) {};
  // The server is given a plain pointer, so the tracker is declared before it and outlives it.
  server::ContentServer with({.dir = folder.path, .port = 0, .tracker = tracker.get()}, quiet);
  server::ContentServer without({.dir = folder.path, .port = 0}, quiet);
  ASSERT_TRUE(with.Start());
  ASSERT_TRUE(without.Start());

  httplib::Client client("127.0.0.1", with.Port());
  auto accepted = client.Get(Signed());
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->status, 200);
  EXPECT_EQ(accepted->body, R"({"status":0,"msg":""})");
  EXPECT_EQ(accepted->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(accepted->get_header_value("Cache-Control"), "no-store");
  EXPECT_EQ(tracker->RecordedDevices(kApp), 1);
  // The same signed target with another method: 405 shows that the path is known but that only GET
  // reports an opening.
  auto head = client.Head(Signed());
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 405);
  auto post = client.Post(Signed(), "", "text/plain");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 405);

  httplib::Client plain("127.0.0.1", without.Port());
  // Without a tracker the very target accepted above is an unknown path.
  auto missing = plain.Get(Signed());
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  with.Stop();
  without.Stop();
}

TEST(TrackerTest, OnlyATargetTooLongIsAnswered414) {
  std::string error;
  auto tracker = Tracker::Open({.appIds = {kApp}}, nullptr, error);
  ASSERT_NE(tracker, nullptr) << error;
  auto extra = Report();
  for (int i = 0; i < 10; ++i) extra["x" + std::to_string(i)] = "1";
  // All three bodies carry status 4, the tracker's own code for too large. The HTTP status tells
  // them apart: 414 speaks of the target's length alone, which the 2100-character name exceeds, so
  // the other two get 400.
  const std::pair<std::string, int> cases[] = {
      {Signed() + "&" + std::string(2100, 'a') + "=1", 414},
      {Signed(extra), 400},                          // too many fields in a short request
      {Signed(Report(std::string(300, 'd'))), 400},  // one field too long
  };
  for (const auto& [target, http] : cases) {
    auto answer = tracker->Handle(target);
    EXPECT_EQ(answer.httpStatus, http) << target.substr(0, 80);
    EXPECT_NE(answer.body.find("\"status\":4"), std::string::npos) << answer.body;
  }
}
