/*
 * Builds the server's URLs, sends one request per exchange through BaseJsonCommunication and turns
 * the outcome into callbacks. Answers of the root and variable exchanges first pass an envelope
 * check, which separates unreadable text from a refusal by the server, and only then are read as
 * their own models; failures go out through Fail with an error id and a localized text. Most URL
 * builders depend on the settings held by AppStateView, so these must be in place first. Error
 * reports take a path of their own: the enabled check, the URL check, the shared limiter and then
 * the request, whose failure releases the key in the limiter.
 */
#include "content/APICommunicationService.hpp"

#include <algorithm>
#include <cctype>

#include <charconv>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "content/AppDeviceInfoModel.hpp"
#include "content/AppFeatureOption.hpp"
#include "content/AppSettingModel.hpp"
#include "content/AppStateView.hpp"
#include "content/IdentifierMask.hpp"
#include "content/RegistryData.hpp"
#include "content/RegistryRequestModel.hpp"
#include "content/RegistryResponseModel.hpp"
#include "content/RootDocumentConverter.hpp"
#include "content/UserSettingData.hpp"
#include "engine/Application.hpp"
#include "engine/Format.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/json/Json.hpp"
#include "foundation/localization/LocalizeReader.hpp"
#include "foundation/net/BaseJsonCommunication.hpp"
#include "foundation/net/TrimBlanks.hpp"

namespace Orvanta {

using Model::ApiV5::ApiARootModel;
using Model::ApiV5::ApiDeviceVariableResponse;
using Model::ApiV5::ApiErrorReportModel;
using Model::ApiV5::ApiLogicVariableModel;
using Model::ApiV5::StandardResponseCheckModel;
using ZemkoLib::BaseJsonCommunication;
using ZemkoLib::LocalizeReader;
using ZemkoLib::RequestMethod;
using ZemkoLib::WWWForm;

namespace {

constexpr std::string_view kGeneralError = "Error_General";
constexpr std::string_view kRetrieveError = "Error_Internet_API_Retrieve_Fail";
// Step numbers that end up in the text of a failed root answer. Step 2 covers both parsing and
// reading the envelope, RootDocumentConverter uses 3 to 5, and 6 is the caller's success callback.
constexpr int kEnvelopeStep = 2;
constexpr int kCallbackStep = 6;

// An empty callback drops the failure without a trace, so a caller that wants one must log before
// calling. userMessageKey is a localization key, looked up here at the moment of the failure,
// while techMessage is passed on as it is.
void Fail(const ErrorCallbackDel& callback, int errorId, std::string_view userMessageKey, const std::string& techMessage,
          const std::string& stackTrace = {}) {
  if (callback) callback(errorId, LocalizeReader::GetString(userMessageKey), techMessage, stackTrace);
}

// ---- URIs ----

struct UriParts {
  std::string scheme;  // lower case
  std::string host;
};

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters an absolute URI may hold unescaped. Local file URLs are built from the player's own
// paths and may hold spaces.
bool IsUriCharacter(char c, bool fileUrl) {
  // Where char is signed, a byte above 0x7f would be negative and fail the control character test.
  // The cast lets UTF-8 bytes pass.
  const auto u = static_cast<unsigned char>(c);
  if (u < 0x20 || u == 0x7f) return false;
  if (c == ' ') return fileUrl;
  return std::string_view("<>\"{}|\\^`").find(c) == std::string_view::npos;
}

// The scheme and host of a well-formed absolute URI; nothing for anything else.
std::optional<UriParts> ParseAbsoluteUri(std::string_view url) {
  const auto colon = url.find(':');
  // A scheme has at least one character and starts with a letter, so ":x" and "1a:x" are refused.
  // front() is reached only for a non-empty url, because an empty one has no colon.
  if (colon == std::string_view::npos || colon == 0 || !IsAsciiAlpha(url.front())) return std::nullopt;
  UriParts parts;
  for (const char c : url.substr(0, colon)) {
    if (!IsAsciiAlpha(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    // Lower-cased so that the comparisons with "file", "http" and "https" also hold for input such
    // as "HTTPS:".
    parts.scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  const bool fileUrl = parts.scheme == "file";
  for (std::size_t i = 0; i < url.size(); ++i) {
    // Runs over the whole url, not just the host. A path like C:\data\a.json has the valid scheme
    // "c" and is refused here, by its backslashes.
    if (!IsUriCharacter(url[i], fileUrl)) return std::nullopt;
    // A percent sign must open an escape of two hex digits. In "x:%2" it stands at 2 and 2 + 2
    // reaches the size of 4, so the text is refused before anything is read past its end; "x:%20"
    // has size 5 and passes.
    if (url[i] == '%' && (i + 2 >= url.size() || !IsHexDigit(url[i + 1]) || !IsHexDigit(url[i + 2]))) {
      return std::nullopt;
    }
  }
  std::string_view rest = url.substr(colon + 1);
  if (!rest.starts_with("//")) {
    // Without "//" there is no host to read. "mailto:x" is still a URI and passes with an empty
    // host, but http, https and file need the slashes, and a bare "x:" names nothing.
    if (rest.empty() || parts.scheme == "http" || parts.scheme == "https" || fileUrl) return std::nullopt;
    return parts;
  }
  // The search starts behind the two slashes so that they are not taken for the path. In
  // "//demo.example.com/a" the next slash is at 18, which gives a length of 16. With no match the
  // length is still larger than the text, and substr stops at its end.
  std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
  // User info ends at the last "@": "user:pw@host:80" leaves "host:80". If it stayed, its colon
  // would be taken for the start of the port.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  std::string_view port;
  // An IPv6 literal has colons of its own, so the port is looked for only behind the closing
  // bracket: "[::1]:80" gives the host "[::1]" and the port ":80".
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    port = authority.substr(close + 1);
    if (!port.empty() && !port.starts_with(':')) return std::nullopt;
  } else if (const auto portColon = authority.find(':'); portColon != std::string_view::npos) {
    host = authority.substr(0, portColon);
    port = authority.substr(portColon);
  }
  // port still carries its colon here. A lone colon, as in "host:", passes like an absent port.
  if (!port.empty()) {
    port.remove_prefix(1);
    for (const char c : port)
      if (!IsAsciiDigit(c)) return std::nullopt;
  }
  if (host.empty() && !fileUrl) return std::nullopt;
  parts.host = std::string(host);
  return parts;
}

// ---- answers ----

// The answer's JSON and its envelope; nothing (with the reason) when the text is not JSON or the
// envelope cannot be read.
struct EnvelopedAnswer {
  // The whole parsed answer, envelope members included. Later stages read their own models from
  // it, so the text is parsed only once.
  Engine::Json::Value document;
  StandardResponseCheckModel envelope;
};
// Both stages write to the same error, so the caller handles them as one failure. A refusal by the
// server is not a failure here: envelope.success is left for the caller to test.
std::optional<EnvelopedAnswer> ReadEnvelope(const std::string& text, Engine::Json::ReadError& error) {
  EnvelopedAnswer answer;
  if (!Engine::Json::Parse(text, answer.document, &error)) return std::nullopt;
  if (!Engine::Json::Read(answer.document, answer.envelope, &error)) return std::nullopt;
  return answer;
}

// An empty text, one with something behind the number or one that does not fit 64 bits is logged
// and becomes 0, so that a bad timestamp does not cost the caller the variables.
std::int64_t ParseTimestamp(const std::string& text) {
  std::int64_t value = 0;
  const std::string trimmed = ZemkoLib::detail::TrimBlanks(text);
  const auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  // from_chars stops at the first character that is no digit and still reports success, so the end
  // must be compared as well; "12ab" would otherwise count as 12.
  if (ec != std::errc() || end != trimmed.data() + trimmed.size()) {
    Engine::Debug::LogWarningFormat("APICommunicationService.RetrieveVariable() timestamp is not a number: {0}", text);
    return 0;
  }
  return value;
}

MediaQualityType MaxVideoType() {
  // When no user settings are loaded, a default-constructed UserSettingData supplies the value, so
  // the conversion gets a video type either way.
  const auto settings = AppStateView::userSettingData();
  return settings ? settings->maxVideoType() : UserSettingData().maxVideoType();
}

// Logs a failed step of the root answer and reports it as 102.
void FailRootStep(const RootDocumentError& error, const std::string& stackTrace, const ErrorCallbackDel& failCallback) {
  Engine::Debug::LogErrorFormat(
      "APICommunicationService.RetrieveAPIV5Root() Error at step {0}, msg=\r\n{1}, \r\npath={2}, \r\nstacktrace={3}",
      error.step, error.message, error.path, stackTrace);
  Fail(failCallback, APICommunicationService::ERROR_ROOT_HANDLING, kGeneralError, error.TechnicalMessage(), stackTrace);
}

// The message of an exception, or of the exception it wraps.
std::string InnermostMessage(const std::exception& e) {
  // rethrow_if_nested does nothing when no exception is nested, and then the message of e itself
  // is used. Otherwise the recursion goes down to the deepest cause. A nested object that is no
  // std::exception has no message to offer, so that of its wrapper stands.
  try {
    std::rethrow_if_nested(e);
  } catch (const std::exception& inner) {
    return InnermostMessage(inner);
  } catch (...) {
  }
  return e.what();
}

// Runs the steps in order and stops at the first that fails. An exception out of successCallback
// is reported through failCallback too, so a caller must be ready for a failure after its success
// callback has begun.
void HandleRootAnswer(const std::string& text, const APICommunicationService::RootSuccessCallback& successCallback,
                      const ErrorCallbackDel& failCallback) {
  if (AppFeatureOption::LogOptions::ROOT_API_CONTENT) {
    Engine::Debug::Log("APICommunicationService.RetrieveAPIV5Root() content= \r\n" + text);
  }

  Engine::Json::ReadError readError;
  const std::optional<EnvelopedAnswer> answer = ReadEnvelope(text, readError);
  if (!answer) {
    FailRootStep({kEnvelopeStep, readError.message, readError.path, {}}, Engine::Debug::CurrentStackTrace(), failCallback);
    return;
  }
  // The answer was readable and the server refused, so the id is 100 instead of 102, and the
  // server's code goes into the technical text.
  if (!answer->envelope.success) {
    Engine::Debug::LogError(
        Engine::Format("APICommunicationService.RetrieveAPIV5Root() Error at step {0}, msg=\r\nserver response "
                       "success false, code={1}",
                       kEnvelopeStep, answer->envelope.code));
    Fail(failCallback, APICommunicationService::ERROR_SERVER_FAILURE, kGeneralError,
         Engine::Format("Error at step {0}, msg=\r\n server response success false, code={1}", kEnvelopeStep,
                        answer->envelope.code));
    return;
  }

  // Steps 3 to 5 log their own failure.
  RootDocumentError conversionError;
  // Works on the tree that ReadEnvelope has parsed. A failure here brings its own stack trace from
  // the converter, whereas steps 2 and 6 take theirs at the point of reporting.
  const std::optional<RootDocumentResult> result =
      RootDocumentConverter::Convert(answer->document, MaxVideoType(), &conversionError);
  if (!result) {
    Fail(failCallback, APICommunicationService::ERROR_ROOT_HANDLING, kGeneralError, conversionError.TechnicalMessage(),
         conversionError.stackTrace);
    return;
  }

  // Tested only after the conversion, so that reading and conversion failures are reported even
  // when there is no success callback.
  if (!successCallback) return;
  // The handlers only note the failure. failCallback runs after they are left, so foreign code is
  // not called from inside a catch block.
  std::optional<RootDocumentError> callbackError;
  try {
    successCallback(text, result->root, result->data);
  } catch (const std::exception& e) {
    callbackError = RootDocumentError{kCallbackStep, InnermostMessage(e), {}, {}};
  } catch (...) {
    callbackError = RootDocumentError{kCallbackStep, "unknown exception", {}, {}};
  }
  if (callbackError) FailRootStep(*callbackError, Engine::Debug::CurrentStackTrace(), failCallback);
}

// The outcome of the envelope check of a variables answer: the document when the server said
// success, else the failure already reported.
std::optional<Engine::Json::Value> CheckVariablesEnvelope(const std::string& text, std::string_view operation,
                                                          int unreadableErrorId, std::string_view unreadableUserKey,
                                                          const ErrorCallbackDel& failCallback) {
  Engine::Json::ReadError readError;
  std::optional<EnvelopedAnswer> answer = ReadEnvelope(text, readError);
  // Unreadable text is reported under the id of the operation, 130 for RetrieveVariable and 131
  // for SendVariable, while the refusal further down is 100 for both.
  if (!answer) {
    const std::string message =
        Engine::Format("{0}() answer is not readable, msg=\r\n{1}", operation, readError.ToString());
    Engine::Debug::LogError("APICommunicationService." + message);
    Fail(failCallback, unreadableErrorId, unreadableUserKey, message);
    return std::nullopt;
  }
  if (!answer->envelope.success) {
    const std::string message =
        Engine::Format("{0}() success false, msg=\r\n server response success false, code={1}, reason={2}", operation,
                       answer->envelope.code, answer->envelope.reason);
    Engine::Debug::LogError("APICommunicationService." + message);
    Fail(failCallback, APICommunicationService::ERROR_SERVER_FAILURE, kGeneralError, message);
    return std::nullopt;
  }
  // answer is deliberately not const: on a const object this move would become a copy of the whole
  // tree.
  return std::move(answer->document);
}

void HandleVariablesAnswer(const std::string& text, const APICommunicationService::VariableSuccessCallback& successCallback,
                           const ErrorCallbackDel& failCallback) {
  constexpr std::string_view kOperation = "RetrieveVariable";
  const std::optional<Engine::Json::Value> document = CheckVariablesEnvelope(
      text, kOperation, APICommunicationService::ERROR_VARIABLE_RETRIEVE, kRetrieveError, failCallback);
  if (!document) return;

  ApiDeviceVariableResponse response;
  Engine::Json::ReadError readError;
  // The second read of the same document, now for the items. The envelope can be fine while the
  // items are not, and that is reported under the same id as an unreadable envelope.
  if (!Engine::Json::Read(*document, response, &readError)) {
    const std::string message =
        Engine::Format("{0}() answer is not readable, msg=\r\n{1}", kOperation, readError.ToString());
    Engine::Debug::LogError("APICommunicationService." + message);
    Fail(failCallback, APICommunicationService::ERROR_VARIABLE_RETRIEVE, kRetrieveError, message);
    return;
  }
  APICommunicationService::VariableDict variables;
  for (const ApiLogicVariableModel& item : response.items) {
    // second is false when the name was already there; the value is then replaced, but the entry
    // keeps its first place. Items a=1, b=2, a=3 give a=3, b=2 in that order.
    if (!variables.insert_or_assign(item.var, item.value).second) {
      Engine::Debug::LogWarningFormat("APICommunicationService.RetrieveVariable() variable {0} is given twice, the later value is used",
                                      item.var);
    }
  }
  // The timestamp of an empty set is not parsed at all, so a blank one there logs no warning.
  const std::int64_t timestamp = response.items.empty() ? 0 : ParseTimestamp(response.timestamp);
  if (successCallback) successCallback(variables, timestamp);
}

// A missing setting gives an empty URL, the value that GetUrl_APIV5, GetUrl_DeviceVariable and
// ReportError test for.
std::string AppSettingUrl(const std::shared_ptr<AppSettingModel>& setting) {
  return setting ? setting->apiUrl : std::string();
}

bool ErrorReportEnabled() {
  // This switch turns reports off everywhere. In the editor it is not enough on its own: the
  // second switch must be on as well.
  if (!AppFeatureOption::DefaultBehaviourOptions::ENABLE_ERROR_REPORT) return false;
  return !Engine::Application::isEditor() || AppFeatureOption::ProgramTestFeatureOptions::ENABLE_ERROR_REPORT_INEDITOR;
}

}  // namespace

// ---- URLs ----

std::string APICommunicationService::GetRootUrl() {
  const auto appSetting = AppStateView::appSetting();
  // With the mockup switch on, the built-in setting is used even though an active one exists. That
  // case is intended, so the error below is logged only when the active setting is missing.
  if (!AppFeatureOption::ProgramTestFeatureOptions::USE_TEST_MOCKUP_API && appSetting) {
    return appSetting->apiUrl;
  }
  if (!appSetting) Engine::Debug::LogError("APICommunicationService.GetRootUrl() AppSetting is not set yet.");
  return AppSettingUrl(AppStateView::appSettingSelf());
}

std::string APICommunicationService::GetUrl_APIV5(std::string_view rootUrl) {
  const auto setting = AppStateView::appSetting();
  // The setting is needed besides the URL because its enableMultiHub picks the path. The empty
  // result is no valid URI, so RetrieveAPIV5Root answers it with error 103 and sends nothing.
  if (rootUrl.empty() || !setting) {
    Engine::Debug::LogError("APICommunicationService.GetUrl_APIV5() AppSetting is not set yet.");
    return {};
  }
  // Plain concatenation, as in the other builders: a base URL that ends in "/" would give "//api".
  return std::string(rootUrl) + (setting->enableMultiHub ? "/api/v5/debug/media" : "/api/v5/media");
}

std::string APICommunicationService::GetUrl_DeviceVariable(std::string_view rootUrl) {
  // Only the presence of an active setting is tested; the address comes from rootUrl alone.
  if (rootUrl.empty() || !AppStateView::appSetting()) {
    Engine::Debug::LogError("APICommunicationService.GetUrl_DeviceVariable() AppSetting is not set yet.");
    return {};
  }
  return std::string(rootUrl) + "/api/device/variables";
}

std::string APICommunicationService::GetUrl_DeviceRegistry() {
  const auto builtIn = AppStateView::appSettingSelf();
  if (!builtIn) {
    Engine::Debug::LogError("APICommunicationService.GetUrl_DeviceRegistry() appSettingOriginal is not set yet.");
    return {};
  }
  return builtIn->apiUrl + "/api/device";
}

std::string APICommunicationService::GetUrl_ErrorReport(std::string_view rootUrl) {
  return std::string(rootUrl) + "/api/device/report";
}

std::string APICommunicationService::GetHubName(std::string_view rootUrl) {
  if (rootUrl.empty()) {
    Engine::Debug::LogError("APICommunicationService.GetHubName() AppSetting is not set yet.");
    return {};
  }
  const std::optional<UriParts> uri = ParseAbsoluteUri(rootUrl);
  if (!uri) throw std::invalid_argument("APICommunicationService.GetHubName(): not a URI: " + std::string(rootUrl));
  // Host names do not depend on case: "Demo.example.com" and "demo.example.com" are one project.
  std::string host = uri->host.substr(0, uri->host.find('.'));
  // host is now the part before the first dot, or all of it when there is none, as in "localhost".
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return host;
}

// Reports failure by throwing, unlike the exchanges. The setting is handed out only after the
// whole text was read, so a caller sees neither null nor a half-filled object.
std::shared_ptr<AppSettingModel> APICommunicationService::GetAppSettingFromText(std::string_view text) {
  auto setting = std::make_shared<AppSettingModel>();
  Engine::Json::ReadError error;
  if (!Engine::Json::Parse(ZemkoLib::detail::TrimBlanks(text), *setting, &error)) {
    throw std::invalid_argument("APICommunicationService.GetAppSettingFromText(): " + error.ToString());
  }
  return setting;
}

std::shared_ptr<HubSettingModel> APICommunicationService::GetHubSettingFromText(std::string_view text) {
  auto setting = std::make_shared<HubSettingModel>();
  Engine::Json::ReadError error;
  if (!Engine::Json::Parse(ZemkoLib::detail::TrimBlanks(text), *setting, &error)) {
    throw std::invalid_argument("APICommunicationService.GetHubSettingFromText(): " + error.ToString());
  }
  return setting;
}

// ---- exchanges ----

void APICommunicationService::RetrieveAPIV5Root(const std::string& url, RootSuccessCallback successCallback,
                                                ErrorCallbackDel failCallback) {
  // Checks only the form of the URL. A bad one calls failCallback before this function returns, so
  // the caller must not count on a later call.
  if (!ParseAbsoluteUri(url)) {
    const std::string message =
        "APICommunicationService.RetrieveAPIV5Root() uri parser has error. please check url is correct: url=" + url;
    Engine::Debug::LogError(message);
    Fail(failCallback, ERROR_TRANSPORT, kGeneralError, message);
    return;
  }
  // The handlers hold copies of both callbacks, because an answer may arrive after the parameters
  // are gone. The answer is requested as plain text since successCallback receives that text
  // beside the models.
  BaseJsonCommunication<std::string>::Send(
      url, RequestMethod::GET, WWWForm{},
      [successCallback, failCallback](const std::string& text) { HandleRootAnswer(text, successCallback, failCallback); },
      [failCallback](const std::string& error) { Fail(failCallback, ERROR_TRANSPORT, kRetrieveError, error); }, true);
}

void APICommunicationService::RetrieveVariable(const std::string& url, std::string_view deviceCode,
                                               VariableSuccessCallback successCallback, ErrorCallbackDel failCallback) {
  WWWForm form;
  // An empty code is left out of the form altogether instead of being sent as an empty field.
  if (!deviceCode.empty()) form.emplace_back("deviceCode", std::string(deviceCode));
  BaseJsonCommunication<std::string>::Send(
      url, RequestMethod::GET, form,
      [successCallback, failCallback](const std::string& text) {
        HandleVariablesAnswer(text, successCallback, failCallback);
      },
      [failCallback](const std::string& error) { Fail(failCallback, ERROR_VARIABLE_RETRIEVE, kRetrieveError, error); },
      true);
}

void APICommunicationService::SendVariable(const std::string& url, std::string_view deviceCode,
                                           const LogicSaveData* postLogicData, SendSuccessCallback successCallback,
                                           ErrorCallbackDel failCallback) {
  if (!postLogicData || postLogicData->permanentVariableDict.empty()) return;
  // Everything needed is copied into this list during the call and the handlers do not capture
  // postLogicData, so the caller may drop the record once this returns. The element type is the
  // one RetrieveVariable reads.
  std::vector<ApiLogicVariableModel> variables;
  variables.reserve(postLogicData->permanentVariableDict.size());
  for (const auto& [name, value] : postLogicData->permanentVariableDict) {
    variables.push_back({name, value, std::string(ApiLogicVariableModel::SCOPE_GLOBAL), 0});
  }
  WWWForm form;
  if (!deviceCode.empty()) form.emplace_back("deviceCode", std::string(deviceCode));
  // The list travels as JSON text inside one form field; reports and registrations pass their JSON
  // to Send directly.
  form.emplace_back("variables", Engine::Json::Write(variables, false));
  BaseJsonCommunication<std::string>::Send(
      url, RequestMethod::POST, form,
      [successCallback, failCallback](const std::string& text) {
        // Only the outcome of the check counts, and the document is dropped. A failure has already
        // been reported there, so successCallback gets true whenever it runs.
        if (!CheckVariablesEnvelope(text, "SendVariable", ERROR_VARIABLE_SEND, kGeneralError, failCallback)) return;
        if (successCallback) successCallback(true, text);
      },
      [failCallback](const std::string& error) { Fail(failCallback, ERROR_VARIABLE_SEND, kGeneralError, error); }, true);
}

// Touches no shared state and sends nothing. The strings come by value and are moved into the
// report, so a caller that is done with its own can hand them over without a copy.
ApiErrorReportModel APICommunicationService::CreateErrorReport(const AppDeviceInfoModel& device, std::string deviceCode,
                                                               std::string apiUrl, int errorCode, std::string userMsg,
                                                               std::string techMsg, std::string stackTrace) {
  ApiErrorReportModel report;
  report.deviceCode = std::move(deviceCode);
  report.deviceName = device.deviceName;
  report.deviceOS = device.deviceOS;
  report.appVersion = device.appVersion;
  report.apiUrl = std::move(apiUrl);
  report.errorCode = errorCode;
  report.userMsg = std::move(userMsg);
  report.techMsg = std::move(techMsg);
  report.stackTrace = std::move(stackTrace);
  return report;
}

void APICommunicationService::ReportError(int errorCode, const std::string& userMsg, const std::string& techMsg,
                                          const std::string& stackTrace, ReportCallback successCallback,
                                          ReportCallback failCallback) {
  // The overload that sends checks this again, since it can be called directly; testing here
  // spares the look at the app state.
  if (!ErrorReportEnabled()) return;
  const auto appSetting = AppStateView::appSetting();
  // Before a project is chosen the report goes to the built-in server.
  std::string apiUrl = appSetting ? appSetting->apiUrl : AppSettingUrl(AppStateView::appSettingSelf());
  const auto deviceInfo = AppStateView::appDeviceInfo();
  // Missing device information must not stop a report: it then goes out with the default fields,
  // and without registry data the device code is empty.
  const AppDeviceInfoModel device = deviceInfo ? *deviceInfo : AppDeviceInfoModel();
  const auto registryData = AppStateView::registryData();
  ReportError(CreateErrorReport(device, registryData ? registryData->registrationCode : std::string(),
                                std::move(apiUrl), errorCode, userMsg, techMsg, stackTrace),
              std::move(successCallback), std::move(failCallback));
}

void APICommunicationService::ReportError(const ApiErrorReportModel& erm, ReportCallback successCallback,
                                          ReportCallback failCallback) {
  if (!ErrorReportEnabled()) return;
  // Tested before the limiter is asked, so a report with nowhere to go does not count there.
  if (erm.apiUrl.empty()) {
    Engine::Debug::LogWarningFormat("APICommunicationService.ReportError() no API URL, report not sent. errorCode={0}",
                                    erm.errorCode);
    return;
  }
  // The key is formed from the code and the two messages. Stack trace, device and URL are not part
  // of it, so reports that differ only in these share one key.
  std::string key = ErrorReportLimiter::KeyOf(erm.errorCode, erm.userMsg, erm.techMsg);
  switch (errorReportLimiter().TryAcquire(key, Engine::Time::realtimeSinceStartup())) {
    case ErrorReportLimiter::Verdict::Send:
      break;
    case ErrorReportLimiter::Verdict::Repeated:
    case ErrorReportLimiter::Verdict::OverLimit:
      return;
    // Of the three refusals this is the only one that leaves a line in the log.
    case ErrorReportLimiter::Verdict::LimitReached:
      Engine::Debug::LogWarningFormat(
          "APICommunicationService.ReportError() report limit reached, reports are held back for up to {0} s. "
          "errorCode={1}",
          ErrorReportLimiter::WINDOW_SECONDS, erm.errorCode);
      return;
  }
  BaseJsonCommunication<std::string>::Send(
      GetUrl_ErrorReport(erm.apiUrl), RequestMethod::POST, Engine::Json::Write(erm, false),
      [successCallback](const std::string&) {
        // Any answer that arrives counts as delivered; its text is not examined.
        if (successCallback) successCallback();
      },
      [failCallback, key = std::move(key)](const std::string&) {
        // TryAcquire was called before sending, so a failed transport gives the key back. This
        // comes before failCallback, so that a callback which reports the same error again finds
        // the key released.
        errorReportLimiter().Release(key);
        if (failCallback) failCallback();
      },
      true);
}

void APICommunicationService::RegisterDevice(const std::string& regCode, RegisterSuccessCallback successCallback,
                                             RegisterFailCallback failCallback) {
  const RegistryRequestModel request = RegistryRequestModel::CreateRequestModel(regCode);
  // Send is given the response type itself, so there is no envelope check here, and failCallback
  // receives a plain error text without an id.
  BaseJsonCommunication<RegistryResponseModel>::Send(
      GetUrl_DeviceRegistry(), RequestMethod::POST, Engine::Json::Write(request, false),
      [successCallback](const RegistryResponseModel& response) {
        // The log line below uses library without a null test, so CreateHubLibraryData must return
        // an object. hubSetting is null when the answer has no settings, and the caller has to
        // handle that.
        std::shared_ptr<HubLibraryData> library = response.CreateHubLibraryData();
        std::shared_ptr<HubSettingModel> hubSetting =
            response.settings ? response.settings->CreateHubSettingModel() : nullptr;
        // Logged before the callback because library is moved away there and its hub count could
        // not be read afterwards.
        Engine::Debug::LogFormat("APICommunicationService.RegisterDevice() registered, deviceCode={0}, hubs={1}",
                                 MaskIdentifier(response.deviceCode), library->hubList.size());
        if (successCallback) successCallback(response.deviceCode, std::move(library), std::move(hubSetting));
      },
      [failCallback](const std::string& error) {
        if (failCallback) failCallback(error);
      },
      true);
}

ErrorReportLimiter& APICommunicationService::errorReportLimiter() {
  // Created on first use and shared by all calls, so the limit holds for the whole process. The
  // language guards only its creation, not simultaneous calls on it.
  static ErrorReportLimiter limiter;
  return limiter;
}

}  // namespace Orvanta
