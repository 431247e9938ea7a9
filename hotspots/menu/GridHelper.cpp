/*
 * Arranges items in a nearly square grid around the origin. SetItemCount and SetMaxRowColumn rerun
 * CalculateBasic, which stores the row and column counts and the centre that GetPosition relies
 * on. SetMaxRows and SetMaxColumns only store their value, which takes effect at the next
 * recalculation.
 */
#include "hotspots/menu/GridHelper.hpp"

#include <cmath>

#include "engine/Log.hpp"

namespace Orvanta {

GridHelper::GridHelper(int itemCount, float xDistance, float yDistance)
    : itemXDistance_(xDistance), itemYDistance_(yDistance) {
  SetItemCount(itemCount);
}

void GridHelper::SetItemCount(int n) {
  itemCount_ = n;
  if (maxRows_ > 0 && maxColumns_ > 0 && maxRows_ * maxColumns_ < n) {
    itemCount_ = maxRows_ * maxColumns_;
    Engine::Debug::LogError("GridHelper: itemCount is larger than max rows and max columns.");
  }
  CalculateBasic();
}

void GridHelper::SetMaxRowColumn(int maxRow, int maxColumn) {
  maxRows_ = maxRow;
  maxColumns_ = maxColumn;
  CalculateBasic();
}

void GridHelper::CalculateBasic() {
  // An empty grid has no cells: no rows, no columns, nothing to divide by.
  if (itemCount_ <= 0) {
    rowCount_ = columnCount_ = 0;
    centerIndexRef_ = {0, 0};
    return;
  }
  // For 7 items the root is about 2.65, which rounds to 3 rows, and 7 / 3 rounds up to 3 columns.
  // With maxRows at 2 the grid becomes 2 rows of 4.
  rowCount_ = static_cast<int>(std::lround(std::sqrt(static_cast<double>(itemCount_))));
  columnCount_ = static_cast<int>(std::ceil(static_cast<float>(itemCount_) / static_cast<float>(rowCount_)));
  if (maxRows_ >= 1 && rowCount_ > maxRows_) {
    rowCount_ = maxRows_;
    columnCount_ = static_cast<int>(std::ceil(static_cast<float>(itemCount_) / static_cast<float>(maxRows_)));
  }
  // The centre is in cell units: 3 columns and 2 rows give {1, 0.5}. Index 4 is then row 1, column
  // 1, at x = 0 and half a yDistance below the origin.
  centerIndexRef_ = {(columnCount_ - 1) * 0.5f, (rowCount_ - 1) * 0.5f};
}

Engine::Vector2 GridHelper::GetPosition(int index) const {
  if (columnCount_ <= 0) return {0, 0};
  const int row = index / columnCount_;
  const int column = index % columnCount_;
  return {itemXDistance_ * (static_cast<float>(column) - centerIndexRef_.x),
          (centerIndexRef_.y - static_cast<float>(row)) * itemYDistance_};
}

}  // namespace Orvanta
