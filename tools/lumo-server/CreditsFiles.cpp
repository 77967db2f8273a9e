/*
 * Maps a request target to a text file under one folder and reads it afresh for each request.
 * AddCreditsRoutes gives both prefixes the same handler, and CreditsReply then judges the whole
 * target. A refused name and an unreadable file end in the same 404.
 */
#include "tools/lumo-server/CreditsFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace server {
namespace {

constexpr std::string_view kCredits = "/lumo_es/credits.txt";
constexpr std::string_view kLicences = "/lumo_es/licences/";
constexpr std::uintmax_t kMaxBytes = 1 << 20;

// A licence file's name: no path of any kind can be made of these characters.
bool IsLicenceName(std::string_view name) {
  bool characters = std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
  });
  // The length is tested before name[0], which an empty name lacks: "a.txt" (5) passes, ".txt" (4)
  // does not.
  return characters && name.size() <= 128 && name.size() > 4 && name.ends_with(".txt") && name[0] != '.';
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& file) {
  std::error_code ec;
  // A failed file_size returns the largest uintmax_t, so the limit already refuses it; exactly
  // 1048576 bytes still pass.
  if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > kMaxBytes || ec)
    return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

ContentServer::Reply CreditsReply(const std::filesystem::path& dir, std::string_view target) {
  std::optional<std::filesystem::path> file;
  if (target == kCredits) {
    file = dir / "credits.txt";
  } else if (target.starts_with(kLicences) && IsLicenceName(target.substr(kLicences.size()))) {
    file = dir / "licences" / std::string(target.substr(kLicences.size()));
  }
  std::optional<std::string> body = file ? ReadSmallFile(*file) : std::nullopt;
  if (!body) return {404, "not found\n", "text/plain; charset=utf-8"};
  return {200, std::move(*body), "text/plain; charset=utf-8"};
}

void AddCreditsRoutes(ContentServer& server, const std::filesystem::path& dir) {
  // Copies dir, since the handler outlives this call.
  auto handler = [dir](std::string_view target) { return CreditsReply(dir, target); };
  // Routes match by prefix, so "/lumo_es/credits.txt?x" also arrives here and fails the exact
  // comparison in CreditsReply.
  server.AddGetHandler(std::string(kCredits), handler);
  server.AddGetHandler(std::string(kLicences), handler);
}

}  // namespace server
