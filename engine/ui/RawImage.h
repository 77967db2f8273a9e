#pragma once

#include "engine/content/Picture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"

namespace engine {

// A decoded picture drawn over the node's rectangle; uvRect picks the part of it shown, in
// fractions of the picture with (0, 0) at its lower left.
class RawImage : public Graphic {
 public:
  const PicturePtr& Texture() const { return picture_; }
  void Texture(PicturePtr picture) { picture_ = std::move(picture); }
  Rect UvRect() const { return uvRect_; }
  void UvRect(Rect uv) { uvRect_ = uv; }

  std::string_view TypeName() const override { return "RawImage"; }
  void Load(const nlohmann::json& props, const LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 private:
  PicturePtr picture_;
  Rect uvRect_{{0, 0}, {1, 1}};
};

}  // namespace engine
