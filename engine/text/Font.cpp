/*
 * Turns code points into bitmaps with FreeType and packs them into a texture that text is drawn
 * from. A glyph request tries the cache, then selects the size, renders, reserves atlas room,
 * copies the pixels and stores the result. The face holds one selected size at a time, so metrics,
 * glyphs and kerning go through the same size check. Cached glyphs hold atlas positions, so cache
 * and atlas must be emptied together.
 */
#include "engine/text/Font.hpp"

#include <algorithm>
#include <cstring>
#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/Application.hpp"
#include "engine/Log.hpp"

namespace Engine {

namespace {

constexpr int kPadding = 1;  // empty pixels around each glyph, so bilinear sampling stays inside

// The initialiser runs once, so a failed start is remembered as null and not tried again; Load()
// handles that null.
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) {
      Debug::LogError("Font: FreeType could not be initialised");
      return static_cast<FT_Library>(nullptr);
    }
    return l;
  }();
  return lib;
}

std::string& DefaultPathStorage() {
  static std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  return path;
}

std::shared_ptr<Font>& DefaultFont() {
  static std::shared_ptr<Font> font;
  return font;
}

bool& DefaultTried() {
  static bool tried = false;
  return tried;
}

// The size sits in the high 32 bits and the code point in the low 32: U+0041 at size 14 gives
// 0x0000000E00000041.
std::uint64_t GlyphKey(char32_t cp, int size) { return (static_cast<std::uint64_t>(size) << 32) | cp; }

}  // namespace

// ---- GlyphAtlas ---------------------------------------------------------------------------------

GlyphAtlas::GlyphAtlas(int initialSize, int maxSize, const std::string& name)
    : maxSize_(std::max(1, maxSize)) {
  const int size = std::clamp(initialSize, 1, maxSize_);
  texture_ = std::make_shared<Texture2D>(size, size, TextureFormat::R8);
  texture_->name = name;
  texture_->wrapMode = TextureWrapMode::Clamp;
  texture_->filterMode = FilterMode::Bilinear;
  material_ = std::make_shared<Material>("UI/Text");
  material_->name = "UI/Text " + name;
  material_->SetTexture("_MainTex", texture_);
  material_->renderQueue = RenderQueue::Transparent;
  material_->blend = BlendMode::Alpha;
  material_->cull = CullMode::Off;
  material_->depthWrite = false;
}

bool GlyphAtlas::Reserve(int w, int h, int& x, int& y) {
  // A glyph owns one spare pixel on its right and top; the gaps on its left and bottom come from
  // its neighbours' padding.
  const int pw = w + kPadding, ph = h + kPadding;
  if (pw > maxSize_ || ph > maxSize_) return false;
  while (true) {
    const int width = texture_->width(), height = texture_->height();
    // The lowest shelf that is tall enough (and not much taller) with room on its right.
    for (Shelf& s : shelves_) {
      // A request of 10 rows accepts shelves of 10 to 17 rows (10 + 5 + 2), so small glyphs don't
      // use up tall shelves. After the atlas widens, the same test finds new room on the right of
      // old shelves.
      if (s.height >= ph && s.height <= ph + ph / 2 + 2 && s.cursor + pw <= width) {
        x = s.cursor;
        y = s.y;
        s.cursor += pw;
        return true;
      }
    }
    if (top_ + ph <= height && pw <= width) {
      shelves_.push_back({top_, ph, pw});
      x = 0;
      y = top_;
      top_ += ph;
      return true;
    }
    if (!Grow()) return false;
  }
}

bool GlyphAtlas::Grow() {
  const int width = texture_->width(), height = texture_->height();
  if (width >= maxSize_ && height >= maxSize_) return false;
  // Widen first while the atlas is square, then heighten; pixel positions stay where they are.
  int newW = width, newH = height;
  // 256 x 256 goes to 512 x 256, then to 512 x 512.
  if (width <= height && width < maxSize_) newW = std::min(width * 2, maxSize_);
  else newH = std::min(height * 2, maxSize_);
  // The old pixels are taken out before Resize() and copied row by row because the stride may
  // change: row 1 starts at byte 256 in a 256-wide atlas and at byte 512 in a 512-wide one.
  std::vector<std::uint8_t> old = std::move(texture_->pixels());
  texture_->Resize(newW, newH);
  std::uint8_t* dst = texture_->pixels().data();
  for (int row = 0; row < height; ++row)
    std::memcpy(dst + static_cast<size_t>(row) * newW, old.data() + static_cast<size_t>(row) * width, width);
  ++epoch_;
  ++allChanges_;
  return true;
}

// Expects an area obtained from Reserve(). With y = 10 and h = 3, bitmap row 0 lands on atlas row
// 12 and row 2 on row 10.
void GlyphAtlas::Blit(int x, int y, int w, int h, const std::uint8_t* rows, int pitch) {
  const int width = texture_->width();
  std::uint8_t* dst = texture_->pixels().data();
  for (int r = 0; r < h; ++r) {
    // Bitmap row 0 is the glyph's top: it goes to the highest atlas row of the area.
    std::memcpy(dst + static_cast<size_t>(y + h - 1 - r) * width + x, rows + static_cast<ptrdiff_t>(r) * pitch, w);
  }
}

void GlyphAtlas::Clear() {
  shelves_.clear();
  top_ = 0;
  std::fill(texture_->pixels().begin(), texture_->pixels().end(), 0);
  texture_->MarkChanged();
  ++epoch_;
  ++allChanges_;
}

// ---- Font ---------------------------------------------------------------------------------------

struct Font::Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

// face_ is declared before atlas_ and so is initialised first; the atlas name is built from its
// family name.
Font::Font(std::string path, std::unique_ptr<Face> face, const FontOptions& options)
    : path_(std::move(path)),
      face_(std::move(face)),
      atlas_(options.initialAtlasSize, std::min(options.maxAtlasSize, Application::profile().maxTextureSize),
             "GlyphAtlas " + std::string(face_->face->family_name ? face_->face->family_name : "")) {
  family_ = face_->face->family_name ? face_->face->family_name : "";
}

Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path, const FontOptions& options) {
  static std::set<std::string> reported;
  FT_Library lib = Library();
  auto face = std::make_unique<Face>();
  const int err = lib ? FT_New_Face(lib, path.c_str(), 0, &face->face) : -1;
  if (err != 0 || !face->face) {
    face->face = nullptr;
    if (reported.insert(path).second)
      Debug::LogErrorFormat("Font.Load(): cannot open font \"{0}\" (FreeType error {1}); its texts draw nothing",
                            path, err);
    return nullptr;
  }
  FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
  return std::shared_ptr<Font>(new Font(path, std::move(face), options));
}

std::shared_ptr<Font> Font::Default() {
  if (!DefaultTried()) {
    // Set before loading, so a missing font is not looked for on every call; SetDefaultPath()
    // resets it.
    DefaultTried() = true;
    DefaultFont() = Load(DefaultPathStorage());
  }
  return DefaultFont();
}

void Font::SetDefaultPath(std::string path) {
  DefaultPathStorage() = std::move(path);
  // Holders of the old default keep it alive; the next Default() call loads from the new path.
  DefaultFont().reset();
  DefaultTried() = false;
}

const std::string& Font::DefaultPath() { return DefaultPathStorage(); }

bool Font::SelectSize(int pixelSize) {
  if (pixelSize == selectedSize_) return true;
  if (FT_Set_Pixel_Sizes(face_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
  selectedSize_ = pixelSize;
  return true;
}

FontMetrics Font::GetMetrics(int pixelSize) {
  pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
  if (!SelectSize(pixelSize)) return {};
  // FreeType gives these in 1/64 pixel: 832 means 13 pixels.
  const FT_Size_Metrics& m = face_->face->size->metrics;
  return {m.ascender / 64.f, m.descender / 64.f, m.height / 64.f};
}

GlyphInfo Font::GetGlyph(char32_t cp, int pixelSize) {
  pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
  const std::uint64_t key = GlyphKey(cp, pixelSize);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  GlyphInfo info;
  if (!SelectSize(pixelSize)) return info;
  FT_Face f = face_->face;
  if (FT_Load_Char(f, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
    // The empty result is cached too, so a failed load is not repeated for this code point and
    // size.
    glyphs_.emplace(key, info);
    return info;
  }
  const FT_GlyphSlot slot = f->glyph;
  // The slot belongs to the face and the next load overwrites it, so the bitmap is copied before
  // another glyph is loaded.
  const FT_Bitmap& bm = slot->bitmap;
  info.advance = slot->advance.x / 64.f;
  info.bearingX = slot->bitmap_left;
  info.bearingY = slot->bitmap_top;
  info.width = static_cast<int>(bm.width);
  info.height = static_cast<int>(bm.rows);
  // Bitmaps that are empty, as for a space, or not 8-bit gray stay unplaced but keep their
  // advance.
  if (info.width > 0 && info.height > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
    int x = 0, y = 0;
    bool ok = atlas_.Reserve(info.width, info.height, x, y);
    if (!ok && atlas_.texture()->width() >= atlas_.maxSize() && atlas_.texture()->height() >= atlas_.maxSize()) {
      // Full at its largest size: start over; layouts see the new epoch and ask again.
      atlas_.Clear();
      // Cached entries point into the erased atlas, so they go with it. The current glyph is added
      // below and survives.
      glyphs_.clear();
      ok = atlas_.Reserve(info.width, info.height, x, y);
    }
    if (ok) {
      atlas_.Blit(x, y, info.width, info.height, bm.buffer, bm.pitch);
      atlas_.texture()->MarkChanged();
      info.atlasX = x;
      info.atlasY = y;
      info.placed = true;
    }
  }
  glyphs_.emplace(key, info);
  return info;
}

float Font::Kerning(char32_t left, char32_t right, int pixelSize) {
  FT_Face f = face_->face;
  if (!FT_HAS_KERNING(f)) return 0.f;
  pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
  // Kerning is scaled to the selected size, so the size is set before asking.
  if (!SelectSize(pixelSize)) return 0.f;
  FT_Vector k{};
  if (FT_Get_Kerning(f, FT_Get_Char_Index(f, left), FT_Get_Char_Index(f, right), FT_KERNING_DEFAULT, &k) != 0)
    return 0.f;
  return k.x / 64.f;
}

}  // namespace Engine
