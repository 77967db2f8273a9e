/*
 * Finds sprite textures by name, loading the file on a miss and stamping each request with the
 * current frame. EndFrame advances the frame and frees what was not asked for lately, so pointers
 * from Get are to be fetched anew each frame.
 */
#include "engine/sdl/SdlSpriteTextures.h"

#include <fstream>
#include <iterator>

#include "engine/content/ImageDecoder.h"
#include "engine/core/Log.h"

namespace engine {

SDL_Texture* SdlSpriteTextures::Get(std::string_view name) {
  auto it = textures_.find(name);
  // A failed load is stored too, as a null texture.
  if (it == textures_.end()) it = textures_.emplace(std::string(name), Entry{Load(name), frame_}).first;
  it->second.lastDrawn = frame_;
  return it->second.texture.get();
}

void SdlSpriteTextures::EndFrame() {
  ++frame_;
  std::erase_if(textures_, [this](const auto& entry) {
    // Entries without a texture stay for good, since dropping one would read the file and log the
    // warning again.
    return entry.second.texture && frame_ - entry.second.lastDrawn > kKeepFrames;
  });
}

TexturePtr SdlSpriteTextures::Load(std::string_view name) {
  const SpriteManifest::Sprite* sprite = manifest_.Find(name);
  if (!sprite) {
    Log::Warning(Log::Cat("renderer: no sprite \"", name, "\"; drawn as a plain rectangle"));
    return nullptr;
  }
  std::ifstream in(sprite->file, std::ios::binary);
  if (!in) {
    Log::Warning(
        Log::Cat("renderer: cannot read sprite \"", name, "\" (", sprite->file, "); drawn as a plain rectangle"));
    return nullptr;
  }
  DecodedPicture decoded = DecodePicture(std::string{std::istreambuf_iterator<char>(in), {}});
  if (!decoded) {
    Log::Warning(Log::Cat("renderer: sprite \"", name, "\" (", sprite->file, ") ", decoded.error,
                          "; drawn as a plain rectangle"));
    return nullptr;
  }
  // The middle of a 9-sliced sprite is most often of one colour: then it draws as a fill.
  const SpriteBorder& border = sprite->info.border;
  const Picture& picture = *decoded.picture;
  // Picture rows count down, so the middle starts at the top border. A 64 x 64 sprite with borders
  // of 16 gives 16, 16, 32, 32.
  SDL_Rect middle{int(border.left), int(border.top), picture.width - int(border.left) - int(border.right),
                  picture.height - int(border.top) - int(border.bottom)};
  return factory_.FromPicture(picture, Log::Cat("sprite \"", name, "\""), border.IsZero() ? nullptr : &middle);
}

}  // namespace engine
