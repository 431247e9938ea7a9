#pragma once
// The client of the content server's API. Every exchange is one JSON request; results come back
// through callbacks on the main thread, at most one callback per exchange, and nothing throws to the
// caller of an exchange.
//
//   APICommunicationService::RetrieveAPIV5Root(
//       APICommunicationService::GetUrl_APIV5(APICommunicationService::GetRootUrl()),
//       [](const std::string& text, const ApiARootModel& root, const ConvertedRootDataModel& data) { ... },
//       [](int errorId, const std::string& userMsg, const std::string& techMsg, const std::string& stack) { ... });
//
// Error ids: 100 the server answered success false; 102 the root answer could not be read or
// converted (with the step 1 to 6 that failed); 103 the root URL is not a URI, or the transport
// failed; 130 and 131 reading or writing the device variables failed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <tsl/ordered_map.h>

#include "content/ApiV5Model.hpp"
#include "content/AppSettingModel.hpp"
#include "content/ConvertedRootDataModel.hpp"
#include "content/ErrorReportLimiter.hpp"
#include "content/HubLibraryData.hpp"
#include "content/HubSettingModel.hpp"
#include "content/LogicSaveData.hpp"
#include "content/ErrorCallbackDel.hpp"

namespace Orvanta {

class AppDeviceInfoModel;

class APICommunicationService {
 public:
  static constexpr int ERROR_SERVER_FAILURE = 100;
  static constexpr int ERROR_ROOT_HANDLING = 102;
  static constexpr int ERROR_TRANSPORT = 103;
  static constexpr int ERROR_VARIABLE_RETRIEVE = 130;
  static constexpr int ERROR_VARIABLE_SEND = 131;

  // Variable name to value text, in the server's order.
  using VariableDict = tsl::ordered_map<std::string, std::string>;

  using RootSuccessCallback = std::function<void(const std::string& rootText, const Model::ApiV5::ApiARootModel& root,
                                                 const ConvertedRootDataModel& converted)>;
  using VariableSuccessCallback = std::function<void(const VariableDict& variables, std::int64_t timestamp)>;
  using SendSuccessCallback = std::function<void(bool success, const std::string& answerText)>;
  using ReportCallback = std::function<void()>;
  using RegisterSuccessCallback = std::function<void(const std::string& deviceCode,
                                                     std::shared_ptr<HubLibraryData> library,
                                                     std::shared_ptr<HubSettingModel> hubSetting)>;
  using RegisterFailCallback = std::function<void(const std::string& error)>;

  // ---- URLs ----
  // The active setting's API base URL (the built-in one's when no active setting exists).
  static std::string GetRootUrl();
  // "/api/v5/debug/media" in multi-project mode, else "/api/v5/media"; "" without a base URL or an
  // active setting.
  static std::string GetUrl_APIV5(std::string_view rootUrl);
  static std::string GetUrl_DeviceVariable(std::string_view rootUrl);
  // "/api/device" on the built-in base URL, whichever project is active.
  static std::string GetUrl_DeviceRegistry();
  static std::string GetUrl_ErrorReport(std::string_view rootUrl);
  // The first label of the URL's host ("demo" for "https://demo.example.com"); "" for an empty URL.
  // Throws std::invalid_argument for a URL whose host cannot be read.
  static std::string GetHubName(std::string_view rootUrl);

  // Settings from JSON text; throw std::invalid_argument for text that is not a valid setting.
  static std::shared_ptr<AppSettingModel> GetAppSettingFromText(std::string_view text);
  static std::shared_ptr<HubSettingModel> GetHubSettingFromText(std::string_view text);

  // ---- exchanges ----
  // The root document from the server or a local "file://" copy: fetched, checked, converted.
  static void RetrieveAPIV5Root(const std::string& url, RootSuccessCallback successCallback,
                                ErrorCallbackDel failCallback);
  // The device's persistent variables; the timestamp is 0 when there are none.
  static void RetrieveVariable(const std::string& url, std::string_view deviceCode,
                               VariableSuccessCallback successCallback, ErrorCallbackDel failCallback);
  // Posts the whole persistent set; with no record or no persistent variables nothing is sent and
  // neither callback runs.
  static void SendVariable(const std::string& url, std::string_view deviceCode, const LogicSaveData* postLogicData,
                           SendSuccessCallback successCallback, ErrorCallbackDel failCallback);
  // Sends an error report about this device when reporting is enabled. Callbacks are optional; a
  // report held back by the rate limit calls neither.
  static void ReportError(int errorCode, const std::string& userMsg, const std::string& techMsg,
                          const std::string& stackTrace, ReportCallback successCallback = {},
                          ReportCallback failCallback = {});
  static void ReportError(const Model::ApiV5::ApiErrorReportModel& erm, ReportCallback successCallback = {},
                          ReportCallback failCallback = {});
  // Registers at the built-in base URL with the stored device code (may be empty). Saving the
  // results is the caller's.
  static void RegisterDevice(const std::string& regCode, RegisterSuccessCallback successCallback,
                             RegisterFailCallback failCallback);

  // The report of an error on this device.
  static Model::ApiV5::ApiErrorReportModel CreateErrorReport(const AppDeviceInfoModel& device, std::string deviceCode,
                                                             std::string apiUrl, int errorCode, std::string userMsg,
                                                             std::string techMsg, std::string stackTrace);

  // The limit that keeps error reports from flooding the server.
  static ErrorReportLimiter& errorReportLimiter();
};

}  // namespace Orvanta
