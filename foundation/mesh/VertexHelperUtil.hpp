#pragma once
// Primitives that flat procedural shapes are made of: vertices, triangles, squares, quarter
// ellipse fans and bands, and the mapping of positions onto texture coordinates. Each operation
// appends to a vertex buffer; every triangle it adds faces a viewer looking along +z.
//
// Rectangles are (x, y, width, height) with x and y the minimum corner: xMax = x + width.
#include "engine/Math.hpp"
#include "engine/Mesh.hpp"
#include "engine/VertexHelper.hpp"

namespace ZemkoLib {

// Edges of a rectangle and rectangles from edges or corners.
namespace RectUtil {
inline float xMin(const Engine::Rect& r) { return r.x; }
inline float yMin(const Engine::Rect& r) { return r.y; }
inline float xMax(const Engine::Rect& r) { return r.x + r.width; }
inline float yMax(const Engine::Rect& r) { return r.y + r.height; }
inline Engine::Vector2 center(const Engine::Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }
inline Engine::Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
  return {xMin, yMin, xMax - xMin, yMax - yMin};
}
// The rectangle of the given size centred on the origin.
inline Engine::Rect Centered(Engine::Vector2 size) { return {-size.x / 2.f, -size.y / 2.f, size.x, size.y}; }
// The rectangle with a and b as opposite corners.
Engine::Rect Spanned(Engine::Vector2 a, Engine::Vector2 b);
}  // namespace RectUtil

class VertexHelperUtil {
 public:
  using Vector2 = Engine::Vector2;
  using Vector3 = Engine::Vector3;
  using Rect = Engine::Rect;
  using Color32 = Engine::Color32;
  using VertexHelper = Engine::VertexHelper;

  // One vertex; returns its index.
  static int AddVert(float x, float y, float z, Vector2 uvCoord, Color32 color32, VertexHelper& vh);
  static int AddVert(Vector3 vertPos, Vector2 uvCoord, Color32 color32, VertexHelper& vh);

  // Three new vertices and the triangle (a, b, c).
  static void AddTriangle(Vector2 a, Vector2 b, Vector2 c, float z, Vector2 aUV, Vector2 bUV, Vector2 cUV,
                          Color32 colorA, Color32 colorB, Color32 colorC, VertexHelper& vh);

  // Four new vertices a, b, c, d and the triangles (a, b, c) and (c, d, a).
  static void AddSquare(Vector2 a, Vector2 b, Vector2 c, Vector2 d, float z, Vector2 aUV, Vector2 bUV, Vector2 cUV,
                        Vector2 dUV, Color32 color32, VertexHelper& vh);
  static void AddSquare(Vector2 a, Vector2 b, Vector2 c, Vector2 d, float z, Vector2 aUV, Vector2 bUV, Vector2 cUV,
                        Vector2 dUV, Color32 aColor, Color32 bColor, Color32 cColor, Color32 dColor,
                        VertexHelper& vh);
  static void AddSquare(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 aUV, Vector2 bUV, Vector2 cUV,
                        Vector2 dUV, Color32 color32, VertexHelper& vh);
  // The rectangle's corners lower-left, upper-left, upper-right, lower-right with the matching
  // corners of uvCoord.
  static void AddSquare(const Rect& rect, float z, const Rect& uvCoord, Color32 color32, VertexHelper& vh);

  // A fan from o over the quarter ellipse that runs from startX to endY around the centre
  // (endY.x, startX.y): detail + 2 vertices and detail triangles; nothing for detail <= 0.
  // Edge texture coordinates map the rectangle spanned by startX and endY onto uvCoordSquare.
  static void AddQuarterRound(Vector2 o, Vector2 startX, Vector2 endY, float z, int detail, Vector2 originUV,
                              const Rect& uvCoordSquare, Color32 cOrigin, Color32 cEdge, VertexHelper& vh);

  // A band of ringWidth inside the same quarter ellipse: 2 * detail + 2 vertices and 2 * detail
  // triangles. The width is narrowed to the shorter semi-axis; nothing is added for detail <= 0
  // or a width that is (or is narrowed to) 0. originUV and cOrigin do not affect the band.
  static void AddQuarterRing(Vector2 startX, Vector2 endY, float z, int detail, float ringWidth, Vector2 originUV,
                             const Rect& uvCoordSquare, Color32 cOrigin, Color32 cEdge, VertexHelper& vh);

  // The point mapped linearly from sourceRect onto uvRect, clamped to uvRect's edges.
  static Vector2 GetUVCoord(Vector2 sourcePoint, const Rect& sourceRect, const Rect& uvRect);
  // The part of sourceFullUV that corresponds to sourceArea within sourceFullArea. A full area of
  // zero width (height) gives a zero width (height).
  static Rect GetUVRect(const Rect& sourceArea, const Rect& sourceFullArea, const Rect& sourceFullUV);
};

}  // namespace ZemkoLib
