#pragma once
// A sprite: a rectangle of a texture with a pivot, as images of the UI show them.
#include <memory>
#include <string>

#include "engine/Math.hpp"
#include "engine/Texture.hpp"

namespace Engine {

struct Sprite {
  std::string name;
  TexturePtr texture;
  Rect rect;                 // in texture pixels, from the bottom left
  Vector2 pivot{0.5f, 0.5f};  // relative to the rectangle: (0, 0) bottom left, (1, 1) top right

  // A sprite over the whole texture.
  static std::shared_ptr<Sprite> Create(TexturePtr texture, Vector2 pivot) {
    auto sprite = std::make_shared<Sprite>();
    if (texture) {
      sprite->name = texture->name;
      sprite->rect = {0.f, 0.f, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    }
    sprite->texture = std::move(texture);
    sprite->pivot = pivot;
    return sprite;
  }
};
using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace Engine
