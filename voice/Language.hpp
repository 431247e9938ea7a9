#pragma once
// The languages the keyword recogniser can be prepared for.
#include <string>

namespace QuendalVoiceRecognise {

enum class Language { English = 0, German = 1 };

// "English", "German": the name the recogniser receives.
const char* LanguageName(Language language);

}  // namespace QuendalVoiceRecognise
