/*
 * Decides whether a review prompt may come, raises it and keeps its history on disk.
 * CanRequestRating and RequestRating share one test, refusal, which weighs the loaded state
 * against the limits and the clock. An accepted request is recorded first, then held in pending_
 * until Answer passes the player's choice on.
 */
#include "engine/platform/LocalReviewPrompt.h"

#include <algorithm>

#include "engine/core/JsonNumbers.h"
#include "engine/core/Log.h"
#include "engine/platform/Services.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {

constexpr int64_t kDay = 24 * 60 * 60;
constexpr int64_t kYear = 365 * kDay;

// The -1 given to Get as its default lands in the same error branch as a negative setting; zero is
// accepted and switches a waiting period off.
int LimitFrom(const Settings& settings, const char* key, int fallback) {
  if (!settings.Has(key)) return fallback;
  int value = settings.Get<int>(key, -1);
  if (value >= 0) return value;
  Log::Error(Log::Cat("review: the setting ", key, " is not a whole number of zero or more; using ", fallback));
  return fallback;
}

// Unix seconds from 1970 to beyond any clock this game meets (the year 36812): every
// difference of two of them fits in 64 bits, where INT64_MIN from a file would not.
constexpr int64_t kLatestTime = int64_t{1} << 40;

bool IsTime(const nlohmann::json& t) {
  auto seconds = JsonNumber<int64_t>(t);
  return t.is_number_integer() && seconds && *seconds >= 0 && *seconds <= kLatestTime;
}

// Only firstSeen is required; load supplies defaults for the other two, but a wrong type in either
// rejects the whole file.
bool IsWholeState(const nlohmann::json& state) {
  if (!state.is_object() || !state.contains("firstSeen") || !IsTime(state["firstSeen"])) return false;
  if (state.contains("disabled") && !state["disabled"].is_boolean()) return false;
  if (!state.contains("prompts")) return true;
  const auto& prompts = state["prompts"];
  return prompts.is_array() && std::all_of(prompts.begin(), prompts.end(), IsTime);
}

}  // namespace

ReviewLimits ReviewLimits::From(const Settings& settings) {
  ReviewLimits defaults;
  return {LimitFrom(settings, "review.daysAfterInstall", defaults.daysAfterInstall),
          LimitFrom(settings, "review.coolingOffDays", defaults.coolingOffDays),
          LimitFrom(settings, "review.promptsPerYear", defaults.promptsPerYear)};
}

LocalReviewPrompt::LocalReviewPrompt(const std::filesystem::path& dataFolder, ReviewLimits limits)
    : limits_(limits), file_(dataFolder / "review" / "state.json", "review") {
  load();
}

LocalReviewPrompt* LocalReviewPrompt::Installed() { return dynamic_cast<LocalReviewPrompt*>(&Services::Review()); }

int64_t LocalReviewPrompt::now() { return Runtime::Get().clock.UtcNowMicros() / Clock::kMicros; }

// The first matching reason wins. With the default of 3 days, a first start at second 0 refuses
// until second 259200 (3 * 86400).
const char* LocalReviewPrompt::refusal() const {
  const int64_t at = now();
  if (disabled_) return "disabled";
  if (pending_) return "a prompt is on screen";
  if (onAsk.Empty()) return "nothing can show the prompt";
  if (at - firstSeen_ < limits_.daysAfterInstall * kDay) return "too soon after install";
  if (!prompts_.empty() && at - prompts_.back() < limits_.coolingOffDays * kDay)
    return "too soon after the last prompt";
  auto thisYear = std::count_if(prompts_.begin(), prompts_.end(), [at](int64_t t) { return at - t < kYear; });
  if (thisYear >= limits_.promptsPerYear) return "the yearly number of prompts is reached";
  return nullptr;
}

bool LocalReviewPrompt::CanRequestRating() { return refusal() == nullptr; }

void LocalReviewPrompt::RequestRating(AnswerCallback onAnswer) {
  if (const char* reason = refusal()) {
    Log::Info(Log::Cat("review: no prompt: ", reason));
    return;
  }
  prompts_.push_back(now());
  // The complement of the yearly test in refusal: a time dropped here would no longer have
  // counted, so the list stays short without changing the limit.
  std::erase_if(prompts_, [at = prompts_.back()](int64_t t) { return at - t >= kYear; });
  save();
  // Set before onAsk, since a listener may call Answer at once. The time is already saved, so a
  // prompt left unanswered still counts.
  pending_ = std::move(onAnswer);
  // A non-empty pending_ is what marks a prompt as open, so a missing callback is replaced by one
  // that does nothing.
  if (!pending_) pending_ = [](ReviewAnswer) {};
  onAsk();
}

void LocalReviewPrompt::Answer(ReviewAnswer answer) {
  if (!pending_) {
    Log::Warning("review: an answer came with no prompt on screen");
    return;
  }
  // Emptied before the call, so the callback already finds no prompt open.
  auto callback = std::exchange(pending_, nullptr);
  callback(answer);
}

void LocalReviewPrompt::DisableRatingRequests() {
  if (disabled_) return;
  disabled_ = true;
  save();
}

void LocalReviewPrompt::load() {
  if (auto state = file_.Read(IsWholeState)) {
    firstSeen_ = (*state)["firstSeen"].get<int64_t>();
    prompts_ = state->value("prompts", std::vector<int64_t>{});
    // refusal takes back() as the latest prompt, and IsWholeState does not check the order.
    std::sort(prompts_.begin(), prompts_.end());
    disabled_ = state->value("disabled", false);
    return;
  }
  // Saved at once, so that the delay after install runs from this start and not from a later one.
  firstSeen_ = now();
  save();
}

void LocalReviewPrompt::save() const {
  file_.Write({{"firstSeen", firstSeen_}, {"prompts", prompts_}, {"disabled", disabled_}});
}

}  // namespace engine
