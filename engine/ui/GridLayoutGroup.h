#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// Lays the active children out in cells, row by row from the upper left: each child is anchored
// to the group's top-left corner and given the cell size. The block of cells is placed inside
// the padded rectangle by the child alignment. Runs in LateUpdate and on Rebuild().
class GridLayoutGroup : public Component {
 public:
  Vec2 CellSize() const { return cellSize_; }
  void CellSize(Vec2 size) { cellSize_ = size; }
  Vec2 Spacing() const { return spacing_; }
  void Spacing(Vec2 spacing) { spacing_ = spacing; }
  GridConstraint Constraint() const { return constraint_; }
  void Constraint(GridConstraint constraint) { constraint_ = constraint; }
  // Columns (or rows) of a fixed constraint; at least 1.
  int ConstraintCount() const { return constraintCount_; }
  void ConstraintCount(int count) { constraintCount_ = count < 1 ? 1 : count; }
  TextAnchor ChildAlignment() const { return childAlignment_; }
  void ChildAlignment(TextAnchor alignment) { childAlignment_ = alignment; }
  Padding GetPadding() const { return padding_; }
  void SetPadding(Padding padding) { padding_ = padding; }

  void Rebuild();

  std::string_view TypeName() const override { return "GridLayoutGroup"; }
  void Load(const nlohmann::json& props, const LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void LateUpdate() override { Rebuild(); }

 private:
  Vec2 cellSize_{100, 100};
  Vec2 spacing_{};
  GridConstraint constraint_ = GridConstraint::Flexible;
  int constraintCount_ = 2;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
  Padding padding_;
};

}  // namespace engine
