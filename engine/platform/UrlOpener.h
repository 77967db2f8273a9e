#pragma once

#include <string>
#include <vector>

namespace engine {

// Hands a URL to the platform: a web page, a store page, a "mailto:" link for the mail
// application. Whether anything can open it is the platform's business.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False when the platform refused the URL or had nothing to open it with.
  virtual bool Open(const std::string& url) = 0;
};

// Logs and remembers each URL without opening it: tests and headless runs, which must never
// start a browser or a mail client.
class RecordingUrlOpener : public UrlOpener {
 public:
  bool Open(const std::string& url) override;
  const std::vector<std::string>& Opened() const { return opened_; }

 private:
  std::vector<std::string> opened_;
};

}  // namespace engine
