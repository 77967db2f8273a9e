#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace server {

// What one request head may take. Every byte is the client's, so each part is bounded before it is
// kept, and the whole head is too.
struct HeadLimits {
  size_t requestLine = 8 * 1024;  // longer: 414
  size_t headerLine = 8 * 1024;   // one field line longer: 431
  size_t headerCount = 100;       // more field lines: 431
  size_t head = 16 * 1024;        // the request line and every field line together: 431
};

struct HeaderField {
  std::string_view name;
  std::string_view value;  // without the blanks around it
};

// One parsed request head. The views point into the bytes it was parsed from.
struct HttpRequest {
  std::string_view method;
  std::string_view target;  // as sent
  std::string_view path;    // the target's path: the absolute form's authority taken off
  int minorVersion = 1;     // HTTP/1.x
  std::vector<HeaderField> headers;
  bool keepAlive = true;
  bool hasBody = false;         // a Content-Length above 0 or a Transfer-Encoding
  uint64_t contentLength = 0;   // as announced
  bool lengthByChunks = false;  // a Transfer-Encoding: the length only the chunks tell
  // Set by the server for the router: the body (once all of it came, for a route that takes one)
  // and the client's address.
  std::string_view body;
  std::string_view peer;

  // The value of the first field of that name (case-insensitive), if any.
  std::optional<std::string_view> Header(std::string_view name) const;
  size_t HeaderCount(std::string_view name) const;
};

struct ParsedHead {
  enum class State { Incomplete, Complete, Error } state = State::Incomplete;
  // Complete: the bytes the head took, its blank line included. Error: the status to answer.
  size_t consumed = 0;
  int status = 0;
  HttpRequest request;
};

// Parses the head at the start of bytes. Incomplete while the blank line that ends it has not come,
// unless what came already breaks a limit or the syntax. Lines end in CRLF or a bare LF.
ParsedHead ParseRequestHead(std::string_view bytes, const HeadLimits& limits);

// A Range field against a body of size bytes. None: no usable range (absent, malformed, several
// ranges or another unit), so the whole body is sent. Unsatisfiable: 416.
struct ByteRange {
  enum class Kind { None, Single, Unsatisfiable } kind = Kind::None;
  uint64_t first = 0;
  uint64_t last = 0;  // inclusive, always below size
};
ByteRange ParseRange(std::string_view value, uint64_t size);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// Whether a comma-separated field value lists token (case-insensitive), as Connection does.
bool ListsToken(std::string_view list, std::string_view token);

}  // namespace server
