/*
 * Paints a draw list by walking it twice with the same code, once to record what opaque items
 * cover and once to draw. Paint sorts each item by kind to a method that turns it into quads,
 * fans, particle batches or text in the node's local units. Textures come from the sprite, picture
 * and text stores, which close their frame after the second walk and before the painter closes its
 * own.
 */
#include "engine/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEffect.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

struct TextureSize {
  int width = 0, height = 0;
};

// Gives 0 x 0 for a null texture, so an image without a sprite passes the painter an empty source.
TextureSize SizeOf(SDL_Texture* texture) {
  TextureSize size;
  if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &size.width, &size.height);
  return size;
}

SDL_Rect Whole(TextureSize size) { return {0, 0, size.width, size.height}; }

// Screen pixels per layout unit of the canvas the node sits on: the root canvas's scale factor.
float CanvasScale(const Node* node) {
  while (node->Parent()) node = node->Parent();
  // Only the topmost ancestor is asked; a canvas further down does not count, and a root without
  // one gives 1.
  const Canvas* canvas = node->GetComponent<Canvas>();
  return canvas ? canvas->ScaleFactor() : 1.f;
}

// The largest rectangle of the texture's proportions centred in local.
Rect FitAspect(Rect local, TextureSize texture) {
  Vec2 size = local.Size();
  // A missing texture has size 0 x 0 and keeps the whole rectangle; this also keeps the divisions
  // below from zero.
  if (texture.width <= 0 || texture.height <= 0 || size.x <= 0 || size.y <= 0) return local;
  float aspect = float(texture.width) / texture.height;
  // The side that is too long is cut: a square texture in 200 x 100 gives 100 x 100, moved in by
  // 50 at the left.
  Vec2 fitted = size.x / size.y > aspect ? Vec2{size.y * aspect, size.y} : Vec2{size.x, size.x / aspect};
  Vec2 min = local.min + (size - fitted) * 0.5f;
  return {min, min + fitted};
}

// Where a ray from the rectangle's centre at `degrees` (0 right, counter-clockwise) leaves it.
Vec2 Boundary(const Rect& local, float degrees) {
  float radians = degrees * std::numbers::pi_v<float> / 180;
  Vec2 direction{std::cos(radians), std::sin(radians)};
  Vec2 half = local.Size() * 0.5f;
  // The nearer of the two sides ends the ray. At 45 degrees in 200 x 100 the reaches are 141.4 and
  // 70.7, so it leaves through the top, 50 right of the centre. A direction almost parallel to a
  // side never meets it, hence the infinity.
  float reach = std::min(std::abs(direction.x) > 1e-6f ? half.x / std::abs(direction.x) : INFINITY,
                         std::abs(direction.y) > 1e-6f ? half.y / std::abs(direction.y) : INFINITY);
  return local.min + half + direction * reach;
}

}  // namespace

// Members are built in the order the class declares them, whatever the order here, so manifest_
// and factory_ must be declared ahead of the members built on them. sprites_ takes manifest_
// because the parameter has been moved from.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SpriteManifest sprites, std::filesystem::path fontDir)
    : manifest_(std::move(sprites)),
      factory_(renderer),
      painter_(renderer, factory_),
      sprites_(manifest_, factory_),
      pictures_(factory_, painter_),
      texts_(std::move(fontDir), factory_) {}

void SdlRenderer::Draw(const DrawList& list) {
  // Both passes must make the same calls under the same item indices, since the covers recorded in
  // the first are matched by index in the second.
  auto paintAll = [&] {
    std::optional<Rect> clip;
    const std::vector<DrawItem>& items = list.Items();
    for (size_t i = 0; i < items.size(); ++i) {
      const DrawItem& item = items[i];
      // The painter is told only of changes. Each pass starts by assuming no clip, which holds
      // because the end of a pass lifts the last one.
      if (item.clip != clip) {
        clip = item.clip;
        painter_.Clip(clip);
      }
      if (clip && (clip->Size().x <= 0 || clip->Size().y <= 0)) continue;  // clipped away
      painter_.Item(int(i));
      Paint(item);
    }
    if (clip) painter_.Clip(std::nullopt);
  };
  painter_.Record();
  paintAll();
  painter_.Begin(kBackground);
  paintAll();
  // An index past the last item: with five items, 0 to 4, drawing under 5 has no later item that
  // could cover it.
  painter_.Item(int(list.Items().size()));
  texts_.EndFrame();
  sprites_.EndFrame();
  pictures_.EndFrame();
  painter_.End();
}

void SdlRenderer::DrawLabel(std::string_view text, const TextStyle& style, const Rect& screen) {
  // The identity matrix and a scale of 1 make the rectangle and the font size count in screen
  // pixels.
  texts_.Draw(painter_, text, style, Affine{}, screen, 1);
  painter_.Flush();
}

// An item with no particles and a graphic of none of these types, or none at all, paints nothing.
void SdlRenderer::Paint(const DrawItem& item) {
  if (item.particles) return PaintParticles(item);
  if (auto* image = dynamic_cast<const Image*>(item.graphic)) return PaintImage(item, *image);
  if (auto* raw = dynamic_cast<const RawImage*>(item.graphic)) return PaintRawImage(item, *raw);
  if (auto* text = dynamic_cast<const Text*>(item.graphic)) return PaintText(item, *text);
}

void SdlRenderer::PaintImage(const DrawItem& item, const Image& image) {
  // Without a sprite the null texture makes the painter draw a plain rectangle of the item's
  // colour.
  SDL_Texture* texture = image.Sprite().empty() ? nullptr : sprites_.Get(image.Sprite());
  Rect local{item.rectMin, item.rectMin + item.rectSize};
  if (image.PreserveAspect() && image.Type() != ImageType::Sliced) local = FitAspect(local, SizeOf(texture));
  switch (image.Type()) {
    case ImageType::Simple: painter_.Quad(texture, Whole(SizeOf(texture)), item.world, local, item.color); break;
    case ImageType::Sliced: PaintSliced(texture, item, image, local); break;
    case ImageType::Filled: PaintFilled(texture, item, image, local); break;
  }
}

// Nine pieces: the corners keep their size, the edges stretch along, the middle both ways. A
// rectangle too small for the borders shrinks them in proportion.
void SdlRenderer::PaintSliced(SDL_Texture* texture, const DrawItem& item, const Image& image, Rect local) {
  SpriteBorder border = image.Border();
  TextureSize size = SizeOf(texture);
  if (!texture || border.IsZero()) return painter_.Quad(texture, Whole(size), item.world, local, item.color);
  Vec2 extent = local.Size();
  // Borders of 30 and 30 in a width of 40 give a factor of 2/3, so each is drawn about 20 wide and
  // nothing is left for the middle. The source pieces below keep their full size.
  float fitX = border.left + border.right > extent.x ? extent.x / (border.left + border.right) : 1;
  float fitY = border.bottom + border.top > extent.y ? extent.y / (border.bottom + border.top) : 1;
  const float xs[] = {local.min.x, local.min.x + border.left * fitX, local.max.x - border.right * fitX, local.max.x};
  const float ys[] = {local.min.y, local.min.y + border.bottom * fitY, local.max.y - border.top * fitY, local.max.y};
  const int sourceX[] = {0, int(border.left), size.width - int(border.right), size.width};
  // ys climbs while texture rows run down, so these values fall. A height of 100 with borders of
  // 20 at the bottom and 10 at the top gives 100, 80, 10, 0, and the bottom row reads 20 pixels
  // from 80.
  const int sourceY[] = {size.height, size.height - int(border.bottom), int(border.top), 0};  // along ys, y down
  painter_.BeginPieces();
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      SDL_Rect source{sourceX[column], sourceY[row + 1], sourceX[column + 1] - sourceX[column],
                      sourceY[row] - sourceY[row + 1]};
      Rect piece{{xs[column], ys[row]}, {xs[column + 1], ys[row + 1]}};
      // Pieces without extent, such as the edge of a border that is 0, are left out.
      if (piece.Size().x > 0 && piece.Size().y > 0) painter_.Quad(texture, source, item.world, piece, item.color);
    }
  }
  painter_.EndPieces();
}

// Horizontal and vertical fills show the part of the image from the origin side; radial ones a
// sector swept from the origin.
void SdlRenderer::PaintFilled(SDL_Texture* texture, const DrawItem& item, const Image& image, Rect local) {
  float amount = image.FillAmount();
  if (amount <= 0) return;
  TextureSize size = SizeOf(texture);
  if (amount >= 1) return painter_.Quad(texture, Whole(size), item.world, local, item.color);
  if (image.FillMethod() == ImageFill::Radial360) return PaintRadial(texture, item, image, local);

  SDL_Rect source = Whole(size);
  bool fromEnd = image.FillOrigin() == 1;  // right or top
  if (image.FillMethod() == ImageFill::Horizontal) {
    float width = local.Size().x * amount;
    // The source is cut at a whole pixel while the local rectangle is cut exactly: half of 101
    // pixels shows 51.
    int shown = int(std::lround(size.width * amount));
    if (fromEnd) {
      local.min.x = local.max.x - width;
      source.x = size.width - shown;
    } else {
      local.max.x = local.min.x + width;
    }
    source.w = shown;
  } else {
    float height = local.Size().y * amount;
    int shown = int(std::lround(size.height * amount));
    // From the top the source keeps y at 0, the texture's first row. From the bottom it must skip
    // the hidden rows above: 0.3 of 100 rows starts at 70.
    if (fromEnd) {
      local.min.y = local.max.y - height;
    } else {
      local.max.y = local.min.y + height;
      source.y = size.height - shown;
    }
    source.h = shown;
  }
  painter_.Quad(texture, source, item.world, local, item.color);
}

void SdlRenderer::PaintRadial(SDL_Texture* texture, const DrawItem& item, const Image& image, Rect local) {
  static constexpr float kOriginDegrees[] = {-90, 0, 90, 180};  // bottom, right, top, left
  float start = kOriginDegrees[std::clamp(image.FillOrigin(), 0, 3)];
  // Angles grow counter-clockwise, so a clockwise sweep counts them down.
  float turn = image.FillClockwise() ? -1 : 1;
  float sweep = 360 * image.FillAmount();
  if (local.Size().x <= 0 || local.Size().y <= 0) return;

  // The corners the sweep passes, as angles along it from the start.
  Vec2 half = local.Size() * 0.5f;
  // The angle of the top right corner from the centre, 26.6 degrees for 200 x 100; the other three
  // follow by symmetry.
  float corner = std::atan2(half.y, half.x) * 180 / std::numbers::pi_v<float>;
  std::vector<float> passed;
  for (float angle : {corner, 180 - corner, 180 + corner, 360 - corner}) {
    // The difference can be as low as -450, and adding 720 keeps fmod's result from being
    // negative. Clockwise from the top, the corner at 26.6 lies 63.4 degrees along.
    float along = std::fmod(turn * (angle - start) + 720, 360.f);
    if (along > 0 && along < sweep) passed.push_back(along);
  }
  // The outline must meet the corners in sweep order, which differs from the order above with the
  // origin and direction. Without them it would cut straight across each corner.
  std::sort(passed.begin(), passed.end());

  std::vector<Vec2> points{local.min + half, Boundary(local, start)};
  for (float along : passed) points.push_back(Boundary(local, start + turn * along));
  points.push_back(Boundary(local, start + turn * sweep));
  std::vector<Vec2> uv;
  // Local y points up and texture y down, so the top edge gets 0.
  for (Vec2 p : points) uv.push_back({(p.x - local.min.x) / local.Size().x, 1 - (p.y - local.min.y) / local.Size().y});
  painter_.Fan(texture, points, uv, item.world, item.color);
}

void SdlRenderer::PaintRawImage(const DrawItem& item, const RawImage& image) {
  const PicturePtr& picture = image.Texture();
  if (!picture) return;
  Rect uv = image.UvRect();
  float u0 = std::clamp(uv.min.x, 0.f, 1.f), u1 = std::clamp(uv.max.x, 0.f, 1.f);
  float v0 = std::clamp(uv.min.y, 0.f, 1.f), v1 = std::clamp(uv.max.y, 0.f, 1.f);
  // The UV rectangle also counts y from the bottom: v from 0.5 to 1 on a picture 100 high reads
  // the 50 rows from 0.
  SDL_Rect source{int(std::lround(u0 * picture->width)), int(std::lround((1 - v1) * picture->height)),
                  int(std::lround((u1 - u0) * picture->width)), int(std::lround((v1 - v0) * picture->height))};
  Rect local{item.rectMin, item.rectMin + item.rectSize};
  std::optional<SDL_Point> size;
  // Where no copy may stand in, as for a turned quad, size stays empty and Get answers with the
  // picture's own texture.
  if (std::optional<SDL_Rect> target = painter_.CopyTarget(item.world, local)) size = SDL_Point{target->w, target->h};
  SdlPictureTextures::Drawn drawn = pictures_.Get(picture, source, size);
  // The source must be the one returned, since a scaled copy is read whole. A null texture is
  // skipped, as Quad would fill the rectangle with plain colour.
  if (drawn.texture) painter_.Quad(drawn.texture, drawn.source, item.world, local, item.color);
}

void SdlRenderer::PaintText(const DrawItem& item, const Text& text) {
  TextStyle style{text.Bold(), text.FontSize(), item.color, text.Alignment(), text.Wrap(), text.LineSpacing()};
  texts_.Draw(painter_, text.GetText(), style, item.world, {item.rectMin, item.rectMin + item.rectSize},
              CanvasScale(item.node));
}

// Each particle is a square of its size about its position, in the sprite tinted by its colour.
void SdlRenderer::PaintParticles(const DrawItem& item) {
  const ParticleEffect& effect = *item.particles;
  if (effect.Particles().empty()) return;
  const std::string& sprite = effect.settings.sprite;
  // One sprite serves the whole effect, which lets its particles go out as a single batch.
  SDL_Texture* texture = sprites_.Get(sprite.empty() ? "particle" : sprite);
  for (const ParticleEffect::Particle& p : effect.Particles()) {
    Vec2 half{p.size * 0.5f, p.size * 0.5f};
    painter_.AddToBatch(item.world, {p.position - half, p.position + half}, p.color);
  }
  painter_.DrawBatch(texture);
}

}  // namespace engine
