// Finding objects and components: by name, tag, path, child index and single instance.
// The game finds its dialogs this way, many of them switched off in the scene file.
#include <gtest/gtest.h>

#include "tests/engine/TestKinds.h"

namespace enginetest {
namespace {

// Looks objects and components up in one shared scene that mixes active and inactive ones. The
// constructor adopts the scene again for every test, so a test may switch objects on or off, or
// destroy them, without touching the next. Lookups go through w() and are compared with
// ctx.object, which reaches an object by its path even while it is inactive. Inside a test the
// steps build on each other: later expectations rely on the SetActive calls before them.
class LookupTest : public EngineTest {
 protected:
  LookupTest() {
    // Order and activity matter here. Resume is off only through its parent, Bus2 sits inactive
    // between two active players, and the inactive Twin comes before the active one, so taking the
    // first match by name alone would give the wrong object.
    ctx.adopt(R"({"objects": [
      {"name": "Canvas", "children": [
        {"name": "PauseDialog", "active": false, "children": [{"name": "Resume"}]},
        {"name": "HUD", "children": [{"name": "Race"}, {"name": "Brake"}]}]},
      {"name": "Cars", "children": [
        {"name": "Bus1", "tag": "Player"},
        {"name": "Bus2", "tag": "Player", "active": false},
        {"name": "Bus3", "tag": "Player", "components": [{"kind": "Probe", "label": "three"}]}]},
      {"name": "Spare", "active": false, "components": [{"kind": "Probe", "label": "spare"}]},
      {"name": "Twin", "active": false},
      {"name": "Twin"}]})");
  }
  engine::World& w() { return ctx.world(); }
};

TEST_F(LookupTest, PathsNameAnyObjectAndFindSeesActiveOnes) {
  struct Case {
    const char* path;
    const char* found;  // by findPath, active or not (null: none)
    bool activeToFind;  // find() sees it too
    const char* why;
  };
  // "Canvas/#1/#0" goes to HUD, since the inactive PauseDialog still takes index 0, and then to
  // HUD's first child, Race. If inactive children were skipped, "Cars/#2" would find nothing.
  const Case cases[] = {
      {"Canvas/HUD/Race", "Race", true, "a plain path"},
      {"Canvas/PauseDialog/Resume", "Resume", false, "under an inactive dialog"},
      {"Canvas/PauseDialog", "PauseDialog", false, "an inactive object itself"},
      {"Canvas/#1/#0", "Race", true, "#k names child k, from 0"},
      {"Cars/#2", "Bus3", true, "#k counts inactive children too"},
      {"Canvas/#2", nullptr, false, "past the last child"},
      {"Canvas/#-1", nullptr, false, "a negative index"},
      {"Canvas/#x", nullptr, false, "not a number"},
      {"Canvas/Nothing", nullptr, false, "no such child"},
      {"Canvas/HUD/Race/Deeper", nullptr, false, "past a leaf"},
      {"Nowhere/HUD", nullptr, false, "no such root"},
      {"", nullptr, false, "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    engine::SceneObject* o = w().findPath(c.path);
    if (c.found == nullptr) {
      EXPECT_EQ(o, nullptr);
      continue;
    }
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name, c.found);
    // Only paths spelled with names are also put to find(), so activeToFind has no effect in the
    // rows that use #k.
    if (std::string(c.path).find('#') == std::string::npos) {
      EXPECT_EQ(w().find(c.path) != nullptr, c.activeToFind);
    }
  }
}

TEST_F(LookupTest, ByNameSeesActiveObjectsOnly) {
  EXPECT_NE(w().find("HUD"), nullptr);
  EXPECT_EQ(w().find("Resume"), nullptr) << "its parent is inactive";
  EXPECT_EQ(w().find("Spare"), nullptr);
  ctx.object("Spare").SetActive(true);
  EXPECT_EQ(w().find("Spare"), &ctx.object("Spare"));
  // Of two objects with one name, the active one answers; counting sees both.
  ASSERT_NE(w().find("Twin"), nullptr);
  EXPECT_TRUE(w().find("Twin")->activeInHierarchy());
  EXPECT_EQ(w().countNamed("Twin"), 2u);
  // Child lookups by name and path from a transform.
  EXPECT_EQ(&ctx.object("Canvas").transform().find("PauseDialog/Resume")->gameObject(),
            &ctx.object("Canvas/PauseDialog/Resume"));
  EXPECT_EQ(ctx.object("Canvas").transform().find("HUD/Nothing"), nullptr);
  EXPECT_EQ(&ctx.object("Cars").transform().child(1).gameObject(), &ctx.object("Cars/Bus2"));
  // Cars has three children, so 0 to 2 are valid. A bad index throws, whereas a transform's find()
  // answers null for a missing name.
  EXPECT_THROW(ctx.object("Cars").transform().child(3), engine::IndexOutOfRange);
  EXPECT_THROW(ctx.object("Cars").transform().child(-1), engine::IndexOutOfRange);
}

TEST_F(LookupTest, ByTagSkipsInactiveObjects) {
  EXPECT_EQ(w().findWithTag("Player"), &ctx.object("Cars/Bus1"));
  EXPECT_EQ(w().findAllWithTag("Player").size(), 2u);
  ctx.object("Cars/Bus1").SetActive(false);
  EXPECT_EQ(w().findWithTag("Player"), &ctx.object("Cars/Bus3")) << "Bus2 is inactive";
  // Bus3's own flag stays on, so the lookup has to take the parents' state into account and not
  // just the object's.
  ctx.object("Cars").SetActive(false);
  EXPECT_EQ(w().findWithTag("Player"), nullptr) << "their parent is inactive";
  EXPECT_EQ(w().findWithTag("Nobody"), nullptr);
}

TEST_F(LookupTest, SingleInstanceLookupSeesActiveObjectsOnly) {
  EXPECT_EQ(w().findObjectOfType<Probe>()->label, "three");
  EXPECT_EQ(w().findObjectsOfType<Probe>().size(), 1u);
  ctx.object("Cars/Bus3").SetActive(false);
  EXPECT_EQ(w().findObjectOfType<Probe>(), nullptr);
  EXPECT_EQ(w().findComponentOfKind("Probe"), nullptr);
  ctx.object("Spare").SetActive(true);
  EXPECT_EQ(w().findObjectOfType<Probe>()->label, "spare");
  // Lookup by kind name and lookup by C++ type must arrive at the same component.
  EXPECT_EQ(w().findComponentOfKind("Probe"), w().findObjectOfType<Probe>());
  // Gone at the end of the frame it was destroyed in.
  w().Destroy(ctx.object("Spare"));
  ctx.frames(1);
  EXPECT_EQ(w().findObjectOfType<Probe>(), nullptr);
}

TEST_F(LookupTest, PersistentObjectsAreFoundUnderTheirOwnNames) {
  ctx.adopt(R"({"objects": [{"name": "Music", "children": [{"name": "Track"}]}]})");
  // Has to come before loadScene, which drops the other objects of the old scene, such as Canvas.
  w().DontDestroyOnLoad(ctx.object("Music"));
  ASSERT_TRUE(ctx.loadScene("Next", R"({"objects": [{"name": "Road"}]})"));
  EXPECT_EQ(ctx.object("Music/#0").name, "Track");
  EXPECT_NE(w().find("Music/Track"), nullptr);
  EXPECT_EQ(w().findPath("Canvas"), nullptr) << "the old scene is gone";
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// Roots and the per-kind lists are kept between calls: each change to the tree must show in
// the next answer.
TEST_F(LookupTest, KeptListsFollowTheTree) {
  auto names = [&] {
    std::string out;
    for (engine::SceneObject* r : w().roots()) out += r->name + " ";
    return out;
  };
  EXPECT_EQ(names(), "Canvas Cars Spare Twin Twin ");
  engine::SceneObject& made = w().createObject("Made");
  EXPECT_EQ(names(), "Canvas Cars Spare Twin Twin Made ");
  made.transform().setParent(&w().findPath("Cars")->transform());
  EXPECT_EQ(names(), "Canvas Cars Spare Twin Twin ");
  EXPECT_EQ(w().findPath("Cars/Made"), &made);
  made.transform().setParent(nullptr);
  EXPECT_EQ(w().findPath("Made"), &made) << "a path lookup sees the new root";
  w().Destroy(made);
  w().frame(0.02);
  EXPECT_EQ(names(), "Canvas Cars Spare Twin Twin ");

  auto probes = [&] {
    std::string out;
    for (Probe* p : w().componentsOf<Probe>()) out += p->label + " ";
    return out;
  };
  EXPECT_EQ(probes(), "three spare ") << "inactive ones are listed too; callers filter";
  engine::SceneObject& extra = w().createObject("Extra");
  extra.AddComponent<Probe>().label = "extra";
  EXPECT_EQ(probes(), "three spare extra ");
  w().Destroy(*w().findPath("Cars/Bus3"));
  w().frame(0.02);
  EXPECT_EQ(probes(), "spare extra ");
}

}  // namespace
}  // namespace enginetest
