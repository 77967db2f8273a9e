#pragma once

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/EngineComponents.h"
#include "engine/ui/Input.h"

namespace ui_test {

using nlohmann::json;

// A root canvas that receives taps, covering a 1080 × 1920 screen at scale 1: a child anchored
// at the centre with pos (x, y) sits at screen (540 + x, 960 + y).
inline json TapCanvas(json children, int sortingOrder = 0) {
  return {{"name", "ui"},
          {"components", {{{"type", "Canvas"}, {"sortingOrder", sortingOrder}}, {{"type", "GraphicRaycaster"}}}},
          {"children", std::move(children)}};
}

inline json ButtonNode(const std::string& name, engine::Vec2 pos, engine::Vec2 size = {200, 100}) {
  return {{"name", name},
          {"pos", {pos.x, pos.y}},
          {"size", {size.x, size.y}},
          {"components", {{{"type", "Image"}}, {{"type", "Button"}}}}};
}

// A fresh runtime per test, engine components registered.
class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    engine::RegisterEngineComponents();
    rt.SetScreen({1080, 1920});
  }

  engine::Node* Build(const json& desc) { return engine::Layouts::Build(desc, nullptr); }
  engine::Input& input() { return rt.GetInput(); }

  // Counts the clicks of the button on the node at path (from a root's name).
  int& Clicks(const std::string& path) {
    int& count = clicks_[path];
    rt.Find(path)->GetComponent<engine::Button>()->AddListener([&count] { ++count; });
    return count;
  }

  void TapAt(engine::Vec2 screen) {
    input().Tap(screen);
    rt.Frame();
  }

  // Presses at from, moves to `to` in equal steps, one a frame, and releases there.
  void Drag(engine::Vec2 from, engine::Vec2 to, int frames) {
    input().PointerDown(from);
    rt.Frame();
    for (int i = 1; i <= frames; ++i) {
      input().PointerMove(from + (to - from) * (float(i) / frames));
      rt.Frame();
    }
    input().PointerUp(to);
    rt.Frame();
  }

  engine::Runtime rt;

 private:
  std::map<std::string, int> clicks_;
};

}  // namespace ui_test
