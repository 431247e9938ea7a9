/*
 * Resolves a key to its translation and shows it in the object's text widget. The widget is looked
 * up at creation and filled at start; nothing here refills it after a language switch.
 */
#include "foundation/localization/LocalizableText.hpp"

#include "engine/Format.hpp"
#include "foundation/localization/LocalizeReader.hpp"

namespace ZemkoLib {

std::string LocalizableText::GetTranslateText() const {
  const std::string translation = assetName.empty() ? LocalizeReader::GetString(translateKey, std::vector<std::string>{})
                                                    : LocalizeReader::GetStringExtra(assetName, translateKey,
                                                                                     std::vector<std::string>{});
  if (format.empty()) return translation;
  // The format "[ {0} ]" with the translation "Download" gives "[ Download ]".
  return Engine::FormatIndexed(format, {translation});
}

void LocalizableText::OnCreate() { text_ = GetComponent<Engine::UI::Text>(); }

void LocalizableText::OnStart() {
  if (Engine::UI::Text* widget = text_.Get()) widget->text = GetTranslateText();
}

}  // namespace ZemkoLib
