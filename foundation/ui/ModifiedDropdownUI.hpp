#pragma once
// A dropdown that tells when its list opens and closes (OnDropdownShowEvent: true once the list
// was made, false once it was taken down), so that input layers can follow the list.
#include "engine/Event.hpp"
#include "engine/ui/Dropdown.hpp"

namespace ZemkoLib {

class ModifiedDropdownUI : public Engine::UI::Dropdown {
 public:
  Engine::Event<bool> OnDropdownShowEvent;

 protected:
  Engine::GameObject* CreateDropdownList() override;
  void DestroyDropdownList(Engine::GameObject* list) override;
};

}  // namespace ZemkoLib
