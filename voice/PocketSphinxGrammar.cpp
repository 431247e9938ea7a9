/*
 * Parses the text, builds a finite-state model from its public rule and installs that in the
 * decoder under the given name. A failure after parsing leaves ok false and still reaches the
 * release of the parsed grammar.
 */
#include "voice/PocketSphinxGrammar.hpp"

#ifdef ORV_HAVE_POCKETSPHINX
#include <jsgf.h>

namespace QuendalVoiceRecognise {

bool SetJsgfGrammar(ps_decoder_t* ps, const std::string& searchName, const std::string& jsgfText) {
  jsgf_t* jsgf = jsgf_parse_string(jsgfText.c_str(), nullptr);
  if (!jsgf) return false;
  bool ok = false;
  if (jsgf_rule_t* rule = jsgf_get_public_rule(jsgf)) {
    const float32 lw = cmd_ln_float32_r(ps_get_config(ps), "-lw");
    if (fsg_model_t* fsg = jsgf_build_fsg(jsgf, rule, ps_get_logmath(ps), lw)) {
      ok = ps_set_fsg(ps, searchName.c_str(), fsg) >= 0;
      fsg_model_free(fsg);  // the decoder keeps its own reference
    }
  }
  jsgf_grammar_free(jsgf);
  return ok;
}

}  // namespace QuendalVoiceRecognise
#endif
