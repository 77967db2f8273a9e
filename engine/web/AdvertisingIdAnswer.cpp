#include "engine/platform/AdvertisingId.h"
#include "engine/scene/Runtime.h"

namespace engine {

// The browser has no threads to spare: the id is read or made on the main thread and answered
// at the start of the next frame, later than the request as on every platform.
DesktopAdvertisingIds::~DesktopAdvertisingIds() = default;

void DesktopAdvertisingIds::Request(Answer answer) {
  if (!Runtime::Exists()) {
    answer(ReadOrMake());
    return;
  }
  Runtime::Get().dispatcher.Post([this, answer = std::move(answer)] { answer(ReadOrMake()); });
}

}  // namespace engine
