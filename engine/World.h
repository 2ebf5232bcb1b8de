#pragma once
// The host: owns the scene objects, runs the frame, keeps game time, delayed calls and
// timed routines, loads scenes and carries the services components reach.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Registry.h"
#include "engine/Time.h"

namespace engine {

class SettingsStore;
class AudioBackend;

// Engine services below the game (physics, navigation) hook into the frame here.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void fixedStep(float /*dt*/) {}
  virtual void activeChanged(SceneObject& /*obj*/, bool /*active*/) {}
  virtual void componentAdded(Component& /*c*/) {}
  virtual void objectDestroyed(SceneObject& /*obj*/) {}
  virtual void moved(SceneObject& /*obj*/) {}
};

struct PointerEvent {
  enum Type { Down, Drag, Up, Click } type = Click;
  ObjectRef target;
  Vec2 position{0, 0};
  Vec2 delta{0, 0};
  std::int64_t pointerId = 0;  // the finger (or mouse) that made it: two can be down at once
};

struct AsyncLoad {
  float progress = 0;
  bool isDone = false;
  bool allowSceneActivation = true;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  // The running world; components and routines reach it through here.
  static World& current();
  static bool exists();

  // ---- services ----
  Time& time() { return time_; }
  Input& input() { return input_; }
  Platform& platform() { return platform_; }
  SettingsStore& store();
  void setStore(std::unique_ptr<SettingsStore> store);
  AudioBackend& audio();
  void setAudio(std::unique_ptr<AudioBackend> audio);
  void addSubsystem(Subsystem* s) { subsystems_.push_back(s); }
  void removeSubsystem(Subsystem* s);
  // Keeps a subsystem alive as long as the world; it goes first when the world ends, while
  // every object still exists, so that it can unhook itself.
  Subsystem& own(std::unique_ptr<Subsystem> s);
  const std::vector<Subsystem*>& subsystems() const { return subsystems_; }

  // ---- objects ----
  SceneObject& createObject(const std::string& name, Transform* parent = nullptr);
  // Removed at the end of the frame, with its children.
  void Destroy(SceneObject& obj);
  void Destroy(Component& c);
  void DontDestroyOnLoad(SceneObject& obj);
  Component& addComponent(SceneObject& obj, const KindInfo& kind);
  void setActive(SceneObject& obj, bool active);
  void setEnabled(Component& c, bool on);

  // Lookups. `find` takes a name or a path and sees active objects only.
  SceneObject* find(const std::string& nameOrPath) const;
  SceneObject* findWithTag(const std::string& tag) const;
  std::vector<SceneObject*> findAllWithTag(const std::string& tag) const;
  // Path from a scene root, active or not; "#k" names child k. Persistent objects are roots too.
  SceneObject* findPath(const std::string& path) const;
  // Kept between calls and rebuilt after the tree changes.
  const std::vector<SceneObject*>& roots() const;
  // Bumped whenever an object joins or leaves the world, is reparented or gains a component;
  // unique across worlds, so a cache keyed on it never mistakes one world for another.
  std::uint64_t structureVersion() const { return structureVersion_; }
  std::size_t objectCount() const { return objects_.size(); }
  std::size_t countNamed(const std::string& name) const;
  template <class T>
  T* findObjectOfType() const {
    for (Component* c : all_)
      if (!c->destroyed_ && c->object_->activeInHierarchy())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType() const {
    std::vector<T*> out;
    for (Component* c : all_)
      if (!c->destroyed_ && c->object_->activeInHierarchy())
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }
  Component* findComponentOfKind(const std::string& kind) const;
  // Every registered component of exactly one kind, active or not, kept up to date as
  // components come and go: a per-frame walk over one kind without a cast over them all.
  const std::vector<Component*>& componentsOfKind(const KindInfo& kind) const;
  template <class T>
  class KindView {
   public:
    explicit KindView(const std::vector<Component*>* list) : list_(list) {}
    struct iterator {
      std::vector<Component*>::const_iterator it;
      T* operator*() const { return static_cast<T*>(*it); }
      iterator& operator++() {
        ++it;
        return *this;
      }
      bool operator!=(const iterator& o) const { return it != o.it; }
    };
    iterator begin() const { return {list_->begin()}; }
    iterator end() const { return {list_->end()}; }
    std::size_t size() const { return list_->size(); }
    bool empty() const { return list_->empty(); }

   private:
    const std::vector<Component*>* list_;
  };
  // Only components created as T are listed under T's kind, so the cast is exact.
  template <class T>
  KindView<T> componentsOf() const {
    static const std::vector<Component*> none;
    const KindInfo* k = Registry::instance().kindOf<T>();
    return KindView<T>(k ? &componentsOfKind(*k) : &none);
  }

  // ---- scenes ----
  void setScenesDir(const std::string& dir);
  const std::string& scenesDir() const { return scenesDir_; }
  // Reads build.json; false (with an error line) when it is missing or malformed.
  bool loadCatalogue();
  const std::vector<std::string>& catalogue() const { return catalogue_; }
  int buildIndexOf(const std::string& name) const;
  // Requests take effect at the start of the next frame. A name outside the catalogue is refused.
  bool LoadScene(const std::string& name);
  bool LoadScene(int buildIndex);
  std::shared_ptr<AsyncLoad> LoadSceneAsync(const std::string& name);
  std::shared_ptr<AsyncLoad> LoadSceneAsync(int buildIndex);
  const std::string& sceneName() const { return sceneName_; }
  int sceneIndex() const { return buildIndexOf(sceneName_); }
  bool scenePending() const { return !pendingScene_.empty(); }
  // Loads the requested scene now, as the next frame would first: a start can load it while
  // its window opens. Start and the first step stay with that frame.
  void loadRequestedScene() { applyPendingScene(); }
  // Creates a packaged asset ("City" from prefabs/City.json) in the loaded scene.
  SceneObject* Instantiate(const std::string& assetName, Transform* parent = nullptr);
  // Last scene load error (empty when it worked); for tests.
  const std::string& lastSceneError() const { return lastSceneError_; }
  // Adds objects built by the loader to the loaded scene and runs their set-up.
  void adopt(const std::vector<SceneObject*>& roots);
  // Objects built by the loader, owned by the world but not yet in the frame.
  SceneObject& makeDetached(const std::string& name);
  void discardDetached(const std::vector<SceneObject*>& roots);

  // ---- the frame ----
  void frame(double realDt);
  bool quitRequested() const { return platform_.quitRequested(); }
  void appPause(bool paused);
  void appQuit();
  // A phone suspends the game while another screen covers it (a full-screen ad): a frame then
  // only lets real time pass and runs `whileSuspended`; input made meanwhile is dropped.
  bool suspended = false;
  std::function<void(double realDt)> whileSuspended;

  // ---- delayed calls ----
  bool invoke(Component& c, const std::string& op, float delay, float rate, bool repeating);
  void cancelInvoke(Component& c, const std::string* op);
  bool isInvoking(const Component& c, const std::string& op) const;
  std::size_t pendingInvokes() const { return invokes_.size(); }

  // ---- timed routines ----
  void startRoutine(Component& owner, Routine r);
  void stopRoutines(Component& owner);
  std::size_t runningRoutines() const;

  // ---- UI ----
  void queuePointer(PointerEvent e) { pointerQueue_.push_back(std::move(e)); }
  ObjectRef currentSelected;
  // Immediate-mode GUI: buttons declared this frame, and clicks at screen points.
  struct GuiButton {
    Vec4 rect;  // x, y, width, height in pixels, origin top-left
    std::string label;
  };
  std::vector<GuiButton>& guiButtons() { return guiButtons_; }
  void queueGuiClick(Vec2 point) { guiClicks_.push_back(point); }
  bool guiButton(const Vec4& rect, const std::string& label);
  Vec2 screenSize{1280, 720};

  // Runs `fn` and contains any failure, reporting scene, object, kind, callback and cause.
  template <class F>
  void guard(Component* c, const char* callback, F&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      report(c, callback, e.what());
    } catch (...) {
      report(c, callback, "unknown failure");
    }
  }
  void report(Component* c, const char* callback, const std::string& cause);
  // Callbacks failed so far (for tests).
  std::size_t failures() const { return failures_; }

 private:
  friend class Component;
  friend class SceneObject;
  friend class Transform;
  struct Invoke {
    double due;
    float rate;
    bool repeating;
    std::uint64_t seq;
    Component* c;
    std::shared_ptr<bool> alive;
    const std::string* op;
  };
  struct InvokeLater {
    bool operator()(const Invoke& a, const Invoke& b) const { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
  };
  struct RoutineSlot {
    Routine::Handle h;
    Component* owner;
    std::shared_ptr<bool> alive;
    bool stopped = false;
  };

  void registerObject(SceneObject& obj);
  void propagateActive(SceneObject& obj, bool parentActive);
  void announce(SceneObject& obj, bool active);
  void becameLive(Component& c);
  void becameDead(Component& c);
  void refreshLive(Component& c);
  void runStart(Component& c);
  void awaken(Component& c);
  void dispatch(std::vector<Component*>& list, void (Component::*fn)(), const char* name);
  void applyPendingScene();
  bool switchScene(const std::string& name);
  void runStarts();
  void runDelayedCalls();
  void resumeRoutines();
  void runPointerEvents();
  void endOfFrame();
  void frameSuspended(double realDt);
  void destroyNow(SceneObject& obj);
  void destroyComponentNow(Component& c);
  void compact();
  void resumeOne(RoutineSlot& slot);
  void commitStore();
  void structureChanged();
  void listByKind(Component* c);

  Time time_;
  Input input_;
  Platform platform_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<AudioBackend> audio_;
  std::vector<Subsystem*> subsystems_;
  std::vector<std::unique_ptr<Subsystem>> ownedSubsystems_;

  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Component*> all_;
  mutable std::unordered_map<const KindInfo*, std::vector<Component*>> byKind_;
  std::uint64_t structureVersion_ = 0;
  mutable std::uint64_t rootsVersion_ = 0;
  mutable std::vector<SceneObject*> roots_;
  std::vector<Component*> fixedList_, updateList_, lateList_, guiList_;
  std::vector<Component*> pendingStart_;
  std::vector<SceneObject*> pendingDestroy_;
  std::vector<Component*> pendingDestroyComponents_;
  bool needsCompact_ = false;
  std::uint64_t nextId_ = 1;

  std::vector<Invoke> invokes_;  // a heap ordered by InvokeLater
  std::uint64_t invokeSeq_ = 0;
  const Invoke* firing_ = nullptr;
  bool firingCancelled_ = false;
  std::vector<RoutineSlot> routines_;

  std::vector<PointerEvent> pointerQueue_;
  std::vector<GuiButton> guiButtons_;
  std::vector<Vec2> guiClicks_;

  std::string scenesDir_;
  std::vector<std::string> catalogue_;
  std::string sceneName_;
  std::string pendingScene_;
  std::vector<std::shared_ptr<AsyncLoad>> pendingAsync_;
  std::string lastSceneError_;
  int currentSceneId_ = 1;
  double physicsAccumulator_ = 0;
  std::size_t failures_ = 0;
  World* previous_ = nullptr;
};

template <class T>
T* Component::FindObjectOfType() const {
  return world().findObjectOfType<T>();
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (includeInactive || activeInHierarchy())
    if (T* t = GetComponent<T>()) return t;
  for (Transform* ch : transform_.children())
    if (T* t = ch->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (includeInactive || activeInHierarchy())
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  for (Transform* ch : transform_.children()) {
    auto sub = ch->gameObject().GetComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

template <class T>
T& SceneObject::AddComponent() {
  const KindInfo* k = Registry::instance().kindOf<T>();
  if (k == nullptr) throw MissingReference("component kind is not registered");
  return static_cast<T&>(world_.addComponent(*this, *k));
}

}  // namespace engine
