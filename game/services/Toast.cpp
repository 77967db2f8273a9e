/*
 * Fades a message in and out on one reusable node under the scene's canvas, then hides the node.
 * The fade-ins and the closing sequence all have that node as target, which lets a new message
 * cancel the old one's animation. Without a canvas the message reaches only the log.
 */
#include "game/services/Toast.h"

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Node.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {
namespace {

constexpr const char* kPrefab = "toast";

// FindOrMake gives its node this name, so the next search meets it and no second one is made.
engine::Node* Find() {
  engine::Node* canvas = engine::Runtime::Get().World().Find("Canvas");
  return canvas ? canvas->Find(kPrefab) : nullptr;
}

// Made on first use under the scene's canvas, so that every scene has one without a line of layout.
engine::Node* FindOrMake() {
  if (engine::Node* toast = Find()) return toast;
  engine::Node* canvas = engine::Runtime::Get().World().Find("Canvas");
  if (!canvas) return nullptr;
  engine::Node* toast = engine::Layouts::Instantiate(kPrefab, canvas);
  if (toast) toast->Name(kPrefab);
  return toast;
}

}  // namespace

void Toast::Show(const std::string& text) {
  engine::Log::Info("toast: " + text);
  engine::Node* toast = FindOrMake();
  if (!toast) return;
  auto* plate = toast->GetComponent<engine::Image>();
  auto* label = toast->GetComponentInChildren<engine::Text>(true);
  if (label) label->SetText(text);
  auto& tweens = engine::Runtime::Get().Tweens();
  // Must precede the new tweens: an old sequence left running would hide the newer message early.
  tweens.Kill(toast);
  toast->SetActive(true);
  auto sequence = engine::NewSequence();
  for (engine::Graphic* graphic : {static_cast<engine::Graphic*>(plate), static_cast<engine::Graphic*>(label)}) {
    if (!graphic) continue;
    graphic->Alpha(0);
    engine::DOFade(graphic, 1, kFadeIn).SetTarget(toast);
    // The fade-out starts at 2.2 s, and the callback appended after it hides the node at 2.5 s.
    sequence.Insert(kShownSeconds, engine::DOFade(graphic, 0, kFadeOut));
  }
  sequence.AppendCallback([toast] { toast->SetActive(false); }).SetTarget(toast);
}

std::string Toast::Shown() {
  engine::Node* toast = Find();
  if (!toast || !toast->ActiveInHierarchy()) return {};
  auto* label = toast->GetComponentInChildren<engine::Text>(true);
  return label ? label->GetText() : std::string();
}

}  // namespace game
