#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

// A UTF-8 label drawn in the node's rectangle. Labels let taps through unless told otherwise.
class Text : public Graphic {
 public:
  Text() { RaycastTarget(false); }

  const std::string& GetText() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  const std::string& Font() const { return font_; }
  void Font(std::string name) { font_ = std::move(name); }
  int FontSize() const { return fontSize_; }
  void FontSize(int size) { fontSize_ = size; }
  bool Bold() const { return bold_; }
  void Bold(bool bold) { bold_ = bold; }
  TextAnchor Alignment() const { return alignment_; }
  void Alignment(TextAnchor alignment) { alignment_ = alignment; }
  // Wrapped lines break at the rectangle's width; otherwise a line runs past it.
  bool Wrap() const { return wrap_; }
  void Wrap(bool wrap) { wrap_ = wrap; }
  float LineSpacing() const { return lineSpacing_; }
  void LineSpacing(float spacing) { lineSpacing_ = spacing; }

  std::string_view TypeName() const override { return "Text"; }
  void Load(const nlohmann::json& props, const LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 private:
  std::string text_;
  std::string font_;
  int fontSize_ = 40;
  bool bold_ = false;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool wrap_ = true;
  float lineSpacing_ = 1;
};

}  // namespace engine
