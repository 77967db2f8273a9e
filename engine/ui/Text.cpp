/*
 * Reads a label's settings from layout JSON and dumps its text and font size, after the Graphic
 * part of each.
 */
#include "engine/ui/Text.h"

#include "engine/scene/Layout.h"
#include "engine/ui/NameTable.h"

namespace engine {

void Text::Load(const nlohmann::json& props, const LayoutContext& ctx) {
  Graphic::Load(props, ctx);
  using layout::Get;
  // Current values serve as fallbacks, so a key missing from the layout leaves its setting
  // unchanged.
  text_ = Get<std::string>(props, "text", text_);
  font_ = Get<std::string>(props, "font", font_);
  fontSize_ = Get<int>(props, "fontSize", fontSize_);
  bold_ = Get<bool>(props, "bold", bold_);
  alignment_ = ReadEnum(props, "alignment", kTextAnchorNames, alignment_, *this);
  wrap_ = Get<bool>(props, "wrap", wrap_);
  lineSpacing_ = Get<float>(props, "lineSpacing", lineSpacing_);
}

void Text::Dump(nlohmann::json& out) const {
  Graphic::Dump(out);
  out["text"] = text_;
  out["fontSize"] = fontSize_;
}

}  // namespace engine
