/*
 * Turns C++ values into JSON trees and back by picking one handler per type at compile time.
 * ReadValue and WriteValue are the two dispatchers: containers, optionals, pointers and mapped
 * objects call back into them for their parts, so nesting of any depth follows one path. A mapped
 * object goes through ObjectTable, which turns the type's field table into arrays that can be
 * indexed at run time. Every read shares one ReadContext, which tracks the position in the
 * document; a false result must be passed straight up so that the first failure ends the read.
 */
#pragma once
// Templates behind engine/json/Json.hpp (included from there only): field tables, the converter
// chosen for each C++ type, and the object reader and writer.
#include <tsl/ordered_map.h>
#include <tsl/ordered_set.h>

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Engine::Json::detail {

// ---- field tables ----

template <class Owner, class M, class Conv = void>
struct Field {
  using Member = M;
  using Converter = Conv;

  M Owner::*member;
  std::string_view name;
  bool required = false;
  // Default lets the member's type decide: an optional, pointer or Value takes the null, and other
  // types keep what they hold.
  NullRule onNull = NullRule::Default;

  // The options return changed copies because tables are built in constant expressions. The braces
  // follow the declaration order of the four data members, so reordering those means changing
  // every option. When two null rules are chained the later one wins: .NullError().NullKeeps()
  // ends as Keep.
  constexpr Field Required() const { return {member, name, true, onNull}; }
  constexpr Field NullResets() const { return {member, name, required, NullRule::Reset}; }
  constexpr Field NullError() const { return {member, name, required, NullRule::Error}; }
  constexpr Field NullKeeps() const { return {member, name, required, NullRule::Keep}; }
  // The converter is part of the type and not a stored value, so this returns a different Field
  // type. Options set before it are carried over, and more can be chained after it.
  template <class C>
  constexpr Field<Owner, M, C> With() const { return {member, name, required, onNull}; }
};

template <class Owner, class M>
constexpr Field<Owner, M> MakeField(M Owner::*member, std::string_view name) {
  return {member, name};
}

template <class E>
struct EnumEntry {
  E value;
  std::string_view name;
};

// values and names run in parallel: an index found in names is used directly on values.
template <class E, std::size_t N>
struct EnumTable {
  std::string_view typeName;
  std::array<E, N> values;
  std::array<std::string_view, N> names;
};

// E is named by the caller and the entry count is deduced. Three entries raw, resHD, resFullHD
// give N = 3 with names[1] = "resHD" beside values[1] = resHD. Both packs expand in the same
// order, which keeps the arrays aligned.
template <class E, class... Entries>
constexpr auto MakeEnumTable(std::string_view typeName, Entries... entries) {
  return EnumTable<E, sizeof...(Entries)>{typeName, {entries.value...}, {entries.name...}};
}

// ---- type classification ----

template <class T>
concept Mapped = requires { OrvJsonFields(TypeTag<T>{}); };
// As with Mapped, the lookup works through TypeTag's template argument, which makes the namespace
// of T an associated one. TypeTag's own namespace is searched too, which is how the tables of the
// math types are found in Engine::Json. A table has to be declared before the first use of its
// type, because the answer of a concept must not change later in a program.
template <class T>
concept MappedEnum = std::is_enum_v<T> && requires { OrvJsonEnum(TypeTag<T>{}); };
// The result must be exactly bool; a ReadJson returning another type does not satisfy this, and
// the type falls through to the built-in handling. Reading and writing are tested separately, so a
// type may customise just one direction.
template <class T>
concept CustomRead = requires(const Value& v, T& out, ReadContext& ctx) {
  { ReadJson(v, out, ctx) } -> std::same_as<bool>;
};
template <class T>
concept CustomWrite = requires(Value& out, const T& in) { WriteJson(out, in); };

template <class T>
struct IsOptionalT : std::false_type {};
template <class T>
struct IsOptionalT<std::optional<T>> : std::true_type {};
template <class T>
struct IsPointerT : std::false_type {};
template <class T>
struct IsPointerT<std::shared_ptr<T>> : std::true_type {};
template <class T, class D>
struct IsPointerT<std::unique_ptr<T, D>> : std::true_type {};
template <class T>
struct IsVectorT : std::false_type {};
template <class T, class A>
struct IsVectorT<std::vector<T, A>> : std::true_type {};

template <class T>
concept OptionalType = IsOptionalT<T>::value;
template <class T>
concept PointerType = IsPointerT<T>::value;
template <class T>
concept VectorType = IsVectorT<T>::value;
// Value is excluded by name so that it is handled as a JSON tree and not as a container.
template <class T>
concept MapType = requires { typename T::key_type; typename T::mapped_type; } && !std::is_same_v<T, Value>;
// Maps are ruled out explicitly because they also have a key_type; what remains must accept
// insert(key) and clear(), the operations ReadSet relies on.
template <class T>
concept SetType = requires(T& s, typename T::key_type k) {
  s.insert(k);
  s.clear();
} && !MapType<T> && !std::is_same_v<T, std::string>;

// Types for which a JSON null is a value of its own (empty, or a JSON null).
template <class T>
inline constexpr bool IsNullable = OptionalType<T> || PointerType<T> || std::is_same_v<T, Value>;

// Depends on T so that the static_assert in a final else branch fires when that branch is
// instantiated, not when the template is merely parsed.
template <class T>
inline constexpr bool AlwaysFalse = false;

// ---- non-template helpers (Json.cpp) ----

inline constexpr std::size_t NoField = static_cast<std::size_t>(-1);
struct FieldMatch {
  std::size_t index;  // NoField when no name matches
  bool exact;
};
// The field named key: exactly (trying `hint` first, the field after the last one matched), then
// ignoring case.
FieldMatch MatchField(std::span<const std::string_view> names, std::string_view key, std::size_t hint);

bool ReadBool(const Value& v, bool& out, ReadContext& ctx);
// The callers pass the limits of the real target type and cast the 64-bit result back, so the
// range check must happen in here. For std::int8_t the limits are -128 and 127, and a 200 has to
// fail instead of wrapping to -56.
bool ReadSigned(const Value& v, std::int64_t min, std::int64_t max, std::int64_t& out, ReadContext& ctx);
bool ReadUnsigned(const Value& v, std::uint64_t max, std::uint64_t& out, ReadContext& ctx);
bool ReadFloating(const Value& v, double& out, ReadContext& ctx);
// The nearest float; beyond the float range, infinity.
float NarrowToFloat(double d);
bool ReadText(const Value& v, std::string& out, ReadContext& ctx);
bool ReadDateTime(const Value& v, DateTime& out, ReadContext& ctx);
void WriteFloating(Value& out, double v);
void WriteFloat(Value& out, float v);

// A map key given as text: decimal integers within [min, max].
bool ReadSignedKey(std::string_view key, std::int64_t min, std::int64_t max, std::int64_t& out, ReadContext& ctx);
bool ReadUnsignedKey(std::string_view key, std::uint64_t max, std::uint64_t& out, ReadContext& ctx);

// An enumeration value given by name (index into names) or by number (within [min, max]).
struct EnumValue {
  bool byName;
  std::size_t index;
  std::int64_t number;
};
// Used for map keys, which are always text; ReadEnum is the counterpart for a JSON value. Both
// report through EnumValue, which keeps them free of the enumeration's type.
bool ReadEnumText(std::string_view text, std::span<const std::string_view> names, std::string_view typeName,
                  std::int64_t min, std::int64_t max, EnumValue& out, ReadContext& ctx);
bool ReadEnum(const Value& v, std::span<const std::string_view> names, std::string_view typeName,
              std::int64_t min, std::int64_t max, EnumValue& out, ReadContext& ctx);

// Takes the error target directly because no ReadContext exists yet while the text is being
// parsed.
bool ParseText(std::string_view text, Value& out, ReadError* err);
std::string Dump(const Value& v, bool indented);

// ---- forward declarations of the dispatch ----

template <class T>
bool ReadValue(const Value& v, T& out, ReadContext& ctx);
template <class T>
void WriteValue(Value& out, const T& in);

// ---- enumerations ----

template <class E>
struct EnumInfo {
  static constexpr auto table = OrvJsonEnum(TypeTag<E>{});
  using Underlying = std::underlying_type_t<E>;
  // Numbers are accepted within the underlying type (limited to 64-bit signed).
  static constexpr std::int64_t min = static_cast<std::int64_t>(std::numeric_limits<Underlying>::min());
  // The comparison is made in unsigned 64-bit so that it works for every underlying type. A
  // std::uint8_t enumeration gets 255, while a std::uint64_t one is capped at 9223372036854775807,
  // the largest number EnumValue can hold.
  static constexpr std::int64_t max =
      static_cast<std::uint64_t>(std::numeric_limits<Underlying>::max()) >
              static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
          ? std::numeric_limits<std::int64_t>::max()
          : static_cast<std::int64_t>(std::numeric_limits<Underlying>::max());

  // index is meaningful when byName is set, number otherwise. A number is not checked against the
  // table, so it may produce a value that has no name.
  static E From(const EnumValue& v) {
    return v.byName ? table.values[v.index] : static_cast<E>(static_cast<Underlying>(v.number));
  }
  // The first entry with an equal value wins, so when two names share a value the one listed first
  // is written. The pointer refers to the static table and stays valid for the whole program.
  static const std::string_view* NameOf(E value) {
    for (std::size_t i = 0; i < table.values.size(); ++i) {
      if (table.values[i] == value) return &table.names[i];
    }
    return nullptr;
  }
};

// out is assigned after the read has succeeded, so a failure leaves the old value in place.
template <class E>
bool ReadEnumValue(const Value& v, E& out, ReadContext& ctx) {
  using Info = EnumInfo<E>;
  EnumValue value{};
  if (!ReadEnum(v, Info::table.names, Info::table.typeName, Info::min, Info::max, value, ctx)) return false;
  out = Info::From(value);
  return true;
}

template <class E>
void WriteEnumValue(Value& out, E value) {
  if (const std::string_view* name = EnumInfo<E>::NameOf(value)) {
    out = std::string(*name);
  } else {
    out = static_cast<std::underlying_type_t<E>>(value);
  }
}

// ---- map keys ----

template <class K>
bool ReadKey(const std::string& text, K& out, ReadContext& ctx) {
  // The branches mirror KeyText: whatever that function writes for a key type must be readable
  // here. A bool key takes the unsigned branch with a maximum of 1, matching the "0" and "1" that
  // KeyText produces.
  if constexpr (std::is_same_v<K, std::string>) {
    out = text;
    return true;
  } else if constexpr (std::is_integral_v<K> && std::is_signed_v<K>) {
    std::int64_t n = 0;
    if (!ReadSignedKey(text, std::numeric_limits<K>::min(), std::numeric_limits<K>::max(), n, ctx)) return false;
    out = static_cast<K>(n);
    return true;
  } else if constexpr (std::is_integral_v<K>) {
    std::uint64_t n = 0;
    if (!ReadUnsignedKey(text, std::numeric_limits<K>::max(), n, ctx)) return false;
    out = static_cast<K>(n);
    return true;
  } else if constexpr (MappedEnum<K>) {
    using Info = EnumInfo<K>;
    EnumValue value{};
    if (!ReadEnumText(text, Info::table.names, Info::table.typeName, Info::min, Info::max, value, ctx)) return false;
    out = Info::From(value);
    return true;
  } else {
    static_assert(AlwaysFalse<K>, "JSON map keys are texts, integers or mapped enumerations");
  }
}

template <class K>
std::string KeyText(const K& key) {
  if constexpr (std::is_same_v<K, std::string>) {
    return key;
  } else if constexpr (std::is_integral_v<K>) {
    return std::to_string(key);
  } else {
    static_assert(MappedEnum<K>, "JSON map keys are texts, integers or mapped enumerations");
    if (const std::string_view* name = EnumInfo<K>::NameOf(key)) return std::string(*name);
    return std::to_string(static_cast<std::underlying_type_t<K>>(key));
  }
}

// ---- containers ----

// An element of an array or map: null leaves a non-nullable element at its construction value.
template <class T>
bool ReadItem(const Value& v, T& out, ReadContext& ctx) {
  // Nullable types go on to ReadValue, which empties them. For the others ReadValue would treat
  // null as a wrong type and fail, so it is stopped here.
  if constexpr (!IsNullable<T>) {
    if (v.is_null()) return true;
  }
  return ReadValue(v, out, ctx);
}

template <class V>
bool ReadVector(const Value& v, V& out, ReadContext& ctx) {
  using E = typename V::value_type;
  if (!v.is_array()) return ctx.FailType(v, "an array");
  // Clearing before resizing makes every element newly constructed. With resize alone, old
  // elements would survive and show through wherever the JSON has a null or lacks a member.
  out.clear();
  out.resize(v.size());
  std::size_t i = 0;
  for (const Value& item : v) {
    bool ok;
    // std::vector<bool> hands out proxy objects that cannot bind to bool&, so the element is read
    // into a local and then stored.
    if constexpr (std::is_same_v<E, bool>) {
      bool b = false;
      ok = ctx.AtElement(i, [&] { return ReadItem(item, b, ctx); });
      out[i] = b;
    } else {
      ok = ctx.AtElement(i, [&] { return ReadItem(item, out[i], ctx); });
    }
    if (!ok) return false;
    ++i;
  }
  return true;
}

template <class S>
bool ReadSet(const Value& v, S& out, ReadContext& ctx) {
  if (!v.is_array()) return ctx.FailType(v, "an array");
  out.clear();
  std::size_t i = 0;
  for (const Value& item : v) {
    typename S::key_type element{};
    // i counts array positions, not stored elements. For [5, 5, "x"] read into a set of int the
    // set holds one element when the failure is reported, yet the path says [2].
    if (!ctx.AtElement(i++, [&] { return ReadItem(item, element, ctx); })) return false;
    out.insert(std::move(element));
  }
  return true;
}

template <class M>
bool ReadMap(const Value& v, M& out, ReadContext& ctx) {
  if (!v.is_object()) return ctx.FailType(v, "an object");
  out.clear();
  if constexpr (requires { out.reserve(std::size_t{}); }) out.reserve(v.size());
  // get_ref throws when the value is not an object, so the type check above has to come first.
  for (const auto& member : v.get_ref<const Value::object_t&>()) {
    const std::string& text = member.first;
    const Value& item = member.second;
    typename M::key_type key{};
    typename M::mapped_type value{};
    // Key and value are read within the same path step, so a bad key is reported under its own
    // text just like a bad value.
    const bool ok = ctx.AtMember(text, [&] { return ReadKey(text, key, ctx) && ReadItem(item, value, ctx); });
    if (!ok) return false;
    // Different texts can give the same key, for example two spellings of an enumeration name that
    // differ in case; the later member then replaces the earlier one.
    out.insert_or_assign(std::move(key), std::move(value));
  }
  return true;
}

// Each element is added as null and then filled in place, which gives custom WriteJson functions
// the null they are promised. Sets are written in their iteration order.
template <class C>
void WriteArray(Value& out, const C& items) {
  out = Value::array();
  auto& array = out.get_ref<Value::array_t&>();
  array.reserve(items.size());
  for (const auto& item : items) WriteValue(array.emplace_back(), item);
}

using Members = Value::object_t::Container;

// Appends a member without the duplicate check of Value's object (names of fields and map keys are
// unique already) and returns its value.
inline Value& AppendMember(Members& members, std::string name) {
  // Builds the pair in place with an empty argument list for the value, which makes it null. The
  // returned reference is valid until the next append to the same object, so the value must be
  // written before another member is added.
  return members.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(name)), std::forward_as_tuple())
      .second;
}

template <class M>
void WriteMap(Value& out, const M& map) {
  out = Value::object();
  Members& members = out.get_ref<Value::object_t&>();
  members.reserve(map.size());
  for (const auto& [key, value] : map) WriteValue(AppendMember(members, KeyText(key)), value);
}

// ---- mapped objects ----

// The object a type is constructed as, for members whose null resets them.
template <class T>
const T& ConstructedInstance() {
  // Built once per type on first use and shared by all later resets. It is the full type T, so a
  // null for an inherited member restores what the derived type's constructor sets, not the
  // base's.
  static const T instance{};
  return instance;
}

// Bridges compile-time and run-time access: the fields have different types and live in a tuple,
// but a member name is matched at run time to an index. One ReadField instantiation per field, all
// with the same signature, makes that index usable through an array of function pointers.
template <class T>
struct ObjectTable {
  static constexpr auto fields = OrvJsonFields(TypeTag<T>{});
  static constexpr std::size_t size = std::tuple_size_v<std::remove_const_t<decltype(fields)>>;
  using Reader = bool (*)(const Value&, T&, ReadContext&);

  template <std::size_t I>
  static bool ReadField(const Value& v, T& obj, ReadContext& ctx) {
    constexpr const auto& field = std::get<I>(fields);
    using F = std::remove_cvref_t<decltype(field)>;
    using M = typename F::Member;
    auto& member = obj.*(field.member);
    // Null is settled before any converter runs. A converter therefore sees null just when the
    // rule is Default and the member's type is nullable; a non-nullable member type with its own
    // ReadJson is not asked about null here.
    if (v.is_null()) {
      if constexpr (field.onNull == NullRule::Reset) {
        member = ConstructedInstance<T>().*(field.member);
        return true;
      } else if constexpr (field.onNull == NullRule::Error) {
        return ctx.Fail("null is not allowed here");
      } else if constexpr (field.onNull == NullRule::Keep || !IsNullable<M>) {
        return true;
      }
    }
    if constexpr (std::is_void_v<typename F::Converter>) {
      return ReadValue(v, member, ctx);
    } else {
      return F::Converter::ReadJson(v, member, ctx);
    }
  }

  template <class F>
  static void WriteField(Members& members, const T& obj, const F& field) {
    Value& slot = AppendMember(members, std::string(field.name));
    if constexpr (std::is_void_v<typename F::Converter>) {
      WriteValue(slot, obj.*(field.member));
    } else {
      F::Converter::WriteJson(slot, obj.*(field.member));
    }
  }

  template <std::size_t... I>
  static constexpr auto MakeNames(std::index_sequence<I...>) {
    return std::array<std::string_view, size>{std::get<I>(fields).name...};
  }
  template <std::size_t... I>
  static constexpr auto MakeReaders(std::index_sequence<I...>) {
    return std::array<Reader, size>{&ReadField<I>...};
  }
  template <std::size_t... I>
  static constexpr auto MakeRequired(std::index_sequence<I...>) {
    return std::array<bool, size>{std::get<I>(fields).required...};
  }

  static constexpr auto names = MakeNames(std::make_index_sequence<size>{});
  static constexpr auto readers = MakeReaders(std::make_index_sequence<size>{});
  static constexpr auto required = MakeRequired(std::make_index_sequence<size>{});
  // Lets ReadObject leave out the scan for missing members for types that have no required field.
  static constexpr bool anyRequired = [] {
    for (bool r : required) {
      if (r) return true;
    }
    return false;
  }();
};

// Records how each field was matched so far, which decides whether a later member may overwrite
// it.
enum class Seen : std::uint8_t { No, IgnoringCase, Exact };

template <class T>
bool ReadObject(const Value& v, T& obj, ReadContext& ctx) {
  using Table = ObjectTable<T>;
  if (!v.is_object()) return ctx.FailType(v, "an object");
  // Runs after the type check, so a value that is not an object leaves obj untouched.
  if constexpr (requires { obj.OnBeforeJsonRead(); }) obj.OnBeforeJsonRead();

  std::array<Seen, Table::size> seen{};
  std::size_t hint = 0;
  for (const auto& member : v.get_ref<const Value::object_t&>()) {
    const std::string& key = member.first;
    const Value& value = member.second;
    const FieldMatch match = MatchField(Table::names, key, hint);
    if (match.index == NoField) continue;
    Seen& state = seen[match.index];
    // For {"Icon": 1, "icon": 2, "ICON": 3} and a field icon, 1 is stored first, the exact match
    // replaces it with 2, and 3 is skipped. Between matches of equal rank the later one wins.
    if (!match.exact && state == Seen::Exact) continue;
    state = match.exact ? Seen::Exact : Seen::IgnoringCase;
    // Files written from the same table list members in field order, so the next key usually
    // matches at the hint. After the last field the hint equals Table::size, one past the end,
    // which MatchField has to cope with.
    hint = match.index + 1;
    if (!ctx.AtMember(key, [&] { return Table::readers[match.index](value, obj, ctx); })) return false;
  }
  if constexpr (Table::anyRequired) {
    for (std::size_t i = 0; i < Table::size; ++i) {
      // A member that is present but null counts as seen, so Required alone does not reject null;
      // it takes NullError as well. For a document {} and a required field markers, the error
      // reads "$.markers: required member is missing".
      if (Table::required[i] && seen[i] == Seen::No) {
        return ctx.AtMember(Table::names[i], [&] { return ctx.Fail("required member is missing"); });
      }
    }
  }
  // The form taking ctx is tried first and must return exactly bool to be chosen. The hook is
  // reached after all members and the required check have succeeded, so it can rely on a
  // completely read object.
  if constexpr (requires { { obj.OnAfterJsonRead(ctx) } -> std::same_as<bool>; }) {
    return obj.OnAfterJsonRead(ctx);
  } else if constexpr (requires { obj.OnAfterJsonRead(); }) {
    obj.OnAfterJsonRead();
  }
  return true;
}

template <class T>
void WriteObject(Value& out, const T& obj) {
  using Table = ObjectTable<T>;
  out = Value::object();
  Members& members = out.get_ref<Value::object_t&>();
  members.reserve(Table::size);
  // The fold over the comma operator runs left to right, which is what makes the output follow the
  // order of the table.
  std::apply([&](const auto&... field) { (Table::WriteField(members, obj, field), ...); }, Table::fields);
}

// ---- dispatch ----

template <class T>
bool ReadValue(const Value& v, T& out, ReadContext& ctx) {
  // The order of the branches matters. Custom readers and field tables come first so they can
  // override the rest, bool precedes the integer branches because it is an integral type too, and
  // Value is caught before the container tests.
  if constexpr (CustomRead<T>) {
    return ReadJson(v, out, ctx);
  } else if constexpr (Mapped<T>) {
    return ReadObject(v, out, ctx);
  } else if constexpr (std::is_same_v<T, Value>) {
    out = v;
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    return ReadBool(v, out, ctx);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    std::int64_t n = 0;
    if (!ReadSigned(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), n, ctx)) return false;
    out = static_cast<T>(n);
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    std::uint64_t n = 0;
    if (!ReadUnsigned(v, std::numeric_limits<T>::max(), n, ctx)) return false;
    out = static_cast<T>(n);
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    double d = 0;
    if (!ReadFloating(v, d, ctx)) return false;
    if constexpr (std::is_same_v<T, float>) {
      // Converting an out-of-range double to float with a plain cast is undefined, so the helper
      // handles values such as 1e39.
      out = NarrowToFloat(d);
    } else {
      out = static_cast<T>(d);
    }
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return ReadText(v, out, ctx);
  } else if constexpr (std::is_enum_v<T>) {
    static_assert(MappedEnum<T>, "declare the enumeration's names with ORV_JSON_ENUM");
    return ReadEnumValue(v, out, ctx);
  } else if constexpr (std::is_same_v<T, DateTime>) {
    return ReadDateTime(v, out, ctx);
  } else if constexpr (OptionalType<T>) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    // An existing value is filled in place and keeps members the JSON does not mention; an empty
    // optional starts from a constructed value. If the read then fails, the optional stays
    // engaged.
    if (!out) out.emplace();
    return ReadValue(v, *out, ctx);
  } else if constexpr (PointerType<T>) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    using E = typename T::element_type;
    // Unlike an optional, a pointer always gets a new object, swapped in after a successful read.
    // Other holders of the old shared object see no change, and a failed read leaves the old
    // pointer in place. The object has the pointer's static element type, never a class derived
    // from it.
    T fresh;
    if constexpr (std::is_same_v<T, std::shared_ptr<E>>) {
      fresh = std::make_shared<E>();
    } else {
      fresh.reset(new E());
    }
    if (!ReadValue(v, *fresh, ctx)) return false;
    out = std::move(fresh);
    return true;
  } else if constexpr (VectorType<T>) {
    return ReadVector(v, out, ctx);
  } else if constexpr (MapType<T>) {
    return ReadMap(v, out, ctx);
  } else if constexpr (SetType<T>) {
    return ReadSet(v, out, ctx);
  } else {
    static_assert(AlwaysFalse<T>, "no JSON mapping for this type: declare a field table or ReadJson/WriteJson");
  }
}

template <class T>
void WriteValue(Value& out, const T& in) {
  if constexpr (CustomWrite<T>) {
    WriteJson(out, in);
  } else if constexpr (Mapped<T>) {
    WriteObject(out, in);
  } else if constexpr (std::is_same_v<T, Value> || std::is_same_v<T, bool> || std::is_integral_v<T> ||
                       std::is_same_v<T, std::string>) {
    out = in;
  } else if constexpr (std::is_same_v<T, float>) {
    // float has its own writer because widening first would expose digits the float never had:
    // 0.1f as a double prints as 0.10000000149011612.
    WriteFloat(out, in);
  } else if constexpr (std::is_floating_point_v<T>) {
    WriteFloating(out, static_cast<double>(in));
  } else if constexpr (std::is_enum_v<T>) {
    static_assert(MappedEnum<T>, "declare the enumeration's names with ORV_JSON_ENUM");
    WriteEnumValue(out, in);
  } else if constexpr (std::is_same_v<T, DateTime>) {
    out = in.ToIsoString();
  } else if constexpr (OptionalType<T> || PointerType<T>) {
    // An empty optional or pointer is written as null, which reads back as empty. Pointees are
    // written by value, so an object shared by two pointers appears twice and a cycle would never
    // end.
    if (in) {
      WriteValue(out, *in);
    } else {
      out = nullptr;
    }
  } else if constexpr (VectorType<T> || SetType<T>) {
    WriteArray(out, in);
  } else if constexpr (MapType<T>) {
    WriteMap(out, in);
  } else {
    static_assert(AlwaysFalse<T>, "no JSON mapping for this type: declare a field table or ReadJson/WriteJson");
  }
}

}  // namespace Engine::Json::detail

namespace Engine::Json {

// ---- ReadContext ----

template <class F>
bool ReadContext::AtMember(std::string_view name, F&& read) {
  // The path is a linked list of frames on the call stack, so tracking it needs no allocation. The
  // frame dies when this function returns, so top_ must be set back on failure as well, and Fail
  // has to be called while read() is still running. name is a view and must stay valid for that
  // time.
  const Frame frame{top_, name, 0, false};
  top_ = &frame;
  const bool ok = read();
  top_ = frame.parent;
  return ok;
}

template <class F>
bool ReadContext::AtElement(std::size_t index, F&& read) {
  const Frame frame{top_, {}, index, true};
  top_ = &frame;
  const bool ok = read();
  top_ = frame.parent;
  return ok;
}

template <class T>
bool ReadContext::Read(const Value& v, T& out) {
  return detail::ReadValue(v, out, *this);
}

template <class T>
bool ReadContext::ReadMember(const Value& v, std::string_view name, T& out) {
  return AtMember(name, [&] { return detail::ReadValue(v, out, *this); });
}

template <class T>
bool ReadContext::ReadElement(const Value& v, std::size_t index, T& out) {
  return AtElement(index, [&] { return detail::ReadValue(v, out, *this); });
}

template <class T>
bool ReadContext::ReadIfPresent(const Value& object, std::string_view name, T& out) {
  const Value* member = FindMember(object, name);
  // Absence is a success, so the caller cannot tell it from a member that was read; out has to
  // hold its fallback beforehand.
  if (!member) return true;
  return AtMember(name, [&] { return detail::ReadItem(*member, out, *this); });
}

// ---- entry points ----

template <class E>
std::optional<std::string_view> EnumValueName(E value) {
  if (const std::string_view* name = detail::EnumInfo<E>::NameOf(value)) return *name;
  return std::nullopt;
}

template <class E>
std::optional<E> EnumFromName(std::string_view name) {
  using Info = detail::EnumInfo<E>;
  // Matches names alone, so a number given as text is not turned into a value here, unlike when
  // reading a document.
  const detail::FieldMatch match = detail::MatchField(Info::table.names, name, 0);
  if (match.index == detail::NoField) return std::nullopt;
  return Info::table.values[match.index];
}

template <class T>
bool Read(const Value& v, T& out, ReadError* err) {
  ReadContext ctx(err);
  return detail::ReadValue(v, out, ctx);
}

template <class T>
bool Parse(std::string_view text, T& out, ReadError* err) {
  // A Value target is parsed straight into out, which saves a second tree and a copy.
  if constexpr (std::is_same_v<T, Value>) {
    return detail::ParseText(text, out, err);
  } else {
    Value document;
    // The read is skipped when parsing fails, so err keeps the parser's message and out is not
    // touched.
    return detail::ParseText(text, document, err) && Read(document, out, err);
  }
}

template <class T>
Value ToValue(const T& obj) {
  Value out;
  detail::WriteValue(out, obj);
  return out;
}

template <class T>
std::string Write(const T& obj, bool indented) {
  // A Value is already a tree and is dumped directly; going through ToValue would copy all of it
  // first.
  if constexpr (std::is_same_v<T, Value>) {
    return detail::Dump(obj, indented);
  } else {
    return detail::Dump(ToValue(obj), indented);
  }
}

}  // namespace Engine::Json
