#include "engine/Registry.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

Registry& Registry::instance() {
  static Registry r;
  return r;
}

std::vector<std::string> Registry::kindNames() const {
  std::vector<std::string> out;
  for (const auto& [n, k] : kinds_) {
    (void)k;
    out.push_back(n);
  }
  return out;
}

void Registry::addStaticObject(const std::string& name, std::function<SceneObject*()> get) {
  statics_[name] = {[get] {
                      SceneObject* o = get();
                      return o ? Json(refPath(o)) : Json(nullptr);
                    },
                    [name](const Json&) { Log::Error(name + " holds a scene object and cannot be set"); }};
}

std::string jsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "something else";
  }
}

void fieldTypeError(const char* expected, const Json& j) {
  throw FieldError(std::string("expected ") + expected + ", found " + jsonTypeName(j));
}

void Codec<Vec2>::read(Vec2& v, const Json& j, ReadContext&) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) fieldTypeError(expected, j);
  v = {j[0].get<float>(), j[1].get<float>()};
}

void Codec<Vec3>::read(Vec3& v, const Json& j, ReadContext&) {
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
    fieldTypeError(expected, j);
  v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

void Codec<Color>::read(Color& v, const Json& j, ReadContext&) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3) ||
                    (s.size() == 9 && std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4);
    if (!ok) fieldTypeError(expected, j);
    v = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) fieldTypeError(expected, j);
  for (const auto& e : j)
    if (!e.is_number()) fieldTypeError(expected, j);
  v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
}

SceneObject* resolveRefPath(const Json& j, ReadContext& ctx, const char* expected) {
  if (!j.is_string()) fieldTypeError(expected, j);
  return ctx.resolveObject(j.get<std::string>());
}

std::string refPath(const SceneObject* obj) { return obj ? obj->path() : std::string(); }

OpArg opArgFromJson(const Json& j) {
  if (j.is_null()) return std::monostate{};
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_integer() || j.is_number_unsigned()) {
    const bool fits = j.is_number_unsigned() ? j.get<std::uint64_t>() <= std::uint64_t{INT_MAX}
                                             : j.get<std::int64_t>() >= INT_MIN && j.get<std::int64_t>() <= INT_MAX;
    if (!fits) throw FieldError("an operation argument of " + j.dump() + " does not fit an int");
    return j.get<int>();
  }
  if (j.is_number()) return j.get<float>();
  if (j.is_string()) return j.get<std::string>();
  throw FieldError("an operation argument must be a number, a boolean, a string or absent");
}

std::string opArgText(const OpArg& a) {
  struct V {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const { return std::to_string(f); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
  };
  return std::visit(V{}, a);
}

bool Registry::call(Component& c, const std::string& op, const OpArg& arg) {
  const OpInfo* info = c.kind().op(op);
  if (info == nullptr) {
    Log::Error(c.kindName() + " on " + c.gameObject().path() + " has no operation \"" + op + "\"");
    return false;
  }
  OpArg a = arg;
  bool ok = true;
  switch (info->arg) {
    case ArgType::None: a = std::monostate{}; break;
    case ArgType::Int:
      if (auto* f = std::get_if<float>(&arg)) {
        // Whole numbers an int can hold only: anything else would arrive changed (or be undefined).
        ok = std::floor(*f) == *f && *f >= -2147483648.0f && *f < 2147483648.0f;
        if (ok) a = static_cast<int>(*f);
      } else if (auto* b = std::get_if<bool>(&arg)) {
        a = *b ? 1 : 0;
      } else {
        ok = std::holds_alternative<int>(arg);
      }
      break;
    case ArgType::Float:
      if (auto* i = std::get_if<int>(&arg))
        a = static_cast<float>(*i);
      else
        ok = std::holds_alternative<float>(arg);
      break;
    case ArgType::Bool:
      if (auto* i = std::get_if<int>(&arg))
        a = *i != 0;
      else
        ok = std::holds_alternative<bool>(arg);
      break;
    case ArgType::Text: ok = std::holds_alternative<std::string>(arg); break;
  }
  if (!ok) {
    Log::Error(c.kindName() + "." + op + " cannot take the argument " + opArgText(arg));
    return false;
  }
  c.world().guard(&c, op.c_str(), [&] { info->call(c, a); });
  return true;
}

}  // namespace engine
