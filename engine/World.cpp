#include "engine/World.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/Audio.h"
#include "engine/Registry.h"
#include "engine/SceneLoader.h"
#include "engine/SettingsStore.h"
#include "engine/UI.h"

namespace engine {

namespace {
// The world made last; each world remembers the one it displaced, so they nest like a stack.
World* g_current = nullptr;
}

// previous_ has to be read before g_current is overwritten. The destructor puts it back, so nested
// worlds must end in the reverse order of their creation.
World::World() {
  previous_ = g_current;
  store_ = std::make_unique<SettingsStore>("");
  g_current = this;
  audio_ = std::make_unique<SilentAudio>();
  scenesDir_ = BUSGAME_SOURCE_SCENES;
}

// Owned subsystems go first, newest first, while the objects they may refer to still exist.
World::~World() {
  while (!ownedSubsystems_.empty()) ownedSubsystems_.pop_back();
  // Tear down without running game callbacks: the process or test is ending.
  for (auto& slot : routines_)
    if (slot.h) slot.h.destroy();
  // Coroutine frames are destroyed before the objects, since their locals may refer to components.
  routines_.clear();
  // The flags drop before any memory is freed, so a holder of one can tell that its object is gone
  // even in the middle of the teardown.
  for (auto& o : objects_) *o->alive_ = false;
  for (Component* c : all_) *c->alive_ = false;
  objects_.clear();
  if (store_) store_->Commit();
  g_current = previous_;
}

World& World::current() {
  if (g_current == nullptr) throw MissingReference("no world is running");
  return *g_current;
}
bool World::exists() { return g_current != nullptr; }

SettingsStore& World::store() { return *store_; }
void World::setStore(std::unique_ptr<SettingsStore> store) {
  // The outgoing store is committed before it is replaced, or its unsaved values would go with it.
  if (store_) store_->Commit();
  store_ = std::move(store);
}
AudioBackend& World::audio() { return *audio_; }
void World::setAudio(std::unique_ptr<AudioBackend> audio) { audio_ = std::move(audio); }
// This only ends the notifications; a subsystem handed to own() stays alive until the world ends.
void World::removeSubsystem(Subsystem* s) { std::erase(subsystems_, s); }

// Ownership only: the list that receives notifications is subsystems_, and nothing is added to it
// here.
Subsystem& World::own(std::unique_ptr<Subsystem> s) {
  ownedSubsystems_.push_back(std::move(s));
  return *ownedSubsystems_.back();
}

// ---------------------------------------------------------------- objects

SceneObject& World::makeDetached(const std::string& name) {
  // The world owns the object from here on, but no callback list knows it until registerObject.
  // Each object has its own allocation, so the returned reference survives growth of objects_.
  objects_.push_back(std::make_unique<SceneObject>(*this, name));
  SceneObject& o = *objects_.back();
  o.id_ = nextId_++;
  return o;
}

// Drops objects that were built but never registered, without running a callback. The subtree is
// collected before anything is flagged, and the final erase also tests registered_, so an object
// already in the scene is left for compact().
void World::discardDetached(const std::vector<SceneObject*>& roots) {
  std::vector<SceneObject*> doomed;
  std::function<void(SceneObject*)> collect = [&](SceneObject* o) {
    doomed.push_back(o);
    for (Transform* ch : o->transform().children()) collect(&ch->gameObject());
  };
  for (SceneObject* r : roots) collect(r);
  for (SceneObject* o : doomed) {
    *o->alive_ = false;
    o->destroyed_ = true;
    for (auto& c : o->components_) {
      *c->alive_ = false;
      c->destroyed_ = true;
    }
  }
  std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->destroyed_ && !o->registered_; });
}

SceneObject& World::createObject(const std::string& name, Transform* parent) {
  SceneObject& o = makeDetached(name);
  if (parent != nullptr) o.transform().setParent(parent, false);
  // A child takes its parent's scene id, so one created under a kept object (id 0) is kept as
  // well.
  o.sceneId_ = parent ? parent->gameObject().sceneId_ : currentSceneId_;
  registerObject(o);
  // Activity comes last because it can run callbacks, which must find the parent and the lists in
  // place.
  propagateActive(o, parent ? parent->gameObject().activeInHierarchy() : true);
  return o;
}

// Files each component under the callbacks its kind has, so one with both Update and OnGUI lands
// in two lists. Registration order is dispatch order. Subsystems are not told here; adopt does
// that itself.
void World::registerObject(SceneObject& obj) {
  obj.registered_ = true;
  for (auto& cp : obj.components_) {
    Component* c = cp.get();
    all_.push_back(c);
    if (c->callbacks_ & kFixedUpdate) fixedList_.push_back(c);
    if (c->callbacks_ & kUpdate) updateList_.push_back(c);
    if (c->callbacks_ & kLateUpdate) lateList_.push_back(c);
    if (c->callbacks_ & kOnGUI) guiList_.push_back(c);
  }
}

// On a detached object the component is merely stored, and registerObject files it later. On an
// active registered object Awake and OnEnable have run by the time this returns, while Start waits
// for runStarts or the first dispatch.
Component& World::addComponent(SceneObject& obj, const KindInfo& kind) {
  auto up = kind.create();
  Component* c = up.get();
  c->object_ = &obj;
  c->kind_ = &kind;
  c->callbacks_ = kind.callbacks;
  obj.components_.push_back(std::move(up));
  if (obj.registered_) {
    all_.push_back(c);
    if (c->callbacks_ & kFixedUpdate) fixedList_.push_back(c);
    if (c->callbacks_ & kUpdate) updateList_.push_back(c);
    if (c->callbacks_ & kLateUpdate) lateList_.push_back(c);
    if (c->callbacks_ & kOnGUI) guiList_.push_back(c);
    // Subsystems learn of the component before its Awake, so what Awake does to it already
    // concerns something they know.
    for (Subsystem* s : subsystems_) s->componentAdded(*c);
    if (obj.activeInHierarchy_) {
      awaken(*c);
      refreshLive(*c);
    }
  }
  return *c;
}

void World::awaken(Component& c) {
  if (c.awoken_) return;
  // Set before the call, so an Awake that switches its own object off and on does not enter itself
  // again.
  c.awoken_ = true;
  guard(&c, "Awake", [&] { c.Awake(); });
}

// live_ is the one flag dispatch tests, derived here from four conditions. OnEnable and OnDisable
// fire only when the result changes, so calling this again with nothing changed is harmless.
void World::refreshLive(Component& c) {
  const bool live = c.enabled_ && !c.destroyed_ && c.object_->activeInHierarchy_ && c.object_->registered_;
  if (live == c.live_) return;
  c.live_ = live;
  if (live) {
    // Enabling, disabling and enabling again before Start queues the component twice; the second
    // entry is skipped because started_ is set by then.
    if (!c.started_) pendingStart_.push_back(&c);
    guard(&c, "OnEnable", [&] { c.OnEnable(); });
  } else {
    guard(&c, "OnDisable", [&] { c.OnDisable(); });
  }
}

void World::setActive(SceneObject& obj, bool active) {
  if (obj.activeSelf_ == active) return;
  obj.activeSelf_ = active;
  // A detached object just keeps the flag; adopt turns it into real activity later.
  if (!obj.registered_ || obj.destroyed_) return;
  Transform* p = obj.transform().parent();
  propagateActive(obj, p ? p->gameObject().activeInHierarchy_ : true);
}

void World::propagateActive(SceneObject& obj, bool parentActive) {
  const bool now = parentActive && obj.activeSelf_ && !obj.destroyed_;
  // An object switched off by itself computes false whatever its parent does, so the walk ends
  // here and its subtree is left alone.
  if (now == obj.activeInHierarchy_) return;
  obj.activeInHierarchy_ = now;
  // Components may add components or change activity; walk by index. A step that switched
  // this object back (a panel that hides itself in OnEnable) has already brought the rest of
  // it in line, and this pass must not carry on with its stale view.
  for (std::size_t i = 0; i < obj.components_.size(); ++i) {
    if (obj.activeInHierarchy_ != now) return;
    Component& c = *obj.components_[i];
    if (now) awaken(c);
    // Routines stop before OnDisable runs, and one started inside OnDisable is refused because
    // activeInHierarchy_ is already false.
    if (!now) stopRoutines(c);
    refreshLive(c);
  }
  if (obj.activeInHierarchy_ != now) return;
  announce(obj, now);
  // A copy, because callbacks further down can attach or detach children.
  const auto kids = obj.transform().children();
  for (Transform* ch : kids) {
    if (obj.activeInHierarchy_ != now) return;
    propagateActive(ch->gameObject(), now);
  }
}

// Disabling leaves the component's routines and delayed calls running. Switching the whole object
// off stops the routines, but not the delayed calls.
void World::setEnabled(Component& c, bool on) {
  if (c.enabled_ == on) return;
  c.enabled_ = on;
  if (on && c.object_->activeInHierarchy_) awaken(c);
  refreshLive(c);
}

// The object stays live for the rest of the frame, and the request flag keeps a second call from
// queuing it twice. Suspended frames do not reach endOfFrame, so the request waits through them.
void World::Destroy(SceneObject& obj) {
  if (obj.destroyRequested_ || obj.destroyed_) return;
  obj.destroyRequested_ = true;
  pendingDestroy_.push_back(&obj);
}

void World::Destroy(Component& c) {
  if (c.destroyRequested_ || c.destroyed_) return;
  c.destroyRequested_ = true;
  pendingDestroyComponents_.push_back(&c);
}

void World::DontDestroyOnLoad(SceneObject& obj) {
  // switchScene decides by root, so a kept child under an unmarked root would go down with it. The
  // whole tree is marked from the top instead.
  SceneObject* root = &obj;
  while (root->transform().parent()) root = &root->transform().parent()->gameObject();
  std::function<void(SceneObject&)> mark = [&](SceneObject& o) {
    o.sceneId_ = 0;
    for (Transform* ch : o.transform().children()) mark(ch->gameObject());
  };
  mark(*root);
}

void World::destroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  if (c.live_) {
    // Cleared before the callback, so a setActive or setEnabled(false) made inside OnDisable does
    // not send a second one.
    c.live_ = false;
    guard(&c, "OnDisable", [&] { c.OnDisable(); });
  }
  // A component that was never awoken has set nothing up and gets no OnDestroy.
  if (c.awoken_) guard(&c, "OnDestroy", [&] { c.OnDestroy(); });
  // After the callbacks, so routines and delayed calls that OnDisable or OnDestroy started are
  // caught too. The null operation name cancels all of the component's calls.
  stopRoutines(c);
  cancelInvoke(c, nullptr);
  c.destroyed_ = true;
  *c.alive_ = false;
  needsCompact_ = true;
}

void World::destroyNow(SceneObject& obj) {
  if (obj.destroyed_) return;
  // The subtree is listed up front, so callbacks that move children about do not change which
  // objects are destroyed.
  std::vector<SceneObject*> subtree;
  std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
    subtree.push_back(&o);
    for (Transform* ch : o.transform().children()) collect(ch->gameObject());
  };
  collect(obj);
  // The whole subtree is disabled before the first OnDestroy, so no component is torn down while a
  // neighbour in the subtree is still live.
  for (SceneObject* o : subtree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.live_) {
        c.live_ = false;
        guard(&c, "OnDisable", [&] { c.OnDisable(); });
      }
    }
  }
  for (SceneObject* o : subtree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) destroyComponentNow(*o->components_[i]);
    // Subsystems hear of it once the components are destroyed but still in memory, so they can
    // look up and drop their own copies.
    for (Subsystem* s : subsystems_) s->objectDestroyed(*o);
    o->activeInHierarchy_ = false;
    o->destroyed_ = true;
    *o->alive_ = false;
  }
  // Takes the object off a surviving parent's child list before compact() frees it.
  obj.transform().setParent(nullptr, false);
  needsCompact_ = true;
}

void World::compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  auto dead = [](Component* c) { return c->destroyed_; };
  // The raw pointer lists are swept first: the test reads destroyed_ through each pointer, which
  // must not have been freed yet.
  std::erase_if(all_, dead);
  std::erase_if(fixedList_, dead);
  std::erase_if(updateList_, dead);
  std::erase_if(lateList_, dead);
  std::erase_if(guiList_, dead);
  std::erase_if(pendingStart_, dead);
  // A slot whose owner has died counts as stopped, and its coroutine frame is released with it.
  std::erase_if(routines_, [](RoutineSlot& s) {
    if (!*s.alive) s.stopped = true;
    if (s.stopped && s.h) s.h.destroy();
    return s.stopped;
  });
  // Components destroyed on their own leave their object here; wholly destroyed objects follow and
  // take their components along.
  for (auto& o : objects_)
    std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
  std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->destroyed_; });
}

// ---------------------------------------------------------------- lookups

SceneObject* World::find(const std::string& nameOrPath) const {
  // A slash makes it a path, and one leading slash is dropped: "/HUD/Map" is looked up as
  // "HUD/Map". findPath also returns inactive objects, hence the activity test afterwards.
  if (nameOrPath.find('/') != std::string::npos) {
    SceneObject* o = findPath(nameOrPath[0] == '/' ? nameOrPath.substr(1) : nameOrPath);
    return o && o->activeInHierarchy_ ? o : nullptr;
  }
  // A plain name matches at any depth; of several active objects with that name the earliest in
  // objects_ wins.
  for (const auto& o : objects_)
    if (o->activeInHierarchy_ && !o->destroyed_ && o->name == nameOrPath) return o.get();
  return nullptr;
}

SceneObject* World::findWithTag(const std::string& tag) const {
  for (const auto& o : objects_)
    if (o->activeInHierarchy_ && !o->destroyed_ && o->tag == tag) return o.get();
  return nullptr;
}

std::vector<SceneObject*> World::findAllWithTag(const std::string& tag) const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_)
    if (o->activeInHierarchy_ && !o->destroyed_ && o->tag == tag) out.push_back(o.get());
  return out;
}

// Returns a separate list, so switchScene can destroy roots while walking it. Detached objects are
// left out, which keeps a scene still being built safe from that loop.
std::vector<SceneObject*> World::roots() const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_)
    if (o->registered_ && !o->destroyed_ && o->transform().parent() == nullptr) out.push_back(o.get());
  return out;
}

namespace {
// Empty segments are kept: "a//b" gives "a", "", "b". The result has at least one part, so
// findPath can read parts[0].
std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char ch : path) {
    if (ch == '/') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  parts.push_back(cur);
  return parts;
}
}  // namespace

// Inactive objects are found too. The first root with the right name is taken for good: if the
// rest of the path is not under it, a second root of that name is not tried.
SceneObject* World::findPath(const std::string& path) const {
  if (path.empty()) return nullptr;
  const auto parts = splitPath(path);
  SceneObject* cur = nullptr;
  for (SceneObject* r : roots())
    if (r->name == parts[0]) {
      cur = r;
      break;
    }
  for (std::size_t i = 1; cur && i < parts.size(); ++i) {
    const std::string& seg = parts[i];
    Transform& t = cur->transform();
    // "#2" picks the third child whatever its name, which reaches siblings that share one. A lone
    // "#" is an ordinary name. An index past the end gives null, as does text that stoul cannot
    // read as a number.
    if (seg.size() > 1 && seg[0] == '#') {
      std::size_t k = 0;
      try {
        k = std::stoul(seg.substr(1));
      } catch (const std::exception&) {
        return nullptr;
      }
      cur = k < t.childCount() ? &t.children()[k]->gameObject() : nullptr;
    } else {
      Transform* ch = t.find(seg);
      cur = ch ? &ch->gameObject() : nullptr;
    }
  }
  return cur;
}

// Inactive objects count as well, unlike in find().
std::size_t World::countNamed(const std::string& name) const {
  return static_cast<std::size_t>(std::count_if(objects_.begin(), objects_.end(), [&](const auto& o) {
    return o->registered_ && !o->destroyed_ && o->name == name;
  }));
}

// Compares the exact kind name. The object must be active, but a disabled component is still
// returned.
Component* World::findComponentOfKind(const std::string& kind) const {
  for (Component* c : all_)
    if (!c->destroyed_ && c->object_->activeInHierarchy_ && c->kind_->name == kind) return c;
  return nullptr;
}

// ---------------------------------------------------------------- scenes

void World::setScenesDir(const std::string& dir) { scenesDir_ = dir; }

bool World::loadCatalogue() {
  const std::string file = scenesDir_ + "/build.json";
  std::ifstream in(file);
  if (!in) {
    Log::Error("cannot read the scene catalogue " + file);
    return false;
  }
  try {
    Json j = Json::parse(in);
    // Either an object with a "scenes" list or the bare list is accepted.
    const Json& list = j.is_object() ? j.at("scenes") : j;
    std::vector<std::string> names;
    for (const auto& e : list) names.push_back(e.get<std::string>());
    // Replaced only once every entry has been read, so a bad file leaves the previous catalogue in
    // force.
    catalogue_ = std::move(names);
  } catch (const std::exception& e) {
    Log::Error(file + ": expected {\"scenes\": [names...]}: " + e.what());
    return false;
  }
  return true;
}

// A scene's build index is its position in the catalogue; -1 means it is not there.
int World::buildIndexOf(const std::string& name) const {
  for (std::size_t i = 0; i < catalogue_.size(); ++i)
    if (catalogue_[i] == name) return static_cast<int>(i);
  return -1;
}

bool World::LoadScene(const std::string& name) {
  if (buildIndexOf(name) < 0) {
    Log::Error("scene \"" + name + "\" is not in the build catalogue; staying in \"" + sceneName_ + "\"");
    return false;
  }
  // Only noted: the switch waits for the start of a frame, when no callback of the old scene is
  // running. A second request before then replaces the first. True means accepted, not loaded.
  pendingScene_ = name;
  return true;
}

bool World::LoadScene(int buildIndex) {
  if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= catalogue_.size()) {
    Log::Error("build index " + std::to_string(buildIndex) + " is not in the build catalogue (" +
               std::to_string(catalogue_.size()) + " scenes); staying in \"" + sceneName_ + "\"");
    return false;
  }
  pendingScene_ = catalogue_[static_cast<std::size_t>(buildIndex)];
  return true;
}

std::shared_ptr<AsyncLoad> World::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncLoad>();
  if (LoadScene(name)) {
    // Stays at 0.9 until applyPendingScene completes the operation.
    op->progress = 0.9f;
    pendingAsync_.push_back(op);
  } else {
    // A refused request is returned as already done, so a routine polling isDone does not wait
    // forever.
    op->isDone = true;
  }
  return op;
}

std::shared_ptr<AsyncLoad> World::LoadSceneAsync(int buildIndex) {
  if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= catalogue_.size()) {
    // Called for its error message alone, since the index is known to be out of range.
    LoadScene(buildIndex);
    auto op = std::make_shared<AsyncLoad>();
    op->isDone = true;
    return op;
  }
  return LoadSceneAsync(catalogue_[static_cast<std::size_t>(buildIndex)]);
}

void World::applyPendingScene() {
  if (pendingScene_.empty()) return;
  // Emptied before the switch, so a LoadScene made by the new scene's Awake or OnSceneLoaded is
  // kept for the next frame.
  const std::string name = std::exchange(pendingScene_, {});
  switchScene(name);
  // Operations finish even when the switch failed; lastSceneError_ tells the two outcomes apart.
  for (auto& op : pendingAsync_) {
    op->progress = 1;
    op->isDone = true;
  }
  pendingAsync_.clear();
}

bool World::switchScene(const std::string& name) {
  SceneLoader loader(*this);
  std::vector<SceneObject*> built;
  try {
    // The new scene is built detached while the old one still stands, so a SceneError leaves the
    // running scene as it was.
    built = loader.loadScene(name);
  } catch (const SceneError& e) {
    lastSceneError_ = e.what();
    Log::Error(std::string("scene not started: ") + e.what());
    return false;
  }
  lastSceneError_.clear();
  commitStore();
  // Roots with scene id 0 were marked by DontDestroyOnLoad and stay. The newly built objects are
  // not registered yet, so roots() does not list them.
  for (SceneObject* r : roots())
    if (r->sceneId_ != 0) destroyNow(*r);
  // Anything still waiting to be destroyed went with its scene or survives by design.
  std::erase_if(pendingDestroy_, [](SceneObject* o) { return o->destroyed_; });
  compact();
  // Raised before adopt, which stamps the new objects with it.
  ++currentSceneId_;
  sceneName_ = name;
  // Step time left over from the old scene is not owed to the new one.
  physicsAccumulator_ = 0;
  adopt(built);
  // Kept objects are told too, not just the new ones, and components added by a callback join the
  // walk.
  for (std::size_t i = 0; i < all_.size(); ++i) {
    Component* c = all_[i];
    if (c->live_) guard(c, "OnSceneLoaded", [&] { c->OnSceneLoaded(name); });
  }
  return true;
}

// Brings a detached batch to life in three passes over all of it: register, set activity, wake.
// Subsystems therefore know every component of the batch before the first Awake.
void World::adopt(const std::vector<SceneObject*>& roots) {
  std::function<void(SceneObject&)> reg = [&](SceneObject& o) {
    o.sceneId_ = currentSceneId_;
    registerObject(o);
    for (Subsystem* s : subsystems_)
      for (auto& c : o.components_) s->componentAdded(*c);
    for (Transform* ch : o.transform().children()) reg(ch->gameObject());
  };
  for (SceneObject* r : roots) reg(*r);
  // Every object of the batch takes its authored activity before any set-up runs, so a
  // set-up step sees the whole scene as authored (a lookup of a later object finds it).
  std::function<void(SceneObject&, bool)> mark = [&](SceneObject& o, bool parentActive) {
    o.activeInHierarchy_ = parentActive && o.activeSelf_;
    for (Transform* ch : o.transform().children()) mark(ch->gameObject(), o.activeInHierarchy_);
  };
  for (SceneObject* r : roots) {
    // A prefab placed under an inactive parent is marked inactive here and stays asleep until that
    // parent is switched on.
    Transform* p = r->transform().parent();
    mark(*r, p ? p->gameObject().activeInHierarchy_ : true);
  }
  // A set-up step can switch its own object off; what is left of it then waits for the next activation.
  std::function<void(SceneObject&)> wake = [&](SceneObject& o) {
    // Asked again after each step, because Awake or OnEnable may have switched the object off.
    auto on = [&o] { return o.activeInHierarchy_ && !o.destroyed_; };
    for (std::size_t i = 0; i < o.components_.size() && on(); ++i) {
      Component& c = *o.components_[i];
      awaken(c);
      refreshLive(c);
    }
    if (!on()) return;
    announce(o, true);
    const auto kids = o.transform().children();
    for (Transform* ch : kids)
      if (on()) wake(ch->gameObject());
  };
  for (SceneObject* r : roots) wake(*r);
}

// announced_ holds what subsystems were last told. An object that switches itself off in its first
// Awake was not yet announced as active, so its switching off is not reported either.
void World::announce(SceneObject& obj, bool active) {
  if (obj.announced_ == active) return;
  obj.announced_ = active;
  for (Subsystem* s : subsystems_) s->activeChanged(obj, active);
}

SceneObject* World::Instantiate(const std::string& assetName, Transform* parent) {
  SceneLoader loader(*this);
  try {
    SceneObject* root = loader.loadPrefab("prefabs/" + assetName + ".json");
    // Attached before adopt, which reads the parent's activity. By the return Awake and OnEnable
    // have run for what is active, and Start is still to come. A prefab that cannot be loaded
    // gives null.
    if (parent) root->transform().setParent(parent, false);
    adopt({root});
    return root;
  } catch (const SceneError& e) {
    Log::Error(std::string("cannot create \"") + assetName + "\": " + e.what());
    return nullptr;
  }
}

// ---------------------------------------------------------------- the frame

void World::frame(double realDt) {
  if (suspended) {
    frameSuspended(realDt);
    return;
  }
  time_.unscaledDeltaTime = static_cast<float>(realDt);
  // The cap applies before the time scale: with a maximum of 0.1 and a scale of 2, a 0.5 s hitch
  // advances game time by 0.2 s. Unscaled time takes the full 0.5 s.
  const double scaled = std::min<double>(realDt, time_.maximumDeltaTime) * time_.timeScale;
  time_.deltaTime = static_cast<float>(scaled);
  time_.time += scaled;
  time_.unscaledTime += realDt;
  time_.realtimeSinceStartup += realDt;
  ++time_.frameCount;

  // Ahead of runStarts, so a new scene gets its Start and first Update in this same frame.
  applyPendingScene();
  runStarts();

  physicsAccumulator_ += scaled;
  const float frameDelta = time_.deltaTime;
  // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over. The small tolerance
  // keeps rounding from pushing a step that is due into the next frame.
  while (physicsAccumulator_ + 1e-9 >= time_.fixedDeltaTime) {
    physicsAccumulator_ -= time_.fixedDeltaTime;
    time_.inFixedStep = true;
    // Code reading deltaTime in FixedUpdate sees the step length; the frame's own value is put
    // back after the loop.
    time_.deltaTime = time_.fixedDeltaTime;
    dispatch(fixedList_, &Component::FixedUpdate, "FixedUpdate");
    for (Subsystem* s : subsystems_) s->fixedStep(time_.fixedDeltaTime);
    time_.inFixedStep = false;
  }
  time_.deltaTime = frameDelta;

  runPointerEvents();
  dispatch(updateList_, &Component::Update, "Update");
  runDelayedCalls();
  resumeRoutines();
  dispatch(lateList_, &Component::LateUpdate, "LateUpdate");
  // OnGUI declares its buttons afresh each frame through guiButton. Clicks that none of them took
  // are dropped afterwards instead of hitting a later frame's button.
  guiButtons_.clear();
  dispatch(guiList_, &Component::OnGUI, "OnGUI");
  guiClicks_.clear();
  endOfFrame();
}

// Only real time moves on; game time and the frame count stand still. Queued clicks are thrown
// away so they do not all land on the first frame after resuming.
void World::frameSuspended(double realDt) {
  time_.unscaledDeltaTime = static_cast<float>(realDt);
  time_.unscaledTime += realDt;
  time_.realtimeSinceStartup += realDt;
  pointerQueue_.clear();
  guiClicks_.clear();
  if (whileSuspended) guard(nullptr, "whileSuspended", [&] { whileSuspended(realDt); });
  input_.endFrame();
}

void World::runStart(Component& c) {
  if (c.started_) return;
  c.started_ = true;
  guard(&c, "Start", [&] { c.Start(); });
}

void World::runStarts() {
  // Start-up may activate more objects; they join this pass.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (c->live_ && !c->started_) runStart(*c);
  }
  // Components switched off before their Start are dropped too; refreshLive queues them again when
  // they come back.
  std::erase_if(pendingStart_, [](Component* c) { return c->started_ || c->destroyed_ || !c->live_; });
}

void World::dispatch(std::vector<Component*>& list, void (Component::*fn)(), const char* name) {
  // The count is fixed up front, so a component added during the pass gets its first call in the
  // next one.
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c->live_) continue;
    // One enabled since runStarts still gets its Start before its first callback, and that Start
    // may switch it off again.
    if (!c->started_) {
      runStart(*c);
      if (!c->live_) continue;
    }
    // A failure is reported and the pass goes on, so one broken component does not cost the others
    // their frame.
    try {
      (c->*fn)();
    } catch (const std::exception& e) {
      report(c, name, e.what());
    } catch (...) {
      report(c, name, "unknown failure");
    }
  }
}

void World::endOfFrame() {
  for (std::size_t i = 0; i < pendingDestroyComponents_.size(); ++i) destroyComponentNow(*pendingDestroyComponents_[i]);
  pendingDestroyComponents_.clear();
  for (std::size_t i = 0; i < pendingDestroy_.size(); ++i) destroyNow(*pendingDestroy_[i]);
  pendingDestroy_.clear();
  compact();
  std::erase_if(routines_, [](RoutineSlot& s) {
    if (s.stopped && s.h) s.h.destroy();
    return s.stopped;
  });
  commitStore();
  input_.endFrame();
}

void World::commitStore() {
  // Frames that changed no setting cost no write.
  if (store_ && store_->dirty()) store_->Commit();
}

void World::appPause(bool paused) {
  for (std::size_t i = 0; i < all_.size(); ++i) {
    Component* c = all_[i];
    if (c->live_) guard(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
  }
  // After the callbacks, so settings they save on pausing are written before the app may be put
  // away.
  commitStore();
}

void World::appQuit() {
  for (std::size_t i = 0; i < all_.size(); ++i) {
    Component* c = all_[i];
    if (c->live_) guard(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
  }
  commitStore();
}

// A null component stands for a callback of the world itself; the message then names only the
// scene.
void World::report(Component* c, const char* callback, const std::string& cause) {
  ++failures_;
  std::string where = "scene " + (sceneName_.empty() ? std::string("(none)") : sceneName_);
  if (c != nullptr) {
    where += ", object " + c->object_->path() + ", component " + c->kind_->name;
  }
  Log::Error(where + ", callback " + callback + ": " + cause);
}

// ---------------------------------------------------------------- delayed calls

bool World::invoke(Component& c, const std::string& op, float delay, float rate, bool repeating) {
  auto it = c.kind_->ops.find(op);
  if (it == c.kind_->ops.end()) {
    Log::Error("delayed call: " + c.kind_->name + " on " + c.object_->path() + " has no operation \"" + op + "\"");
    return false;
  }
  // The name stored is the kind's own key, which outlives the caller's string. The copy of alive_
  // lets the pass notice a destroyed owner without touching it.
  invokes_.push_back({time_.time + delay, rate, repeating, invokeSeq_++, &c, c.alive_, &it->first});
  std::push_heap(invokes_.begin(), invokes_.end(), InvokeLater{});
  return true;
}

void World::cancelInvoke(Component& c, const std::string* op) {
  // The call now running has already left the heap, so it can only be flagged; runDelayedCalls
  // then does not repeat it.
  if (firing_ && firing_->c == &c && (op == nullptr || *firing_->op == *op)) firingCancelled_ = true;
  const auto before = invokes_.size();
  std::erase_if(invokes_, [&](const Invoke& i) { return i.c == &c && (op == nullptr || *i.op == *op); });
  // Erasing from the middle breaks the heap order, so it is rebuilt.
  if (invokes_.size() != before) std::make_heap(invokes_.begin(), invokes_.end(), InvokeLater{});
}

bool World::isInvoking(const Component& c, const std::string& op) const {
  // A repeating call counts as pending while it runs, because it will be queued again; a single
  // one does not.
  if (firing_ && firing_->c == &c && *firing_->op == op && firing_->repeating && !firingCancelled_) return true;
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invoke& i) { return i.c == &c && *i.op == op; });
}

void World::runDelayedCalls() {
  static thread_local std::vector<Invoke> again;
  again.clear();
  // A call made by a call of this pass waits for the next frame: one that schedules itself
  // with no delay would otherwise run forever inside this one.
  const std::uint64_t madeBefore = invokeSeq_;
  // The earliest call is at the front, so the loop can end at the first one not yet due.
  while (!invokes_.empty() && invokes_.front().due <= time_.time + 1e-9) {
    std::pop_heap(invokes_.begin(), invokes_.end(), InvokeLater{});
    Invoke inv = std::move(invokes_.back());
    invokes_.pop_back();
    if (!*inv.alive) continue;
    // If invokeSeq_ was 7 at the start, a call made during the pass gets 7 or more. It is set
    // aside here and goes back on the heap after the loop.
    if (inv.seq >= madeBefore) {
      again.push_back(std::move(inv));
      continue;
    }
    firing_ = &inv;
    firingCancelled_ = false;
    const OpInfo* info = inv.c->kind_->op(*inv.op);
    guard(inv.c, inv.op->c_str(), [&] {
      if (info->arg != ArgType::None) throw MissingReference("operation \"" + *inv.op + "\" needs an argument");
      info->call(*inv.c, OpArg{});
    });
    firing_ = nullptr;
    if (inv.repeating && !firingCancelled_ && *inv.alive) {
      // Counted from the due time, not from now, so the rhythm does not drift. When it has fallen
      // behind, missed beats are skipped: due 1.0 with rate 0.5 at time 2.0 gives 1.5, which
      // becomes just after 2.0.
      inv.due += std::max(inv.rate, 0.0f);
      if (inv.due <= time_.time) inv.due = time_.time + 1e-6;
      inv.seq = invokeSeq_++;
      again.push_back(std::move(inv));
    }
  }
  for (auto& inv : again) {
    invokes_.push_back(std::move(inv));
    std::push_heap(invokes_.begin(), invokes_.end(), InvokeLater{});
  }
}

// ---------------------------------------------------------------- timed routines

void World::startRoutine(Component& owner, Routine r) {
  // The world takes the handle over, so each path from here must either store it or destroy it.
  Routine::Handle h = r.release();
  if (!h) return;
  if (!owner.object_->activeInHierarchy_ || owner.destroyed_) {
    Log::Error("routine not started: " + owner.object_->path() + " is inactive");
    h.destroy();
    return;
  }
  routines_.push_back({h, &owner, owner.alive_, false});
  // The first stretch, up to the first wait, runs inside this call.
  resumeOne(routines_.back());
}

void World::resumeOne(RoutineSlot& slotRef) {
  // The slot vector can grow while the routine runs; keep the handle, not the reference.
  Routine::Handle h = slotRef.h;
  Component* owner = slotRef.owner;
  // Taken before resuming, because a routine started inside this one can move the whole vector.
  const std::size_t index = static_cast<std::size_t>(&slotRef - routines_.data());
  // Cleared so that a wait left from last time is not mistaken for a new one.
  h.promise().wait = WaitKind::None;
  h.resume();
  RoutineSlot& slot = routines_[index];
  // An exception that ended the routine is kept in its promise; it is rethrown here only to read
  // its message for the report.
  if (h.promise().failure) {
    try {
      std::rethrow_exception(h.promise().failure);
    } catch (const std::exception& e) {
      report(owner, "routine", e.what());
    } catch (...) {
      report(owner, "routine", "unknown failure");
    }
    slot.stopped = true;
  } else if (h.done()) {
    slot.stopped = true;
  }
}

void World::resumeRoutines() {
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineSlot& s = routines_[i];
    if (s.stopped || !*s.alive) continue;
    const auto& p = s.h.promise();
    bool ready = true;
    switch (p.wait) {
      case WaitKind::Scaled:
        ready = time_.time + 1e-9 >= p.until;
        break;
      case WaitKind::Real:
        ready = time_.unscaledTime + 1e-9 >= p.until;
        break;
      case WaitKind::Frame:
        ready = time_.frameCount > p.frame;
        break;
      case WaitKind::None:
        ready = true;
        break;
    }
    if (ready) resumeOne(s);
  }
  std::erase_if(routines_, [](RoutineSlot& s) {
    if (!*s.alive) s.stopped = true;
    if (s.stopped && s.h) s.h.destroy();
    return s.stopped;
  });
}

// Only marks the slots: a routine may be stopping itself, and its coroutine frame must not be
// destroyed while it is running. The later sweeps release it.
void World::stopRoutines(Component& owner) {
  for (auto& s : routines_)
    if (s.owner == &owner) s.stopped = true;
}

std::size_t World::runningRoutines() const {
  return static_cast<std::size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](const RoutineSlot& s) { return !s.stopped && *s.alive; }));
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
  World& w = World::current();
  h.promise().wait = WaitKind::Scaled;
  h.promise().until = w.time().time + seconds;
}
// Measured in unscaled time, so it runs out even at time scale 0. The routine itself still resumes
// only in a frame that is not suspended.
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
  World& w = World::current();
  h.promise().wait = WaitKind::Real;
  h.promise().until = w.time().unscaledTime + seconds;
}
void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wait = WaitKind::Frame;
  h.promise().frame = World::current().time().frameCount;
}

// ---------------------------------------------------------------- UI

void World::runPointerEvents() {
  if (pointerQueue_.empty()) return;
  std::vector<PointerEvent> events;
  // Taken out first, so events queued by a handler wait for the next frame and do not disturb this
  // loop.
  events.swap(pointerQueue_);
  for (auto& e : events) ui::dispatchPointer(*this, e);
}

// z and w of the rectangle are its width and height, edges included. The button is recorded
// whether or not it was hit. A click is used up by the first button that contains it, so
// overlapping buttons do not both fire.
bool World::guiButton(const Vec4& rect, const std::string& label) {
  guiButtons_.push_back({rect, label});
  for (auto it = guiClicks_.begin(); it != guiClicks_.end(); ++it) {
    if (it->x >= rect.x && it->x <= rect.x + rect.z && it->y >= rect.y && it->y <= rect.y + rect.w) {
      guiClicks_.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace engine
