#pragma once

#include <optional>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/SpriteCatalog.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class ImageFill { Horizontal, Vertical, Radial360 };

// A sprite from the catalogue drawn over the node's rectangle, tinted by the colour; without a
// sprite, a plain rectangle of the colour. Filled images show only a fraction of themselves.
class Image : public Graphic {
 public:
  const std::string& Sprite() const { return sprite_; }
  void Sprite(std::string name) { sprite_ = std::move(name); }
  ImageType Type() const { return type_; }
  void Type(ImageType type) { type_ = type; }

  ImageFill FillMethod() const { return fillMethod_; }
  void FillMethod(ImageFill method) { fillMethod_ = method; }
  // Where the fill starts. Horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top;
  // radial: 0 bottom, 1 right, 2 top, 3 left.
  int FillOrigin() const { return fillOrigin_; }
  void FillOrigin(int origin) { fillOrigin_ = origin; }
  bool FillClockwise() const { return fillClockwise_; }
  void FillClockwise(bool clockwise) { fillClockwise_ = clockwise; }
  float FillAmount() const { return fillAmount_; }
  // Kept within [0, 1]; NaN counts as 0.
  void FillAmount(float amount);

  bool PreserveAspect() const { return preserveAspect_; }
  void PreserveAspect(bool on) { preserveAspect_ = on; }
  // The slicing border: the image's own if set, otherwise the sprite's from the catalogue.
  SpriteBorder Border() const;
  void Border(SpriteBorder border) { border_ = border; }

  // Gives the node the sprite's pixel size (its anchors collapse to anchorMin). A sprite the
  // catalogue does not know leaves the size alone with a warning.
  void SetNativeSize();

  std::string_view TypeName() const override { return "Image"; }
  void Load(const nlohmann::json& props, const LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 private:
  std::string sprite_;
  ImageType type_ = ImageType::Simple;
  ImageFill fillMethod_ = ImageFill::Radial360;
  int fillOrigin_ = 0;
  bool fillClockwise_ = true;
  float fillAmount_ = 1;
  bool preserveAspect_ = false;
  std::optional<SpriteBorder> border_;
};

}  // namespace engine
