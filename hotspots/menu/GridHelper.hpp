#pragma once
// Rows, columns and centred cell positions for the items of one menu page. Cells are filled row
// by row from the top left; the grid is centred on the origin.
//
//   GridHelper grid(5, 3.36f, 1.96f);   // 2 rows of 3
//   Vector2 p = grid.GetPosition(4);    // second row, middle column
#include "engine/Math.hpp"

namespace Orvanta {

class GridHelper {
 public:
  GridHelper(int itemCount, float xDistance, float yDistance);

  // Stores the count, capped at maxRows x maxColumns when both caps are set (with an error log).
  void SetItemCount(int n);
  // Stores both caps and recomputes the grid; the item count is not re-capped.
  void SetMaxRowColumn(int maxRow, int maxColumn);
  bool MaxRowColumnExist() const { return maxRows_ > 0 && maxColumns_ > 0; }
  // The local position of cell index (row-major), the first row on top. Without cells: the origin.
  Engine::Vector2 GetPosition(int index) const;

  int minItemRequirement() const { return minItemRequirement_; }
  void SetMinItemRequirement(int v) { minItemRequirement_ = v; }
  float itemXDistance() const { return itemXDistance_; }
  void SetItemXDistance(float v) { itemXDistance_ = v; }
  float itemYDistance() const { return itemYDistance_; }
  void SetItemYDistance(float v) { itemYDistance_ = v; }
  int maxRows() const { return maxRows_; }
  void SetMaxRows(int v) { maxRows_ = v; }
  int maxColumns() const { return maxColumns_; }
  void SetMaxColumns(int v) { maxColumns_ = v; }
  int itemCount() const { return itemCount_; }
  int rowCount() const { return rowCount_; }
  int columnCount() const { return columnCount_; }
  Engine::Vector2 centerIndexRef() const { return centerIndexRef_; }

 private:
  void CalculateBasic();

  int minItemRequirement_ = 0;
  float itemXDistance_ = 0;
  float itemYDistance_ = 0;
  int maxRows_ = 0;
  int maxColumns_ = 0;
  int itemCount_ = 0;
  int rowCount_ = 0;
  int columnCount_ = 0;
  Engine::Vector2 centerIndexRef_{0, 0};
};

}  // namespace Orvanta
