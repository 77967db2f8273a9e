/*
 * Checks which request targets are answered with the credits and licence texts, first by calling
 * CreditsReply directly on a table of targets, then over HTTP through a ContentServer with the
 * routes added. Both tests read a temporary folder that the fixture fills afresh for each test,
 * including one file that must stay unreachable.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "TempFolder.h"
#include "tools/lumo-server/CreditsFiles.h"

namespace {

class CreditsFilesTest : public ::testing::Test {
 protected:
  CreditsFilesTest() {
    folder.Write("credits.txt", "Dibujos de las pistas\n");
    folder.Write("licences/LICENSE-CC-BY-4.0.txt", "Attribution 4.0 International\n");
    // This file exists on disk, so a 404 for a target that leads to it shows a refusal and not a
    // missing file.
    folder.Write("secret.txt", "not served\n");
  }
  TempFolder folder;
};

TEST_F(CreditsFilesTest, ServesTheCreditsAndLicencesAndNothingElse) {
  struct Case {
    const char* target;
    int status;
    std::string body;
  };
  // A query counts as part of the name: credits.txt?v=2 gets 404 although credits.txt is there.
  const Case kCases[] = {
      {"/lumo_es/credits.txt", 200, "Dibujos de las pistas\n"},
      {"/lumo_es/licences/LICENSE-CC-BY-4.0.txt", 200, "Attribution 4.0 International\n"},
      {"/lumo_es/licences/LICENSE-MIT.txt", 404, "not found\n"},  // not there
      {"/lumo_es/licences/../secret.txt", 404, "not found\n"},    // out of the folder
      {"/lumo_es/licences/..%2Fsecret.txt", 404, "not found\n"},
      {"/lumo_es/licences/.txt", 404, "not found\n"},
      {"/lumo_es/licences/", 404, "not found\n"},
      {"/lumo_es/licences/LICENSE-CC-BY-4.0.txt?x=1", 404, "not found\n"},
      {"/lumo_es/credits.txt.bak", 404, "not found\n"},
      {"/lumo_es/credits.txt?v=2", 404, "not found\n"},
  };
  for (const Case& test : kCases) {
    server::ContentServer::Reply reply = server::CreditsReply(folder.path, test.target);
    EXPECT_EQ(reply.status, test.status) << test.target;
    EXPECT_EQ(reply.body, test.body) << test.target;
    EXPECT_EQ(reply.contentType, "text/plain; charset=utf-8") << test.target;
  }
}

TEST_F(CreditsFilesTest, TheContentServerAnswersThemBesideThePackages) {
  // Port 0 has the system pick a free port, so Port() is read after Start.
  server::ContentServer contentServer({.dir = folder.path, .port = 0}, [](std::string_view) {});
  server::AddCreditsRoutes(contentServer, folder.path);
  ASSERT_TRUE(contentServer.Start());
  httplib::Client client("127.0.0.1", contentServer.Port());
  auto credits = client.Get("/lumo_es/credits.txt");
  // A failed request gives an empty result, so the test must end here before it is dereferenced.
  ASSERT_TRUE(credits);
  EXPECT_EQ(credits->status, 200);
  EXPECT_EQ(credits->body, "Dibujos de las pistas\n");
  EXPECT_EQ(credits->get_header_value("Content-Type"), "text/plain; charset=utf-8");
  auto outside = client.Get("/lumo_es/secret.txt");
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->status, 404);
  contentServer.Stop();
}

}  // namespace
