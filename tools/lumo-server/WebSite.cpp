#include "tools/lumo-server/WebSite.h"

#include <fstream>
#include <regex>
#include <sstream>

#include "engine/core/Md5.h"

namespace server {
namespace {

constexpr const char* kRevalidate = "no-cache";
constexpr const char* kForGood = "public, max-age=31536000, immutable";
// The whole site is read into memory: a folder far larger than a build's is a mistake.
constexpr uintmax_t kMostSiteBytes = uintmax_t{1} << 30;

bool EndsWith(std::string_view text, std::string_view end) { return text.ends_with(end); }

// A name that changes with its content: 32 hex digits (a level package) or a ".HEX." part of
// 16 or more.
bool NamedByContent(const std::string& path) {
  static const std::regex kDigest(R"((^|/)[0-9a-f]{32}$|\.[0-9a-f]{16,}\.[A-Za-z0-9]+$)");
  return std::regex_search(path, kDigest);
}

bool AcceptsGzip(const HttpRequest& request) {
  for (const HeaderField& field : request.headers) {
    if (field.name.size() != 15 || !std::equal(field.name.begin(), field.name.end(), "accept-encoding",
                                               [](char a, char b) { return std::tolower(a) == b; }))
      continue;
    std::string value(field.value);
    for (char& c : value) c = char(std::tolower(c));
    size_t at = value.find("gzip");
    // "gzip;q=0" refuses it.
    if (at != std::string::npos && value.compare(at + 4, 4, ";q=0") != 0) return true;
  }
  return false;
}

bool NoneMatch(const HttpRequest& request, const std::string& etag) {
  for (const HeaderField& field : request.headers) {
    std::string name(field.name);
    for (char& c : name) c = char(std::tolower(c));
    if (name != "if-none-match") continue;
    if (field.value.find(etag) != std::string_view::npos || field.value == "*") return true;
  }
  return false;
}

}  // namespace

std::string WebSite::ContentType(const std::string& name) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".css", "text/css; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
  };
  for (auto [end, type] : kTypes)
    if (EndsWith(name, end)) return type;
  return "application/octet-stream";
}

std::unique_ptr<WebSite> WebSite::Load(const std::filesystem::path& dir, std::string& error) {
  auto site = std::unique_ptr<WebSite>(new WebSite);
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    error = dir.string() + " is not a folder";
    return nullptr;
  }
  uintmax_t total = 0;
  std::map<std::string, std::string> read;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec)) {
    // Only the site's own regular files: a link could lead anywhere on this machine.
    if (it->is_symlink() || !it->is_regular_file()) continue;
    total += it->file_size();
    if (total > kMostSiteBytes) {
      error = dir.string() + " holds more than 1 GiB: no site of ours";
      return nullptr;
    }
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
      error = "cannot read " + it->path().string();
      return nullptr;
    }
    read["/" + it->path().lexically_relative(dir).generic_string()] = std::move(bytes).str();
  }
  if (ec) {
    error = "cannot list " + dir.string() + ": " + ec.message();
    return nullptr;
  }
  for (auto& [path, bytes] : read) {
    if (path.ends_with(".gz") && read.contains(path.substr(0, path.size() - 3))) continue;
    File file;
    file.etag = "\"" + engine::Md5Hex(bytes).substr(0, 20) + "\"";
    file.bytes = std::make_shared<const std::string>(bytes);
    if (auto gz = read.find(path + ".gz"); gz != read.end())
      file.gzipped = std::make_shared<const std::string>(gz->second);
    site->files_.emplace(path, std::move(file));
  }
  return site;
}

std::optional<HttpResponse> WebSite::Respond(const HttpRequest& request) const {
  std::string path(request.path.substr(0, request.path.find('?')));
  if (path.ends_with("/")) path += "index.html";
  auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  const File& file = it->second;
  if (request.method != "GET" && request.method != "HEAD") {
    HttpResponse refused = HttpResponse::Empty(405);
    refused.headers.emplace_back("Allow", "GET, HEAD");
    return refused;
  }
  bool gzip = file.gzipped && AcceptsGzip(request);
  std::string etag = gzip ? file.etag.substr(0, file.etag.size() - 1) + "-gz\"" : file.etag;
  HttpResponse response;
  response.headers.emplace_back("Cache-Control", NamedByContent(path) ? kForGood : kRevalidate);
  response.headers.emplace_back("ETag", etag);
  if (file.gzipped) response.headers.emplace_back("Vary", "Accept-Encoding");
  if (NoneMatch(request, etag)) {
    response.status = 304;
    response.noContentLength = true;
    return response;
  }
  response.headers.emplace_back("Content-Type", ContentType(path));
  if (gzip) response.headers.emplace_back("Content-Encoding", "gzip");
  response.body = gzip ? file.gzipped : file.bytes;
  response.length = response.body->size();
  response.omitBody = request.method == "HEAD";
  return response;
}

}  // namespace server
