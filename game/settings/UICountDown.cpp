/*
 * Shows the time left in a window that begins at a timestamp kept in the preferences and lasts
 * countdownSeconds. OnEnable works out the end once and draws at once; Update redraws every few
 * frames by comparing that end with the current UTC time, so skipped frames cause no drift.
 */
#include "game/settings/UICountDown.h"

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Node.h"
#include "engine/store/Prefs.h"
#include "game/services/TimeUtils.h"

namespace game {

using VESK::TimeUtils;

// The start is read only here: a new value stored while the node is enabled takes effect at the
// next enabling.
void UICountDown::OnEnable() {
  if (countdownStartKey.empty()) engine::Log::Warning("countdown " + GetNode()->Path() + " has no start key");
  if (!countdownText) engine::Log::Warning("countdown " + GetNode()->Path() + " has no label");
  // A key never written counts from the epoch: the window is long over.
  endTimeStamp = int64_t{engine::Prefs::Store().GetInt(countdownStartKey, 0)} + countdownSeconds;
  Refresh();
}

// Redraws on every kFramesPerRefresh-th call: if that were 30, 29 calls would only count and the
// 30th would refresh and reset the counter.
void UICountDown::Update() {
  // Formatting every frame would be wasted: the text changes once a second.
  if (sampleFrameCnt < kFramesPerRefresh - 1) {
    ++sampleFrameCnt;
    return;
  }
  Refresh();
  sampleFrameCnt = 0;
}

void UICountDown::Refresh() {
  // A start of 1000 with 60 seconds ends at 1060, so at 1045 there are 15 left; from 1060 on the
  // countdown is over.
  int64_t remaining = endTimeStamp - TimeUtils::UTCCurrent();
  // Without the flag the node stays visible after the end and its label keeps being updated.
  if (remaining <= 0 && dismissSelfCountdownEnd) GetNode()->SetActive(false);
  if (countdownText)
    countdownText->SetText(TimeUtils::SecondTimeFormatToString(remaining, TimeUtils::TIME_FORMAT_TYPE::HHMMSS));
}

// A property missing from the layout leaves the member's current value as the default.
void UICountDown::Load(const nlohmann::json& props, const engine::LayoutContext& ctx) {
  Component::Load(props, ctx);
  countdownText = ctx.Optional<engine::Text>(GetNode(), props, "countdownText");
  countdownStartKey = engine::layout::Get<std::string>(props, "countdownStartKey", countdownStartKey);
  countdownSeconds = engine::layout::Get<int>(props, "countdownSeconds", countdownSeconds);
  dismissSelfCountdownEnd = engine::layout::Get<bool>(props, "dismissSelfCountdownEnd", dismissSelfCountdownEnd);
}

}  // namespace game
