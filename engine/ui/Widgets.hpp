#pragma once
// The UI's drawn widgets: images of sprites, raw images of textures, texts and progress bars. They
// are data: tests inspect them, the renderer draws them.
#include <string>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Sprite.hpp"
#include "engine/Texture.hpp"

namespace Engine {
class RectTransform;
}

namespace Engine::UI {

// Creates an object with a rect transform under parent (which may be null).
GameObject* CreateUIObject(std::string name, Transform* parent = nullptr);

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
};

class Image : public Graphic {
 public:
  SpritePtr sprite;
  bool preserveAspect = false;
};

class RawImage : public Graphic {
 public:
  TexturePtr texture;
  Rect uvRect{0, 0, 1, 1};
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::MiddleCenter;
};

// A bar whose fill rectangle reaches from the left edge to the value's fraction of the width.
class ProgressBar : public Component {
 public:
  RectTransform* fillRect = nullptr;  // a child stretched over the bar

  float value() const { return value_; }
  // Clamps to 0..1 and moves the fill's right anchor to it.
  void SetValue(float newValue);

 private:
  float value_ = 0.f;
};

}  // namespace Engine::UI
