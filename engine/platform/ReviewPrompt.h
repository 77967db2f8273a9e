#pragma once

#include <functional>
#include <optional>

namespace engine {

// The player's answer to the store review prompt.
enum class ReviewAnswer { Refuse = 0, Postpone = 1, Feedback = 2, Rate = 3 };

// The platform's store review prompt. It keeps its own limits (a delay after install,
// cooling-off days, a yearly cap) and remembers when it has been disabled.
class ReviewPrompt {
 public:
  using AnswerCallback = std::function<void(ReviewAnswer)>;

  virtual ~ReviewPrompt() = default;
  // Whether a rating may be requested now.
  virtual bool CanRequestRating() = 0;
  // Asks the player with the prompt's default content; onAnswer receives the answer. A request
  // the limits refuse shows nothing and never answers.
  virtual void RequestRating(AnswerCallback onAnswer) = 0;
  // No prompt ever again.
  virtual void DisableRatingRequests() = 0;
};

// A prompt for tests: `allowed` says whether it may ask, each request is counted and receives
// `next` as its answer when one is set.
class ScriptedReviewPrompt : public ReviewPrompt {
 public:
  bool allowed = true, disabled = false;
  std::optional<ReviewAnswer> next;
  int requests = 0;

  bool CanRequestRating() override { return allowed && !disabled; }
  void RequestRating(AnswerCallback onAnswer) override {
    ++requests;
    if (!next) return;
    ReviewAnswer answer = *next;
    next.reset();
    if (onAnswer) onAnswer(answer);
  }
  void DisableRatingRequests() override { disabled = true; }
};

}  // namespace engine
