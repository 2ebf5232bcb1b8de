#include <gtest/gtest.h>

#include "engine/Looks.h"
#include "engine/Registry.h"
#include "tests/frontend/SceneFixture.h"

namespace {

using rendertest::SceneFixture;

std::string cameraObject(const char* name, float depth, bool active, const char* tag = "Untagged",
                         bool enabled = true) {
  return std::string("{\"name\": \"") + name + "\", \"tag\": \"" + tag +
         "\", \"active\": " + (active ? "true" : "false") +
         ", \"components\": [{\"kind\": \"Camera\", \"depth\": " + std::to_string(depth) +
         ", \"enabled\": " + (enabled ? "true" : "false") + "}]}";
}

TEST(ActiveCamera, TheHighestDepthWinsAndTheMainCameraBreaksTies) {
  struct Case {
    std::string objects;
    const char* expected;  // empty: none
    const char* what;
  };
  const Case cases[] = {
      {cameraObject("Main", 0, true, "MainCamera") + "," + cameraObject("Inside", 1, true), "Inside",
       "activating a deeper camera switches to it"},
      {cameraObject("Main", 0, true, "MainCamera") + "," + cameraObject("Inside", 1, false), "Main",
       "an inactive camera does not draw"},
      {cameraObject("Main", 0, true, "MainCamera") + "," + cameraObject("Inside", 1, true, "Untagged", false), "Main",
       "nor does a disabled one"},
      {cameraObject("A", 0, true) + "," + cameraObject("Main", 0, true, "MainCamera") + "," +
           cameraObject("B", 0, true),
       "Main", "on a tie the main camera"},
      {cameraObject("A", 0, true) + "," + cameraObject("B", 0, true), "B", "on a tie without one, the later camera"},
      {cameraObject("A", 0, false), "", "no active camera"},
  };
  for (const Case& c : cases) {
    SceneFixture s(c.objects);
    const engine::Camera* cam = engine::render::activeCamera(s.world);
    EXPECT_EQ(cam ? cam->gameObject().name : std::string(), c.expected) << c.what;
  }
}

TEST(RenderKinds, ReadMaterialListsAndRejectBadFieldsWithTheirPlace) {
  SceneFixture ok(R"({"name": "Bus", "components": [{"kind": "MeshRenderer", "mesh": "bus",
      "materials": [{"color": [1, 0, 0, 0.5], "transparent": true}, {"color": "#00ff00"}]}]})");
  const auto* mr = ok.at("Bus").GetComponent<engine::MeshRenderer>();
  ASSERT_NE(mr, nullptr);
  EXPECT_EQ(mr->mesh.value, "bus");
  ASSERT_EQ(mr->materials.size(), 2u);
  EXPECT_EQ(mr->materials[0], (engine::Material{{1, 0, 0, 0.5f}, true}));
  EXPECT_FALSE(mr->materials[1].transparent);

  struct Case {
    const char* component;
    const char* where;
    const char* why;
  };
  const Case cases[] = {
      {R"({"kind": "MeshRenderer", "mesh": "boks"})", "/objects/0/components/0/mesh", "unknown mesh \"boks\""},
      {R"({"kind": "MeshRenderer", "mesh": 3})", "/objects/0/components/0/mesh", "a mesh name"},
      {R"({"kind": "MeshRenderer", "materials": [{"colour": [1, 1, 1]}]})", "/objects/0/components/0/materials",
       "[0]: .colour: unknown field"},
      {R"({"kind": "Light", "intensity": "bright"})", "/objects/0/components/0/intensity", "a number"},
      {R"({"kind": "Sky", "fogDensity": 0.01, "haze": 1})", "/objects/0/components/0/haze",
       "Sky has no field \"haze\""},
  };
  for (const Case& c : cases) {
    rendertest::ensureKinds();
    engine::World w;
    engine::SceneLoader loader(w);
    try {
      loader.loadSceneText(std::string(R"({"objects": [{"name": "X", "components": [)") + c.component + "]}]}",
                           "bad.json");
      ADD_FAILURE() << "loaded: " << c.component;
    } catch (const engine::SceneError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find("bad.json"), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.where), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.why), std::string::npos) << msg;
    }
  }
}

TEST(RenderKinds, RegisteringTwiceKeepsTheKindRecords) {
  rendertest::ensureKinds();
  const engine::KindInfo* before = engine::Registry::instance().find("Camera");
  engine::registerRenderKinds();
  EXPECT_EQ(engine::Registry::instance().find("Camera"), before);
}

}  // namespace
