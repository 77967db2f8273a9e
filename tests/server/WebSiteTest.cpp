/*
 * Loads a small folder into a WebSite and puts requests to Respond directly, with no socket
 * between. An empty result means the site has nothing under that path, which differs from an
 * answer that refuses, such as 405. The last test places the site in a ContentServer to see that
 * pages, packages and unknown paths stay apart.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "server/TempFolder.h"
#include "tools/lumo-server/ContentServer.h"
#include "tools/lumo-server/WebSite.h"

namespace {

using server::HttpRequest;
using server::HttpResponse;
using server::WebSite;

// Compares names exactly, case included, and gives an empty string for an absent field, so a test
// for "not empty" also proves that the field is there.
std::string HeaderOf(const HttpResponse& response, std::string_view name) {
  for (const auto& [field, value] : response.headers)
    if (field == name) return value;
  return "";
}

std::string BodyOf(const HttpResponse& response) { return response.body ? *response.body : ""; }

class WebSiteTest : public ::testing::Test {
 protected:
  // Done here and not in a constructor because ASSERT_TRUE returns from its function, which a
  // constructor does not allow.
  void SetUp() override {
    folder.Write("index.html", "<!doctype html>page");
    folder.Write("index.html.gz", "gzipped page");
    // The length is passed because the text begins with a zero byte, at which a plain C string
    // would end.
    folder.Write("lumo.wasm", std::string("\0asm", 4));
    folder.Write("built/levels/0123456789abcdef0123456789abcdef", "package");
    std::string error;
    site = WebSite::Load(folder.path, error);
    ASSERT_TRUE(site) << error;
  }

  std::optional<HttpResponse> Get(std::string_view path, std::vector<server::HeaderField> headers = {},
                                  std::string_view method = "GET") {
    HttpRequest request;
    request.method = method;
    request.target = request.path = path;
    request.headers = std::move(headers);
    return site->Respond(request);
  }

  TempFolder folder;
  std::unique_ptr<WebSite> site;
};

TEST_F(WebSiteTest, ServesEachFileWithItsTypeAndCaching) {
  // Pages and the program keep their names when they change, so they must be asked for again; the
  // package under its long hexadecimal name may be kept for a year.
  struct Case {
    std::string path, type, caching;
  } cases[] = {
      {"/", "text/html; charset=utf-8", "no-cache"},
      {"/index.html", "text/html; charset=utf-8", "no-cache"},
      {"/lumo.wasm", "application/wasm", "no-cache"},
      {"/built/levels/0123456789abcdef0123456789abcdef", "application/octet-stream",
       "public, max-age=31536000, immutable"},
  };
  for (const auto& c : cases) {
    auto response = Get(c.path);
    ASSERT_TRUE(response) << c.path;
    EXPECT_EQ(response->status, 200) << c.path;
    EXPECT_EQ(HeaderOf(*response, "Content-Type"), c.type) << c.path;
    EXPECT_EQ(HeaderOf(*response, "Cache-Control"), c.caching) << c.path;
    EXPECT_FALSE(HeaderOf(*response, "ETag").empty()) << c.path;
  }
  EXPECT_EQ(BodyOf(*Get("/lumo.wasm")), std::string("\0asm", 4));
}

TEST_F(WebSiteTest, SendsThePrecompressedCopyOnlyToAClientThatTakesGzip) {
  auto plain = Get("/index.html");
  auto gzip = Get("/index.html", {{"Accept-Encoding", "br, gzip"}});
  // A lower-case field name must match too, and q=0 means that the client does not accept gzip,
  // though the word is there.
  auto refused = Get("/index.html", {{"accept-encoding", "gzip;q=0"}});
  EXPECT_EQ(BodyOf(*plain), "<!doctype html>page");
  EXPECT_EQ(BodyOf(*gzip), "gzipped page");
  EXPECT_EQ(HeaderOf(*gzip, "Content-Encoding"), "gzip");
  EXPECT_EQ(HeaderOf(*gzip, "Vary"), "Accept-Encoding");
  // The two forms differ in bytes, so a shared tag could let a cache confirm the wrong one.
  EXPECT_NE(HeaderOf(*gzip, "ETag"), HeaderOf(*plain, "ETag"));
  EXPECT_EQ(BodyOf(*refused), "<!doctype html>page");
  EXPECT_FALSE(Get("/index.html.gz")) << "the copy is no file of its own";
}

TEST_F(WebSiteTest, RevalidationOfAnUnchangedFileIsNotModified) {
  std::string etag = HeaderOf(*Get("/lumo.wasm"), "ETag");
  auto again = Get("/lumo.wasm", {{"If-None-Match", etag}});
  EXPECT_EQ(again->status, 304);
  EXPECT_FALSE(again->body);
  EXPECT_EQ(Get("/lumo.wasm", {{"If-None-Match", "\"other\""}})->status, 200);
}

TEST_F(WebSiteTest, NamesNothingOutsideItsOwnFiles) {
  std::filesystem::create_symlink("/etc/passwd", folder.path / "passwd");
  std::string error;
  // Loaded again because the link did not exist when SetUp read the folder; the old site could not
  // have shown that links are left out.
  site = WebSite::Load(folder.path, error);
  ASSERT_TRUE(site) << error;
  for (std::string path : {"/passwd", "/../index.html", "/built/../index.html", "/built/", "/nothing", "index.html",
                           "/index.html/", "/%2e%2e/index.html"})
    EXPECT_FALSE(Get(path)) << path;
  // The path exists, so this is an answer and not an empty result.
  EXPECT_EQ(Get("/index.html", {}, "POST")->status, 405);
  EXPECT_TRUE(Get("/index.html", {}, "HEAD")->omitBody);
}

TEST_F(WebSiteTest, AMissingFolderIsRefused) {
  std::string error;
  EXPECT_FALSE(WebSite::Load(folder.path / "none", error));
  EXPECT_NE(error.find("is not a folder"), std::string::npos);
}

TEST_F(WebSiteTest, TheContentServerAnswersTheSiteBesideItsPackages) {
  TempFolder packages;
  packages.Write("0123456789abcdef0123456789abcdef", "a package");
  // Never started: Respond is called directly. The site is lent by pointer and belongs to the
  // fixture.
  server::ContentServer content({.dir = packages.path, .site = site.get()}, [](std::string_view) {});
  HttpRequest request;
  request.method = "GET";
  request.target = request.path = "/";
  EXPECT_EQ(BodyOf(content.Respond(request)), "<!doctype html>page");
  request.target = request.path = "/lumo_es/assets_network/0123456789abcdef0123456789abcdef";
  HttpResponse package = content.Respond(request);
  EXPECT_EQ(package.status, 200);
  EXPECT_EQ(package.length, 9u) << "the package's own bytes, not a page";
  request.target = request.path = "/nothing";
  EXPECT_EQ(content.Respond(request).status, 404);
}

}  // namespace
