#pragma once
// The key under which downloads and caches keep a file: any value with equality, a hash and a text
// form. The default cache uses URL texts, the project cache its media records.
//
//   CacheKey byUrl = std::string("https://host/cover.jpg");
//   CacheKey byRecord = mediaSourceUrlStruct;          // any hashable, comparable value
//   if (const auto* record = byRecord.As<MediaSourceUrlStruct>()) { ... }
//
// Two keys are equal when they hold the same type and their values compare equal. A
// default-constructed key is the null key.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/Format.hpp"

namespace ZemkoLib {

class CacheKey;

// A value with its own std::hash (its operator== is required where the key is made).
template <class T>
concept CacheKeyValue = !std::is_same_v<std::decay_t<T>, CacheKey> &&
                        !std::is_convertible_v<const T&, std::string> && std::is_default_constructible_v<std::hash<T>>;

class CacheKey {
 public:
  CacheKey() = default;
  CacheKey(std::string text) : holder_(std::make_shared<HolderOf<std::string>>(std::move(text))) {}
  CacheKey(const char* text) : CacheKey(std::string(text ? text : "")) {}
  template <CacheKeyValue T>
  CacheKey(T value) : holder_(std::make_shared<HolderOf<T>>(std::move(value))) {}

  bool IsNull() const { return !holder_; }
  // The value when the key holds a T, else null.
  template <class T>
  const T* As() const {
    if (!holder_ || holder_->type() != typeid(T)) return nullptr;
    return &static_cast<const HolderOf<T>&>(*holder_).value;
  }
  const std::string* AsText() const { return As<std::string>(); }
  // The value's text form ("" for the null key).
  std::string ToString() const { return holder_ ? holder_->Text() : std::string(); }
  std::size_t Hash() const { return holder_ ? holder_->hash : 0; }

  friend bool operator==(const CacheKey& a, const CacheKey& b) {
    if (a.holder_ == b.holder_) return true;
    if (!a.holder_ || !b.holder_ || a.holder_->hash != b.holder_->hash) return false;
    return a.holder_->Equals(*b.holder_);
  }

 private:
  struct Holder {
    explicit Holder(std::size_t h) : hash(h) {}
    virtual ~Holder() = default;
    virtual const std::type_info& type() const = 0;
    virtual bool Equals(const Holder& other) const = 0;
    virtual std::string Text() const = 0;
    const std::size_t hash;
  };
  template <class T>
  struct HolderOf final : Holder {
    explicit HolderOf(T v) : Holder(std::hash<T>{}(v)), value(std::move(v)) {}
    const std::type_info& type() const override { return typeid(T); }
    bool Equals(const Holder& other) const override {
      return other.type() == typeid(T) && static_cast<const HolderOf&>(other).value == value;
    }
    std::string Text() const override { return Engine::ToText(value); }
    T value;
  };

  std::shared_ptr<const Holder> holder_;
};

struct CacheKeyHash {
  std::size_t operator()(const CacheKey& key) const noexcept { return key.Hash(); }
};

}  // namespace ZemkoLib

template <>
struct std::hash<ZemkoLib::CacheKey> : ZemkoLib::CacheKeyHash {};
