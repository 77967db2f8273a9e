// lumo-server: serves a folder of level packages to the game over HTTP, records the game's
// first-open reports and carries a player's progress from one device to another.
#include <signal.h>
#include <sys/resource.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tools/lumo-server/ContentServer.h"
#include "tools/lumo-server/CreditsFiles.h"
#include "tools/lumo-server/ProgressTransfers.h"
#include "tools/lumo-server/Records.h"
#include "tools/lumo-server/Tracker.h"
#include "tools/lumo-server/WebSite.h"

namespace {

constexpr const char* kUsage =
    "usage: lumo-server --dir DIR [--port N] [--host ADDRESS] [--tracker-dir DIR | --db URL] [--tracker-app ID]...\n"
    "                   [--web DIR]\n"
    "  --dir DIR          the folder of level packages, served at /lumo_es/assets_network/NAME, with\n"
    "                     the art's credits at /lumo_es/credits.txt and its licences at\n"
    "                     /lumo_es/licences/NAME.txt\n"
    "  --port N           the port (default: 8642; 0 picks a free one, named in the start line)\n"
    "  --host ADDRESS     the address to listen on (default: 127.0.0.1; 0.0.0.0 serves every interface)\n"
    "  --tracker-dir DIR  also records first-open reports, in DIR/tracker.db (SQLite, WAL):\n"
    "                     GET /tracker/firstopen/ID?QUERY checks the query's signature and records its\n"
    "                     device once, answering {\"status\":0,\"msg\":\"\"} or a non-zero status with\n"
    "                     the reason; GET /tracker/ping answers status 0 (the game's network probe).\n"
    "                     It also carries progress between devices: POST /progress (a progress document,\n"
    "                     256 KB at most) answers {\"code\":\"...\"}; GET /progress/CODE answers the\n"
    "                     document once within 7 days (404 for a wrong code; 20 wrong codes in a\n"
    "                     minute from one address are answered 429 for 10 minutes, and so are\n"
    "                     uploads past 10 in an hour)\n"
    "  --db URL           keeps those records in PostgreSQL instead (postgresql://USER:PASSWORD@HOST/DB),\n"
    "                     so that several servers share them\n"
    "  --trusted-proxy ADDRESS\n"
    "                     a proxy in front of the server (repeatable): what comes through it counts as\n"
    "                     from the address it appends to X-Forwarded-For (the counts of codes and uploads)\n"
    "  --tracker-app ID   an application id the tracker accepts, 5 to 64 of letters, digits and -._~\n"
    "                     (repeatable; default: lumo-palabras)\n"
    "  --web DIR          also serves the browser build's site (build-web/site) at /, from memory: gzip\n"
    "                     where the client takes it, revalidation for the page, long caching for packages\n"
    "  --help             show this text\n"
    "One line per request goes to standard output; SIGINT or SIGTERM stops the server.\n"
    "Limits: a request line of 8 KiB (414), a header line of 8 KiB, 100 header lines and 16 KiB of head\n"
    "(431), 10 s from a request's first byte to its end (408), 10 s for a next request on a kept-alive\n"
    "connection and 10 s without progress for an answer; a request body is refused (413) but on POST\n"
    "/progress, which takes one of a known length. Connections are\n"
    "held without a thread each, as many as the limit of open files allows (raised to its hard limit);\n"
    "past that, the one waiting longest for a request is closed.\n";

// Used only when no --tracker-app is given: naming an id replaces this one rather than adding to
// it.
constexpr const char* kDefaultTrackerApp = "lumo-palabras";

struct Arguments {
  server::ContentServer::Options options;
  std::filesystem::path trackerDir;
  std::string database;
  std::vector<std::string> trackerApps;
  std::filesystem::path webDir;
  bool help = false;
};

// The whole text must be the number: "80a" stops from_chars before the end, and "+80", " 80" and
// an empty string fail at once. "-1" parses but falls outside the range, and a value too big for
// int comes back as an error.
std::optional<int> ParsePort(std::string_view text) {
  int port = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) return std::nullopt;
  return port;
}

std::optional<Arguments> Parse(int argc, char** argv, std::string& error) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      arguments.help = true;
      continue;
    }
    if (arg != "--dir" && arg != "--port" && arg != "--host" && arg != "--tracker-dir" && arg != "--tracker-app" &&
        arg != "--db" && arg != "--trusted-proxy" && arg != "--web") {
      error = "unknown option: " + std::string(arg);
      return std::nullopt;
    }
    if (i + 1 >= argc) {
      error = std::string(arg) + " needs a value";
      return std::nullopt;
    }
    std::string_view value = argv[++i];
    if (arg == "--dir") {
      arguments.options.dir = value;
    } else if (arg == "--tracker-dir") {
      arguments.trackerDir = value;
    } else if (arg == "--trusted-proxy") {
      arguments.options.trustedProxies.emplace_back(value);
    } else if (arg == "--db") {
      arguments.database = value;
    } else if (arg == "--web") {
      arguments.webDir = value;
    } else if (arg == "--tracker-app") {
      arguments.trackerApps.emplace_back(value);
    } else if (arg == "--host") {
      arguments.options.host = value;
    } else if (auto port = ParsePort(value)) {
      arguments.options.port = *port;
    } else {
      error = "--port needs a whole number from 0 to 65535";
      return std::nullopt;
    }
  }
  if (!arguments.help && arguments.options.dir.empty()) {
    error = "--dir is needed";
    return std::nullopt;
  }
  bool records = !arguments.trackerDir.empty() || !arguments.database.empty();
  if (!arguments.help && !records && !arguments.trackerApps.empty()) {
    error = "--tracker-app needs --tracker-dir or --db";
    return std::nullopt;
  }
  if (!arguments.help && !arguments.trackerDir.empty() && !arguments.database.empty()) {
    error = "--tracker-dir and --db are two places for the same records: give one";
    return std::nullopt;
  }
  if (!arguments.database.empty() && !server::IsPostgresUrl(arguments.database)) {
    error = "--db needs a postgresql:// URL";
    return std::nullopt;
  }
  if (arguments.trackerApps.empty()) arguments.trackerApps.emplace_back(kDefaultTrackerApp);
  return arguments;
}

std::string Address(const std::string& host, int port) {
  bool ipv6 = host.find(':') != std::string::npos;
  return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto arguments = Parse(argc, argv, error);
  if (!arguments) {
    std::fprintf(stderr, "lumo-server: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (arguments->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  auto& options = arguments->options;
  std::error_code notFolder;
  if (!std::filesystem::is_directory(options.dir, notFolder)) {
    std::fprintf(stderr, "lumo-server: %s is not a folder\n", options.dir.c_str());
    return 1;
  }
  auto logLine = [](std::string_view line) {
    flockfile(stdout);  // one locked line: lines never interleave
    fwrite_unlocked(line.data(), 1, line.size(), stdout);
    putc_unlocked('\n', stdout);
    funlockfile(stdout);
  };
  std::shared_ptr<server::Records> records;
  std::string recordsPlace;
  if (!arguments->database.empty()) {
    records = server::OpenPostgresRecords(arguments->database, error);
    recordsPlace = "PostgreSQL at " + server::RedactedUrl(arguments->database);
  } else if (!arguments->trackerDir.empty()) {
    records = server::OpenSqliteRecords(arguments->trackerDir, error);
    recordsPlace = (std::filesystem::absolute(arguments->trackerDir).lexically_normal() / "tracker.db").string();
  }
  std::unique_ptr<server::Tracker> tracker;
  std::unique_ptr<server::ProgressTransfers> transfers;
  if (!recordsPlace.empty()) {
    if (records)
      tracker = server::Tracker::Open({.appIds = arguments->trackerApps, .records = records}, logLine, error);
    if (!tracker) {
      std::fprintf(stderr, "lumo-server: the tracker cannot start: %s\n", error.c_str());
      return 1;
    }
    options.tracker = tracker.get();
    transfers = std::make_unique<server::ProgressTransfers>(records, server::ProgressTransfers::Options{}, logLine);
  }

  std::unique_ptr<server::WebSite> site;
  if (!arguments->webDir.empty()) {
    site = server::WebSite::Load(arguments->webDir, error);
    if (!site) {
      std::fprintf(stderr, "lumo-server: the site cannot be served: %s\n", error.c_str());
      return 1;
    }
    options.site = site.get();
  }

  // A log on a pipe whose reader went away must not end the server.
  std::signal(SIGPIPE, SIG_IGN);

  // Each connection is an open file: as many as the system lets this process have.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  // SIGINT and SIGTERM are taken by sigtimedwait below. Blocked before any thread starts, so that
  // every thread inherits the mask and none is interrupted.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // The log is buffered and flushed once a second, so that writing it never holds a request up.
  static char logBuffer[1 << 16];
  std::setvbuf(stdout, logBuffer, _IOFBF, sizeof logBuffer);
  server::ContentServer contentServer(options, logLine);
  if (transfers) transfers->Serve(contentServer);
  server::AddCreditsRoutes(contentServer, options.dir);
  if (!contentServer.Start()) {
    std::fprintf(stderr, "lumo-server: cannot listen on %s (in use, or not an address of this machine)\n",
                 Address(options.host, options.port).c_str());
    return 1;
  }
  std::printf("lumo-server: serving %s at %s/lumo_es/assets_network/\n",
              std::filesystem::absolute(options.dir, notFolder).lexically_normal().c_str(),
              Address(options.host, contentServer.Port()).c_str());
  if (site) {
    std::printf("lumo-server: serving the site %s (%zu files) at %s/\n",
                std::filesystem::absolute(arguments->webDir, notFolder).lexically_normal().c_str(), site->FileCount(),
                Address(options.host, contentServer.Port()).c_str());
  }
  if (tracker) {
    std::printf("lumo-server: recording first-open reports in %s at %s/tracker/firstopen/\n", recordsPlace.c_str(),
                Address(options.host, contentServer.Port()).c_str());
    std::printf("lumo-server: carrying progress at %s/progress\n", Address(options.host, contentServer.Port()).c_str());
  }
  std::fflush(stdout);

  const timespec oneSecond{1, 0};
  int signal;
  while ((signal = sigtimedwait(&stopSignals, nullptr, &oneSecond)) < 0) std::fflush(stdout);
  std::printf("lumo-server: stopping on %s\n", strsignal(signal));
  contentServer.Stop();
  std::fflush(stdout);
  return 0;
}
