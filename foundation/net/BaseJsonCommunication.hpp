#pragma once
// An exchange with the server's JSON API: the request data travels as url-encoded form fields and
// the answer must be a JSON object text. T is the answer type: std::string receives the trimmed
// answer text, any type with a JSON field table receives the parsed answer.
//
//   BaseJsonCommunication<std::string>::Send(url, RequestMethod::GET, form,
//       [](const std::string& answer) { ... }, [](const std::string& error) { ... }, true);
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/json/Json.hpp"
#include "foundation/net/BaseCommunication.hpp"
#include "foundation/net/JsonToWWWFormConverter.hpp"
#include "foundation/net/TrimBlanks.hpp"

namespace ZemkoLib {

template <class T>
class BaseJsonCommunication final : public BaseCommunication<WWWForm, T> {
  using Base = BaseCommunication<WWWForm, T>;

 public:
  using typename Base::ErrorCallback;
  using typename Base::SuccessCallback;

  // Sends a request whose fields come from a JSON object text (no fields for an empty text).
  static std::shared_ptr<BaseJsonCommunication> Send(const std::string& subURL, std::string method,
                                                     const std::string& uploadJson, SuccessCallback successCallback,
                                                     ErrorCallback netErrorCallback, bool showLog) {
    return Send(subURL, std::move(method), JsonToWWWForm(uploadJson), std::move(successCallback),
                std::move(netErrorCallback), showLog);
  }
  // Sends a request with the fields of a form the caller filled.
  static std::shared_ptr<BaseJsonCommunication> Send(const std::string& subURL, std::string method,
                                                     const WWWForm& uploadData, SuccessCallback successCallback,
                                                     ErrorCallback netErrorCallback, bool showLog) {
    std::shared_ptr<BaseJsonCommunication> exchange(new BaseJsonCommunication(showLog));
    exchange->Begin(subURL, std::move(method), uploadData, std::move(successCallback), std::move(netErrorCallback));
    return exchange;
  }

  // The fields of a JSON object text; empty for an empty text. Any other JSON than an object is a
  // programmer error.
  static WWWForm JsonToWWWForm(const std::string& jsonStr) {
    WWWForm form;
    if (jsonStr.empty()) return form;
    const auto value = Engine::Json::Value::parse(jsonStr, nullptr, false, true);
    Engine::Json::ReadError error;
    Engine::Json::ReadContext ctx(&error);
    if (value.is_discarded()) throw std::invalid_argument("JsonToWWWForm: the text is not JSON");
    if (!JsonToWWWFormConverter::ReadJson(value, form, ctx)) {
      throw std::invalid_argument("JsonToWWWForm: " + error.ToString());
    }
    return form;
  }

 protected:
  std::string POST_CONTENT_TYPE() const override { return "application/x-www-form-urlencoded"; }
  std::string BASE_ADDRESS() const override { return {}; }

  std::string ConvertUpload(const WWWForm& form) override { return EncodeWWWForm(form); }

  std::string CheckResponseError(const std::string& responseString) override {
    if (responseString.empty()) return "Request finished, but result is completely empty.";
    const std::string trimmed = detail::TrimBlanks(responseString);
    if (!trimmed.starts_with('{') || !trimmed.ends_with('}')) {
      return "Request finished, but result is not a valid json, it's not start with { or end with }.";
    }
    return {};
  }

  std::optional<T> ConvertResponse(const std::string& responseString) override {
    std::string trimmed = detail::TrimBlanks(responseString);
    if constexpr (std::is_same_v<T, std::string>) {
      return trimmed;
    } else {
      T response{};
      Engine::Json::ReadError error;
      if (!Engine::Json::Parse(trimmed, response, &error)) {
        this->ProcessCommunicationError("Request finished, but json parser has error. \r\nmessage=" +
                                        error.ToString());
        return std::nullopt;
      }
      return response;
    }
  }

 private:
  explicit BaseJsonCommunication(bool showLog) : Base(showLog) {}
};

}  // namespace ZemkoLib
