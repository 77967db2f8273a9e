#include "tools/lumo-server/HttpRequest.h"

#include <algorithm>

namespace server {
namespace {

// The characters of a token (a method or a field name).
bool IsTokenChar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return IsTokenChar(c); });
}

// A request target holds visible ASCII only: anything else is sent escaped.
bool IsTarget(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return c > ' ' && c < 0x7f; });
}

// A field value: visible characters, blanks and bytes above ASCII; never a control character.
bool IsFieldValue(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == '\t' || (c >= ' ' && c != 0x7f); });
}

std::string_view Trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits as a number, saturating: a position past any file stays past it instead of wrapping.
uint64_t Saturated(std::string_view digits) {
  uint64_t value = 0;
  for (char c : digits) {
    auto digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
    value = value * 10 + digit;
  }
  return value;
}

// The path of an absolute-form target (http://host/path?query), or nothing.
std::optional<std::string_view> AbsolutePath(std::string_view target) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (target.size() < scheme.size() || !EqualsIgnoringCase(target.substr(0, scheme.size()), scheme)) continue;
    std::string_view rest = target.substr(scheme.size());
    size_t slash = rest.find_first_of("/?");
    if (slash == 0) return std::nullopt;  // no authority
    if (slash == std::string_view::npos) return std::string_view("/");
    if (rest[slash] == '?') return std::nullopt;  // a query with no path: nothing here answers it
    return rest.substr(slash);
  }
  return std::nullopt;
}

ParsedHead Failed(int status) {
  ParsedHead parsed;
  parsed.state = ParsedHead::State::Error;
  parsed.status = status;
  return parsed;
}

// Parses "METHOD SP target SP HTTP/1.x"; 0 when sound, otherwise the status to answer.
int ParseRequestLine(std::string_view line, HttpRequest& request) {
  size_t first = line.find(' ');
  size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) return 400;
  request.method = line.substr(0, first);
  request.target = line.substr(first + 1, second - first - 1);
  std::string_view version = line.substr(second + 1);
  if (!IsToken(request.method) || !IsTarget(request.target)) return 400;
  if (version.size() != 8 || !version.starts_with("HTTP/") || version[6] != '.' || !AllDigits(version.substr(5, 1)) ||
      !AllDigits(version.substr(7, 1))) {
    return 400;
  }
  if (version[5] != '1') return 505;
  // A later minor version of HTTP/1 is read and answered as the highest one known here.
  request.minorVersion = std::min(version[7] - '0', 1);
  if (request.target.front() == '/' || request.target == "*") {
    request.path = request.target;
  } else if (auto path = AbsolutePath(request.target)) {
    request.path = *path;
  } else {
    return 400;
  }
  return 0;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// A Host value: empty, or a host and an optional port. The host is a bracketed IP literal or a name
// of unreserved characters, sub-delimiters and %XX escapes: never a blank, a slash or an '@'.
bool IsHostValue(std::string_view value) {
  if (value.empty()) return true;
  std::string_view port;
  if (value.front() == '[') {
    size_t close = value.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    std::string_view literal = value.substr(1, close - 1);
    auto isLiteralChar = [](char c) { return IsHexDigit(c) || c == ':' || c == '.' || c == 'v' || c == 'V'; };
    if (!std::all_of(literal.begin(), literal.end(), isLiteralChar)) return false;
    std::string_view rest = value.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return false;
    port = rest.empty() ? rest : rest.substr(1);
  } else {
    size_t colon = value.find(':');
    std::string_view name = value.substr(0, colon);
    port = colon == std::string_view::npos ? std::string_view() : value.substr(colon + 1);
    for (size_t i = 0; i < name.size(); ++i) {
      char c = name[i];
      if (c == '%') {
        if (i + 2 >= name.size() || !IsHexDigit(name[i + 1]) || !IsHexDigit(name[i + 2])) return false;
        i += 2;
        continue;
      }
      bool unreserved = (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '-' || c == '.' ||
                        c == '_' || c == '~';
      if (!unreserved && std::string_view("!$&'()*+,;=").find(c) == std::string_view::npos) return false;
    }
  }
  return port.empty() || AllDigits(port);
}

// The checks that need the whole head; 0 when sound.
int CheckFields(HttpRequest& request) {
  size_t hosts = request.HeaderCount("Host");
  if (hosts > 1 || (hosts == 0 && request.minorVersion == 1)) return 400;
  if (hosts == 1 && !IsHostValue(*request.Header("Host"))) return 400;

  std::optional<uint64_t> contentLength;
  for (const HeaderField& field : request.headers) {
    if (EqualsIgnoringCase(field.name, "Content-Length")) {
      if (!AllDigits(field.value)) return 400;
      uint64_t length = Saturated(field.value);
      if (contentLength && *contentLength != length) return 400;
      contentLength = length;
    } else if (EqualsIgnoringCase(field.name, "Transfer-Encoding")) {
      request.hasBody = true;
      request.lengthByChunks = true;
    }
  }
  if (contentLength && *contentLength > 0) request.hasBody = true;
  request.contentLength = contentLength.value_or(0);

  std::string_view connection;
  for (const HeaderField& field : request.headers) {
    if (!EqualsIgnoringCase(field.name, "Connection")) continue;
    if (ListsToken(field.value, "close")) request.keepAlive = false;
    if (request.minorVersion == 0 && ListsToken(field.value, "keep-alive")) connection = "keep-alive";
  }
  if (request.minorVersion == 0 && connection.empty()) request.keepAlive = false;
  return 0;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool ListsToken(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    size_t comma = list.find(',');
    if (EqualsIgnoringCase(Trimmed(list.substr(0, comma)), token)) return true;
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return false;
}

std::optional<std::string_view> HttpRequest::Header(std::string_view name) const {
  for (const HeaderField& field : headers) {
    if (EqualsIgnoringCase(field.name, name)) return field.value;
  }
  return std::nullopt;
}

size_t HttpRequest::HeaderCount(std::string_view name) const {
  return static_cast<size_t>(std::count_if(headers.begin(), headers.end(),
                                           [&](const HeaderField& f) { return EqualsIgnoringCase(f.name, name); }));
}

ParsedHead ParseRequestHead(std::string_view bytes, const HeadLimits& limits) {
  ParsedHead parsed;
  HttpRequest& request = parsed.request;
  bool sawRequestLine = false;
  size_t at = 0;
  while (true) {
    size_t newline = bytes.find('\n', at);
    size_t lineLimit = sawRequestLine ? limits.headerLine : limits.requestLine;
    int tooLong = sawRequestLine ? 431 : 414;
    if (newline == std::string_view::npos) {
      // What came of the line so far already breaks a limit: no need to wait for its end.
      if (bytes.size() - at > lineLimit + 1) return Failed(tooLong);
      if (bytes.size() > limits.head) return Failed(431);
      return parsed;
    }
    std::string_view line = bytes.substr(at, newline - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > lineLimit) return Failed(tooLong);
    if (newline + 1 > limits.head) return Failed(431);
    if (line.find('\r') != std::string_view::npos) return Failed(400);
    at = newline + 1;

    if (!sawRequestLine) {
      if (line.empty()) continue;  // blank lines before a request are skipped, within the head's bound
      if (int status = ParseRequestLine(line, request)) return Failed(status);
      sawRequestLine = true;
      continue;
    }
    if (line.empty()) break;
    // A line folded onto the one before is obsolete, and a way to hide a field from a proxy.
    if (line.front() == ' ' || line.front() == '\t') return Failed(400);
    if (request.headers.size() >= limits.headerCount) return Failed(431);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return Failed(400);
    HeaderField field{line.substr(0, colon), Trimmed(line.substr(colon + 1))};
    if (!IsToken(field.name) || !IsFieldValue(field.value)) return Failed(400);
    request.headers.push_back(field);
  }
  if (int status = CheckFields(request)) return Failed(status);
  parsed.state = ParsedHead::State::Complete;
  parsed.consumed = at;
  return parsed;
}

ByteRange ParseRange(std::string_view value, uint64_t size) {
  value = Trimmed(value);
  constexpr std::string_view kUnit = "bytes=";
  if (value.size() < kUnit.size() || !EqualsIgnoringCase(value.substr(0, kUnit.size()), kUnit)) return {};
  std::string_view set = Trimmed(value.substr(kUnit.size()));
  size_t dash = set.find('-');
  // Several ranges would need a multipart answer: the whole body serves them as well.
  if (dash == std::string_view::npos || set.find(',') != std::string_view::npos) return {};
  std::string_view from = set.substr(0, dash), to = set.substr(dash + 1);
  ByteRange range;
  if (from.empty()) {
    if (!AllDigits(to)) return {};
    uint64_t suffix = Saturated(to);
    if (suffix == 0 || size == 0) return {ByteRange::Kind::Unsatisfiable};
    range.first = size - std::min(suffix, size);
  } else {
    if (!AllDigits(from) || (!to.empty() && !AllDigits(to))) return {};
    range.first = Saturated(from);
    uint64_t last = to.empty() ? UINT64_MAX : Saturated(to);
    if (last < range.first) return {};
    if (range.first >= size) return {ByteRange::Kind::Unsatisfiable};
  }
  range.kind = ByteRange::Kind::Single;
  range.last = size - 1;
  if (!from.empty() && !to.empty()) range.last = std::min(Saturated(to), size - 1);
  return range;
}

}  // namespace server
