#include "engine/ui/UIDrawList.hpp"

namespace Engine {

void BuildUIDrawLists(std::vector<UICanvasDrawList>& out) { out.clear(); }

}  // namespace Engine
