/*
 * Converts a JSON object to form fields by treating array members apart from single values, and
 * renders an encoded form for logs by walking its "&"-separated pairs.
 */
#include "foundation/net/JsonToWWWFormConverter.hpp"

namespace ZemkoLib {
namespace {

std::string ScalarText(const Engine::Json::Value& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

// Removes whole runs of quotes at both ends, so a text of nothing but quotes becomes empty.
std::string StripOuterQuotes(std::string text) {
  const auto first = text.find_first_not_of('"');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of('"');
  return text.substr(first, last - first + 1);
}

}  // namespace

bool JsonToWWWFormConverter::ReadJson(const Engine::Json::Value& value, WWWForm& form,
                                      Engine::Json::ReadContext& ctx) {
  if (!value.is_object()) return ctx.FailType(value, "an object of form fields");
  for (const auto& [name, member] : value.items()) {
    if (member.is_array()) {
      // {"id":[5,"x"]} adds "id[]" twice, with 5 and x. A null element becomes the text "null",
      // unlike a null member, which becomes "".
      for (const auto& element : member) form.emplace_back(name + "[]", StripOuterQuotes(element.dump()));
    } else {
      form.emplace_back(name, ScalarText(member));
    }
  }
  return true;
}

std::string EncodeWWWForm(const WWWForm& form) { return Engine::EncodeForm(form); }

std::string DescribeEncodedFormForLog(std::string_view encoded) {
  std::string out;
  while (!encoded.empty()) {
    const auto amp = encoded.find('&');
    const std::string_view pair = encoded.substr(0, amp);
    if (!out.empty()) out += '&';
    out += Engine::PercentDecode(pair.substr(0, pair.find('=')), true);
    out += "=…";
    // Needed to end the loop: npos + 1 wraps to 0, so the last pair would never be removed.
    if (amp == std::string_view::npos) break;
    encoded.remove_prefix(amp + 1);
  }
  return out;
}

}  // namespace ZemkoLib
