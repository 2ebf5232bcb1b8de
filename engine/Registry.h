#pragma once
// The component registry: kinds, their fields and their named operations, and the
// process-wide flags that scenarios can read and write.
#include <cassert>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/Watched.h"

namespace engine {

struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reading context: resolves references by path once every object of a file exists.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  // Resolves "A/B/C" (and "A/B:Kind" for components) to an object; null when absent.
  virtual SceneObject* resolveObject(const std::string& path) = 0;
  // Defers `fn` until every object exists; runs it at once when nothing is pending.
  virtual void defer(std::function<void()> fn) = 0;
};

struct FieldInfo;
struct TypeOps {
  const char* expected;  // what a scene author must write, for messages
  void (*read)(void* value, const Json& j, ReadContext& ctx);
  Json (*write)(const void* value);
  // Scene object that entry `index` of a reference (or reference list) points at.
  SceneObject* (*object)(const void* value, int index);
  const std::vector<FieldInfo>* (*record)();  // fields of a record type, else null
};

struct FieldInfo {
  std::string name;
  bool authored = true;  // scene files may set it; state fields are for scenarios only
  const TypeOps* ops = nullptr;
  std::function<void*(void* owner)> address;
};

struct OpInfo {
  ArgType arg = ArgType::None;
  std::function<void(Component&, const OpArg&)> call;
};

struct KindInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::function<void*(Component*)> self;  // from the base to the kind's own type
  std::vector<FieldInfo> fields;
  std::unordered_map<std::string, OpInfo> ops;
  unsigned callbacks = 0;
  const FieldInfo* field(const std::string& n) const {
    for (const auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  const OpInfo* op(const std::string& n) const {
    auto it = ops.find(n);
    return it == ops.end() ? nullptr : &it->second;
  }
};

// ---- codecs: how a field type is read from and written to JSON ----

std::string jsonTypeName(const Json& j);
[[noreturn]] void fieldTypeError(const char* expected, const Json& j);
// Numbers as the game holds them: an int in int's range, a float finite and within float's
// range. Anything else is a FieldError that says what was expected, never a silent wrap or
// infinity.
int jsonToInt(const Json& j, const char* expected = "an integer");
float jsonToFloat(const Json& j, const char* expected = "a number");

// ---- the game's own JSON documents (scenes, prefabs, scenarios) ----

// Deeper than any file of ours by far, shallow enough that nothing that walks a document
// recursively runs out of stack.
constexpr int kMaxJsonDepth = 200;

struct JsonTextError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Parses a whole document. Syntax errors, numbers too big for a double and nesting deeper
// than kMaxJsonDepth throw a JsonTextError naming the line, column and JSON path, quoting at
// most a short excerpt of the text.
Json parseJsonText(std::string_view text);
// At most `max` characters of `s`, control characters escaped, "..." where it was cut.
std::string excerpt(std::string_view s, std::size_t max = 60);
// A JSON path short enough for one message line: the middle of a long one goes.
std::string shortPath(const std::string& path);

template <>
struct Codec<int> {
  static constexpr const char* expected = "an integer";
  static void read(int& v, const Json& j, ReadContext&) { v = jsonToInt(j, expected); }
  static Json write(const int& v) { return v; }
};
template <>
struct Codec<float> {
  static constexpr const char* expected = "a number";
  static void read(float& v, const Json& j, ReadContext&) { v = jsonToFloat(j, expected); }
  static Json write(const float& v) { return v; }
};
template <>
struct Codec<double> {
  static constexpr const char* expected = "a number";
  static void read(double& v, const Json& j, ReadContext&) {
    if (!j.is_number()) fieldTypeError(expected, j);
    v = j.get<double>();
  }
  static Json write(const double& v) { return v; }
};
template <>
struct Codec<bool> {
  static constexpr const char* expected = "true or false";
  static void read(bool& v, const Json& j, ReadContext&) {
    if (!j.is_boolean()) fieldTypeError(expected, j);
    v = j.get<bool>();
  }
  static Json write(const bool& v) { return v; }
};
template <>
struct Codec<std::string> {
  static constexpr const char* expected = "a string";
  static void read(std::string& v, const Json& j, ReadContext&) {
    if (!j.is_string()) fieldTypeError(expected, j);
    v = j.get<std::string>();
  }
  static Json write(const std::string& v) { return v; }
};
template <>
struct Codec<Vec2> {
  static constexpr const char* expected = "an array of 2 numbers";
  static void read(Vec2& v, const Json& j, ReadContext&);
  static Json write(const Vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct Codec<Vec3> {
  static constexpr const char* expected = "an array of 3 numbers";
  static void read(Vec3& v, const Json& j, ReadContext&);
  static Json write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct Codec<Color> {
  static constexpr const char* expected = "an array of 3 or 4 numbers (0..1) or \"#rrggbb[aa]\"";
  static void read(Color& v, const Json& j, ReadContext&);
  static Json write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};
// A watched field reads and writes as its value; the write is announced like any other.
template <class T, class Owner>
struct Codec<Watched<T, Owner>> {
  static constexpr const char* expected = Codec<T>::expected;
  static void read(Watched<T, Owner>& v, const Json& j, ReadContext& ctx) {
    T value = v.get();
    Codec<T>::read(value, j, ctx);
    v = value;
  }
  static Json write(const Watched<T, Owner>& v) { return Codec<T>::write(v.get()); }
};
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr const char* expected = "an integer (enumeration value)";
  static void read(E& v, const Json& j, ReadContext&) { v = static_cast<E>(jsonToInt(j, expected)); }
  static Json write(const E& v) { return static_cast<int>(v); }
};

// References resolve after every object of the file exists.
SceneObject* resolveRefPath(const Json& j, ReadContext& ctx, const char* expected);
Component* componentOnPath(SceneObject& obj, const std::string& path, const std::string& wantedKind);
std::string refPath(const SceneObject* obj);

template <class T>
struct Codec<Ref<T>> {
  static constexpr const char* expected =
      std::is_same_v<T, SceneObject> || std::is_same_v<T, Transform>
          ? "an object path (\"Parent/Child\") or null"
          : "a component reference (\"Parent/Child\" or \"Parent/Child:Kind\") or null";
  static void read(Ref<T>& v, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    if (!j.is_string()) fieldTypeError(expected, j);
    const std::string path = j.get<std::string>();
    ctx.defer([&v, path, &ctx] {
      SceneObject* obj = ctx.resolveObject(path);
      if (obj == nullptr) throw FieldError("no object at \"" + path + "\"");
      if constexpr (std::is_same_v<T, SceneObject>) {
        v.reset(obj);
      } else if constexpr (std::is_same_v<T, Transform>) {
        v.reset(&obj->transform());
      } else {
        T* c = nullptr;
        const auto colon = path.rfind(':');
        if (colon != std::string::npos) {
          c = dynamic_cast<T*>(obj->GetComponent(path.substr(colon + 1)));
        } else {
          c = obj->GetComponent<T>();
        }
        if (c == nullptr) throw FieldError("no component of the referenced kind on \"" + path + "\"");
        v.reset(c);
      }
    });
  }
  static Json write(const Ref<T>& v) {
    SceneObject* o = v.object();
    return o ? Json(refPath(o)) : Json(nullptr);
  }
  static SceneObject* object(const Ref<T>& v, int) { return v.object(); }
};

template <class T>
struct Codec<std::vector<T>> {
  static constexpr const char* expected = "an array";
  static void read(std::vector<T>& v, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) fieldTypeError(expected, j);
    v.clear();
    v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        Codec<T>::read(v[i], j[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
  }
  static Json write(const std::vector<T>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(Codec<T>::write(e));
    return a;
  }
  static SceneObject* object(const std::vector<T>& v, int index) {
    if constexpr (requires(const T& e) { Codec<T>::object(e, 0); }) {
      if (index < 0 || static_cast<std::size_t>(index) >= v.size()) return nullptr;
      return Codec<T>::object(v[static_cast<std::size_t>(index)], 0);
    } else {
      return nullptr;
    }
  }
};

template <class Owner>
class Fields;

// A plain record (a struct of settings) describes its fields with `static void describe(Fields<T>&)`.
template <class T>
concept Record = requires(Fields<T>& f) {
  T::describe(f);
};

template <class T>
const TypeOps& typeOps();

template <Record T>
struct Codec<T> {
  static constexpr const char* expected = "an object of fields";
  static const std::vector<FieldInfo>& fields();
  static void read(T& v, const Json& j, ReadContext& ctx) {
    if (!j.is_object()) fieldTypeError(expected, j);
    for (auto it = j.begin(); it != j.end(); ++it) {
      const FieldInfo* f = nullptr;
      for (const auto& fi : fields())
        if (fi.name == it.key()) f = &fi;
      if (f == nullptr) throw FieldError("." + it.key() + ": unknown field");
      try {
        f->ops->read(f->address(&v), it.value(), ctx);
      } catch (const FieldError& e) {
        throw FieldError("." + it.key() + ": " + e.what());
      }
    }
  }
  static Json write(const T& v) {
    Json o = Json::object();
    for (const auto& f : fields()) o[f.name] = f.ops->write(f.address(const_cast<T*>(&v)));
    return o;
  }
};

template <class T>
const TypeOps& typeOps() {
  static const TypeOps ops = [] {
    TypeOps o{};
    o.expected = Codec<T>::expected;
    o.read = [](void* v, const Json& j, ReadContext& ctx) { Codec<T>::read(*static_cast<T*>(v), j, ctx); };
    o.write = [](const void* v) { return Codec<T>::write(*static_cast<const T*>(v)); };
    o.object = [](const void* v, int i) -> SceneObject* {
      if constexpr (requires(const T& x) { Codec<T>::object(x, 0); })
        return Codec<T>::object(*static_cast<const T*>(v), i);
      else
        return nullptr;
    };
    o.record = []() -> const std::vector<FieldInfo>* {
      if constexpr (Record<T>)
        return &Codec<T>::fields();
      else
        return nullptr;
    };
    return o;
  }();
  return ops;
}

// Field list builder shared by components and records.
template <class Owner>
class Fields {
 public:
  explicit Fields(std::vector<FieldInfo>& out) : out_(out) {}
  // An authored field: scene files set it.
  template <class M>
  Fields& field(const char* name, M Owner::*member) {
    add(name, member, true);
    return *this;
  }
  // A state field: scenarios read and set it; scene files may not.
  template <class M>
  Fields& state(const char* name, M Owner::*member) {
    add(name, member, false);
    return *this;
  }

 private:
  template <class M>
  void add(const char* name, M Owner::*member, bool authored) {
    FieldInfo f;
    f.name = name;
    f.authored = authored;
    f.ops = &typeOps<M>();
    f.address = [member](void* o) -> void* { return &(static_cast<Owner*>(o)->*member); };
    out_.push_back(std::move(f));
  }
  std::vector<FieldInfo>& out_;
};

template <Record T>
const std::vector<FieldInfo>& Codec<T>::fields() {
  static const std::vector<FieldInfo> list = [] {
    std::vector<FieldInfo> v;
    Fields<T> f(v);
    T::describe(f);
    return v;
  }();
  return list;
}

// A kind's registration: fields and operations.
template <class C>
class Kind : public Fields<C> {
 public:
  explicit Kind(KindInfo& info) : Fields<C>(info.fields), info_(info) {}
  // A member of a base class (fields several kinds share) counts as the kind's own.
  template <class M, class B>
  requires std::is_base_of_v<B, C> Kind& field(const char* name, M B::*member) {
    Fields<C>::field(name, static_cast<M C::*>(member));
    return *this;
  }
  template <class M, class B>
  requires std::is_base_of_v<B, C> Kind& state(const char* name, M B::*member) {
    Fields<C>::state(name, static_cast<M C::*>(member));
    return *this;
  }
  Kind& op(const char* name, void (C::*fn)()) {
    info_.ops[name] = {ArgType::None, [fn](Component& c, const OpArg&) { (static_cast<C&>(c).*fn)(); }};
    return *this;
  }
  Kind& op(const char* name, void (C::*fn)(int)) {
    info_.ops[name] = {ArgType::Int,
                       [fn](Component& c, const OpArg& a) { (static_cast<C&>(c).*fn)(std::get<int>(a)); }};
    return *this;
  }
  Kind& op(const char* name, void (C::*fn)(float)) {
    info_.ops[name] = {ArgType::Float,
                       [fn](Component& c, const OpArg& a) { (static_cast<C&>(c).*fn)(std::get<float>(a)); }};
    return *this;
  }
  Kind& op(const char* name, void (C::*fn)(bool)) {
    info_.ops[name] = {ArgType::Bool,
                       [fn](Component& c, const OpArg& a) { (static_cast<C&>(c).*fn)(std::get<bool>(a)); }};
    return *this;
  }
  Kind& op(const char* name, void (C::*fn)(const std::string&)) {
    info_.ops[name] = {ArgType::Text,
                       [fn](Component& c, const OpArg& a) { (static_cast<C&>(c).*fn)(std::get<std::string>(a)); }};
    return *this;
  }
  Kind& op(const char* name, void (C::*fn)(std::string)) {
    info_.ops[name] = {ArgType::Text,
                       [fn](Component& c, const OpArg& a) { (static_cast<C&>(c).*fn)(std::get<std::string>(a)); }};
    return *this;
  }

 private:
  KindInfo& info_;
};

struct StaticInfo {
  std::function<Json()> get;
  std::function<void(const Json&)> set;
};

class Registry {
 public:
  static Registry& instance();

  // Registers kind C, described by `static void describe(Kind<C>&)` when it has one.
  template <class C>
  void add(const std::string& name) {
    // Each subsystem's list may name a kind another list already did; replacing its KindInfo
    // would leave the live components of that kind pointing at freed memory.
    if (const KindInfo* known = find(name)) {
      assert(known == kindOf<C>() && "two kinds registered under one name");
      (void)known;
      return;
    }
    auto info = std::make_unique<KindInfo>();
    info->name = name;
    info->create = [] { return std::unique_ptr<Component>(std::make_unique<C>()); };
    info->self = [](Component* c) -> void* { return static_cast<C*>(c); };
    info->callbacks = callbacksOf<C>();
    Kind<C> k(*info);
    if constexpr (requires(Kind<C> & kk) { C::describe(kk); }) C::describe(k);
    byType_[std::type_index(typeid(C))] = info.get();
    kinds_[name] = std::move(info);
  }
  // Process-wide flags, "Class.member".
  template <class T>
  void addStatic(const std::string& name, T* value) {
    statics_[name] = {[value] { return typeOps<T>().write(value); },
                      [value](const Json& j) {
                        struct NoRefs : ReadContext {
                          SceneObject* resolveObject(const std::string&) override { return nullptr; }
                          void defer(std::function<void()> fn) override { fn(); }
                        } ctx;
                        typeOps<T>().read(value, j, ctx);
                      }};
  }
  // A static that holds a scene object; scenarios can only read it.
  void addStaticObject(const std::string& name, std::function<SceneObject*()> get);

  const KindInfo* find(const std::string& name) const {
    auto it = kinds_.find(name);
    return it == kinds_.end() ? nullptr : it->second.get();
  }
  template <class C>
  const KindInfo* kindOf() const {
    auto it = byType_.find(std::type_index(typeid(C)));
    return it == byType_.end() ? nullptr : it->second;
  }
  const StaticInfo* findStatic(const std::string& name) const {
    auto it = statics_.find(name);
    return it == statics_.end() ? nullptr : &it->second;
  }
  std::vector<std::string> kindNames() const;

  // Calls a named operation with an argument, converting numbers where it is safe.
  // Returns false (and writes an error line) when the kind has no such operation or the
  // argument does not fit.
  static bool call(Component& c, const std::string& op, const OpArg& arg);

 private:
  template <class C>
  static unsigned callbacksOf() {
    unsigned m = 0;
    if (!std::is_same_v<decltype(&C::FixedUpdate), void (Component::*)()>) m |= kFixedUpdate;
    if (!std::is_same_v<decltype(&C::Update), void (Component::*)()>) m |= kUpdate;
    if (!std::is_same_v<decltype(&C::LateUpdate), void (Component::*)()>) m |= kLateUpdate;
    if (!std::is_same_v<decltype(&C::OnGUI), void (Component::*)()>) m |= kOnGUI;
    return m;
  }
  std::map<std::string, std::unique_ptr<KindInfo>> kinds_;
  std::map<std::string, StaticInfo> statics_;
  std::unordered_map<std::type_index, KindInfo*> byType_;
};

OpArg opArgFromJson(const Json& j);
std::string opArgText(const OpArg& a);

}  // namespace engine
