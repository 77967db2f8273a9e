// lumo-server's request handling on raw bytes: the heads in the input one after another, as a
// pipelining client would send them, each answered as the server answers it (package lookup,
// If-None-Match, ranges, path handlers), and every answer checked to stay within its body.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "tools/lumo-server/ContentServer.h"
#include "tools/lumo-server/HttpRequest.h"

namespace {

constexpr const char* kName = "0123456789abcdef0123456789abcdef";

// A folder with one package of 1,000 bytes, an empty one, and a link out of the folder.
server::ContentServer& Server() {
  static server::ContentServer* contentServer = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumo-fuzz-server-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    std::filesystem::path dir = pattern;
    std::string bytes(1000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131);
    std::ofstream(dir / kName, std::ios::binary) << bytes;
    std::ofstream(dir / "00000000000000000000000000000000", std::ios::binary);
    std::error_code ec;
    std::filesystem::create_symlink("/etc/passwd", dir / "11111111111111111111111111111111", ec);
    auto* made = new server::ContentServer({.dir = dir}, [](std::string_view) {});
    made->AddGetHandler("/tracker/firstopen/", [](std::string_view target) {
      return server::ContentServer::Reply{200, std::string(target.substr(0, 64))};
    });
    return made;
  }();
  return *contentServer;
}

void Check(const server::HttpResponse& response) {
  if (response.status < 100 || response.status > 599) std::abort();
  if (response.deferred) {
    Check(response.deferred());
    return;
  }
  uint64_t size = response.body ? response.body->size() : response.file ? response.file->Size() : 0;
  if ((response.body || response.file) && (response.offset > size || response.length > size - response.offset)) {
    std::abort();  // an answer past the end of its bytes
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  server::HeadLimits limits;
  for (int requests = 0; requests < 64 && !bytes.empty(); ++requests) {
    server::ParsedHead parsed = server::ParseRequestHead(bytes, limits);
    if (parsed.state != server::ParsedHead::State::Complete) break;
    if (parsed.consumed == 0 || parsed.consumed > bytes.size()) std::abort();
    Check(Server().Respond(parsed.request));
    // The range parser against sizes where its arithmetic turns: empty, one byte, the largest.
    if (auto range = parsed.request.Header("Range")) {
      for (uint64_t body : {uint64_t{0}, uint64_t{1}, uint64_t{1000}, UINT64_MAX}) {
        server::ByteRange parsedRange = server::ParseRange(*range, body);
        if (parsedRange.kind == server::ByteRange::Kind::Single &&
            (parsedRange.first > parsedRange.last || parsedRange.last >= body)) {
          std::abort();
        }
      }
    }
    bytes.remove_prefix(parsed.consumed);
  }
  return 0;
}
