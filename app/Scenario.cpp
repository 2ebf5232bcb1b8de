#include "app/Scenario.h"

#include <cmath>
#include <sstream>
#include <string_view>
#include <utility>

#include "engine/Files.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace app {

using engine::Json;

namespace {

// One part of a member path; index stays -1 when the name has no brackets.
struct Member {
  std::string name;
  int index = -1;  // [i] after the name
};

// "a.b[2].c" -> {a}, {b,2}, {c}
std::vector<Member> parseMembers(const std::string& s) {
  std::vector<Member> out;
  std::size_t i = 0;
  while (i < s.size()) {
    Member m;
    while (i < s.size() && s[i] != '.' && s[i] != '[') m.name += s[i++];
    // At most one index per name: in "a[1][2]" the second bracket would begin a member with an
    // empty name, which is refused below.
    if (i < s.size() && s[i] == '[') {
      const auto close = s.find(']', i);
      if (close == std::string::npos) throw std::runtime_error("unclosed [ in \"" + s + "\"");
      m.index = std::stoi(s.substr(i + 1, close - i - 1));
      i = close + 1;
    }
    if (i < s.size() && s[i] == '.') ++i;
    if (m.name.empty()) throw std::runtime_error("empty member name in \"" + s + "\"");
    out.push_back(m);
  }
  return out;
}

// The cast matters because isalnum is undefined for negative values, which a plain char can hold
// for non-ASCII bytes.
bool isIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string show(const Json& j) { return j.dump(); }

// A number of a step, read as the game holds it; a value that does not fit fails the step.
template <class T>
T number(const Json& j, const std::string& what, T (*read)(const Json&, const char*)) {
  // The reader passed in decides what fits T; its FieldError is rethrown with the step's own
  // wording in front, so the printed line tells which value was wrong.
  try {
    return read(j, std::is_same_v<T, int> ? "an integer" : "a number");
  } catch (const engine::FieldError& e) {
    throw std::runtime_error(what + ": " + e.what());
  }
}

// Numbers match when they differ by at most tol, and arrays match entry by entry with equal
// lengths: with 0.001, [1, 2] matches [1.0005, 2] but not [1, 2, 0]. Everything else, including
// numbers inside an object, must be exactly equal.
bool same(const Json& want, const Json& got, double tol) {
  if (want.is_number() && got.is_number()) return std::abs(want.get<double>() - got.get<double>()) <= tol;
  if (want.is_array() && got.is_array()) {
    if (want.size() != got.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i)
      if (!same(want[i], got[i], tol)) return false;
    return true;
  }
  return want == got;
}

}  // namespace

// ---------------------------------------------------------------- names

engine::SceneObject* ScenarioRunner::fieldObject(engine::Component& c, const std::string& member) const {
  // Finds the object a reference field points to by walking addresses: each name is looked up in
  // the current record's field list, and the field found turns the record's address into its own.
  // The last field then reads the reference stored there, which may be null; object() turns that
  // into a Failure.
  const auto members = parseMembers(member);
  const engine::KindInfo& kind = c.kind();
  const engine::FieldInfo* f = kind.field(members[0].name);
  if (f == nullptr) throw Failure(kind.name + " has no field \"" + members[0].name + "\"");
  void* addr = f->address(kind.self(&c));
  for (std::size_t i = 1; i < members.size(); ++i) {
    const auto* rec = f->ops->record();
    if (rec == nullptr) throw Failure(members[i - 1].name + " is not a record");
    const engine::FieldInfo* sub = nullptr;
    for (const auto& fi : *rec)
      if (fi.name == members[i].name) sub = &fi;
    if (sub == nullptr) throw Failure("no field \"" + members[i].name + "\"");
    addr = sub->address(addr);
    f = sub;
  }
  // A reference without brackets has index -1 and is read as entry 0; "doors[2]" reads entry 2.
  return f->ops->object(addr, std::max(0, members.back().index));
}

// Resolves a path in two stages: a base object, then the remaining segments child by child. The
// base comes from "*:Kind" or "*:Kind.member", from "tag:Name", or from a plain path that the
// world resolves whole. The result is never null, because each lookup that finds nothing throws
// Failure, so callers use it unchecked.
engine::SceneObject* ScenarioRunner::object(const std::string& path) const {
  engine::SceneObject* base = nullptr;
  std::string rest;
  if (path.rfind("*:", 0) == 0) {
    // For "*:Bus.door/Handle" the kind is "Bus", the member "door" and the rest "Handle". Without
    // a member, the base is the object that carries the component.
    std::size_t i = 2;
    std::string kind;
    while (i < path.size() && isIdent(path[i])) kind += path[i++];
    engine::Component* c = world_.findComponentOfKind(kind);
    if (c == nullptr) throw Failure("no active " + kind + " in the scene");
    std::string member;
    if (i < path.size() && path[i] == '.') {
      ++i;
      while (i < path.size() && path[i] != '/') member += path[i++];
    }
    base = member.empty() ? &c->gameObject() : fieldObject(*c, member);
    if (base == nullptr) throw Failure(kind + "." + member + " refers to nothing");
    rest = i < path.size() ? path.substr(i + 1) : "";
  } else if (path.rfind("tag:", 0) == 0) {
    const auto slash = path.find('/');
    // The tag begins after the four characters of "tag:": in "tag:Player/Seat" the slash is at 10,
    // so 10 - 4 = 6 characters give "Player".
    const std::string tag = path.substr(4, slash == std::string::npos ? std::string::npos : slash - 4);
    base = world_.findWithTag(tag);
    if (base == nullptr) throw Failure("no active object tagged \"" + tag + "\"");
    rest = slash == std::string::npos ? "" : path.substr(slash + 1);
  } else {
    base = world_.findPath(path);
    if (base == nullptr) throw Failure("no object at \"" + path + "\"");
    return base;
  }
  if (rest.empty()) return base;
  std::stringstream ss(rest);
  std::string seg;
  while (std::getline(ss, seg, '/')) {
    engine::Transform& t = base->transform();
    // "#2" picks the third child by position, which reaches children that share a name. A lone "#"
    // is looked up as a name.
    if (seg.size() > 1 && seg[0] == '#') {
      const long k = std::stol(seg.substr(1));
      if (k < 0 || static_cast<std::size_t>(k) >= t.childCount())
        throw Failure("no child " + seg + " under " + base->path());
      base = &t.children()[static_cast<std::size_t>(k)]->gameObject();
    } else {
      engine::Transform* ch = t.find(seg);
      if (ch == nullptr) throw Failure("no child \"" + seg + "\" under " + base->path());
      base = &ch->gameObject();
    }
  }
  return base;
}

engine::Component* ScenarioRunner::component(const std::string& path) const {
  // Splitting at the last colon leaves the colons of the object path alone: "tag:Player:Door" is
  // the object "tag:Player" and the kind "Door". "*:Door" leaves just "*", which means the first
  // match the world finds rather than a given object.
  const auto colon = path.rfind(':');
  if (colon == std::string::npos) throw Failure("expected \"Path:Kind\", found \"" + path + "\"");
  const std::string objPath = path.substr(0, colon);
  const std::string kind = path.substr(colon + 1);
  if (objPath == "*") {
    engine::Component* c = world_.findComponentOfKind(kind);
    if (c == nullptr) throw Failure("no active " + kind + " in the scene");
    return c;
  }
  engine::SceneObject* o = object(objPath);
  engine::Component* c = o->GetComponent(kind);
  if (c == nullptr) throw Failure("no " + kind + " on " + o->path());
  return c;
}

namespace {
// Splits "Path:Kind.member" into "Path:Kind" and "member".
std::pair<std::string, std::string> splitMember(const std::string& path) {
  // The dot is searched for only after the last colon, so dots in object names survive:
  // "Root/Lamp.001:Light.range" gives "Root/Lamp.001:Light" and "range". Later dots stay in the
  // member part, for parseMembers to split.
  const auto colon = path.rfind(':');
  const auto dot = path.find('.', colon == std::string::npos ? 0 : colon);
  if (dot == std::string::npos) return {path, ""};
  return {path.substr(0, dot), path.substr(dot + 1)};
}
}  // namespace

// Reads a field by writing the whole top-level field out as JSON and then stepping into that copy,
// so nested records and list entries need no address of their own. A path without a colon names a
// process-wide flag instead of a component's field.
Json ScenarioRunner::value(const std::string& path) const {
  if (path.find(':') == std::string::npos) {
    const engine::StaticInfo* s = engine::Registry::instance().findStatic(path);
    if (s == nullptr) throw Failure("no process-wide flag \"" + path + "\"");
    return s->get();
  }
  const auto [compPath, member] = splitMember(path);
  if (member.empty()) throw Failure("expected \"Path:Kind.field\", found \"" + path + "\"");
  engine::Component* c = component(compPath);
  const auto members = parseMembers(member);
  const engine::FieldInfo* f = c->kind().field(members[0].name);
  if (f == nullptr) throw Failure(c->kindName() + " has no field \"" + members[0].name + "\"");
  Json j = f->ops->write(f->address(c->kind().self(c)));
  if (members[0].index >= 0) {
    // The range is checked first because operator[] on a non-const JSON array grows it with nulls
    // instead of failing.
    if (!j.is_array() || static_cast<std::size_t>(members[0].index) >= j.size())
      throw Failure(members[0].name + "[" + std::to_string(members[0].index) + "] is out of range");
    j = j[static_cast<std::size_t>(members[0].index)];
  }
  for (std::size_t i = 1; i < members.size(); ++i) {
    // As with list entries, indexing a missing key would add a null, and a misspelt field would
    // read as null instead of failing.
    if (!j.is_object() || !j.contains(members[i].name))
      throw Failure("no field \"" + members[i].name + "\" in " + member);
    j = j[members[i].name];
    if (members[i].index >= 0) {
      if (!j.is_array() || static_cast<std::size_t>(members[i].index) >= j.size())
        throw Failure(member + " index out of range");
      j = j[static_cast<std::size_t>(members[i].index)];
    }
  }
  return j;
}

namespace {
// Lets a field read by setValue hold references to scene objects, written in the same path forms
// as the steps. Deferred work runs at once, so the field is complete when setValue returns.
struct ImmediateRefs : engine::ReadContext {
  const ScenarioRunner* runner;
  explicit ImmediateRefs(const ScenarioRunner* r) : runner(r) {}
  engine::SceneObject* resolveObject(const std::string& full) override {
    const auto colon = full.rfind(':');
    // A trailing ":Kind" is dropped, since an object is wanted: "Root/Bus:Door" resolves
    // "Root/Bus". Paths that begin with "*:" or "tag:" are passed on whole, because their colon
    // belongs to the form itself.
    const bool hasKind = colon != std::string::npos && full.rfind("*:", 0) != 0 && full.rfind("tag:", 0) != 0;
    return runner->object(hasKind ? full.substr(0, colon) : full);
  }
  void defer(std::function<void()> fn) override { fn(); }
};
}  // namespace

// Writes in place: unlike value(), which steps through a JSON copy, it follows the record fields
// down to the address of the last one and lets that field's own reader store the JSON there.
// Errors from the reader, including references that cannot be resolved, come back as Failure with
// the path in front.
void ScenarioRunner::setValue(const std::string& path, const Json& v) const {
  if (path.find(':') == std::string::npos) {
    const engine::StaticInfo* s = engine::Registry::instance().findStatic(path);
    if (s == nullptr) throw Failure("no process-wide flag \"" + path + "\"");
    try {
      s->set(v);
    } catch (const std::exception& e) {
      throw Failure(path + ": " + e.what());
    }
    return;
  }
  const auto [compPath, member] = splitMember(path);
  engine::Component* c = component(compPath);
  const auto members = parseMembers(member);
  const engine::FieldInfo* f = c->kind().field(members[0].name);
  if (f == nullptr) throw Failure(c->kindName() + " has no field \"" + members[0].name + "\"");
  void* addr = f->address(c->kind().self(c));
  for (std::size_t i = 1; i < members.size(); ++i) {
    const auto* rec = f->ops->record();
    const engine::FieldInfo* sub = nullptr;
    if (rec)
      for (const auto& fi : *rec)
        if (fi.name == members[i].name) sub = &fi;
    if (sub == nullptr) throw Failure("cannot set \"" + member + "\": no field \"" + members[i].name + "\"");
    addr = sub->address(addr);
    f = sub;
  }
  if (members.back().index >= 0) throw Failure("set a whole list, not one entry: \"" + member + "\"");
  ImmediateRefs refs(this);
  try {
    f->ops->read(addr, v, refs);
  } catch (const std::exception& e) {
    throw Failure(path + ": " + e.what());
  }
}

// ---------------------------------------------------------------- running

int ScenarioRunner::runFile(const std::string& file) {
  std::string text;
  std::string error;
  // Far more than any scenario of ours; a scenario is a list of steps written by hand.
  if (!engine::readRegularFile(file, 16u << 20, text, error)) {
    out_ << "scenario " << file << ": " << error << "\n";
    return 1;
  }
  return runText(text, file);
}

// Returns 0 only when every step ran and no check failed, otherwise 1. The counts are not reset
// here, so a second run on the same runner adds to them.
int ScenarioRunner::runText(const std::string& text, const std::string& name) {
  Json doc;
  try {
    doc = engine::parseJsonText(text);
  } catch (const engine::JsonTextError& e) {
    out_ << "scenario " << name << ": not valid JSON " << e.what() << "\n";
    return 1;
  }
  if (!doc.is_array()) {
    out_ << "scenario " << name << ": expected an array of steps\n";
    return 1;
  }
  // Set before the first step, so log lines written before the run cannot satisfy its first log
  // check.
  logMark_ = engine::Log::written();
  for (std::size_t i = 0; i < doc.size(); ++i) {
    try {
      step(doc[i], i + 1);
    } catch (const std::exception& e) {
      // The step is given both as a number from 1 and as its position in the array from 0, so the
      // third step reads "step 3 (/2)". The steps after it are not run, but the counts so far are
      // still printed.
      out_ << "scenario " << name << ": step " << (i + 1) << " (/" << i << "): " << engine::excerpt(e.what(), 400)
           << "\n";
      out_ << passed_ << " passed, " << failed_ << " failed\n";
      return 1;
    }
  }
  out_ << passed_ << " passed, " << failed_ << " failed\n";
  return failed_ > 0 ? 1 : 0;
}

void ScenarioRunner::frame() {
  if (frameBudget > 0 && ++framesRun_ > frameBudget)
    throw Failure("the run is past its budget of " + std::to_string(frameBudget) + " frames");
  world_.frame(dt_);
}

void ScenarioRunner::runFrames(long long n) {
  for (long long i = 0; i < n; ++i) frame();
}

// One function per step kind, looked up by the step's key; each reads its own value and
// fails the step with a line that says what it expected.
struct ScenarioRunner::Steps {
  using Fn = void (*)(ScenarioRunner& r, const Json& v, std::size_t index);
  // A step must end: about half an hour of game time at 60 frames a second is far more than any
  // level needs, and a run past it is a typo or a hostile file, not a test.
  static constexpr long long kMaxStepFrames = 100000;
  static constexpr double kMinDt = 1e-4;
  static constexpr double kMaxDt = 1.0;

  static void store(ScenarioRunner& r, const Json& v, std::size_t) {
    if (!v.is_object()) throw Failure("store: expected {\"Key\": value}");
    engine::SettingsStore& store = r.world_.store();
    for (auto it = v.begin(); it != v.end(); ++it) {
      const Json& x = it.value();
      if (x.is_number_integer())
        store.SetInt(it.key(), number(x, "store: \"" + it.key() + "\"", &engine::jsonToInt));
      else if (x.is_number_float())
        store.SetFloat(it.key(), number(x, "store: \"" + it.key() + "\"", &engine::jsonToFloat));
      else if (x.is_string())
        store.SetString(it.key(), x.get<std::string>());
      else
        throw Failure("store: \"" + it.key() + "\" must be an integer, a number or a string");
    }
  }

  static void clearStore(ScenarioRunner& r, const Json&, std::size_t) { r.world_.store().DeleteAll(); }

  static void platform(ScenarioRunner& r, const Json& v, std::size_t) {
    engine::RuntimePlatform p{};
    if (!v.is_string() || !engine::Platform::parse(v.get<std::string>(), p))
      throw Failure("platform: expected android, ios, linux or editor");
    r.world_.platform().platform = p;
  }

  static void dt(ScenarioRunner& r, const Json& v, std::size_t) {
    // Below a tenth of a millisecond a "seconds" step would take millions of frames, and time
    // added to a clock that has run a while stops moving at all.
    if (!v.is_number() || !(v.get<double>() >= kMinDt && v.get<double>() <= kMaxDt))
      throw Failure("dt: expected a frame time from 0.0001 to 1 s, found " + show(v));
    r.dt_ = v.get<double>();
  }

  static void load(ScenarioRunner& r, const Json& v, std::size_t) {
    bool ok = false;
    if (v.is_string())
      ok = r.world_.LoadScene(v.get<std::string>());
    else if (v.is_number_integer())
      ok = r.world_.LoadScene(number(v, "load", &engine::jsonToInt));
    else
      throw Failure("load: expected a scene name or a build index");
    if (!ok) throw Failure("load: " + show(v) + " is not in the build catalogue");
    r.runFrames(1);
    if (!r.world_.lastSceneError().empty()) throw Failure("load: " + r.world_.lastSceneError());
  }

  static void frames(ScenarioRunner& r, const Json& v, std::size_t) {
    // Read unsigned where it is: get<long long> would turn a count above the signed range negative.
    if (!v.is_number_integer() || (!v.is_number_unsigned() && v.get<long long>() < 0))
      throw Failure("frames: expected a whole number");
    if (v.get<unsigned long long>() > static_cast<unsigned long long>(kMaxStepFrames))
      throw Failure("frames: " + show(v) + " is more than one step may run (" + std::to_string(kMaxStepFrames) +
                    "); split it into several steps");
    r.runFrames(v.get<long long>());
  }

  static void seconds(ScenarioRunner& r, const Json& v, std::size_t) {
    if (!v.is_number() || v.get<double>() < 0) throw Failure("seconds: expected a number of seconds");
    if (v.get<double>() / r.dt_ > static_cast<double>(kMaxStepFrames))
      throw Failure("seconds: " + show(v) + " s at a frame time of " + show(r.dt_) + " s is more than the " +
                    std::to_string(kMaxStepFrames) + " frames one step may run; split it into several steps");
    const double until = r.world_.time().unscaledTime + v.get<double>();
    while (r.world_.time().unscaledTime + 1e-9 < until) r.frame();
  }

  static void press(ScenarioRunner& r, const Json& v, std::size_t) {
    if (!v.is_string()) throw Failure("press: expected the path of a control");
    engine::SceneObject* o = r.object(v.get<std::string>());
    if (!o->activeInHierarchy()) throw Failure("press: " + o->path() + " is not active");
    for (auto type : {engine::PointerEvent::Down, engine::PointerEvent::Up, engine::PointerEvent::Click})
      r.world_.queuePointer({type, o, {0, 0}, {0, 0}});
    r.runFrames(1);
  }

  static void pointer(ScenarioRunner& r, const Json& v, std::size_t) {
    if (!v.is_object())
      throw Failure("pointer: expected {\"down\"|\"drag\"|\"up\": path, \"at\": [x, y], \"id\": finger}");
    engine::PointerEvent e;
    bool any = false;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it.key() == "id") {
        if (!it.value().is_number_integer()) throw Failure("pointer: \"id\" must be a whole number (the finger)");
        e.pointerId = it.value().get<std::int64_t>();
        continue;
      }
      if (it.key() == "at") {
        if (!it.value().is_array() || it.value().size() != 2) throw Failure("pointer: \"at\" must be [x, y]");
        e.position = {number(it.value()[0], "pointer: at", &engine::jsonToFloat),
                      number(it.value()[1], "pointer: at", &engine::jsonToFloat)};
        continue;
      }
      if (it.key() == "down")
        e.type = engine::PointerEvent::Down;
      else if (it.key() == "drag")
        e.type = engine::PointerEvent::Drag;
      else if (it.key() == "up")
        e.type = engine::PointerEvent::Up;
      else
        throw Failure("pointer: unknown key \"" + it.key() + "\"");
      if (!it.value().is_string()) throw Failure("pointer: expected the path of a control");
      e.target.reset(r.object(it.value().get<std::string>()));
      any = true;
    }
    if (!any) throw Failure("pointer: needs one of down, drag or up");
    // The mouse follows the first finger only, as a phone's emulated mouse does.
    engine::Input& input = r.world_.input();
    if (e.pointerId == 0) {
      input.mouseDelta = e.position - input.mousePosition;
      input.mousePosition = e.position;
    }
    r.world_.queuePointer(e);
    r.runFrames(1);
  }

  static void key(ScenarioRunner& r, const Json& v, std::size_t) {
    if (!v.is_object() || v.size() != 1) throw Failure("key: expected {\"down\": name} or {\"up\": name}");
    const std::string dir = v.begin().key();
    if (!v.begin().value().is_string()) throw Failure("key: the key name must be a string");
    const std::string name = v.begin().value().get<std::string>();
    if (dir == "down")
      r.world_.input().keyDown(name);
    else if (dir == "up")
      r.world_.input().keyUp(name);
    else
      throw Failure("key: expected \"down\" or \"up\", found \"" + dir + "\"");
    r.runFrames(1);
  }

  static void axis(ScenarioRunner& r, const Json& v, std::size_t) {
    if (!v.is_object()) throw Failure("axis: expected {\"Horizontal\": value}");
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!it.value().is_number()) throw Failure("axis: \"" + it.key() + "\" needs a number");
      r.world_.input().setAxis(it.key(), number(it.value(), "axis: \"" + it.key() + "\"", &engine::jsonToFloat));
    }
  }

  static void tilt(ScenarioRunner& r, const Json& v, std::size_t) {
    if (!v.is_array() || v.size() != 3) throw Failure("tilt: expected [x, y, z]");
    r.world_.input().acceleration = {number(v[0], "tilt", &engine::jsonToFloat),
                                     number(v[1], "tilt", &engine::jsonToFloat),
                                     number(v[2], "tilt", &engine::jsonToFloat)};
  }

  static void set(ScenarioRunner& r, const Json& v, std::size_t) {
    if (!v.is_object()) throw Failure("set: expected {\"Path:Kind.field\": value}");
    for (auto it = v.begin(); it != v.end(); ++it) r.setValue(it.key(), it.value());
  }

  static void move(ScenarioRunner& r, const Json& v, std::size_t) {
    if (!v.is_object()) throw Failure("move: expected {\"Path\": [x, y, z]}");
    for (auto it = v.begin(); it != v.end(); ++it) {
      engine::SceneObject* o = r.object(it.key());
      engine::Vec3 p;
      if (it.value().is_string()) {
        p = r.object(it.value().get<std::string>())->transform().position();
      } else if (it.value().is_array() && it.value().size() == 3) {
        const std::string what = "move: \"" + it.key() + "\"";
        p = {number(it.value()[0], what, &engine::jsonToFloat), number(it.value()[1], what, &engine::jsonToFloat),
             number(it.value()[2], what, &engine::jsonToFloat)};
      } else {
        throw Failure("move: \"" + it.key() + "\" needs [x, y, z] or another object's path");
      }
      o->transform().setPosition(p);
    }
  }

  static void activate(ScenarioRunner& r, const Json& v, std::size_t) {
    if (!v.is_object()) throw Failure("activate: expected {\"Path\": true}");
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!it.value().is_boolean()) throw Failure("activate: \"" + it.key() + "\" needs true or false");
      r.object(it.key())->SetActive(it.value().get<bool>());
    }
  }

  static void expect(ScenarioRunner& r, const Json& v, std::size_t index) {
    if (!v.is_object()) throw Failure("expect: expected an object of checks");
    r.expect(v, index);
  }

  // The one step with two keys: {"call": "Path:Kind.Operation", "arg": value}; gets the whole step.
  static void call(ScenarioRunner& r, const Json& s, std::size_t) {
    for (auto it = s.begin(); it != s.end(); ++it)
      if (it.key() != "call" && it.key() != "arg") throw Failure("call: unknown key \"" + it.key() + "\"");
    if (!s["call"].is_string()) throw Failure("call: expected \"Path:Kind.Operation\"");
    const auto [compPath, op] = splitMember(s["call"].get<std::string>());
    if (op.empty()) throw Failure("call: expected \"Path:Kind.Operation\"");
    engine::Component* c = r.component(compPath);
    if (c->kind().op(op) == nullptr) throw Failure("call: " + c->kindName() + " has no operation \"" + op + "\"");
    engine::OpArg arg;
    try {
      arg = engine::opArgFromJson(s.contains("arg") ? s["arg"] : Json());
    } catch (const std::exception& e) {
      throw Failure(std::string("call: ") + e.what());
    }
    if (!engine::Registry::call(*c, op, arg)) throw Failure("call: " + s["call"].get<std::string>() + " was refused");
  }

  static Fn find(const std::string& key) {
    static const std::pair<std::string_view, Fn> kKinds[] = {
        {"store", &store},       {"clearStore", &clearStore},
        {"platform", &platform}, {"dt", &dt},
        {"load", &load},         {"frames", &frames},
        {"seconds", &seconds},   {"press", &press},
        {"pointer", &pointer},   {"key", &Steps::key},
        {"axis", &axis},         {"tilt", &tilt},
        {"set", &set},           {"move", &move},
        {"activate", &activate}, {"expect", &Steps::expect},
    };
    for (const auto& [name, fn] : kKinds)
      if (name == key) return fn;
    return nullptr;
  }
};

void ScenarioRunner::step(const Json& s, std::size_t index) {
  if (s.is_object() && s.contains("call")) return Steps::call(*this, s, index);
  if (!s.is_object() || s.size() != 1) throw Failure("a step is an object with exactly one key");
  const std::string& key = s.begin().key();
  const Steps::Fn fn = Steps::find(key);
  if (fn == nullptr) throw Failure("unknown step \"" + key + "\"");
  fn(*this, s.begin().value(), index);
}

// Counts and prints one check. A failed check does not throw, so the checks and steps after it
// still run, and runText turns the count into the result at the end.
void ScenarioRunner::check(bool ok, std::size_t index, const std::string& what, const std::string& detail) {
  if (ok) {
    ++passed_;
    out_ << "pass  step " << index << ": " << what << "\n";
  } else {
    ++failed_;
    out_ << "FAIL  step " << index << ": " << what << ": " << detail << "\n";
  }
}

// Runs the checks of one "expect" step. The tolerance is read ahead of the loop so that it applies
// wherever it stands among the keys; it governs the comparisons made through same(), while text,
// count, active and enabled must match exactly.
void ScenarioRunner::expect(const Json& checks, std::size_t index) {
  double tol = 0.001;
  if (checks.contains("tolerance")) {
    if (!checks["tolerance"].is_number()) throw Failure("expect: tolerance must be a number");
    tol = checks["tolerance"].get<double>();
  }
  // A check whose subject is missing fails; it does not end the scenario.
  auto attempt = [&](const std::string& what, auto&& fn) {
    // Only Failure is turned into a failed check; an exception of another type passes through and
    // ends the run.
    try {
      fn();
    } catch (const Failure& e) {
      check(false, index, what, e.what());
    }
  };
  for (auto it = checks.begin(); it != checks.end(); ++it) {
    const std::string& key = it.key();
    const Json& v = it.value();
    if (key == "tolerance") continue;
    // Gives each entry its own attempt, so one missing object does not keep the other entries from
    // being checked. A value of the wrong shape is thrown outside the attempt and ends the
    // scenario.
    auto each = [&](auto&& fn) {
      if (!v.is_object()) throw Failure("expect: " + key + " takes an object");
      for (auto e = v.begin(); e != v.end(); ++e) attempt(key + " " + e.key(), [&] { fn(e.key(), e.value()); });
    };
    if (key == "scene") {
      check(world_.sceneName() == v, index, "scene " + show(v), "the scene is \"" + world_.sceneName() + "\"");
    } else if (key == "timeScale") {
      check(same(v, world_.time().timeScale, tol), index, "timeScale " + show(v),
            "it is " + std::to_string(world_.time().timeScale));
    } else if (key == "store") {
      each([&](const std::string& k, const Json& want) {
        engine::SettingsStore& st = world_.store();
        // Stays null when the store has no such key, so expecting null checks that a key is
        // absent. The stored type is not compared: an integer 3 satisfies an expected 3.0.
        Json got;
        if (auto t = st.TypeOf(k)) {
          if (*t == engine::SettingsStore::Type::Int)
            got = st.GetInt(k);
          else if (*t == engine::SettingsStore::Type::Float)
            got = st.GetFloat(k);
          else
            got = st.GetString(k);
        }
        check(same(want, got, tol), index, "store " + k + " = " + show(want), "it holds " + show(got));
      });
    } else if (key == "active") {
      each([&](const std::string& p, const Json& want) {
        const bool got = object(p)->activeInHierarchy();
        // The expected value must be a JSON true or false; a 1 does not equal true and fails the
        // check.
        check(want == got, index, "active " + p + " = " + show(want), got ? "it is active" : "it is inactive");
      });
    } else if (key == "enabled") {
      each([&](const std::string& p, const Json& want) {
        const bool got = component(p)->enabled();
        check(want == got, index, "enabled " + p + " = " + show(want), got ? "it is enabled" : "it is disabled");
      });
    } else if (key == "text") {
      each([&](const std::string& p, const Json& want) {
        auto* t = object(p)->GetComponent<engine::Text>();
        if (t == nullptr) throw Failure("no Text on " + p);
        check(want == t->text, index, "text " + p + " = " + show(want), "it reads " + show(t->text));
      });
    } else if (key == "fill") {
      each([&](const std::string& p, const Json& want) {
        auto* img = object(p)->GetComponent<engine::Image>();
        if (img == nullptr) throw Failure("no Image on " + p);
        // Compared as a float, so an expected 0.7 meets about 0.69999999; the default tolerance
        // covers that difference, a tolerance of 0 would not.
        check(same(want, static_cast<float>(img->fillAmount), tol), index, "fill " + p + " = " + show(want),
              "it is " + std::to_string(img->fillAmount));
      });
    } else if (key == "field" || key == "static") {
      each([&](const std::string& p, const Json& want) {
        // "field" and "static" run the same code; the colon in the path, not the key, decides
        // which of the two is read.
        const Json got = value(p);
        check(same(want, got, tol), index, key + " " + p + " = " + show(want), "it is " + show(got));
      });
    } else if (key == "position") {
      each([&](const std::string& p, const Json& want) {
        const engine::Vec3 pos = object(p)->transform().position();
        // Built as an array so that same() applies the tolerance to each coordinate separately,
        // not to the distance.
        const Json got = Json::array({pos.x, pos.y, pos.z});
        check(same(want, got, tol), index, "position " + p + " = " + show(want), "it is at " + show(got));
      });
    } else if (key == "log") {
      if (!v.is_string()) throw Failure("expect: log takes a string");
      // The text may stand anywhere within a line, but must lie within a single line.
      bool found = false;
      for (const auto& line : engine::Log::since(logMark_))
        if (line.text.find(v.get<std::string>()) != std::string::npos) found = true;
      check(found, index, "log " + show(v), "no such line since the previous check");
    } else if (key == "shown") {
      if (!v.is_string()) throw Failure("expect: shown takes an ad kind");
      // Without an adShown callback nothing counts as shown, and the check fails.
      const bool got = adShown && adShown(v.get<std::string>());
      check(got, index, "shown " + show(v), "it is not on screen");
    } else if (key == "count") {
      each([&](const std::string& name, const Json& want) {
        const auto got = world_.countNamed(name);
        check(want == got, index, "count " + name + " = " + show(want), "there are " + std::to_string(got));
      });
    } else if (key == "link") {
      if (!v.is_string()) throw Failure("expect: link takes a string");
      const std::string& got = world_.platform().lastLink();
      // Matches the start of the link, so the expected text may leave off its tail; an empty
      // string matches whatever the last link is.
      check(got.rfind(v.get<std::string>(), 0) == 0, index, "link " + show(v), "the last link is " + show(got));
    } else {
      throw Failure("expect: unknown check \"" + key + "\"");
    }
  }
  // Every expect step moves the mark, even one without a log check, so a line must be checked in
  // the first expect step after it was written.
  logMark_ = engine::Log::written();
}

}  // namespace app
