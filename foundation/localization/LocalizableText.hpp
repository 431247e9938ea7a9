#pragma once
// A text component that shows the translation of its key in the current language.
//
//   auto* label = go->AddComponent<ZemkoLib::LocalizableText>();   // on an object with a UI text
//   label->translateKey = "Menu_Download";
//   label->format = "[ {0} ]";                                       // optional
//
// It finds the object's text widget when it is created and fills it on its first frame.
#include <string>

#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"

namespace ZemkoLib {

class LocalizableText : public Engine::Component {
 public:
  std::string translateKey;
  std::string assetName;  // a group of the extra tables; empty: the base table
  std::string format;     // a text with the translation in its "{0}"; empty: the translation alone

  // The translation of translateKey (in the assetName group when one is given), put into format
  // when one is given.
  virtual std::string GetTranslateText() const;
  Engine::UI::Text* text() const { return text_.Get(); }

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  Engine::Ref<Engine::UI::Text> text_;
};

}  // namespace ZemkoLib
