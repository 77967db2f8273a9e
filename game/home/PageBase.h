#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace game {

// A page of the home screen's scroller: showing it activates it and rebuilds its content.
class PageBase : public engine::Component {
 public:
  virtual void Refresh() {}
  virtual void Show() {
    GetNode()->SetActive(true);
    Refresh();
  }
  std::string_view TypeName() const override { return "PageBase"; }
};

}  // namespace game
