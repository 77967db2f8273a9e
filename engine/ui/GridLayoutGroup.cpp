/*
 * Computes a grid of equal cells and writes anchors, size and position into the active children.
 * Rebuild first settles the column count from the constraint, derives the rows from it, aligns the
 * whole block in the padded area, then places the children in order. Inactive children take up no
 * cell. It starts from scratch on each run, so changed settings or children show up at the next
 * late update.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Layout.h"
#include "engine/scene/Node.h"
#include "engine/ui/NameTable.h"

namespace engine {
namespace {
constexpr std::pair<GridConstraint, std::string_view> kConstraintNames[] = {
    {GridConstraint::Flexible, "Flexible"},
    {GridConstraint::FixedColumnCount, "FixedColumnCount"},
    {GridConstraint::FixedRowCount, "FixedRowCount"}};

// Division rounded up for positive operands: 7 children in 3 columns need (7 + 3 - 1) / 3 = 3
// rows.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// How many cells of size cell with the given spacing fit into length (at least one).
int CellsThatFit(float length, float cell, float spacing) {
  // n cells have n - 1 gaps, so one spacing is added to the length before dividing: length 320,
  // cell 100 and spacing 10 give 330 / 110 = 3. The small extra keeps rounding error from losing a
  // cell that fits exactly.
  float pitch = cell + spacing;
  return pitch > 0 ? std::max(1, int(std::floor((length + spacing + 0.001f) / pitch))) : 1;
}
}  // namespace

void GridLayoutGroup::Rebuild() {
  Node* node = GetNode();
  int count = 0;
  for (size_t i = 0; i < node->ChildCount(); ++i) count += node->Child(i)->ActiveSelf() ? 1 : 0;
  // Also keeps the clamp below valid, whose upper bound is the count.
  if (count == 0) return;

  Vec2 size = node->RectSize();
  Vec2 inner{size.x - padding_.left - padding_.right, size.y - padding_.top - padding_.bottom};
  int columns = 1;
  switch (constraint_) {
    case GridConstraint::FixedColumnCount: columns = constraintCount_; break;
    case GridConstraint::FixedRowCount: columns = CeilDiv(count, constraintCount_); break;
    case GridConstraint::Flexible: columns = CellsThatFit(inner.x, cellSize_.x, spacing_.x); break;
  }
  columns = std::clamp(columns, 1, count);
  int rows = CeilDiv(count, columns);

  Vec2 block{columns * cellSize_.x + (columns - 1) * spacing_.x, rows * cellSize_.y + (rows - 1) * spacing_.y};
  Vec2 align = AnchorFraction(childAlignment_);
  // The alignment fraction shares out the space left over: with 500 inside, a block of 320 and a
  // fraction of 0.5, the block starts 90 after the padding.
  float left = padding_.left + (inner.x - block.x) * align.x;
  float top = padding_.top + (inner.y - block.y) * align.y;

  int index = 0;
  for (size_t i = 0; i < node->ChildCount(); ++i) {
    Node* child = node->Child(i);
    if (!child->ActiveSelf()) continue;
    int column = index % columns, row = index / columns;
    ++index;
    // Offsets of the cell's upper-left corner from the group's upper-left corner (y downwards).
    float x = left + column * (cellSize_.x + spacing_.x);
    float y = top + row * (cellSize_.y + spacing_.y);
    Vec2 pivot = child->Pivot();
    child->AnchorMin({0, 1});
    child->AnchorMax({0, 1});
    child->SizeDelta(cellSize_);
    // Converts the downward offset to upward y and moves from the cell's corner to the child's
    // pivot: a 100 x 100 cell at (110, 0) with a centred pivot goes to (160, -50).
    child->AnchoredPosition({x + cellSize_.x * pivot.x, -y - cellSize_.y * (1 - pivot.y)});
  }
}

void GridLayoutGroup::Load(const nlohmann::json& props, const LayoutContext& ctx) {
  Component::Load(props, ctx);
  using layout::Get;
  if (props.contains("cellSize")) cellSize_ = layout::ToVec2(props["cellSize"], cellSize_);
  if (props.contains("spacing")) spacing_ = layout::ToVec2(props["spacing"], spacing_);
  constraint_ = ReadEnum(props, "constraint", kConstraintNames, constraint_, *this);
  // Going through the setter raises counts below 1 to 1, so CeilDiv never divides by zero.
  ConstraintCount(Get<int>(props, "constraintCount", constraintCount_));
  childAlignment_ = ReadEnum(props, "childAlignment", kTextAnchorNames, childAlignment_, *this);
  // A padding object replaces the whole padding: sides it omits become 0 instead of keeping their
  // values.
  if (auto it = props.find("padding"); it != props.end() && it->is_object())
    padding_ = {Get<float>(*it, "left", 0), Get<float>(*it, "right", 0), Get<float>(*it, "top", 0),
                Get<float>(*it, "bottom", 0)};
}

void GridLayoutGroup::Dump(nlohmann::json& out) const {
  Component::Dump(out);
  out["cellSize"] = {cellSize_.x, cellSize_.y};
}

}  // namespace engine
