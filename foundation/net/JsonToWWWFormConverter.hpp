#pragma once
// Url-encoded forms and their conversion from the JSON text of a record.
#include <string>
#include <string_view>

#include "engine/json/Json.hpp"
#include "engine/net/Url.hpp"

namespace ZemkoLib {

// Named text fields in the order they are sent; a name may repeat.
using WWWForm = Engine::FormFields;

// Turns a JSON object into form fields: each member in document order adds one field of its name
// and its value's text (a string without quotes, a number in decimal, null as "", an object or a
// boolean as its compact JSON); an array member adds one field "name[]" per element instead, valued
// with the element's compact JSON with leading and trailing double quotes removed. Reading only.
class JsonToWWWFormConverter {
 public:
  // Fails (with the reason in ctx) for anything but a JSON object.
  static bool ReadJson(const Engine::Json::Value& value, WWWForm& form, Engine::Json::ReadContext& ctx);
};

// The form's fields as "application/x-www-form-urlencoded" bytes; empty for an empty form.
std::string EncodeWWWForm(const WWWForm& form);

// An encoded form for a log line: the field names with their values left out ("a=…&b=…"), since
// values may carry device codes and other identifiers.
std::string DescribeEncodedFormForLog(std::string_view encoded);

}  // namespace ZemkoLib
