/*
 * Feeds literal bytes to ParseRequestHead and ParseRange and compares the returned structs, with
 * no socket involved. A head comes back as Complete with a filled request and the count of bytes
 * used, as Incomplete when more bytes are needed, or as Error with the HTTP status to answer.
 * ParseRange turns a Range value and a body size into a single range, an unsatisfiable one or
 * none. The tests share no state, and the larger ones loop over a table and print the failing
 * input.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/lumo-server/HttpRequest.h"

using server::ByteRange;
using server::HeadLimits;
using server::ParsedHead;
using server::ParseRange;
using server::ParseRequestHead;

namespace {

using State = ParsedHead::State;

TEST(HttpRequest, ParsesAHeadAndWhatFollowsIt) {
  const std::string bytes =
      "GET /lumo_es/assets_network/x?y HTTP/1.1\r\nHost: a\r\nIf-None-Match:  \"t\" \r\nrange: bytes=0-1\r\n\r\nGET "
      "/next";
  ParsedHead parsed = ParseRequestHead(bytes, {});
  ASSERT_EQ(parsed.state, State::Complete) << parsed.status;
  // consumed stops just past the blank line, so the next pipelined request can be parsed from
  // there; the unfinished GET /next does not disturb the first head.
  EXPECT_EQ(bytes.substr(parsed.consumed), "GET /next");
  const auto& request = parsed.request;
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/lumo_es/assets_network/x?y");
  // The query stays in path; an absolute target, further down, loses just its scheme and
  // authority.
  EXPECT_EQ(request.path, request.target);
  // Names match in any letter case, and the blanks around a value are dropped while its quotes
  // stay.
  EXPECT_EQ(request.Header("if-none-match"), "\"t\"");
  EXPECT_EQ(request.Header("Range"), "bytes=0-1");
  EXPECT_TRUE(request.keepAlive);
  EXPECT_FALSE(request.hasBody);

  ParsedHead lf = ParseRequestHead("\r\nHEAD /x HTTP/1.0\nConnection: keep-alive\n\n", {});
  ASSERT_EQ(lf.state, State::Complete) << "bare LF line ends, and a blank line before the request";
  EXPECT_EQ(lf.request.minorVersion, 0);
  EXPECT_TRUE(lf.request.keepAlive);

  ParsedHead absolute = ParseRequestHead("GET http://cdn.example/lumo_es/a?b HTTP/1.1\r\nHost: x\r\n\r\n", {});
  ASSERT_EQ(absolute.state, State::Complete);
  EXPECT_EQ(absolute.request.path, "/lumo_es/a?b");
}

// Every form of Host a client may send, and a later HTTP/1 minor version read as 1.1.
TEST(HttpRequest, TakesEveryHostFormAndALaterMinorVersion) {
  // An empty value is accepted, whereas a 1.1 request without the field is refused; likewise "a:"
  // may leave its port empty, but "a:8x" is refused.
  for (std::string host :
       {"", "a", "cdn.example:8642", "127.0.0.1", "[::1]:80", "[v1.fe]", "a%2Db!$&'()*+,;=-._~", "a:"}) {
    ParsedHead parsed = ParseRequestHead("GET /x HTTP/1.1\r\nHost: " + host + "\r\n\r\n", {});
    EXPECT_EQ(parsed.state, State::Complete) << host;
  }
  ParsedHead later = ParseRequestHead("GET /x HTTP/1.2\r\nHost: a\r\n\r\n", {});
  ASSERT_EQ(later.state, State::Complete);
  EXPECT_EQ(later.request.minorVersion, 1);
  EXPECT_TRUE(later.request.keepAlive);
}

TEST(HttpRequest, WaitsForTheWholeHead) {
  const std::string head = "GET /x HTTP/1.1\r\nHost: a\r\n\r\n";
  // Each proper prefix is tried, from the empty one to 27 of the 28 bytes. That last one ends in a
  // CR whose LF may still come, so it must not count as a lone CR.
  for (size_t cut = 0; cut < head.size(); ++cut) {
    EXPECT_EQ(ParseRequestHead(head.substr(0, cut), {}).state, State::Incomplete) << cut;
  }
}

TEST(HttpRequest, RefusesWhatIsNotARequest) {
  struct Case {
    std::string bytes;
    int status;
  };
  // An unsupported major version gives 505, the other rows 400. The row with a NUL passes its
  // length, 30, since a string built from the bare literal would end at the NUL and lose the rest
  // of the head.
  const Case kCases[] = {
      {"GET /x\r\n\r\n", 400},
      {"GET  /x HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      {"GET /x HTTP/1.1 \r\nHost: a\r\n\r\n", 400},
      {"G(T /x HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      {"GET /a\x1b[2J HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      {"GET /\xc3\xb1 HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      {"GET x HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      {"GET http:///x HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      {"GET /x HTTP/2.0\r\nHost: a\r\n\r\n", 505},
      {"GET /x HTTX/1.1\r\nHost: a\r\n\r\n", 400},
      {"GET /x HTTP/1.1\r\n\r\n", 400},                        // no Host
      {"GET /x HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},  // two
      {"GET /x HTTP/1.1\r\nHost: a b\r\n\r\n", 400},           // not a host name
      {"GET /x HTTP/1.1\r\nHost: a/b\r\n\r\n", 400},
      {"GET /x HTTP/1.1\r\nHost: u@a\r\n\r\n", 400},
      {"GET /x HTTP/1.1\r\nHost: a:8x\r\n\r\n", 400},
      {"GET /x HTTP/1.1\r\nHost: a%4\r\n\r\n", 400},
      {"GET /x HTTP/1.1\r\nHost: [::1\r\n\r\n", 400},
      {"GET /x HTTP/1.1\r\nHost: [::1]x\r\n\r\n", 400},
      {"GET /x HTTP/1.0\r\nHost: \xc3\xb1\r\n\r\n", 400},
      {"GET /x HTTP/1.1\r\nHost: a\r\n folded\r\n\r\n", 400},           // obsolete folding
      {"GET /x HTTP/1.1\r\nHost : a\r\n\r\n", 400},                     // blank before the colon
      {"GET /x HTTP/1.1\r\nHost a\r\n\r\n", 400},                       // no colon
      {"GET /x HTTP/1.1\r\nHost: a\rb\r\n\r\n", 400},                   // a lone CR
      {std::string("GET /x HTTP/1.1\r\nHost: a\0b\r\n\r\n", 30), 400},  // a NUL
      {"GET /x HTTP/1.1\r\nHost: a\r\nContent-Length: 1x\r\n\r\n", 400},
      {"GET /x HTTP/1.1\r\nHost: a\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
  };
  for (const auto& [bytes, status] : kCases) {
    ParsedHead parsed = ParseRequestHead(bytes, {});
    EXPECT_EQ(parsed.state, State::Error) << bytes;
    EXPECT_EQ(parsed.status, status) << bytes;
  }
}

TEST(HttpRequest, NotesABodyAndTheEndOfTheConnection) {
  struct Case {
    std::string fields;
    bool hasBody;
    bool keepAlive;
  };
  // A length too large for 64 bits still means a body, while zero means none. In a Connection list
  // Close wins over keep-alive, whatever its letter case.
  const Case kCases[] = {
      {"Content-Length: 0\r\n", false, true},
      {"Content-Length: 5\r\n", true, true},
      {"Content-Length: 99999999999999999999999\r\n", true, true},
      {"Transfer-Encoding: chunked\r\n", true, true},
      {"Connection: keep-alive, Close\r\n", false, false},
  };
  for (const auto& [fields, hasBody, keepAlive] : kCases) {
    ParsedHead parsed = ParseRequestHead("POST /x HTTP/1.1\r\nHost: a\r\n" + fields + "\r\n", {});
    ASSERT_EQ(parsed.state, State::Complete) << fields;
    EXPECT_EQ(parsed.request.hasBody, hasBody) << fields;
    EXPECT_EQ(parsed.request.keepAlive, keepAlive) << fields;
  }
  EXPECT_FALSE(ParseRequestHead("GET /x HTTP/1.0\r\n\r\n", {}).request.keepAlive);
}

// Each limit holds while the head is still coming: a client streaming without end is refused once
// it passes one, not when it stops.
TEST(HttpRequest, RefusesAHeadPastItsLimits) {
  // The sizes let one limit trip at a time. With 80 letters the request line is 5 + 80 + 9 = 94
  // bytes and fits in 100; with 90 it is 104 and gives 414. Host counts as a header too, so with
  // A, B and C there are four against a limit of three.
  HeadLimits limits{.requestLine = 100, .headerLine = 50, .headerCount = 3, .head = 300};
  const std::string start = "GET /x HTTP/1.1\r\nHost: a\r\n";
  struct Case {
    std::string bytes;
    int status;  // 0: still incomplete
  };
  const Case kCases[] = {
      {"GET /" + std::string(200, 'a'), 414},
      {"GET /" + std::string(90, 'a') + " HTTP/1.1\r\n", 414},
      {"GET /" + std::string(80, 'a') + " HTTP/1.1\r\n", 0},
      {start + "X: " + std::string(60, 'b'), 431},
      {start + "X: " + std::string(40, 'b') + "\r\n", 0},
      {start + "A: 1\r\nB: 2\r\nC: 3\r\n", 431},
      {start + "A: 1\r\nB: 2\r\n", 0},
      {std::string(400, '\n'), 431},
  };
  for (const auto& [bytes, status] : kCases) {
    ParsedHead parsed = ParseRequestHead(bytes, limits);
    // Status 0 selects the expected state and is also what an incomplete head must report.
    EXPECT_EQ(parsed.state, status ? State::Error : State::Incomplete) << bytes;
    EXPECT_EQ(parsed.status, status) << bytes;
  }
  std::string manyShortLines = "GET /x HTTP/1.1\r\n";
  while (manyShortLines.size() < 400) manyShortLines += "A:\r\n";
  // Raising headerCount to 1000 leaves the total size as the limit to trip: 96 lines of 4 bytes
  // after the 17 of the request line make 401, past 300.
  EXPECT_EQ(ParseRequestHead(manyShortLines, {.headerCount = 1000, .head = 300}).status, 431) << "the whole head";
}

TEST(HttpRequest, ClampsARangeToTheBodyOrFindsItUnsatisfiable) {
  using Kind = ByteRange::Kind;
  struct Case {
    std::string value;
    uint64_t size;
    Kind kind;
    uint64_t first, last;
  };
  // Both bounds are inclusive: a suffix of 30 on 100 bytes runs from 100 - 30 = 70 to 99. A
  // 23-digit number exceeds 64 bits and must not wrap round: as an end it is clamped to 99, as a
  // start it is unsatisfiable. A start equal to the size is already past the last byte.
  const Case kCases[] = {
      {"bytes=10-19", 100, Kind::Single, 10, 19},
      {"bytes=0-3000000", 53248, Kind::Single, 0, 53247},  // past the end: clamped
      {"bytes=90-", 100, Kind::Single, 90, 99},
      {"bytes=99-99", 100, Kind::Single, 99, 99},
      {"bytes=-30", 100, Kind::Single, 70, 99},
      {"bytes=-300", 100, Kind::Single, 0, 99},
      {"BYTES=1-2", 100, Kind::Single, 1, 2},
      {"bytes=0-99999999999999999999999", 100, Kind::Single, 0, 99},
      {"bytes=100-", 100, Kind::Unsatisfiable, 0, 0},
      {"bytes=62348-", 53248, Kind::Unsatisfiable, 0, 0},
      {"bytes=99999999999999999999999-", 100, Kind::Unsatisfiable, 0, 0},
      {"bytes=-0", 100, Kind::Unsatisfiable, 0, 0},
      {"bytes=0-", 0, Kind::Unsatisfiable, 0, 0},
      {"bytes=-5", 0, Kind::Unsatisfiable, 0, 0},
      // Not a usable range: the whole body.
      {"bytes=20-10", 100, Kind::None, 0, 0},
      {"bytes=0-1,5-6", 100, Kind::None, 0, 0},
      {"bytes=-", 100, Kind::None, 0, 0},
      {"bytes=a-b", 100, Kind::None, 0, 0},
      {"bytes=+1-2", 100, Kind::None, 0, 0},
      {"bytes=1--2", 100, Kind::None, 0, 0},
      {"items=1-2", 100, Kind::None, 0, 0},
      {"", 100, Kind::None, 0, 0},
  };
  for (const auto& [value, size, kind, first, last] : kCases) {
    ByteRange range = ParseRange(value, size);
    EXPECT_EQ(range.kind, kind) << value << " of " << size;
    // The zeros in the other rows are fillers, so bounds are compared for a single range alone.
    if (kind != Kind::Single) continue;
    EXPECT_EQ(range.first, first) << value;
    EXPECT_EQ(range.last, last) << value;
  }
}

}  // namespace
