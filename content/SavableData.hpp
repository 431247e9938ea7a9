#pragma once
// Base of every persisted JSON model: one model per file, written whole through the file manager's
// queued writer and read back with the JSON mapping layer.
//
//   struct RegistryData : SavableData<RegistryData> {
//     std::string registrationCode;
//     std::string filePath() const override;
//   };
//   ORV_JSON_OBJECT(RegistryData, registrationCode)
//
//   auto registry = RegistryData::LoadData(true);  // missing or unreadable: a new one, saved at once
//
// A model that holds an identifier declares `static constexpr bool holdsIdentifier = true;`: its
// content never goes to the log (not even with the content log switches on), and an unreadable file
// of it is never lost: before a new object replaces it, the file is renamed to
// "<name>.corrupt-<UTC timestamp>" next to it.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/json/Json.hpp"

namespace Orvanta {

// Full path of a file directly in the persistent data folder.
std::string PersistentDataFilePath(std::string_view fileName);

namespace detail {
// The unqualified name of a type, as the log lines show it ("UserSettingData").
std::string SavableTypeName(const std::type_info& type);
// Serialised text of a model handed to the file manager; logs (never throws) when it cannot be queued.
void SavableWrite(std::string_view typeName, const std::string& path, const std::string& text, bool mayLogContent);
// The trimmed text of the file when it exists (an empty file gives ""); nothing when it is missing.
bool SavableReadText(const std::string& path, std::string& text);
void SavableLogLoaded(std::string_view typeName, const std::string& path, const std::string& text, bool mayLogContent);
void SavableLogLoadFailed(std::string_view typeName, const std::string& message);
void SavableLogMissing(std::string_view typeName, bool autoCreate);
// Renames an unreadable file out of the way so that no save can overwrite it.
void SavableSetAside(const std::string& path);
void SavableDelete(std::string_view typeName, const std::string& path);

template <class T>
constexpr bool HoldsIdentifier() {
  if constexpr (requires { T::holdsIdentifier; }) {
    return T::holdsIdentifier;
  } else {
    return false;
  }
}
}  // namespace detail

template <class T>
class SavableData {
 public:
  virtual ~SavableData() = default;

  // Full path of the model's file; never written into the file.
  virtual std::string filePath() const = 0;

  // The base holds nothing: models compare by their own members (`= default` in the model).
  bool operator==(const SavableData&) const = default;

  // Serialises the model (indented) and queues it for filePath(); a later save of the same path
  // replaces a pending one.
  void SaveData() const {
    detail::SavableWrite(TypeName(), filePath(), Engine::Json::Write(self(), true), !detail::HoldsIdentifier<T>());
  }

  // Reads the model from a new T's filePath().
  static std::shared_ptr<T> LoadData(bool autoCreateIfNotExist) {
    return LoadData(std::make_shared<T>(), autoCreateIfNotExist);
  }

  // Reads the model from initialData's filePath(). A missing, empty or unparsable file gives null,
  // or with autoCreateIfNotExist initialData, saved at once.
  static std::shared_ptr<T> LoadData(std::shared_ptr<T> initialData, bool autoCreateIfNotExist) {
    const std::string path = initialData->filePath();
    std::string text;
    bool unreadableFile = false;
    if (detail::SavableReadText(path, text)) {
      Engine::Json::ReadError error;
      if (text.empty()) {
        detail::SavableLogLoadFailed(TypeName(), "the file is empty");
      } else if (auto loaded = std::make_shared<T>(); Engine::Json::Parse(text, *loaded, &error)) {
        detail::SavableLogLoaded(TypeName(), path, text, !detail::HoldsIdentifier<T>());
        return loaded;
      } else {
        detail::SavableLogLoadFailed(TypeName(), error.ToString());
        unreadableFile = true;
      }
    }
    detail::SavableLogMissing(TypeName(), autoCreateIfNotExist);
    if (!autoCreateIfNotExist) return nullptr;
    if (unreadableFile && detail::HoldsIdentifier<T>()) detail::SavableSetAside(path);
    initialData->SaveData();
    return initialData;
  }

  // Deletes the model's file, unless another handle holds it locked; drops a pending save of it.
  void DeleteData() const { detail::SavableDelete(TypeName(), filePath()); }

 protected:
  SavableData() = default;
  SavableData(const SavableData&) = default;
  SavableData& operator=(const SavableData&) = default;

 private:
  const T& self() const { return static_cast<const T&>(*this); }
  static const std::string& TypeName() {
    static const std::string name = detail::SavableTypeName(typeid(T));
    return name;
  }
};

}  // namespace Orvanta
