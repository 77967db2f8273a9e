/*
 * Plays a finger drag on a node by feeding pointer events to the input and running a frame after
 * each, ten in all, so the scene sees the movement spread over time. The frames run inside the
 * command, so the drag is over when it replies.
 */
#include "app/DragCommands.h"

#include <cmath>
#include <string>

#include "engine/scene/Runtime.h"
#include "engine/ui/Input.h"

namespace app {
namespace {

using Args = engine::ScriptDriver::Args;

constexpr int kSteps = 8;  // slow enough that a list glides on only a little

float ToPixels(const std::string& text) {
  size_t used = 0;
  float value = 0;
  try {
    value = std::stof(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stof stops at the first odd character, so "12px" uses 2 of 4 and is refused. It also reads
  // "nan" and "inf", hence the finite test.
  if (used != text.size() || !std::isfinite(value)) throw engine::DriverError("not a number of pixels: " + text);
  return value;
}

}  // namespace

void AddDragCommands(engine::ScriptDriver& driver) {
  driver.AddCommand("drag", [](const Args& a) -> std::string {
    if (a.size() < 4) throw engine::DriverError("usage: drag PATH DX DY");
    auto& runtime = engine::Runtime::Get();
    engine::Node* node = runtime.Find(a[1]);
    if (!node) throw engine::DriverError("no node " + a[1]);
    if (!node->ActiveInHierarchy()) throw engine::DriverError("cannot drag " + a[1] + ": it is inactive");
    // Both numbers are read before the press, so a bad one cannot leave the finger down.
    engine::Vec2 delta{ToPixels(a[2]), ToPixels(a[3])};
    engine::Vec2 from = node->LocalToWorld().Apply(node->RectMin() + node->RectSize() * 0.5f);
    auto& input = runtime.GetInput();
    input.PointerDown(from);
    runtime.Frame();
    for (int i = 1; i <= kSteps; ++i) {
      // Each point is counted from the start, so rounding does not pile up: a DX of 80 goes to 10,
      // 20 and on to 80.
      input.PointerMove({from.x + delta.x * float(i) / kSteps, from.y + delta.y * float(i) / kSteps});
      runtime.Frame();
    }
    input.PointerUp(from + delta);
    runtime.Frame();
    return "ok";
  });
}

}  // namespace app
