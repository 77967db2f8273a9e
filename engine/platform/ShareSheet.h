#pragma once

#include <string>
#include <vector>

namespace engine {

// Hands a picture of the current screen to the platform's sharing, with a message and a subject
// (the title where the target has one, as a mail does).
// What became of a share, so that the game can tell the player where a share went when no
// platform sheet shows it.
enum class ShareOutcome {
  Handed,  // the platform's share sheet took it and shows it
  Saved,   // the picture was saved in the data folder and the message copied
  Failed,
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  // fileName names the picture (a level id, say); the implementation makes it safe.
  virtual ShareOutcome ShareScreenshot(const std::string& fileName, const std::string& message,
                                       const std::string& subject) = 0;
};

// Remembers each request: tests, and runs that share nothing.
class RecordingShareSheet : public ShareSheet {
 public:
  struct Request {
    std::string fileName, message, subject;
    friend bool operator==(const Request&, const Request&) = default;
  };
  ShareOutcome ShareScreenshot(const std::string& fileName, const std::string& message,
                               const std::string& subject) override {
    requests_.push_back({fileName, message, subject});
    return ShareOutcome::Handed;
  }
  const std::vector<Request>& Requests() const { return requests_; }

 private:
  std::vector<Request> requests_;
};

}  // namespace engine
