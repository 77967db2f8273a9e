/*
 * Binds the component types that layouts may name to the strings they are named by. Registration
 * is an explicit call, so it has to run before a layout using these types is loaded.
 */
#include "engine/ui/EngineComponents.h"

#include "engine/scene/Layout.h"
#include "engine/ui/Animator.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalPageScroller.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEffect.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace engine {

// A new component type needs both its include above and a line here. For Canvas, Image and the
// like the string equals the type's TypeName(), so rename the two together. Graphic has no entry,
// being the base that types such as Image build on.
void RegisterEngineComponents() {
  ComponentRegistry::Register<Animator>("Animator");
  ComponentRegistry::Register<BackHandler>("BackHandler");
  ComponentRegistry::Register<Button>("Button");
  ComponentRegistry::Register<Camera>("Camera");
  ComponentRegistry::Register<Canvas>("Canvas");
  ComponentRegistry::Register<GraphicRaycaster>("GraphicRaycaster");
  ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup");
  ComponentRegistry::Register<HorizontalPageScroller>("HorizontalPageScroller");
  ComponentRegistry::Register<Image>("Image");
  ComponentRegistry::Register<ParticleEffect>("ParticleEffect");
  ComponentRegistry::Register<RawImage>("RawImage");
  ComponentRegistry::Register<ScrollRect>("ScrollRect");
  ComponentRegistry::Register<Text>("Text");
}

}  // namespace engine
