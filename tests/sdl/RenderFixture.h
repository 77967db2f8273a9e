/*
 * Gives rendering tests a scene runtime, a draw list and an offscreen frame, along with helpers
 * that describe nodes as JSON. A test builds its canvas, calls Draw to turn the world into a draw
 * list and paint it, then reads pixels back. Sprites are loaded and registered while the fixture
 * is being constructed, before any test body can build a node.
 */
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "engine/scene/Layout.h"
#include "engine/scene/Runtime.h"
#include "engine/sdl/AssetPaths.h"
#include "engine/sdl/SdlOffscreen.h"
#include "engine/sdl/SpriteManifest.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/EngineComponents.h"
#include "engine/ui/SpriteCatalog.h"

namespace render_test {

using nlohmann::json;

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
  }
};

inline constexpr Rgb kBlack{0, 0, 0};

// A node whose rectangle is given in screen pixels of an unscaled root canvas: lower-left corner
// (x, y) and size (w, h).
inline json Box(const std::string& name, float x, float y, float w, float h, json components,
                json children = json::array()) {
  return {{"name", name},
          {"anchorMin", {0, 0}},
          {"anchorMax", {0, 0}},
          {"pivot", {0, 0}},
          {"pos", {x, y}},
          {"size", {w, h}},
          {"components", std::move(components)},
          {"children", std::move(children)}};
}

// The canvas sets neither size nor anchors, so its children can be placed in screen pixels by Box.
inline json Canvas(const std::string& name, json children, int sortingOrder = 0) {
  return {{"name", name},
          {"components", {{{"type", "Canvas"}, {"sortingOrder", sortingOrder}}, {{"type", "GraphicRaycaster"}}}},
          {"children", std::move(children)}};
}

// A runtime with the real sprites and fonts, drawing into a software frame of kWidth × kHeight.
class RenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 400, kHeight = 400;

  // The frame and the sprites are ready before this body runs. Component types must be registered
  // before the first Build, which looks them up by the names in the JSON.
  RenderTest() : frame_(Frame()) {
    engine::RegisterEngineComponents();
    rt.SetScreen({kWidth, kHeight});
  }
  // The catalog is static and would otherwise carry its sprites over into the next test of the
  // same process.
  ~RenderTest() override { engine::SpriteCatalog::Clear(); }

  engine::Node* Build(const json& desc) { return engine::Layouts::Build(desc, nullptr); }

  // The list is a snapshot of the world, so a test that changes a node has to call this again
  // before it reads pixels.
  void Draw() {
    list.Build(rt.World());
    frame_.Draw(list);
  }

  Rgb At(int x, int y) const {
    SDL_Color c = frame_.Pixel(x, y);
    return {c.r, c.g, c.b};
  }
  // Pixels of the rectangle [x0, x1) × [y0, y1) that are not black.
  int Inked(int x0, int y0, int x1, int y1) const {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) count += At(x, y) != kBlack;
    return count;
  }

  engine::SdlOffscreen& frame() { return frame_; }
  int Textures() { return frame_.Renderer()->TexturesCreated(); }

  engine::Runtime rt;
  engine::DrawList list;

 private:
  // Static, because it runs while the fixture is still under construction. Registering comes
  // before the move, which leaves the local manifest without its contents.
  static engine::SdlOffscreen Frame() {
    auto assets = engine::AssetPaths::Of(LUMO_RESOURCE_DIR);
    auto sprites = engine::SpriteManifest::Load(assets.spriteList, assets.spriteDir);
    sprites.Register();
    return engine::SdlOffscreen({kWidth, kHeight}, std::move(sprites), assets.fontDir);
  }
  // Declared after the runtime and the list, so it is created last and destroyed first.
  engine::SdlOffscreen frame_;
};

}  // namespace render_test
