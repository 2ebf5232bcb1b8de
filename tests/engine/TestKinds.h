#pragma once
// The engine tests' own component kinds: a probe that notes each callback it gets in one
// journal, and a kind with a field of every type the scene loader reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/EngineKinds.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "tests/engine/SceneContextFixture.h"

namespace enginetest {

// "label.Callback" for every callback of every probe, in the order they ran.
inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// The journal's entries for the given callbacks only, in order.
inline std::vector<std::string> seen(std::initializer_list<const char*> callbacks) {
  std::vector<std::string> out;
  for (const auto& e : journal()) {
    const std::string cb = e.substr(e.find('.') + 1);
    for (const char* c : callbacks)
      if (cb == c) out.push_back(e);
  }
  return out;
}

inline std::ptrdiff_t journalIndex(const std::string& entry) {
  const auto& j = journal();
  auto it = std::find(j.begin(), j.end(), entry);
  return it == j.end() ? -1 : it - j.begin();
}

class Probe : public engine::Component {
 public:
  std::string label = "?";
  std::string failIn;          // the callback that throws
  std::string awakeFinds;      // a name looked up in Awake: notes "label.found" or "label.missing"
  bool hidesOnEnable = false;  // switches its own object off in OnEnable, as a self-closing panel does
  // What the named operations last received.
  int count = 0;
  float speed = 0;
  bool flag = false;
  std::string text;
  int pings = 0;
  // Runs after each callback is noted, before a planned failure; tests act mid-frame here.
  std::function<void(Probe&, const std::string&)> hook;

  void Awake() override {
    note("Awake");
    if (!awakeFinds.empty()) note(world().find(awakeFinds) ? "found" : "missing");
  }
  void OnEnable() override {
    note("OnEnable");
    if (hidesOnEnable) gameObject().SetActive(false);
  }
  void OnDisable() override { note("OnDisable"); }
  void Start() override { note("Start"); }
  void FixedUpdate() override { note("FixedUpdate"); }
  void Update() override { note("Update"); }
  void LateUpdate() override { note("LateUpdate"); }
  void OnGUI() override { note("OnGUI"); }
  void OnDestroy() override { note("OnDestroy"); }
  void OnSceneLoaded(const std::string&) override { note("OnSceneLoaded"); }

  void Ping() {
    ++pings;
    note("Ping");
  }
  void SetCount(int v) {
    count = v;
    note("SetCount");
  }
  void SetSpeed(float v) {
    speed = v;
    note("SetSpeed");
  }
  void SetFlag(bool v) {
    flag = v;
    note("SetFlag");
  }
  void SetName(const std::string& v) {
    text = v;
    note("SetName");
  }
  void note(const std::string& callback) {
    journal().push_back(label + "." + callback);
    if (hook) hook(*this, callback);
    if (callback == failIn) throw std::runtime_error(label + " failed on purpose");
  }

  static void describe(engine::Kind<Probe>& k) {
    k.field("label", &Probe::label)
        .field("failIn", &Probe::failIn)
        .field("awakeFinds", &Probe::awakeFinds)
        .field("hidesOnEnable", &Probe::hidesOnEnable)
        .field("speed", &Probe::speed)
        .state("pings", &Probe::pings)
        .op("Ping", &Probe::Ping)
        .op("SetCount", &Probe::SetCount)
        .op("SetSpeed", &Probe::SetSpeed)
        .op("SetFlag", &Probe::SetFlag)
        .op("SetName", &Probe::SetName);
  }
};

enum class Gear { Park = 0, Drive = 1, Reverse = 2 };

struct Follow {
  float distance = 5;
  float height = 2;
  engine::TransformRef target;
  static void describe(engine::Fields<Follow>& f) {
    f.field("distance", &Follow::distance).field("height", &Follow::height).field("target", &Follow::target);
  }
};

class Fielded : public engine::Component {
 public:
  int number = 0;
  float ratio = 0;
  bool toggle = false;
  std::string words;
  engine::Vec3 offset{0, 0, 0};
  engine::Color tint;
  Gear gear = Gear::Park;
  engine::ObjectRef other;
  engine::Ref<Probe> probe;
  std::vector<engine::ObjectRef> stops;
  Follow follow;
  int secret = 0;  // run-time state

  static void describe(engine::Kind<Fielded>& k) {
    k.field("number", &Fielded::number)
        .field("ratio", &Fielded::ratio)
        .field("toggle", &Fielded::toggle)
        .field("words", &Fielded::words)
        .field("offset", &Fielded::offset)
        .field("tint", &Fielded::tint)
        .field("gear", &Fielded::gear)
        .field("other", &Fielded::other)
        .field("probe", &Fielded::probe)
        .field("stops", &Fielded::stops)
        .field("follow", &Fielded::follow)
        .state("secret", &Fielded::secret);
  }
};

inline void registerTestKinds() {
  static const bool done = [] {
    engine::registerEngineKinds();
    engine::Registry::instance().add<Probe>("Probe");
    engine::Registry::instance().add<Fielded>("Fielded");
    return true;
  }();
  (void)done;
}

// A fixture with the test kinds, an empty journal and a context at 1/60 s a frame.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    registerTestKinds();
    journal().clear();
  }
  SceneContext ctx;
};

}  // namespace enginetest
