/*
 * Reads the shown part of the picture from layout JSON and dumps the picture's size once one is
 * set.
 */
#include "engine/ui/RawImage.h"

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Node.h"

namespace engine {

void RawImage::Load(const nlohmann::json& props, const LayoutContext& ctx) {
  Graphic::Load(props, ctx);
  if (!props.contains("uvRect")) return;
  auto uv = layout::Get<std::vector<float>>(props, "uvRect", {});
  // Turns position and size into corners: [0.5, 0, 0.5, 1] becomes (0.5, 0) to (1, 1).
  if (uv.size() == 4)
    uvRect_ = {{uv[0], uv[1]}, {uv[0] + uv[2], uv[1] + uv[3]}};
  else
    Log::Warning(Log::Cat("layout: RawImage on ", GetNode()->Path(), ": uvRect needs [x, y, width, height]"));
}

void RawImage::Dump(nlohmann::json& out) const {
  Graphic::Dump(out);
  if (picture_) out["picture"] = {picture_->width, picture_->height};
}

}  // namespace engine
