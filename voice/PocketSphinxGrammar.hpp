#pragma once
// Loading a JSGF grammar text into a pocketsphinx decoder as a named search. The library's own
// string loader keeps the parsed grammar forever; this one releases it.
#include <string>

#ifdef ORV_HAVE_POCKETSPHINX
#include <pocketsphinx.h>

namespace QuendalVoiceRecognise {

// False when the text is not a grammar the decoder accepts (bad syntax, no public rule, a word
// missing from the dictionary).
bool SetJsgfGrammar(ps_decoder_t* ps, const std::string& searchName, const std::string& jsgfText);

}  // namespace QuendalVoiceRecognise
#endif
