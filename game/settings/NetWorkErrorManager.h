#pragma once

#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "game/home/PopWindow.h"

namespace game {

// The pop-up shown when a level's content cannot be downloaded: "ok" retries, "close" gives up.
// The choice goes back through the caller's callbacks and two analytics events.
class NetWorkErrorManager : public engine::Component, public engine::SingleInstance<NetWorkErrorManager> {
 public:
  using Callback = std::function<void()>;

  // Shows the dialog for the level lvid; each call replaces the handlers of both buttons.
  // Either callback may be empty.
  void Show(Callback onErrorRetry, Callback onErrorClose, std::string lvid);
  // Active and not on its way out.
  bool IsShowing() const;

  std::string_view TypeName() const override { return "NetWorkErrorManager"; }

 protected:
  void Awake() override;

 private:
  engine::Button* ContentButton(std::string_view name) const;
  void OnRetry(const Callback& onErrorRetry);
  void OnCancel(const Callback& onErrorClose, const std::string& lvid);

  PopWindow* window_ = nullptr;
};

}  // namespace game
