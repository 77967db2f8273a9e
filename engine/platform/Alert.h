#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {

// The platform's native alert: a title, a message and one OK that closes it.
class Alert {
 public:
  virtual ~Alert() = default;
  virtual void Show(const std::string& title, const std::string& message) = 0;
};

// Logs and remembers each alert: tests, and runs with no alert dialog on screen.
class RecordingAlert : public Alert {
 public:
  struct Entry {
    std::string title, message;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  void Show(const std::string& title, const std::string& message) override;
  const std::vector<Entry>& Shown() const { return shown_; }
  std::vector<Entry> TakeShown() { return std::exchange(shown_, {}); }

 private:
  std::vector<Entry> shown_;
};

}  // namespace engine
