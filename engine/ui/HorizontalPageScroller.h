#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/ui/DragHandler.h"

namespace engine {

// A row of pages side by side: the children of the content node. A swipe drags the content;
// on release it snaps to the nearest page, or to the next one in the swipe's direction when
// the swipe was quick, and a page change is announced. Page i sits at content x =
// -(view width × PageStep() × i), the view width being the scroller's own rectangle. Between
// swipes the scroller leaves the content alone, so others may slide it themselves.
class HorizontalPageScroller : public Component, public DragHandler {
 public:
  static constexpr float kSnapSeconds = 0.25f;
  // A release faster than this share of a page pitch per second turns the page.
  static constexpr float kFlickPagesPerSecond = 0.5f;

  // Raised with the new page when a swipe changed the current page.
  Event<int> OnSelectionPageChanged;

  Node* Content() const { return content_.Get(); }
  void Content(Node* content) { content_ = content; }
  std::vector<Node*> Pages() const;
  int CurrentPage() const { return currentPage_; }
  void CurrentPage(int page) { currentPage_ = page; }
  // The page shown when the scroller starts.
  int StartingPage() const { return startingPage_; }
  void StartingPage(int page) { startingPage_ = page; }
  // Page pitch as a fraction of the view width; non-positive steps are refused with a warning.
  float PageStep() const { return pageStep_; }
  void PageStep(float step);
  // Content x of a page, in the content's parent units.
  float PageX(int page) const;
  bool IsDragging() const { return dragging_; }

  bool AcceptsDrag(Vec2 screenDelta) const override;
  void BeginDrag(Vec2 screen) override;
  void Drag(Vec2 screen) override;
  void EndDrag(Vec2 screen) override;

  std::string_view TypeName() const override { return "HorizontalPageScroller"; }
  void Load(const nlohmann::json& props, const LayoutContext& ctx) override;
  void Dump(nlohmann::json& out) const override;

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override { dragging_ = false; }

 private:
  float Pitch() const;
  int PageCount() const;
  float ContentX() const;
  void ContentX(float x);

  Ref<Node> content_;
  int currentPage_ = 0, startingPage_ = 0;
  float pageStep_ = 1;
  bool dragging_ = false;
  float pointerStartX_ = 0, contentStartX_ = 0, lastSampleX_ = 0;
  DragVelocity velocity_;  // content units a second
};

}  // namespace engine
