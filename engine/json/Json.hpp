#pragma once
// JSON mapping: models declare a field table next to their struct and are read from and written to
// JSON through it.
//
//   struct Marker { std::string label; float startTime = 0; int icon = 0; Engine::Vector3 pos{}; };
//   ORV_JSON_OBJECT(Marker, label, startTime, icon, pos)
//
//   struct Scene { int sceneId = 0; std::vector<Marker> markers; int volume = 100; };
//   ORV_JSON_OBJECT_EX(Scene, ORV_JF(sceneId), ORV_JF_REQUIRED(markers), ORV_JF_NULL_ERROR(volume))
//
//   enum class Quality { raw, resHD, resFullHD };
//   ORV_JSON_ENUM(Quality, raw, resHD, resFullHD)
//
// The macros go right after the type, in the type's namespace (they define functions found by
// argument-dependent lookup). Fields are written in the order of the table.
//
// Field options (ORV_JSON_OBJECT_EX). Each ORV_JF... is an expression, so options chain:
//   ORV_JF(f)                 member `f` under the JSON name "f"
//   ORV_JF_NAMED(f, "name")   member `f` under another JSON name
//   ORV_JF_REQUIRED(f)        a document without the member fails with the member's path
//   ORV_JF_NULL_RESETS(f)     null sets the value the type is constructed with
//   ORV_JF_NULL_ERROR(f)      null fails the read
//   ORV_JF_NULL_KEEPS(f)      null leaves the member as it is
//   ORV_JF_WITH(f, Conv)      the member is read and written by the converter Conv (see below)
//   e.g. ORV_JF_NAMED(f, "F").Required().NullError()
//   ORV_JSON_DERIVED(Type, Base, ...) / ORV_JSON_DERIVED_EX: the base's fields first, then Type's.
//
// Reading rules:
// - Every member of the JSON object is matched to a field by name, exactly first, then ignoring
//   (ASCII) case; a member matched exactly wins over one matched ignoring case. Members that match no
//   field are ignored. Keys of map members are compared exactly.
// - Missing members keep the values the object holds (its construction values for a new object);
//   nested objects held by value are filled in place, elements of arrays and maps start from their
//   type's construction values, containers are replaced as a whole.
// - null: by default it leaves the member as it is, except for the nullable types std::optional,
//   std::shared_ptr, std::unique_ptr and Value, which become empty (Value: null). The per-member
//   options above override this. A null element of an array, set or map of a non-nullable type
//   stays at its construction value. A null document is not an object and fails.
// - A JSON value of the wrong type fails the read with the member's path ("$.scenes[3].media.id").
// - Numbers: integers accept JSON integers, floats with an integral value (12.0) and decimal texts
//   ("12", " -3 "); values out of the member's range fail. float and double accept any JSON number
//   and numeric texts ("1.5", "NaN", "Infinity"). Parsing and printing never depend on the locale;
//   floats are printed with the fewest digits that read back to the same float; a non-finite float
//   is written as the text "NaN", "Infinity" or "-Infinity".
// - Text members accept JSON strings; a JSON number or boolean given for a text keeps its text
//   ("12", "1.5", "True"/"False").
// - bool accepts JSON booleans only.
// - Enumerations are written by value name (a value without a name by its number) and read by name,
//   exactly, then ignoring case, or by number; an unknown name fails.
// - Vector2 {x, y}, Vector3 {x, y, z}, Quaternion {x, y, z, w}, Color {r, g, b, a} follow the object
//   rules above (a missing component keeps its value). DateTime is an ISO 8601 text.
// - Maps (std::map, std::unordered_map, tsl::ordered_map) are JSON objects; their keys are texts,
//   integers in decimal, or enumeration value names. Sets (std::set, std::unordered_set,
//   tsl::ordered_set) and std::vector are JSON arrays.
// - After a mapped object has been filled, its member function `OnAfterJsonRead()` runs when it has
//   one (inner objects first); the form `bool OnAfterJsonRead(Engine::Json::ReadContext& ctx)` may
//   fail the read with ctx.Fail(message). `OnBeforeJsonRead()` runs before the members are filled
//   (for values that differ between construction and reading).
// - Parse skips comments; malformed text fails with the parser's message. No function of this
//   layer throws for bad input.
//
// Custom converters: one shape, used both per type and per member.
//   bool ReadJson(const Engine::Json::Value& v, T& out, Engine::Json::ReadContext& ctx);
//   void WriteJson(Engine::Json::Value& out, const T& value);      // out is null on entry
// - Per type: free functions with these signatures in T's namespace (found by argument-dependent
//   lookup); they take precedence over the built-in handling and over a field table.
// - Per member: ORV_JF_WITH(field, Conv), where Conv has the two functions as static members.
// A converter reads nested values through ctx.Read / ctx.ReadMember / ctx.ReadElement so that errors
// carry the full path, and reports its own failures with `return ctx.Fail("message");`.
#include "engine/DateTime.hpp"
#include "engine/Math.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Json {

// Insertion-ordered, so files keep the declared field order.
using Value = nlohmann::ordered_json;

struct ReadError {
  std::string path;     // "$" for the document, like "$.scenes[3].media.id" for a member
  std::string message;
  std::string ToString() const { return path + ": " + message; }
};

// Where a read is in the document, and where its failure goes. Handed to custom converters.
class ReadContext {
 public:
  explicit ReadContext(ReadError* error = nullptr) : error_(error) {}
  ReadContext(const ReadContext&) = delete;
  ReadContext& operator=(const ReadContext&) = delete;

  // Reads v into out at the current path. These pass null on to T's reader: it fails for types that
  // are not nullable.
  template <class T>
  bool Read(const Value& v, T& out);
  // Reads v, the value of the member `name` of the current object, into out.
  template <class T>
  bool ReadMember(const Value& v, std::string_view name, T& out);
  // Reads v, the element `index` of the current array, into out.
  template <class T>
  bool ReadElement(const Value& v, std::size_t index, T& out);
  // Reads the member `name` of the object (matched like a field) into out; a missing member, or a
  // null for a type that is not nullable, keeps out as it is.
  template <class T>
  bool ReadIfPresent(const Value& object, std::string_view name, T& out);

  // Runs read() with the path extended by a member name or an array index; returns its result.
  template <class F>
  bool AtMember(std::string_view name, F&& read);
  template <class F>
  bool AtElement(std::size_t index, F&& read);

  // Records the failure at the current path (replacing an earlier one) and returns false.
  bool Fail(std::string_view message);
  // Fails with "expected <expected>, got <JSON type of v>".
  bool FailType(const Value& v, std::string_view expected);
  // The current path, like "$.scenes[3].media".
  std::string Path() const;

 private:
  struct Frame {
    const Frame* parent;
    std::string_view name;  // member name; unused for an array element
    std::size_t index;
    bool isIndex;
  };
  ReadError* error_;
  const Frame* top_ = nullptr;
};

// Reads v into out (see the rules above). On failure, out may be partly filled and err (when given)
// names the failing member.
template <class T>
bool Read(const Value& v, T& out, ReadError* err = nullptr);
// Parses text and reads it into out; malformed text fails with the parser's message at "$".
template <class T>
bool Parse(std::string_view text, T& out, ReadError* err = nullptr);
template <class T>
Value ToValue(const T& obj);
// JSON text of obj, indented with 2 spaces or compact. Invalid UTF-8 in texts is replaced by U+FFFD.
template <class T>
std::string Write(const T& obj, bool indented = true);

// The member `name` of obj (exact, then ignoring case), or nullptr; nullptr when obj is no object.
const Value* FindMember(const Value& obj, std::string_view name);
// ASCII case-insensitive comparison, as used for member and enumeration names.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// The name an enumeration value is written with, or nullopt for a value without a name.
template <class E>
std::optional<std::string_view> EnumValueName(E value);
// The value of a name (exactly, then ignoring case), or nullopt for an unknown name.
template <class E>
std::optional<E> EnumFromName(std::string_view name);

// Field options and field tables; the macros below build them.
enum class NullRule : std::uint8_t { Default, Keep, Reset, Error };

template <class T>
struct TypeTag {};

}  // namespace Engine::Json

#include "engine/json/JsonDetail.hpp"

// ---- field tables ----

#define ORV_JF(field) ::Engine::Json::detail::MakeField(&Self::field, #field)
#define ORV_JF_NAMED(field, jsonName) ::Engine::Json::detail::MakeField(&Self::field, jsonName)
#define ORV_JF_REQUIRED(field) ORV_JF(field).Required()
#define ORV_JF_NULL_RESETS(field) ORV_JF(field).NullResets()
#define ORV_JF_NULL_ERROR(field) ORV_JF(field).NullError()
#define ORV_JF_NULL_KEEPS(field) ORV_JF(field).NullKeeps()
#define ORV_JF_WITH(field, Converter) ORV_JF(field).With<Converter>()

#define ORV_JSON_OBJECT_EX(Type, ...)                                            \
  [[maybe_unused]] constexpr auto OrvJsonFields(::Engine::Json::TypeTag<Type>) { \
    using Self [[maybe_unused]] = Type;                                          \
    return ::std::make_tuple(__VA_ARGS__);                                       \
  }
#define ORV_JSON_OBJECT(Type, ...) ORV_JSON_OBJECT_EX(Type, ORV_JSON_FOR_EACH(ORV_JF, __VA_ARGS__))

#define ORV_JSON_DERIVED_EX(Type, Base, ...)                                     \
  [[maybe_unused]] constexpr auto OrvJsonFields(::Engine::Json::TypeTag<Type>) { \
    using Self [[maybe_unused]] = Type;                                          \
    return ::std::tuple_cat(OrvJsonFields(::Engine::Json::TypeTag<Base>{}),      \
                            ::std::make_tuple(__VA_ARGS__));                     \
  }
#define ORV_JSON_DERIVED(Type, Base, ...) \
  ORV_JSON_DERIVED_EX(Type, Base, ORV_JSON_FOR_EACH(ORV_JF, __VA_ARGS__))

// ---- enumerations ----

#define ORV_JE(value) ::Engine::Json::detail::EnumEntry<Self>{Self::value, #value}
#define ORV_JE_NAMED(value, jsonName) ::Engine::Json::detail::EnumEntry<Self>{Self::value, jsonName}

#define ORV_JSON_ENUM_EX(EnumType, ...)                                            \
  [[maybe_unused]] constexpr auto OrvJsonEnum(::Engine::Json::TypeTag<EnumType>) { \
    using Self = EnumType;                                                         \
    return ::Engine::Json::detail::MakeEnumTable<Self>(#EnumType, __VA_ARGS__);    \
  }
#define ORV_JSON_ENUM(EnumType, ...) ORV_JSON_ENUM_EX(EnumType, ORV_JSON_FOR_EACH(ORV_JE, __VA_ARGS__))

// ---- preprocessor helper: ORV_JSON_FOR_EACH(m, a, b, c) -> m(a), m(b), m(c) (up to 256 items) ----

#define ORV_JSON_PARENS ()
#define ORV_JSON_EXPAND(...) ORV_JSON_EXPAND4(ORV_JSON_EXPAND4(ORV_JSON_EXPAND4(ORV_JSON_EXPAND4(__VA_ARGS__))))
#define ORV_JSON_EXPAND4(...) ORV_JSON_EXPAND3(ORV_JSON_EXPAND3(ORV_JSON_EXPAND3(ORV_JSON_EXPAND3(__VA_ARGS__))))
#define ORV_JSON_EXPAND3(...) ORV_JSON_EXPAND2(ORV_JSON_EXPAND2(ORV_JSON_EXPAND2(ORV_JSON_EXPAND2(__VA_ARGS__))))
#define ORV_JSON_EXPAND2(...) ORV_JSON_EXPAND1(ORV_JSON_EXPAND1(ORV_JSON_EXPAND1(ORV_JSON_EXPAND1(__VA_ARGS__))))
#define ORV_JSON_EXPAND1(...) __VA_ARGS__
#define ORV_JSON_FOR_EACH(macro, ...) __VA_OPT__(ORV_JSON_EXPAND(ORV_JSON_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define ORV_JSON_FOR_EACH_STEP(macro, first, ...) \
  macro(first) __VA_OPT__(, ORV_JSON_FOR_EACH_AGAIN ORV_JSON_PARENS(macro, __VA_ARGS__))
#define ORV_JSON_FOR_EACH_AGAIN() ORV_JSON_FOR_EACH_STEP

// ---- the engine's math types ----

namespace Engine::Json {
ORV_JSON_OBJECT(Vector2, x, y)
ORV_JSON_OBJECT(Vector3, x, y, z)
ORV_JSON_OBJECT(Quaternion, x, y, z, w)
ORV_JSON_OBJECT(Color, r, g, b, a)
}  // namespace Engine::Json
