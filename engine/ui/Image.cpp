/*
 * Holds how a sprite is to be shown and converts those settings from and to layout properties. The
 * sprite is kept by name and looked up in the catalogue when its border or size is asked for, so
 * changing the name needs no other update.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Layout.h"
#include "engine/scene/Node.h"
#include "engine/ui/NameTable.h"

namespace engine {
namespace {
// The names accepted in layouts; Dump writes the image type from this same table.
constexpr std::pair<ImageType, std::string_view> kTypeNames[] = {
    {ImageType::Simple, "Simple"}, {ImageType::Sliced, "Sliced"}, {ImageType::Filled, "Filled"}};
constexpr std::pair<ImageFill, std::string_view> kFillNames[] = {
    {ImageFill::Horizontal, "Horizontal"}, {ImageFill::Vertical, "Vertical"}, {ImageFill::Radial360, "Radial360"}};
}  // namespace

// NaN is caught first because std::clamp would pass it through: its comparisons with NaN are all
// false.
void Image::FillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.f : std::clamp(amount, 0.f, 1.f); }

SpriteBorder Image::Border() const {
  // A border set on the image outlasts a change of sprite.
  if (border_) return *border_;
  const SpriteInfo* info = SpriteCatalog::Find(sprite_);
  return info ? info->border : SpriteBorder{};
}

void Image::SetNativeSize() {
  const SpriteInfo* info = SpriteCatalog::Find(sprite_);
  Node* node = GetNode();
  if (!info || !node) {
    Log::Warning(Log::Cat("Image on ", node ? node->Path() : "?", ": no native size for sprite \"", sprite_, "\""));
    return;
  }
  // With both anchors at one point the parent's size no longer contributes, so the size delta is
  // the full size.
  node->AnchorMax(node->AnchorMin());
  node->SizeDelta(info->size);
}

void Image::Load(const nlohmann::json& props, const LayoutContext& ctx) {
  Graphic::Load(props, ctx);
  using layout::Get;
  sprite_ = Get<std::string>(props, "sprite", sprite_);
  type_ = ReadEnum(props, "imageType", kTypeNames, type_, *this);
  fillMethod_ = ReadEnum(props, "fillMethod", kFillNames, fillMethod_, *this);
  fillOrigin_ = Get<int>(props, "fillOrigin", fillOrigin_);
  fillClockwise_ = Get<bool>(props, "fillClockwise", fillClockwise_);
  FillAmount(Get<float>(props, "fillAmount", fillAmount_));
  preserveAspect_ = Get<bool>(props, "preserveAspect", preserveAspect_);
  if (auto it = props.find("border"); it != props.end()) {
    auto b = Get<std::vector<float>>(props, "border", {});
    // Any other number of values leaves the previous border in place.
    if (b.size() == 4)
      border_ = SpriteBorder{b[0], b[1], b[2], b[3]};
    else
      Log::Warning(Log::Cat("layout: Image on ", GetNode()->Path(), ": border needs [left, bottom, right, top]"));
  }
}

void Image::Dump(nlohmann::json& out) const {
  Graphic::Dump(out);
  if (!sprite_.empty()) out["sprite"] = sprite_;
  out["imageType"] = std::string(NameOf(kTypeNames, type_));
  // The amount has no bearing on the other types, so it is left out for them.
  if (type_ == ImageType::Filled) out["fillAmount"] = fillAmount_;
}

}  // namespace engine
