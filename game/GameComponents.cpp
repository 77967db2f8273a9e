#include "game/GameComponents.h"

#include "engine/scene/Layout.h"
#include "game/home/PopWindow.h"
#include "game/services/CanvasScreenAutoFix.h"
#include "game/services/FPSDesp.h"
#include "game/services/MovingUpAndDownAni.h"
#include "game/services/ZooCameraAutoFix.h"

namespace game {

void RegisterComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<CanvasScreenAutoFix>("CanvasScreenAutoFix");
  ComponentRegistry::Register<FPSDesp>("FPSDesp");
  ComponentRegistry::Register<MovingUpAndDownAni>("MovingUpAndDownAni");
  ComponentRegistry::Register<PopWindow>("PopWindow");
  ComponentRegistry::Register<ZooCameraAutoFix>("ZooCameraAutoFix");
}

}  // namespace game
