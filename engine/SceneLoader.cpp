#include "engine/SceneLoader.h"

#include <cstdint>
#include <filesystem>
#include <sstream>

#include "engine/Files.h"
#include "engine/Registry.h"
#include "engine/World.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// The message stays one readable line whatever the file holds: long paths lose their middle,
// and what is quoted from the file is cut short.
[[noreturn]] void fail(const std::string& file, const std::string& where, const std::string& what) {
  throw SceneError(file + ": at " + (where.empty() ? "/" : shortPath(where)) + ": " + excerpt(what, 400));
}

// Far deeper than any scene of ours; the walks over objects (building, adopting, destroying)
// are recursive and must not run out of stack on a hostile file.
constexpr int kMaxObjectDepth = 50;

// The generated town, our largest, is about 1.5 MB; a scene or prefab past this is not one.
constexpr std::uint64_t kMaxSceneFileBytes = 64ull << 20;

// A member that should be text, or "" when it is missing or is not: for matching only, the
// object's own checks report a wrong type where it is read.
std::string textOr(const Json& obj, const char* key) {
  if (!obj.is_object()) return "";
  const auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : "";
}

// Marks an object that expanding a prefab produced: its references name the prefab's objects.
constexpr const char* kInstanceKey = "$prefab";

// build() sees the JSON after expansion, so the marker must be listed here or every expanded
// prefab would fail as having an unknown key.
const char* kObjectKeys[] = {"name",  "tag",        "active",   "layer",  "position",  "rotation",
                             "scale", "components", "children", "prefab", "overrides", kInstanceKey};

bool knownObjectKey(const std::string& k) {
  for (const char* o : kObjectKeys)
    if (k == o) return true;
  return false;
}

// Finds the object JSON at "Child/Grandchild" below `obj` (by name).
Json* childByPath(Json& obj, const std::string& path) {
  // An empty path yields obj itself, so the override key ":Light.intensity" addresses the prefab's
  // root. At each level the first child with the name is taken; a later sibling of the same name
  // is not tried.
  Json* cur = &obj;
  std::stringstream ss(path);
  std::string seg;
  while (std::getline(ss, seg, '/')) {
    if (seg.empty()) continue;
    if (!cur->contains("children") || !(*cur)["children"].is_array()) return nullptr;
    Json* next = nullptr;
    for (auto& ch : (*cur)["children"])
      if (textOr(ch, "name") == seg) {
        next = &ch;
        break;
      }
    if (next == nullptr) return nullptr;
    cur = next;
  }
  return cur;
}
}  // namespace

// State of one load. It is also the context handed to component field readers, which resolve
// object references and defer work through it.
struct SceneLoader::Ctx : ReadContext {
  std::string file;
  std::vector<SceneObject*> roots;
  bool prefab = false;
  std::string where;                // JSON path of the field being read
  SceneObject* instance = nullptr;  // root of the prefab instance being read, if any
  struct Deferred {
    std::string where;
    SceneObject* instance;
    std::function<void()> fn;
  };
  // Each entry keeps the path and instance current when it was queued, because build() has moved
  // on to other objects by the time it runs.
  std::vector<Deferred> deferred;
  World* world = nullptr;

  SceneObject* resolveObject(const std::string& full) override {
    // Drops a suffix after the last colon: "Door/Handle:Light" looks up "Door/Handle".
    std::string path = full.substr(0, full.rfind(':') == std::string::npos ? full.size() : full.rfind(':'));
    // A prefab names its own objects from its root, so that it means the same wherever it is
    // placed; a path it does not hold is the scene's.
    if (instance) {
      if (path.empty() || path == ".") return instance;
      if (Transform* t = instance->transform().find(path)) return &t->gameObject();
    }
    if (prefab) {
      if (roots.empty()) return nullptr;
      if (path.empty() || path == ".") return roots[0];
      Transform* t = roots[0]->transform().find(path);
      return t ? &t->gameObject() : nullptr;
    }
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    // Roots may share a name. If the rest of the path is not below one, the next root of that name
    // is tried.
    for (SceneObject* r : roots) {
      if (r->name != first) continue;
      if (slash == std::string::npos) return r;
      Transform* t = r->transform().find(path.substr(slash + 1));
      if (t) return &t->gameObject();
    }
    return nullptr;
  }
  void defer(std::function<void()> fn) override { deferred.push_back({where, instance, std::move(fn)}); }
};

Json SceneLoader::readFile(const std::string& path) const {
  // Parsing from memory is several times faster than from the stream, a character at a time.
  std::string text;
  std::string error;
  if (!readRegularFile(path, kMaxSceneFileBytes, text, error)) throw SceneError(path + ": " + error);
  try {
    return parseJsonText(text);
  } catch (const JsonTextError& e) {
    throw SceneError(path + ": not valid JSON " + e.what());
  }
}

std::string SceneLoader::insideScenes(const std::string& rel) const {
  // weakly_canonical resolves ".." and links but accepts a path whose end does not exist, so a
  // missing file passes here and is reported by readFile().
  const fs::path base = fs::weakly_canonical(fs::path(world_.scenesDir()));
  const fs::path p(rel);
  if (p.is_absolute()) throw SceneError("\"" + excerpt(rel, 200) + "\" must be relative to the scenes folder");
  const fs::path full = fs::weakly_canonical(base / p);
  // Compares whole path elements, not characters, so with the base /data/scenes the path
  // /data/scenes2/a.json counts as outside. The path is inside only if every element of the base
  // was matched.
  auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  // Links are followed first: a scene or prefab that is a link to a file elsewhere leaves too.
  if (b != base.end()) throw SceneError("\"" + excerpt(rel, 200) + "\" leaves the scenes folder");
  return full.string();
}

// Rewrites obj in place until no prefab reference is left in it or its children. A prefab is fully
// expanded by itself before the object's own keys are laid over it. depth counts prefabs within
// prefabs and level counts children; level carries on into a prefab, so the nesting limit holds
// for the combined tree.
void SceneLoader::expandPrefabs(Json& obj, const std::string& file, const std::string& where, int depth,
                                int level) const {
  if (!obj.is_object()) fail(file, where, "expected an object, found " + jsonTypeName(obj));
  // This is what ends a prefab that includes itself: each round reads the file again until depth
  // reaches 17.
  if (depth > 16) fail(file, where, "prefabs nest too deeply (a prefab that includes itself?)");
  if (level >= kMaxObjectDepth)
    fail(file, where, "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels of children");
  if (obj.contains("prefab")) {
    if (!obj["prefab"].is_string()) fail(file, where + "/prefab", "expected a prefab path");
    const std::string rel = obj["prefab"].get<std::string>();
    Json base;
    try {
      base = readFile(insideScenes(rel));
    } catch (const SceneError& e) {
      fail(file, where + "/prefab", e.what());
    }
    try {
      expandPrefabs(base, rel, "", depth + 1, level);
    } catch (const SceneError& e) {
      // The scene's own place is named once; a fault deeper down names the prefab it is in.
      if (depth > 0) throw;
      fail(file, where + "/prefab", e.what());
    }
    // The object's own keys win over the prefab's. Components merge by kind, children are added
    // after the prefab's, and other keys such as name or position replace the prefab's value.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      const std::string& k = it.key();
      if (k == "prefab" || k == "overrides") continue;
      if (k == "components") {
        if (!it.value().is_array()) fail(file, where + "/components", "expected an array");
        // Indexing a missing key inserts null, which the next line turns into an empty list.
        Json& comps = base["components"];
        if (!comps.is_array()) comps = Json::array();
        for (std::size_t i = 0; i < it.value().size(); ++i) {
          const Json& c = it.value()[i];
          const std::string cw = where + "/components/" + std::to_string(i);
          if (!c.is_object()) fail(file, cw, "expected {\"kind\": \"ComponentKind\", fields...}");
          if (!c.contains("kind") || !c["kind"].is_string())
            fail(file, cw + "/kind", "expected the component's kind, a string");
          const std::string kind = c["kind"].get<std::string>();
          Json* match = nullptr;
          // Without a break, the last component of the kind is the one changed. The update is
          // shallow: over a prefab Light with color and intensity 1, an entry with intensity 3
          // keeps the color, but a list such as materials is replaced whole.
          for (auto& bc : comps)
            if (textOr(bc, "kind") == kind) match = &bc;
          if (match)
            match->update(c);
          else
            comps.push_back(c);
        }
      } else if (k == "children") {
        if (!it.value().is_array()) fail(file, where + "/children", "expected an array of objects");
        Json& kids = base["children"];
        if (!kids.is_array()) kids = Json::array();
        for (const auto& ch : it.value()) kids.push_back(ch);
      } else {
        base[k] = it.value();
      }
    }
    // Overrides come after the merge, so they win over fields set under "components" and can also
    // address children that this object added.
    if (obj.contains("overrides")) {
      const Json& ov = obj["overrides"];
      if (!ov.is_object()) fail(file, where + "/overrides", "expected {\"Child/Path:Kind.field\": value}");
      for (auto it = ov.begin(); it != ov.end(); ++it) {
        const std::string key = it.key();
        // Splitting at the last colon and the first dot after it lets child names contain dots:
        // "Door.Left:Light.intensity" gives path "Door.Left", kind "Light" and field "intensity".
        const auto colon = key.rfind(':');
        const auto dot = key.find('.', colon == std::string::npos ? 0 : colon);
        if (colon == std::string::npos || dot == std::string::npos)
          fail(file, where + "/overrides/" + key, "expected a key \"Child/Path:Kind.field\"");
        Json* target = childByPath(base, key.substr(0, colon));
        if (target == nullptr) fail(file, where + "/overrides/" + key, "no such child in the prefab");
        const std::string kind = key.substr(colon + 1, dot - colon - 1);
        Json* comp = nullptr;
        if (target->contains("components"))
          for (auto& c : (*target)["components"])
            if (textOr(c, "kind") == kind) comp = &c;
        if (comp == nullptr) fail(file, where + "/overrides/" + key, "the prefab object has no " + excerpt(kind));
        (*comp)[key.substr(dot + 1)] = it.value();
      }
    }
    // build() tests only that this key is present. If the prefab's root is itself a prefab, the
    // outer path replaces the inner one.
    base[kInstanceKey] = rel;
    // Has to wait until here, since the loops above still read from obj.
    obj = std::move(base);
  }
  // Children that came from a prefab are already expanded and hold no prefab key, so this pass
  // only checks them again; those the object added are expanded here.
  if (obj.contains("children")) {
    Json& kids = obj["children"];
    if (!kids.is_array()) fail(file, where + "/children", "expected an array of objects");
    for (std::size_t i = 0; i < kids.size(); ++i)
      expandPrefabs(kids[i], file, where + "/children/" + std::to_string(i), depth, level + 1);
  }
}

// Creates one object and, by recursion, its children from expanded JSON. The object joins its
// parent or ctx.roots before its fields are read, so that after a failure halfway buildAll() can
// still reach it through the roots.
SceneObject* SceneLoader::build(const Json& obj, Transform* parent, Ctx& ctx, const std::string& where) {
  const std::string& file = ctx.file;
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (!knownObjectKey(it.key())) fail(file, where + "/" + it.key(), "unknown object key");
  if (!obj.contains("name") || !obj["name"].is_string()) fail(file, where + "/name", "expected the object's name");
  SceneObject& o = world_.makeDetached(obj["name"].get<std::string>());
  // Restored at the end. Within a nested prefab, references look in the innermost instance first,
  // and the siblings that follow it use the outer one again.
  SceneObject* const outerInstance = ctx.instance;
  if (obj.contains(kInstanceKey)) ctx.instance = &o;
  if (parent) {
    o.transform().setParent(parent, false);
  } else {
    ctx.roots.push_back(&o);
  }
  // Context for the object's own keys, which are plain values: no reference resolves here and
  // deferred work runs at once.
  struct Plain : ReadContext {
    SceneObject* resolveObject(const std::string&) override { return nullptr; }
    void defer(std::function<void()> fn) override { fn(); }
  } plain;
  auto readAs = [&](const char* key, auto& value) {
    if (!obj.contains(key)) return;
    try {
      Codec<std::decay_t<decltype(value)>>::read(value, obj[key], plain);
    } catch (const FieldError& e) {
      fail(file, where + "/" + key, e.what());
    }
  };
  readAs("tag", o.tag);
  readAs("layer", o.layer);
  bool active = true;
  readAs("active", active);
  o.activeSelf_ = active;
  readAs("position", o.transform().localPosition);
  Vec3 euler{0, 0, 0};
  readAs("rotation", euler);
  o.transform().localRotation = math::fromEuler(euler);
  readAs("scale", o.transform().localScale);

  if (obj.contains("components")) {
    const Json& comps = obj["components"];
    if (!comps.is_array()) fail(file, where + "/components", "expected an array of components");
    for (std::size_t i = 0; i < comps.size(); ++i) {
      const std::string cw = where + "/components/" + std::to_string(i);
      const Json& cj = comps[i];
      if (!cj.is_object() || !cj.contains("kind") || !cj["kind"].is_string())
        fail(file, cw, "expected {\"kind\": \"ComponentKind\", fields...}");
      const std::string kindName = cj["kind"].get<std::string>();
      const KindInfo* kind = Registry::instance().find(kindName);
      if (kind == nullptr) fail(file, cw + "/kind", "unknown component kind \"" + excerpt(kindName) + "\"");
      Component& c = world_.addComponent(o, *kind);
      // Field addresses are worked out from the pointer that the kind supplies, so pass this one
      // to address(), not &c.
      void* self = kind->self(&c);
      for (auto it = cj.begin(); it != cj.end(); ++it) {
        const std::string& key = it.key();
        if (key == "kind") continue;
        const std::string fw = cw + "/" + key;
        // Handled here for every kind, before the field lookup, so a kind's own field called
        // "enabled" would not be reached.
        if (key == "enabled") {
          if (!it.value().is_boolean()) fail(file, fw, "expected true or false");
          c.setEnabled(it.value().get<bool>());
          continue;
        }
        const FieldInfo* f = kind->field(key);
        if (f == nullptr) fail(file, fw, kindName + " has no field \"" + excerpt(key) + "\"");
        if (!f->authored) fail(file, fw, kindName + "." + key + " is run-time state and cannot be authored");
        // Must be set before the read: defer() copies it, and buildAll() uses it to place an
        // unexpected JSON exception.
        ctx.where = fw;
        try {
          f->ops->read(f->address(self), it.value(), ctx);
        } catch (const FieldError& e) {
          fail(file, fw, e.what());
        }
      }
    }
  }
  // Children are built while ctx.instance is still set, so references inside them resolve within
  // the same prefab instance.
  if (obj.contains("children")) {
    const Json& kids = obj["children"];
    for (std::size_t i = 0; i < kids.size(); ++i)
      build(kids[i], &o.transform(), ctx, where + "/children/" + std::to_string(i));
  }
  ctx.instance = outerInstance;
  return &o;
}

std::vector<SceneObject*> SceneLoader::buildAll(Json doc, const std::string& file, bool prefab) {
  Ctx ctx;
  ctx.file = file;
  ctx.prefab = prefab;
  ctx.world = &world_;
  // The inner try turns a JSON library exception into a SceneError; the outer one catches that as
  // well as all other failures, gives up the roots and passes the error on.
  try {
    try {
      buildInto(doc, ctx);
    } catch (const Json::exception& e) {
      // A shape the checks above did not foresee still names the file instead of ending the game.
      fail(file, ctx.where, std::string("unexpected value: ") + excerpt(e.what(), 200));
    }
  } catch (...) {
    world_.discardDetached(ctx.roots);
    throw;
  }
  return ctx.roots;
}

// Expects a single object for a prefab and an "objects" array for a scene. Each scene object is
// expanded just before it is built, so earlier ones already exist when a later one fails.
void SceneLoader::buildInto(Json& doc, Ctx& ctx) {
  const std::string& file = ctx.file;
  if (ctx.prefab) {
    expandPrefabs(doc, file, "", 0, 0);
    build(doc, nullptr, ctx, "");
  } else {
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
      fail(file, "", "expected {\"objects\": [...]}");
    Json& objs = doc["objects"];
    for (std::size_t i = 0; i < objs.size(); ++i) {
      const std::string w = "/objects/" + std::to_string(i);
      expandPrefabs(objs[i], file, w, 0, 0);
      build(objs[i], nullptr, ctx, w);
    }
  }
  // Runs once all objects exist, so a reference may name an object further down the file. A
  // deferred function must not defer again, because push_back could move the elements this loop is
  // walking.
  for (auto& d : ctx.deferred) {
    try {
      // References resolve relative to the instance they were written in, not the last one built.
      ctx.instance = d.instance;
      d.fn();
    } catch (const FieldError& e) {
      fail(file, d.where, e.what());
    }
  }
}

std::vector<SceneObject*> SceneLoader::loadScene(const std::string& name) {
  const std::string file = world_.scenesDir() + "/" + name + ".json";
  try {
    // Called only for its check. The unresolved path is what gets opened and named in messages.
    insideScenes(name + ".json");
  } catch (const SceneError& e) {
    throw SceneError(std::string("scene ") + e.what());
  }
  return buildAll(readFile(file), file, false);
}

// The file argument only labels error messages; the text is parsed as given.
std::vector<SceneObject*> SceneLoader::loadSceneText(const std::string& text, const std::string& file) {
  Json doc;
  try {
    doc = parseJsonText(text);
  } catch (const JsonTextError& e) {
    throw SceneError(file + ": not valid JSON " + e.what());
  }
  return buildAll(std::move(doc), file, false);
}

SceneObject* SceneLoader::loadPrefab(const std::string& relativePath) {
  const std::string full = insideScenes(relativePath);
  auto roots = buildAll(readFile(full), relativePath, true);
  // A prefab load builds exactly one object without a parent, so the first root is the whole
  // prefab.
  return roots.at(0);
}

}  // namespace engine
