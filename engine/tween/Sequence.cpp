/*
 * Builds a sequence through chained calls, each of which returns the sequence even when the edit
 * is refused. Every edit first asks Editable for the core, and those that take a tween also ask
 * CanAdopt; only then does SequenceCore change its timeline. A refusal leaves the timeline as it
 * was.
 */
#include "engine/tween/SequenceCore.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

detail::SequenceCore* Editable(const std::shared_ptr<detail::TweenCore>& core, const char* what) {
  detail::SequenceCore* sequence = core ? core->AsSequence() : nullptr;
  return sequence && sequence->Editable(what) ? sequence : nullptr;
}

}  // namespace

Sequence& Sequence::Append(Tween tween) {
  auto* s = Editable(core_, "Append");
  if (s && s->CanAdopt(tween.Core().get(), "Append")) s->Insert(s->duration, tween.Core());
  return *this;
}

Sequence& Sequence::Prepend(Tween tween) {
  auto* s = Editable(core_, "Prepend");
  if (s && s->CanAdopt(tween.Core().get(), "Prepend")) {
    // The span is read and the items are moved before Insert, which clears the tween's delay; in
    // the other order the new item would move too. A delay of 0.5 s and two loops of 1 s make room
    // for 2.5 s.
    s->Shift(detail::SequenceCore::Span(*tween.Core()));
    s->Insert(0, tween.Core());
  }
  return *this;
}

// Starts where the last nested tween starts after its delay; callbacks and appended intervals
// don't change that place.
Sequence& Sequence::Join(Tween tween) {
  auto* s = Editable(core_, "Join");
  if (s && s->CanAdopt(tween.Core().get(), "Join")) s->Insert(s->LastInsert(), tween.Core());
  return *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween tween) {
  auto* s = Editable(core_, "Insert");
  if (s && s->CanAdopt(tween.Core().get(), "Insert"))
    s->Insert(detail::ToMicros(atSeconds, "insert time"), tween.Core());
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (auto* s = Editable(core_, "AppendInterval")) s->Extend(detail::ToMicros(seconds, "interval"));
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (auto* s = Editable(core_, "PrependInterval")) s->Shift(detail::ToMicros(seconds, "interval"));
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (auto* s = Editable(core_, "AppendCallback")) s->InsertCallback(s->duration, std::move(callback));
  return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
  if (auto* s = Editable(core_, "InsertCallback"))
    s->InsertCallback(detail::ToMicros(atSeconds, "callback time"), std::move(callback));
  return *this;
}

}  // namespace engine
