/*
 * Converts between JSON and the engine's values, runs named operations on components, and parses
 * whole documents. The numeric readers check range before narrowing and report trouble as a
 * FieldError, and the vector, color and argument readers build on them. Registry::call fits an
 * argument to the type an operation declares before invoking it. Document text goes through
 * simdjson when that is built in; if that yields nothing, DocumentBuilder reads the text again
 * from the start and either returns the document or explains the failure with its place.
 */
#include "engine/Registry.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

#ifdef BUSGAME_HAVE_SIMDJSON
#include <simdjson.h>
#endif

#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

Registry& Registry::instance() {
  // Built on first use, so a caller during static initialization still finds it constructed.
  static Registry r;
  return r;
}

std::vector<std::string> Registry::kindNames() const {
  std::vector<std::string> out;
  for (const auto& [n, k] : kinds_) {
    (void)k;
    // kinds_ is an ordered map, so the names come out sorted.
    out.push_back(n);
  }
  return out;
}

void Registry::addStaticObject(const std::string& name, std::function<SceneObject*()> get) {
  // The getter runs at every read, so the path follows whichever object is current. Setting only
  // logs an error and changes nothing.
  statics_[name] = {[get] {
                      SceneObject* o = get();
                      return o ? Json(refPath(o)) : Json(nullptr);
                    },
                    [name](const Json&) { Log::Error(name + " holds a scene object and cannot be set"); }};
}

std::string jsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "something else";
  }
}

void fieldTypeError(const char* expected, const Json& j) {
  throw FieldError(std::string("expected ") + expected + ", found " + jsonTypeName(j));
}

int jsonToInt(const Json& j, const char* expected) {
  // Unsigned is tested first because is_number_integer() is true for it as well, and reading a
  // huge unsigned value as int64 would wrap. 3000000000 gets past the type test but fails the
  // range, so it reaches the throw at the end; 2.0 is refused by type.
  if (j.is_number_unsigned()) {
    if (j.get<std::uint64_t>() <= std::uint64_t{INT_MAX}) return static_cast<int>(j.get<std::uint64_t>());
  } else if (j.is_number_integer()) {
    const std::int64_t v = j.get<std::int64_t>();
    if (v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
  } else {
    fieldTypeError(expected, j);
  }
  throw FieldError(std::string("expected ") + expected + " from " + std::to_string(INT_MIN) + " to " +
                   std::to_string(INT_MAX) + ", found " + excerpt(j.dump()));
}

float jsonToFloat(const Json& j, const char* expected) {
  if (!j.is_number()) fieldTypeError(expected, j);
  const double d = j.get<double>();
  // Checked as a double, since converting an out-of-range double to float is undefined. 1e39 is
  // refused here.
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX))
    throw FieldError(std::string("expected ") + expected + " within a float's range (about 3.4e38), found " +
                     excerpt(j.dump()));
  return static_cast<float>(d);
}

void Codec<Vec2>::read(Vec2& v, const Json& j, ReadContext&) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) fieldTypeError(expected, j);
  // Both conversions finish before the assignment, so a component out of range throws with `v`
  // unchanged.
  v = {jsonToFloat(j[0]), jsonToFloat(j[1])};
}

void Codec<Vec3>::read(Vec3& v, const Json& j, ReadContext&) {
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
    fieldTypeError(expected, j);
  v = {jsonToFloat(j[0]), jsonToFloat(j[1]), jsonToFloat(j[2])};
}

void Codec<Color>::read(Color& v, const Json& j, ReadContext&) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    // The length is checked because sscanf ignores trailing text and accepts fewer digits than the
    // width. "#ff8000" gives 1, about 0.502, 0 and an alpha of 1.
    const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3) ||
                    (s.size() == 9 && std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4);
    if (!ok) fieldTypeError(expected, j);
    v = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) fieldTypeError(expected, j);
  for (const auto& e : j)
    if (!e.is_number()) fieldTypeError(expected, j);
  // Array channels are not clamped to 0..1; a missing fourth one means opaque.
  v = {jsonToFloat(j[0]), jsonToFloat(j[1]), jsonToFloat(j[2]), j.size() == 4 ? jsonToFloat(j[3]) : 1.0f};
}

// Looks the path up at once instead of deferring as Codec<Ref<T>> does, so the objects must
// already exist. A JSON null is a type error here, and an absent object comes back as null.
SceneObject* resolveRefPath(const Json& j, ReadContext& ctx, const char* expected) {
  if (!j.is_string()) fieldTypeError(expected, j);
  return ctx.resolveObject(j.get<std::string>());
}

std::string refPath(const SceneObject* obj) { return obj ? obj->path() : std::string(); }

OpArg opArgFromJson(const Json& j) {
  if (j.is_null()) return std::monostate{};
  if (j.is_boolean()) return j.get<bool>();
  // Must precede the is_number() test, which integers pass too: 3 stays an int while 3.0 becomes a
  // float.
  if (j.is_number_integer()) return jsonToInt(j, "an operation argument that fits an int");
  if (j.is_number()) return jsonToFloat(j, "an operation argument");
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

// True means the operation was found and its argument fitted, not that the operation achieved
// anything.
bool Registry::call(Component& c, const std::string& op, const OpArg& arg) {
  const OpInfo* info = c.kind().op(op);
  if (info == nullptr) {
    Log::Error(c.kindName() + " on " + c.gameObject().path() + " has no operation \"" + op + "\"");
    return false;
  }
  // Conversions write to this copy while the pointers below look into `arg`, so the source stays
  // intact for the error message.
  OpArg a = arg;
  bool ok = true;
  switch (info->arg) {
    case ArgType::None:
      // An operation without parameters drops whatever argument was given.
      a = std::monostate{};
      break;
    // The upper bound is strict because INT_MAX has no exact float and would round up to
    // 2147483648. NaN fails the floor comparison, and infinities fail the bounds. So 3.0 becomes
    // 3, while 3.5 is refused.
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
    // An int counts as true unless zero, but a float is refused, even 1.0.
    case ArgType::Bool:
      if (auto* i = std::get_if<int>(&arg))
        a = *i != 0;
      else
        ok = std::holds_alternative<bool>(arg);
      break;
    case ArgType::Text:
      ok = std::holds_alternative<std::string>(arg);
      break;
  }
  if (!ok) {
    Log::Error(c.kindName() + "." + op + " cannot take the argument " + opArgText(arg));
    return false;
  }
  // `a` now holds exactly the alternative that the registered wrapper takes out with std::get.
  c.world().guard(&c, op.c_str(), [&] { info->call(c, a); });
  return true;
}

// ---------------------------------------------------------------- documents

std::string excerpt(std::string_view s, std::size_t max) {
  std::string out;
  std::size_t i = 0;
  // `max` limits the escaped output, not the input. It is tested before each character, so an
  // escape such as \x1b is kept whole even when it starts at the last place.
  for (; i < s.size() && out.size() < max; ++i) {
    // As a signed char, a UTF-8 byte would be negative, pass the control test and index kHex out
    // of bounds.
    const auto ch = static_cast<unsigned char>(s[i]);
    if (ch == '\n') {
      out += "\\n";
    } else if (ch < 0x20 || ch == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[ch >> 4];
      out += kHex[ch & 0xf];
    } else {
      out += static_cast<char>(ch);
    }
  }
  if (i < s.size()) out += "...";
  return out;
}

std::string shortPath(const std::string& path) {
  constexpr std::size_t kHead = 40, kTail = 60;
  // The 5 is the length of "/.../", so a path is cut only when that makes it shorter: 105
  // characters stay, 106 become 105.
  if (path.size() <= kHead + kTail + 5) return path;
  return path.substr(0, kHead) + "/.../" + path.substr(path.size() - kTail);
}

namespace {

// Builds the document as nlohmann's own parser would, but keeps track of where it is, so
// that a number too big or nesting too deep can be named by its JSON path, and refuses to
// nest deeper than kMaxJsonDepth (the recursive walks over a document would not survive it).
class DocumentBuilder : public nlohmann::json_sax<Json> {
 public:
  Json root;
  std::string error;  // empty while all is well

  bool null() override { return put(nullptr); }
  bool boolean(bool v) override { return put(v); }
  bool number_integer(number_integer_t v) override { return put(v); }
  bool number_unsigned(number_unsigned_t v) override { return put(v); }
  bool number_float(number_float_t v, const string_t&) override { return put(v); }
  bool string(string_t& v) override { return put(std::move(v)); }
  bool binary(binary_t&) override { return false; }  // JSON text has none
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& k) override {
    // Kept until the value arrives: slot() stores under it and path() names it.
    open_.back().key = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& e) override {
    std::string what = e.what();
    // nlohmann quotes the whole token it stopped in, which can be the rest of the file.
    if (const auto bracket = what.find("] "); what.starts_with("[json.exception.") && bracket != std::string::npos)
      what.erase(0, bracket + 2);
    // Drops nlohmann's own line and column, since locate() writes them together with the JSON
    // path.
    if (const auto at = what.find(": "); what.starts_with("parse error at line")) what.erase(0, at + 2);
    if (const auto last = what.find("; last read: '"); last != std::string::npos)
      what = what.substr(0, last) + "; last read: '" + excerpt(lastToken) + "'";
    // A number is named where it starts; anything else where reading stopped.
    if (e.id == 406) {
      what = "a number too big to hold: " + excerpt(lastToken);
      // The position lies after the token, so its length is taken off: "1e999" ending at 15 is
      // reported at 10. The test keeps the unsigned subtraction from wrapping.
      if (lastToken.size() <= position) position -= lastToken.size();
    }
    fail(position, what);
    return false;
  }

  // Line and column of a byte offset, for the message.
  void locate(std::string_view text) {
    // Without a position there is nothing to count; the nesting error has none and already carries
    // its path.
    if (error.empty() || at_ == std::string::npos) return;
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < at_ && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    error = "at line " + std::to_string(line) + ", column " + std::to_string(column) + " (" + shortPath(path()) +
            "): " + error;
  }

 private:
  struct Open {
    Json* value;
    std::string key;  // in an object: the member being read
  };

  // The innermost array is reading the entry after its last one; the outer ones, their last.
  std::string path() const {
    // For {"a":[1,[2,x the outer array already holds its second entry and the inner one waits for
    // its second, giving "/a/1/1".
    std::string out;
    for (std::size_t n = 0; n < open_.size(); ++n) {
      const Json& v = *open_[n].value;
      const bool innermost = n + 1 == open_.size();
      out += '/';
      out += v.is_object() ? open_[n].key : std::to_string(innermost || v.empty() ? v.size() : v.size() - 1);
    }
    return out.empty() ? "/" : out;
  }
  void fail(std::size_t position, std::string what) {
    // The first failure wins.
    if (!error.empty()) return;
    at_ = position;
    error = std::move(what);
  }
  // Where the next value goes. Pointers to open containers stay valid: a container only
  // grows while it is the innermost one open.
  Json* slot() {
    if (open_.empty()) return &root;
    Json& parent = *open_.back().value;
    // A repeated key finds its existing member, so the later value replaces the earlier.
    if (parent.is_object()) return &parent[open_.back().key];
    parent.push_back(nullptr);
    return &parent.back();
  }
  bool put(Json v) {
    *slot() = std::move(v);
    return true;
  }
  bool open(Json container) {
    // Tested before slot() adds an entry, so path() still names the place the refused container
    // would have taken. 200 open containers are allowed; the next one fails.
    if (open_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
      fail(std::string::npos, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
      error = "(" + shortPath(path()) + "): " + error;
      return false;
    }
    Json* where = slot();
    *where = std::move(container);
    open_.push_back({where, {}});
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  // Outermost first; empty before the root container opens and after it closes.
  std::vector<Open> open_;
  std::size_t at_ = std::string::npos;
};

#ifdef BUSGAME_HAVE_SIMDJSON
// Copies a parsed document into ours, numbers typed as nlohmann types them (a number without
// a sign is unsigned; only "-0" comes out an unsigned zero where nlohmann makes it a signed
// one, the same integer either way). False when it nests deeper than we allow, for the slow
// path to name.
bool copyDocument(simdjson::dom::element e, Json& out, int depth) {
  using simdjson::dom::element_type;
  switch (e.type()) {
    case element_type::ARRAY: {
      // `depth` counts the containers around this one, starting at 0, which gives the same limit
      // as DocumentBuilder::open.
      if (depth >= kMaxJsonDepth) return false;
      out = Json::array();
      auto& items = out.get_ref<Json::array_t&>();
      simdjson::dom::array a;
      if (e.get_array().get(a) != simdjson::SUCCESS) return false;
      items.reserve(a.size());
      // The entry's reference stays good during the recursion, which adds nothing to this array.
      for (simdjson::dom::element c : a)
        if (!copyDocument(c, items.emplace_back(), depth + 1)) return false;
      return true;
    }
    case element_type::OBJECT: {
      if (depth >= kMaxJsonDepth) return false;
      out = Json::object();
      auto& members = out.get_ref<Json::object_t&>();
      simdjson::dom::object o;
      if (e.get_object().get(o) != simdjson::SUCCESS) return false;
      for (auto field : o) {
        // A key given twice keeps its last value, as nlohmann's own parser does.
        Json& slot = members[std::string(field.key)];
        if (!copyDocument(field.value, slot, depth + 1)) return false;
      }
      return true;
    }
    case element_type::INT64: {
      // The unchecked getters rely on the type just switched on. A 7 is stored unsigned and -7
      // signed, so code that tests the number type sees the same from either parser.
      const std::int64_t v = e.get_int64().value_unsafe();
      if (v >= 0)
        out = static_cast<std::uint64_t>(v);
      else
        out = v;
      return true;
    }
    case element_type::UINT64:
      out = e.get_uint64().value_unsafe();
      return true;
    case element_type::DOUBLE:
      out = e.get_double().value_unsafe();
      return true;
    case element_type::STRING:
      // The view points into the parser's buffer, which the next parse overwrites, hence the copy.
      out = std::string(e.get_string().value_unsafe());
      return true;
    case element_type::BOOL:
      out = e.get_bool().value_unsafe();
      return true;
    case element_type::NULL_VALUE:
      out = nullptr;
      return true;
  }
  return false;
}

// simdjson reads a big scene several times faster than nlohmann's parser. A text it refuses,
// for whatever reason, goes to the parser below, which says what is wrong and where.
bool parseFast(std::string_view text, Json& out) {
  // Kept per thread so its buffers are reused. `root` refers into them, so it must be copied out
  // before this thread parses again.
  thread_local simdjson::dom::parser parser;
  simdjson::dom::element root;
  // padded_string copies the text with the spare bytes simdjson needs beyond its end.
  if (parser.parse(simdjson::padded_string(text)).get(root) != simdjson::SUCCESS) return false;
  return copyDocument(root, out, 0);
}
#endif

}  // namespace

Json parseJsonText(std::string_view text) {
#ifdef BUSGAME_HAVE_SIMDJSON
  // May be left half filled by a failed attempt; the slow path ignores it and builds its own root.
  Json fast;
  if (parseFast(text, fast)) return fast;
#endif
  DocumentBuilder b;
  const bool ok = Json::sax_parse(text.begin(), text.end(), &b);
  if (ok && b.error.empty()) return std::move(b.root);
  // Covers a stop that recorded no message, such as binary() returning false.
  if (b.error.empty()) b.error = "not valid JSON";
  b.locate(text);
  throw JsonTextError(b.error);
}

}  // namespace engine
