#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tools/lumo-server/HttpRequest.h"
#include "tools/lumo-server/HttpServer.h"

namespace server {

// The browser build's site (scripts/build-web's build-web/site), served beside the packages and
// the tracker from one origin. Every regular file of the folder is read once at start; a request
// can name nothing else, whatever its path holds. A client that accepts gzip gets the file's
// precompressed NAME.gz where the site has one. The page and the service worker are revalidated
// on each load, the other files by their entity tag, and files whose name carries their content's
// digest (the level packages) are cached for good.
class WebSite {
 public:
  static std::unique_ptr<WebSite> Load(const std::filesystem::path& dir, std::string& error);

  // The answer to a GET or HEAD of request.path; nullopt when the site has no such file.
  std::optional<HttpResponse> Respond(const HttpRequest& request) const;
  size_t FileCount() const { return files_.size(); }

  // The type a file's name announces ("application/wasm" for NAME.wasm).
  static std::string ContentType(const std::string& name);

 private:
  struct File {
    std::shared_ptr<const std::string> bytes;
    std::shared_ptr<const std::string> gzipped;  // null when the site has no NAME.gz
    std::string etag;
  };
  std::map<std::string, File, std::less<>> files_;  // by path below the site, "/index.html"
};

}  // namespace server
