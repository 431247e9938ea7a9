/*
 * Wraps the base dropdown's list creation and removal, raising the event only after the base call
 * has returned.
 */
#include "foundation/ui/ModifiedDropdownUI.hpp"

namespace ZemkoLib {

Engine::GameObject* ModifiedDropdownUI::CreateDropdownList() {
  Engine::GameObject* list = Dropdown::CreateDropdownList();
  OnDropdownShowEvent.Raise(true);
  return list;
}

void ModifiedDropdownUI::DestroyDropdownList(Engine::GameObject* list) {
  Dropdown::DestroyDropdownList(list);
  OnDropdownShowEvent.Raise(false);
}

}  // namespace ZemkoLib
