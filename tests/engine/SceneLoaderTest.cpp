// The scene loader: what a scene file may say, and the one message a bad file gets. Scene
// files are edited by hand, so the message must lead the author straight to the mistake.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/SceneLoader.h"
#include "tests/engine/TestKinds.h"

namespace enginetest {
namespace {

// Writes the prefabs that the tests refer to by path. Stop has components at its root, one level
// down (Sign) and two levels down (Shelter/Bench), so overrides can be tried at each depth; the
// others are wrong on purpose and must be refused when a scene uses them.
class SceneLoaderTest : public EngineTest {
 protected:
  SceneLoaderTest() {
    ctx.write("prefabs/Stop.json", R"({"name": "Stop",
      "components": [{"kind": "Probe", "label": "stop", "speed": 1}],
      "children": [
        {"name": "Sign", "components": [{"kind": "Fielded", "number": 1, "words": "Stop"}]},
        {"name": "Shelter", "children": [{"name": "Bench", "components": [{"kind": "Fielded", "number": 2}]}]}]})");
    ctx.write("prefabs/Broken.json", R"({"name": )");
    // Loop contains itself, so expanding it has no natural end; a nesting limit is what turns it
    // into an error message.
    ctx.write("prefabs/Loop.json", R"({"name": "Loop", "children": [{"prefab": "prefabs/Loop.json"}]})");
    // Names and kinds of the wrong type, where an override looks for its target.
    ctx.write("prefabs/Odd.json", R"({"name": "Odd",
      "children": [{"name": 5}, {"name": "Sign", "components": [{"kind": 7}, {"kind": "Fielded"}]}]})");
  }
};

// One object carries a field of each sort, and its references point at a second object that comes
// later in the file and is inactive, so they can be filled in only once the whole document has
// been built.
TEST_F(SceneLoaderTest, ReadsObjectsAndEveryKindOfField) {
  const auto roots = ctx.adopt(R"({"objects": [
    {"name": "Depot", "tag": "Respawn", "layer": 5, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
     "components": [{"kind": "Fielded", "number": 7, "ratio": 1, "toggle": true, "words": "Mission 3",
                     "offset": [1, 2, 3], "tint": "#ff000080", "gear": 2, "other": "Lot/Bus",
                     "probe": "Lot/Bus:Probe", "stops": ["Lot", "Lot/Bus", null],
                     "follow": {"distance": 8, "target": "Lot/Bus"}}]},
    {"name": "Lot", "active": false, "children": [{"name": "Bus", "components": [{"kind": "Probe", "label": "bus"}]}]}]})");
  ASSERT_EQ(roots.size(), 2u) << ctx.error();
  const engine::SceneObject& depot = *roots[0];
  EXPECT_EQ(depot.tag, "Respawn");
  EXPECT_EQ(depot.layer, 5);
  EXPECT_EQ(depot.transform().localPosition, engine::Vec3(1, 2, 3));
  EXPECT_NEAR(depot.transform().eulerAngles().y, 90, 1e-3);
  EXPECT_EQ(depot.transform().localScale, engine::Vec3(2, 2, 2));
  EXPECT_FALSE(ctx.object("Lot").activeSelf());

  const auto& f = ctx.component<Fielded>("Depot");
  EXPECT_EQ(f.number, 7);
  EXPECT_FLOAT_EQ(f.ratio, 1);
  EXPECT_TRUE(f.toggle);
  EXPECT_EQ(f.words, "Mission 3");
  EXPECT_EQ(f.offset, engine::Vec3(1, 2, 3));
  // The text is read as pairs of hex digits: ff is 1, 00 is 0 twice, and 80 is 128, giving an
  // alpha of 128/255.
  EXPECT_EQ(f.tint, (engine::Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(f.gear, Gear::Reverse);
  // References resolve by path from the scene root, to objects later in the file and inactive ones.
  engine::SceneObject* bus = &ctx.object("Lot/Bus");
  EXPECT_EQ(f.other.get(), bus);
  EXPECT_EQ(f.probe->label, "bus");
  ASSERT_EQ(f.stops.size(), 3u);
  EXPECT_EQ(f.stops[0].get(), &ctx.object("Lot"));
  EXPECT_EQ(f.stops[1].get(), bus);
  // The null entry keeps its place in the list as an empty reference. Dropping it would shift
  // later stops and make the size 2.
  EXPECT_FALSE(f.stops[2].valid());
  EXPECT_FLOAT_EQ(f.follow.distance, 8);
  EXPECT_FLOAT_EQ(f.follow.height, 2) << "a record field left out keeps its default";
  // The target is a transform reference, so the bare path "Lot/Bus" is enough to reach it, without
  // a ":Kind" suffix.
  EXPECT_EQ(f.follow.target.get(), &bus->transform());
}

// Puts one bad object behind a good one and checks the whole message: file name, JSON path,
// expectation, on a single line. The good object has a Probe, which would write to the journal if
// anything from the refused file had been started.
TEST_F(SceneLoaderTest, ABadFileGetsOneMessageNamingWhereAndWhatAndNothingStarts) {
  struct Case {
    const char* bad;    // the second object of the scene; the first is a fine one
    const char* where;  // JSON path in the message
    const char* what;   // what the message says was expected
  };
  // The paths begin with /objects/1 because the bad object is second. 1e39 fits a double but
  // exceeds a float's largest value of about 3.4e38, so the check has to come before narrowing.
  // For overrides the path depends on how far the lookup got: a missing child or kind is reported
  // at the override's own key, while a misspelt field is reported at the component it was merged
  // into, such as /objects/1/children/0/components/0/numbr.
  const Case cases[] = {
      {R"({"name": "Bus", "components": [{"kind": "Rocket"}]})", "/objects/1/components/0/kind",
       "unknown component kind \"Rocket\""},
      {R"({"name": "Bus", "components": [{"kind": "Probe", "sped": 2}]})", "/objects/1/components/0/sped",
       "Probe has no field \"sped\""},
      {R"({"name": "Bus", "components": [{"kind": "Probe", "speed": "fast"}]})", "/objects/1/components/0/speed",
       "expected a number, found a string"},
      {R"({"name": "Bus", "components": [{"kind": "Fielded", "number": 7.5}]})", "/objects/1/components/0/number",
       "expected an integer, found a number"},
      {R"({"name": "Bus", "components": [{"kind": "Fielded", "offset": [1, 2]}]})", "/objects/1/components/0/offset",
       "expected an array of 3 numbers"},
      {R"({"name": "Bus", "components": [{"kind": "Fielded", "tint": "#ff00"}]})", "/objects/1/components/0/tint",
       "expected an array of 3 or 4 numbers"},
      {R"({"name": "Bus", "components": [{"kind": "Fielded", "gear": "Drive"}]})", "/objects/1/components/0/gear",
       "expected an integer (enumeration value)"},
      // Numbers the field cannot hold are refused, not wrapped (to 2) or made infinite.
      {R"({"name": "Bus", "components": [{"kind": "Fielded", "number": 4294967298}]})",
       "/objects/1/components/0/number", "expected an integer from -2147483648 to 2147483647, found 4294967298"},
      {R"({"name": "Bus", "components": [{"kind": "Fielded", "number": -2147483649}]})",
       "/objects/1/components/0/number", "found -2147483649"},
      {R"({"name": "Bus", "components": [{"kind": "Fielded", "ratio": 1e39}]})", "/objects/1/components/0/ratio",
       "expected a number within a float's range"},
      {R"({"name": "Bus", "components": [{"kind": "Fielded", "offset": [0, -1e39, 0]}]})",
       "/objects/1/components/0/offset", "within a float's range"},
      {R"({"name": "Bus", "components": [{"kind": "Fielded", "gear": 4294967296}]})", "/objects/1/components/0/gear",
       "found 4294967296"},
      {R"({"name": "Bus", "layer": 9999999999})", "/objects/1/layer", "found 9999999999"},
      {R"({"name": "Bus", "components": [{"kind": "Fielded", "follow": {"distance": true}}]})",
       "/objects/1/components/0/follow", ".distance: expected a number, found a boolean"},
      {R"({"name": "Bus", "components": [{"kind": "Fielded", "follow": {"distanse": 1}}]})",
       "/objects/1/components/0/follow", ".distanse: unknown field"},
      {R"({"name": "Bus", "components": [{"kind": "Fielded", "stops": ["Fine", 3]}]})", "/objects/1/components/0/stops",
       "[1]: expected an object path"},
      {R"({"name": "Bus", "components": [{"kind": "Fielded", "other": "Fine/Nothing"}]})",
       "/objects/1/components/0/other", "no object at \"Fine/Nothing\""},
      {R"({"name": "Bus", "components": [{"kind": "Fielded", "stops": ["Fine", "Nowhere"]}]})",
       "/objects/1/components/0/stops", "no object at \"Nowhere\""},
      {R"({"name": "Bus", "components": [{"kind": "Fielded", "probe": "Bus"}]})", "/objects/1/components/0/probe",
       "no component of the referenced kind on \"Bus\""},
      {R"({"name": "Bus", "components": [{"kind": "Fielded", "probe": "Fine:Fielded"}]})",
       "/objects/1/components/0/probe", "no component of the referenced kind on \"Fine:Fielded\""},
      {R"({"name": "Bus", "components": [{"kind": "Fielded", "secret": 3}]})", "/objects/1/components/0/secret",
       "Fielded.secret is run-time state and cannot be authored"},
      {R"({"name": "Bus", "components": [{"kind": "Probe", "enabled": 1}]})", "/objects/1/components/0/enabled",
       "expected true or false"},
      {R"({"name": "Bus", "components": ["Probe"]})", "/objects/1/components/0", "expected {\"kind\""},
      {R"({"name": "Bus", "components": {"kind": "Probe"}})", "/objects/1/components", "expected an array"},
      {R"({"name": "Bus", "colour": "red"})", "/objects/1/colour", "unknown object key"},
      {R"({"tag": "Player"})", "/objects/1/name", "expected the object's name"},
      {R"({"name": "Bus", "children": [{"name": "Wheel"}, {}]})", "/objects/1/children/1/name",
       "expected the object's name"},
      {R"({"name": "Bus", "children": {"name": "Wheel"}})", "/objects/1/children", "expected an array of objects"},
      {R"({"name": "Bus", "position": "here"})", "/objects/1/position", "expected an array of 3 numbers"},
      {R"({"name": "Bus", "active": 1})", "/objects/1/active", "expected true or false"},
      {R"(3)", "/objects/1", "expected an object, found an integer"},
      {R"({"name": "Bus", "components": [{"kind": "Button", "onClick": ["Fine:Probe.Nope"]}]})",
       "/objects/1/components/0/onClick", "[0]: Probe has no operation \"Nope\""},
      {R"({"name": "Bus", "components": [{"kind": "Button", "onClick": ["Nowhere:Probe.Ping"]}]})",
       "/objects/1/components/0/onClick", "no object at \"Nowhere\""},
      // Prefabs
      {R"({"prefab": "../outside.json"})", "/objects/1/prefab", "leaves the scenes folder"},
      {R"({"prefab": "prefabs/../../outside.json"})", "/objects/1/prefab", "leaves the scenes folder"},
      {R"({"prefab": "/etc/hostname"})", "/objects/1/prefab", "must be relative to the scenes folder"},
      {R"({"prefab": "prefabs/Nope.json"})", "/objects/1/prefab", "cannot be read"},
      {R"({"prefab": "prefabs/Broken.json"})", "/objects/1/prefab", "not valid JSON"},
      {R"({"prefab": "prefabs/Loop.json"})", "/objects/1/prefab", "prefabs nest too deeply"},
      {R"({"prefab": 3})", "/objects/1/prefab", "expected a prefab path"},
      {R"({"prefab": "prefabs/Stop.json", "components": [{"kind": 3}]})", "/objects/1/components/0/kind",
       "expected the component's kind, a string"},
      {R"({"prefab": "prefabs/Stop.json", "components": [7]})", "/objects/1/components/0", "expected {\"kind\""},
      {R"({"prefab": "prefabs/Stop.json", "children": {"name": "X"}})", "/objects/1/children",
       "expected an array of objects"},
      {R"({"prefab": "prefabs/Odd.json", "overrides": {"Sign:Fielded.number": 1}})", "/objects/1/children/0/name",
       "expected the object's name"},
      {R"({"prefab": "prefabs/Stop.json", "overrides": {"Kerb:Fielded.number": 1}})",
       "/objects/1/overrides/Kerb:Fielded.number", "no such child in the prefab"},
      {R"({"prefab": "prefabs/Stop.json", "overrides": {"Sign:Probe.label": "x"}})",
       "/objects/1/overrides/Sign:Probe.label", "the prefab object has no Probe"},
      {R"({"prefab": "prefabs/Stop.json", "overrides": {"Sign.number": 1}})", "/objects/1/overrides/Sign.number",
       "expected a key \"Child/Path:Kind.field\""},
      {R"({"prefab": "prefabs/Stop.json", "overrides": {"Sign:Fielded.numbr": 1}})",
       "/objects/1/children/0/components/0/numbr", "Fielded has no field \"numbr\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad);
    // The journal is shared by all the cases, so it is emptied here; a leftover entry would be
    // blamed on the wrong case.
    journal().clear();
    const std::string doc =
        std::string(R"({"objects": [{"name": "Fine", "components": [{"kind": "Probe", "label": "fine"}]}, )") + c.bad +
        "]}";
    EXPECT_TRUE(ctx.adopt(doc, "Depot.json").empty());
    const std::string head = std::string("Depot.json: at ") + c.where + ": ";
    // rfind with position 0 can match only at the very start, so this is a "starts with" check;
    // any other outcome yields npos.
    EXPECT_EQ(ctx.error().rfind(head, 0), 0u) << ctx.error();
    EXPECT_NE(ctx.error().find(c.what), std::string::npos) << ctx.error();
    EXPECT_EQ(ctx.error().find('\n'), std::string::npos) << "one line";
    EXPECT_TRUE(journal().empty()) << "a component of the refused file was started";
    // Counts the good first object as well: a refused file must leave nothing behind, not merely
    // lack its bad part.
    EXPECT_EQ(ctx.world().objectCount(), 0u) << "objects of the refused file stayed behind";
  }
}

TEST_F(SceneLoaderTest, ADocumentThatIsNotASceneIsRefused) {
  struct Case {
    const char* doc;
    const char* what;
  };
  // The columns are exact. A number too big is placed at its first character: in the sixth
  // document 45 characters precede 1e+814, so column 46. A syntax error is placed one past the
  // offending character: x is the 40th character and the message says 41.
  const Case cases[] = {
      {R"({"objects": [{"name": "Bus"})", "Depot.json: not valid JSON"},
      {"", "Depot.json: not valid JSON"},
      {R"({"things": []})", "Depot.json: at /: expected {\"objects\": [...]}"},
      {R"([{"name": "Bus"}])", "Depot.json: at /: expected {\"objects\": [...]}"},
      {R"({"objects": {"name": "Bus"}})", "Depot.json: at /: expected {\"objects\": [...]}"},
      // Too big for a double: named by where it is, not an abort.
      {R"({"objects": [{"name": "Bus", "position": [0, 1e+814, 0]}]})",
       "Depot.json: not valid JSON at line 1, column 46 (/objects/0/position/1): a number too big to hold: 1e+814"},
      {"{\"objects\": [\n  {\"name\": \"Bus\", \"components\": [{\"kind\": \"Probe\", \"speed\": -1e400}]}]}",
       "Depot.json: not valid JSON at line 2, column 61 (/objects/0/components/0/speed): a number too big"},
      {R"({"objects": [{"name": "Bus"}, {"name": x}]})",
       "Depot.json: not valid JSON at line 1, column 41 (/objects/1/name)"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ctx.adopt(c.doc, "Depot.json").empty());
    EXPECT_EQ(ctx.error().rfind(c.what, 0), 0u) << ctx.error();
  }
}

// Feeds the loader input that could exhaust the stack or flood the log, and asks for a short
// message that still says what was wrong.
TEST_F(SceneLoaderTest, DeepNestingAndHugeJunkGetAShortMessageAndNeverTheStack) {
  // An object inside an object inside ...: `levels` objects deep.
  const auto nested = [](int levels) {
    // Each level opens an object and an array, so the JSON depth is twice the levels plus two for
    // the outer document: 60 levels make 122, 10000 levels make 20002.
    std::string doc = R"({"objects": [)";
    for (int i = 0; i < levels; ++i) doc += R"({"name": "N", "children": [)";
    for (int i = 0; i < levels; ++i) doc += "]}";
    return doc + "]}";
  };
  struct Case {
    const char* what;
    std::string doc;
    const char* says;
  };
  // The first two cases meet different limits. 20002 is past the 200 allowed for raw JSON nesting;
  // 122 is within it, so those 60 levels get as far as the separate limit of 50 levels of
  // children.
  const Case cases[] = {
      {"10,000 levels of children", nested(10000), "nested deeper than 200 levels"},
      {"children below the object limit but past it", nested(60), "objects nest deeper than 50 levels of children"},
      {"a megabyte of junk", std::string(1 << 20, 'j'), "not valid JSON at line 1, column 2 (/): syntax error"},
      {"an unterminated megabyte string", R"({"objects": [{"name": ")" + std::string(1 << 20, 's'),
       "not valid JSON at line 1"},
      {"a megabyte kind name",
       R"({"objects": [{"name": "N", "components": [{"kind": ")" + std::string(1 << 20, 'k') + R"("}]}]})",
       "unknown component kind"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(ctx.adopt(c.doc, "Depot.json").empty());
    // The error is cut to 2000 characters for printing, since a message that wrongly quoted its
    // input would dump a megabyte into the test output.
    EXPECT_NE(ctx.error().find(c.says), std::string::npos) << ctx.error().substr(0, 2000);
    EXPECT_LT(ctx.error().size(), 600u) << ctx.error().substr(0, 2000);
  }
  // The counterpart that must load: 40 levels stay under both limits, so the refusals above do not
  // come from nesting as such.
  EXPECT_EQ(ctx.adopt(nested(40), "Depot.json").size(), 1u) << ctx.error();
}

// Tries to reach a scene outside the folder by "..", by absolute path, by a linked file and by a
// linked folder, first with the loader alone and then through the catalogue.
TEST_F(SceneLoaderTest, SceneFilesAreKeptInsideTheScenesFolderAsPrefabsAre) {
  namespace fs = std::filesystem;
  // The outside folder is a sibling whose name begins with the scenes folder's full name.
  // Comparing the paths as plain text prefixes would take it for a part of the scenes folder.
  const fs::path outside = ctx.scenesDir().parent_path() / (ctx.scenesDir().filename().string() + "-outside");
  fs::create_directories(outside);
  // The outside file is a valid scene, so if the path check let it through it would load, and the
  // object "Stranger" would give that away.
  std::ofstream(outside / "X.json") << R"({"objects": [{"name": "Stranger"}]})";
  fs::create_symlink(outside / "X.json", ctx.scenesDir() / "Linked.json");
  fs::create_directories(ctx.scenesDir() / "sub");
  // "sub/far/X" has no ".." and looks as if it stays inside; that it leads elsewhere shows only
  // once the link is resolved.
  fs::create_symlink(outside, ctx.scenesDir() / "sub" / "far");
  ctx.write("Inside.json", R"({"objects": [{"name": "Local"}]})");
  engine::SceneLoader loader(ctx.world());
  struct Case {
    std::string name;
    const char* says;  // "" = loads
  };
  // No ".json" here, because the loader is given scene names and adds the extension itself, as
  // "Inside" for Inside.json shows.
  const std::string outsideName = "../" + outside.filename().string() + "/X";
  const Case cases[] = {
      {"Inside", ""},
      {"sub/../Inside", ""},
      {"Linked", "leaves the scenes folder"},  // a link to a file elsewhere
      {"sub/far/X", "leaves the scenes folder"},
      {outsideName, "leaves the scenes folder"},  // a catalogue entry "../outside/X"
      {(outside / "X").string(), "must be relative to the scenes folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty `says` marks a case that must load, and "sub/../Inside" is one: ".." is allowed as
    // long as the resolved path stays in the folder.
    if (*c.says == 0) {
      std::vector<engine::SceneObject*> roots;
      EXPECT_NO_THROW(roots = loader.loadScene(c.name));
      EXPECT_EQ(roots.size(), 1u);
      // These roots came straight from the loader and were not adopted by the world, so they are
      // handed back here before the next case.
      ctx.world().discardDetached(roots);
      continue;
    }
    try {
      loader.loadScene(c.name);
      ADD_FAILURE() << "loaded";
    } catch (const engine::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // Through the catalogue, as the game loads scenes: refused, and the scene stays.
  ASSERT_TRUE(ctx.loadScene("Depot", R"({"objects": [{"name": "Fine"}]})"));
  // Written directly because ctx.loadScene() would first write a scene file at this very path,
  // outside the folder.
  std::ofstream(ctx.scenesDir() / "build.json") << R"({"scenes": ["Depot", ")" + outsideName + R"("]})";
  ASSERT_TRUE(ctx.world().loadCatalogue());
  // The request itself succeeds, since the name is in the catalogue. The refusal comes in the next
  // frame, when the file is about to be opened.
  ASSERT_TRUE(ctx.world().LoadScene(outsideName));
  ctx.frames();
  EXPECT_EQ(ctx.world().sceneName(), "Depot");
  EXPECT_NE(ctx.world().lastSceneError().find("leaves the scenes folder"), std::string::npos)
      << ctx.world().lastSceneError();
  EXPECT_EQ(ctx.world().countNamed("Stranger"), 0u);
  // The folder lies beside the context's own one, so the context's destructor does not remove it.
  fs::remove_all(outside);
}

TEST_F(SceneLoaderTest, OnlyRegularFilesAreReadAPipeOrAFolderIsRefusedAtOnce) {
  namespace fs = std::filesystem;
  // A FIFO with no writer would block the read for ever: the alarm fails the test instead.
  alarm(20);
  ASSERT_EQ(mkfifo((ctx.scenesDir() / "Pipe.json").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((ctx.scenesDir() / "prefabs" / "Pipe.json").c_str(), 0600), 0);
  fs::create_directories(ctx.scenesDir() / "Folder.json");
  ctx.write("UsesPipe.json", R"({"objects": [{"prefab": "prefabs/Pipe.json"}]})");
  engine::SceneLoader loader(ctx.world());
  struct Case {
    const char* name;
    const char* says;
  };
  const Case cases[] = {
      {"Pipe", "Pipe.json: is not a regular file"},
      {"UsesPipe", "prefabs/Pipe.json: is not a regular file"},
      {"Folder", "Folder.json: is a folder, not a file"},
      {"Missing", "Missing.json: cannot be read (No such file or directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      loader.loadScene(c.name);
      ADD_FAILURE() << "loaded";
    } catch (const engine::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // The catalogue too.
  fs::remove(ctx.scenesDir() / "build.json");
  ASSERT_EQ(mkfifo((ctx.scenesDir() / "build.json").c_str(), 0600), 0);
  EXPECT_FALSE(ctx.world().loadCatalogue());
  alarm(0);
}

// The refused scene goes through the world's own loading this time, so the message starts with the
// file name Broken.json, and the objects of the previous scene must still be there.
TEST_F(SceneLoaderTest, ASceneThatFailsToLoadIsNotStarted) {
  ASSERT_TRUE(ctx.loadScene("Depot", R"({"objects": [{"name": "Fine"}]})"));
  EXPECT_FALSE(ctx.loadScene("Broken", R"({"objects": [{"name": "Bus", "components": [{"kind": "Fielded",
    "number": 4294967298}]}]})"));
  EXPECT_EQ(ctx.world().sceneName(), "Depot");
  EXPECT_NE(ctx.world().lastSceneError().find("Broken.json: at /objects/0/components/0/number"), std::string::npos)
      << ctx.world().lastSceneError();
  EXPECT_NO_THROW(ctx.object("Fine"));
}

TEST_F(SceneLoaderTest, PrefabsTakeOverridesAndExtraComponentsPerInstance) {
  // The first instance changes the prefab in three ways: its own name and position, components
  // merged by kind, and overrides by path. In ":Probe.label" the child path is empty, which
  // addresses the prefab's root.
  const auto roots = ctx.adopt(R"({"objects": [
    {"prefab": "prefabs/Stop.json", "name": "Stop2", "position": [5, 0, 0],
     "components": [{"kind": "Probe", "speed": 3}, {"kind": "Fielded", "number": 9}],
     "children": [{"name": "Extra"}],
     "overrides": {"Sign:Fielded.number": 7, "Shelter/Bench:Fielded.words": "Bench", ":Probe.label": "over"}},
    {"prefab": "prefabs/Stop.json"}]})");
  ASSERT_EQ(roots.size(), 2u) << ctx.error();
  const engine::SceneObject& stop2 = ctx.object("Stop2");
  EXPECT_EQ(stop2.transform().localPosition, engine::Vec3(5, 0, 0));
  // The prefab's Probe takes the instance's speed and stays one component; Fielded is new on the
  // root and makes the second.
  ASSERT_EQ(stop2.components().size(), 2u) << "a component of the prefab's kind is merged, not doubled";
  const auto& probe = ctx.component<Probe>("Stop2");
  EXPECT_EQ(probe.label, "over");
  EXPECT_FLOAT_EQ(probe.speed, 3);
  EXPECT_EQ(ctx.component<Fielded>("Stop2").number, 9);
  EXPECT_EQ(ctx.component<Fielded>("Stop2/Sign").number, 7);
  // Only the number was overridden, so the sibling field keeps the prefab's text.
  EXPECT_EQ(ctx.component<Fielded>("Stop2/Sign").words, "Stop");
  EXPECT_EQ(ctx.component<Fielded>("Stop2/Shelter/Bench").words, "Bench");
  // "#2" picks a child by zero-based position: Sign is 0, Shelter is 1, and the instance's extra
  // child is appended after them.
  EXPECT_EQ(ctx.object("Stop2/#2").name, "Extra");

  // The plain instance keeps the prefab as written.
  EXPECT_EQ(ctx.component<Probe>("Stop").label, "stop");
  EXPECT_FLOAT_EQ(ctx.component<Probe>("Stop").speed, 1);
  EXPECT_EQ(ctx.component<Fielded>("Stop/Sign").number, 1);
  // Two children, not three: the first instance's changes must be made on a copy, or Extra would
  // turn up here as well.
  EXPECT_EQ(ctx.object("Stop").transform().childCount(), 2u);
}

TEST_F(SceneLoaderTest, APrefabsOwnReferencesPointIntoTheSameInstanceWhereverItIsPlaced) {
  // Paths inside a prefab count from the prefab's own root, and "." is that root itself.
  ctx.write("prefabs/Kiosk.json", R"({"name": "Kiosk",
    "components": [{"kind": "Fielded", "other": "Till", "probe": "Till:Probe", "follow": {"target": "."}}],
    "children": [{"name": "Till", "components": [{"kind": "Probe", "label": "till"}]}]})");
  // The bare "Till" at the scene root is a decoy. Looking the prefab's references up from the
  // scene root would find it instead of the instance's own child.
  const auto roots = ctx.adopt(R"({"objects": [
    {"prefab": "prefabs/Kiosk.json", "name": "K1"},
    {"name": "Street", "children": [{"prefab": "prefabs/Kiosk.json", "name": "K2"}]},
    {"name": "Till"}]})");
  ASSERT_EQ(roots.size(), 3u) << ctx.error();
  // The third placement is made at run time from a bare asset name, and its references must
  // resolve by the same rule as in a loaded scene.
  engine::SceneObject* made = ctx.world().Instantiate("Kiosk");
  ASSERT_NE(made, nullptr) << ctx.errors().front();
  for (const char* path : {"K1", "Street/K2", "Kiosk"}) {
    SCOPED_TRACE(path);
    const auto& f = ctx.component<Fielded>(path);
    engine::SceneObject* till = &ctx.object(std::string(path) + "/Till");
    EXPECT_EQ(f.other.get(), till);
    EXPECT_EQ(f.probe.object(), till);
    EXPECT_EQ(f.follow.target.get(), &ctx.object(path).transform());
  }
}

}  // namespace
}  // namespace enginetest
