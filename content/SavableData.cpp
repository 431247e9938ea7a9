/*
 * Does the file and log work behind the SavableData template, so that the template itself only
 * serialises and parses. Saving passes the text to the file manager's queue; loading fetches the
 * trimmed text through SavableReadText() and then logs the outcome. For a model that holds an
 * identifier, LoadData() calls SavableSetAside() on an unparsable file before it saves the
 * replacement to the same path, and that order must stay. The functions share no state but the
 * files themselves.
 */
#include "content/SavableData.hpp"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "content/AppFeatureOption.hpp"
#include "engine/Application.hpp"
#include "engine/DateTime.hpp"
#include "engine/Log.hpp"
#include "foundation/io/FileManager.hpp"

namespace Orvanta {

// fileName must be relative: joining an absolute path would replace the persistent folder instead
// of extending it.
std::string PersistentDataFilePath(std::string_view fileName) {
  return (std::filesystem::path(Engine::Application::persistentDataPath()) / fileName).string();
}

namespace detail {

namespace {

constexpr std::size_t kSaveLogPreviewChars = 200;

// The result is a view into text and lives no longer than it. For " ab \n" first is 1 and last is
// 2, so two characters are kept; text of blanks alone gives an empty view.
std::string_view TrimWhiteSpace(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// "20240305T102030Z" of now, for names of files kept aside.
std::string CompactUtcStamp() {
  // The time is read once so that all fields belong to the same instant.
  const Engine::DateTime now = Engine::DateTime::UtcNow();
  return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}Z", now.Year(), now.Month(), now.Day(), now.Hour(),
                     now.Minute(), now.Second());
}

}  // namespace

std::string SavableTypeName(const std::type_info& type) {
  int status = 0;
  // The demangled name is allocated with malloc, hence std::free as the deleter. If demangling
  // fails, the raw type name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  if (const auto colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
  return name;
}

void SavableWrite(std::string_view typeName, const std::string& path, const std::string& text, bool mayLogContent) {
  // Both the log switch and the model's permission are needed, and at most the first 200
  // characters are shown.
  if (AppFeatureOption::LogOptions::SAVEDATA_CONTENT_SAVE && mayLogContent) {
    Engine::Debug::LogFormat("SavableData.SaveData(), filePath={0}, \r\ncontent={1}", path,
                             std::string_view(text).substr(0, kSaveLogPreviewChars));
  }
  try {
    // The catch covers only what Save() throws during this call, so a failure to queue is logged
    // and the caller carries on.
    ZemkoLib::FileManager::Save(text, path);
  } catch (const std::exception& e) {
    Engine::Debug::LogErrorFormat("SavableData.SaveData(): {0} data could not be queued. path={1} Error={2}",
                                  typeName, path, e.what());
  }
}

bool SavableReadText(const std::string& path, std::string& text) {
  if (!ZemkoLib::FileManager::ExistFile(path, false)) return false;
  // The copy into a string is needed because the trimmed view points into the loaded text, which
  // is gone after this statement. A file of blanks alone ends up as "", which LoadData() reports
  // as empty rather than unparsable.
  text = std::string(TrimWhiteSpace(ZemkoLib::FileManager::LoadFileText(path)));
  return true;
}

void SavableLogLoaded(std::string_view typeName, const std::string& path, const std::string& text, bool mayLogContent) {
  if (AppFeatureOption::LogOptions::SAVEDATA_CONTENT_LOAD && mayLogContent) {
    Engine::Debug::LogFormat("SavableData.LoadData(): {0} data loaded. \r\nText={1} \r\npath={2}", typeName, text,
                             path);
  } else {
    Engine::Debug::LogFormat("SavableData.LoadData(): {0} data loaded. \r\npath={1}", typeName, path);
  }
}

void SavableLogLoadFailed(std::string_view typeName, const std::string& message) {
  Engine::Debug::LogErrorFormat("SavableData.LoadData(): {0} data load failed. \r\n Error={1}", typeName, message);
}

// LoadData() also comes here after an empty or unparsable file, so this line can follow a load
// failure for the same model.
void SavableLogMissing(std::string_view typeName, bool autoCreate) {
  if (autoCreate) {
    Engine::Debug::LogWarningFormat("SavableData.LoadData(): {0} data does not exist. Will create a new one",
                                    typeName);
  } else {
    Engine::Debug::LogWarningFormat("SavableData.LoadData(): {0} data does not exist. Will return null", typeName);
  }
}

void SavableSetAside(const std::string& path) {
  const std::string base = path + ".corrupt-" + CompactUtcStamp();
  std::string aside = base;
  // Two files set aside within the same second would share a name, so the second gets "-2", the
  // next "-3".
  for (int n = 2; std::filesystem::exists(aside); ++n) aside = base + "-" + std::to_string(n);
  try {
    ZemkoLib::FileManager::MoveFile(path, aside);
    Engine::Debug::LogWarningFormat("SavableData.LoadData(): unreadable file kept as {0}", aside);
  } catch (const std::exception& e) {
    Engine::Debug::LogErrorFormat("SavableData.LoadData(): unreadable file could not be kept aside. path={0} Error={1}",
                                  path, e.what());
  }
}

void SavableDelete(std::string_view typeName, const std::string& path) {
  if (!ZemkoLib::FileManager::ExistFile(path, false)) {
    ZemkoLib::FileManager::DeleteFile(path);  // drops a save still waiting in the queue
    return;
  }
  // An exclusive lock stands for "opened without sharing": a handle holding a lock keeps the file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    // LOCK_NB makes flock return at once, and only EWOULDBLOCK counts as in use. errno is read
    // before close() can change it, and closing releases the lock just taken. The lock is
    // advisory, so only holders that used flock themselves are noticed.
    const bool inUse = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    if (inUse) {
      Engine::Debug::LogWarningFormat("SavableData.DeleteData(): file in use, can't delete, type= {0}. \r\n path={1}",
                                      typeName, path);
      return;
    }
  }
  ZemkoLib::FileManager::DeleteFile(path);
  Engine::Debug::LogFormat("SavableData.DeleteData(): {0} data deleted. \r\n path={1}", typeName, path);
}

}  // namespace detail
}  // namespace Orvanta
