/*
 * Lets callers set up and control a tween through a handle to its shared core; an empty handle
 * changes nothing. Delay and loops are refused once the timeline is laid out, while ease,
 * callbacks, id and target can still change. Kill, Complete, Pause and Play are refused on a
 * nested tween, whose sequence drives it.
 */
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

// Timing settings freeze once a tween starts or joins a sequence (which has laid it out).
bool TimingEditable(const std::shared_ptr<detail::TweenCore>& core, const char* what) {
  if (!core || core->killed) return false;
  if (core->started || core->parent) {
    Log::Warning(Log::Cat("tween: ", what, " after the tween started or joined a sequence is ignored"));
    return false;
  }
  return true;
}

// A tween inside a sequence is controlled through its sequence.
bool Nested(const std::shared_ptr<detail::TweenCore>& core, const char* what) {
  if (!core->parent) return false;
  Log::Warning(Log::Cat("tween: ", what, " on a tween inside a sequence is ignored; control the sequence"));
  return true;
}

}  // namespace

Tween& Tween::SetEase(Ease ease) {
  if (core_) core_->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (TimingEditable(core_, "SetDelay")) core_->delay = detail::ToMicros(seconds, "delay");
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (TimingEditable(core_, "SetLoops")) {
    // Any negative count means endless and is stored as -1; 0 plays once, like 1.
    core_->loops = loops < 0 ? -1 : std::max(loops, 1);
    core_->loopType = type;
  }
  return *this;
}

Tween& Tween::SetId(std::string id) {
  if (core_) core_->id = std::move(id);
  return *this;
}

Tween& Tween::SetTarget(const void* target) {
  if (core_) core_->target = target;
  return *this;
}

// Allowed inside a sequence until the tween starts, unlike the timing settings, because it moves
// nothing on the timeline.
Tween& Tween::SetRelative(bool relative) {
  if (core_ && core_->started)
    Log::Warning("tween: SetRelative after the tween started is ignored");
  else if (core_)
    core_->relative = relative;
  return *this;
}

Tween& Tween::OnStart(std::function<void()> callback) {
  if (core_) core_->onStart = std::move(callback);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
  if (core_) core_->onUpdate = std::move(callback);
  return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> callback) {
  if (core_) core_->onStepComplete = std::move(callback);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (core_) core_->onComplete = std::move(callback);
  return *this;
}

Tween& Tween::OnKill(std::function<void()> callback) {
  if (core_) core_->onKill = std::move(callback);
  return *this;
}

void Tween::Kill(bool complete) {
  auto core = core_;  // a callback may reassign this handle
  if (!core || core->killed || Nested(core, "Kill")) return;
  // CompleteNow declines an endless tween, which is then killed plainly. During a completion the
  // kill is dropped, because CompleteNow ends with its own and OnKill must run once.
  if (complete && core->CompleteNow()) return;
  if (!core->Shielded()) core->Kill(true);
}

void Tween::Complete() {
  auto core = core_;
  // An endless tween is left running here, where Kill would end it.
  if (core && !core->killed && !Nested(core, "Complete")) core->CompleteNow();
}

void Tween::Pause() {
  if (core_ && !Nested(core_, "Pause")) core_->paused = true;
}

void Tween::Play() {
  if (core_ && !Nested(core_, "Play")) core_->paused = false;
}

bool Tween::IsActive() const { return core_ && !core_->Gone(); }

// A tween still waiting out its delay counts as playing.
bool Tween::IsPlaying() const { return IsActive() && !core_->paused; }

bool Tween::IsComplete() const { return core_ && core_->complete; }

float Tween::Duration(bool includeLoops) const {
  if (!core_) return 0;
  // Endless loops report the length of one loop, and the delay is left out.
  return detail::ToSeconds(includeLoops && core_->loops > 0 ? core_->FullDuration() : core_->duration);
}

float Tween::Elapsed(bool includeLoops) const {
  if (!core_) return 0;
  if (includeLoops || core_->duration == 0) return detail::ToSeconds(core_->elapsed);
  int64_t position = core_->elapsed % core_->duration;
  // The end of a loop reads as the full loop: with loops of 2 s, 4 s gives 2 and 5 s gives 1.
  return detail::ToSeconds(position == 0 && core_->elapsed > 0 ? core_->duration : position);
}

}  // namespace engine
