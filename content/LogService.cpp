/*
 * Sets how much the application logs from the install mode, the platform and an optional switch
 * file, and prints dictionaries as one log message. SetLogAvailability picks between the error
 * filter, no log at all and leaving the log as it is; platforms without a case are left alone.
 */
#include "content/LogService.hpp"

#include <filesystem>
#include <optional>

#include "content/AppFeatureOption.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/json/Json.hpp"
#include "foundation/io/FileManager.hpp"
#include "foundation/net/TrimBlanks.hpp"

namespace Orvanta {

namespace {

// The switch file's value: true or false (any case, blanks around); nothing when the file is
// missing or says something else.
std::optional<bool> ReadLogSwitchFile() {
  const std::string path = (std::filesystem::path(Engine::Application::persistentDataPath()) /
                            AppFeatureOption::LogOptions::FILENAME_ENABLELOG)
                               .string();
  if (!ZemkoLib::FileManager::ExistFile(path, false)) return std::nullopt;
  const std::string text = ZemkoLib::detail::TrimBlanks(ZemkoLib::FileManager::LoadFileText(path));
  if (Engine::Json::EqualsIgnoreCase(text, "true")) return true;
  if (Engine::Json::EqualsIgnoreCase(text, "false")) return false;
  Engine::Debug::LogWarningFormat("LogService: {0} holds neither true nor false and is ignored",
                                  AppFeatureOption::LogOptions::FILENAME_ENABLELOG);
  return std::nullopt;
}

}  // namespace

void LogService::SetLogAvailability() {
  const bool storeInstall = Engine::Application::installMode() == Engine::ApplicationInstallMode::Store;
  // Other installs keep their full log unless the build option asks for the switch as well.
  if (!storeInstall && !AppFeatureOption::LogOptions::DISABLE_LOG_ONDEMAND) return;

  const std::optional<bool> logSwitch = ReadLogSwitchFile();
  switch (Engine::Application::platform()) {
    case Engine::RuntimePlatform::Android:
    case Engine::RuntimePlatform::WindowsPlayer:
      // An empty optional also differs from true, so a missing or unreadable value filters the
      // log; only "true" keeps it whole.
      if (logSwitch != true) SetLogToErrorOnly();
      break;
    case Engine::RuntimePlatform::WindowsEditor:
      // The reverse default: an empty optional does not equal false, so the editor logs everything
      // until the file says "false".
      if (logSwitch == false) SetLogToErrorOnly();
      break;
    case Engine::RuntimePlatform::IPhonePlayer:
      // The switch file has no influence on this platform.
      if (storeInstall) SetLogDisable();
      break;
    default:
      break;
  }
}

void LogService::SetLogToErrorOnly() {
  // Logged before the filter is set, while an ordinary message still gets through.
  Engine::Debug::Log("Log is filtered to assert or above. To show all the logs, please consult Developer.");
  Engine::Debug::SetFilterLogType(Engine::LogType::Assert);
}

void LogService::SetLogDisable() {
  Engine::Debug::Log("Log is disabled. To show all the logs, please consult Developer.");
  Engine::Debug::SetLogEnabled(false);
}

void LogService::PrintDictLog(std::string_view logHead, const LogDict& logOutputDict) {
  std::string lines;
  for (const auto& [key, value] : logOutputDict) lines += Engine::Format("{0} = {1} \r\n", key, value);
  Engine::Debug::LogFormat("{0}: \r\n{1}", logHead, lines);
}

}  // namespace Orvanta
