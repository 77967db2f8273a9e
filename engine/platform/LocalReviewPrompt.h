#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Settings.h"
#include "engine/platform/JsonStateFile.h"
#include "engine/platform/ReviewPrompt.h"

namespace engine {

// When the review prompt may come.
struct ReviewLimits {
  int daysAfterInstall = 3;  // before the first prompt
  int coolingOffDays = 30;   // between two prompts
  int promptsPerYear = 3;    // at most, in any 365 days

  // The "review" object of the settings; a missing or malformed value keeps its default.
  static ReviewLimits From(const Settings& settings);
};

// The store review prompt of a machine without a store: it keeps the limits itself, asks through
// an in-game dialog (onAsk, answered with Answer) and remembers when it first ran, when it asked
// and whether it was disabled in <data folder>/review/state.json. Times come from the engine's
// clock; create it once the runtime exists.
class LocalReviewPrompt : public ReviewPrompt {
 public:
  LocalReviewPrompt(const std::filesystem::path& dataFolder, ReviewLimits limits);
  // The installed prompt when it is a local one, otherwise null.
  static LocalReviewPrompt* Installed();

  bool CanRequestRating() override;
  void RequestRating(AnswerCallback onAnswer) override;
  void DisableRatingRequests() override;

  // Raised when the player is to be asked; the dialog then calls Answer.
  Event<> onAsk;
  bool Asking() const { return bool(pending_); }
  void Answer(ReviewAnswer answer);

  const std::filesystem::path& StateFile() const { return file_.Path(); }
  int64_t FirstSeen() const { return firstSeen_; }
  const std::vector<int64_t>& PromptTimes() const { return prompts_; }
  bool Disabled() const { return disabled_; }

 private:
  static int64_t now();
  // Why no prompt may come now, or null when one may.
  const char* refusal() const;
  void load();
  void save() const;

  ReviewLimits limits_;
  JsonStateFile file_;
  int64_t firstSeen_ = 0;         // Unix seconds
  std::vector<int64_t> prompts_;  // Unix seconds, oldest first
  bool disabled_ = false;
  AnswerCallback pending_;
};

}  // namespace engine
