#include "game/scenery/gui.h"

#include <sstream>

#include "engine/Log.h"
#include "engine/Looks.h"
#include "engine/Registry.h"
#include "engine/World.h"

namespace game {

using engine::need;

namespace {
// Formats red, green and blue for the log; alpha is left out.
std::string colour(const engine::Color& c) {
  std::ostringstream s;
  s << "(" << c.r << ", " << c.g << ", " << c.b << ")";
  return s.str();
}
}  // namespace

void SkyMaterial::describe(engine::Fields<SkyMaterial>& f) {
  f.field("top", &SkyMaterial::top)
      .field("bottom", &SkyMaterial::bottom)
      .field("fogColor", &SkyMaterial::fogColor)
      .field("fogDensity", &SkyMaterial::fogDensity)
      .field("ambientIntensity", &SkyMaterial::ambientIntensity);
}

void gui::OnGUI() {
  if (!world().guiButton({10, 10, 150, 100}, name)) return;
  // Sky and sun are both looked up before the first write to either.
  engine::Sky& sky = need(engine::render::sky(world()), "a Sky in the scene");
  engine::Light& sun =
      need(need(Find("sun"), "the object named \"sun\"").GetComponent<engine::Light>(), "a Light on \"sun\"");
  // A label other than exactly "DAY" counts as night.
  const bool day = name == "DAY";
  const SkyMaterial installed = day ? mat : mat1;  // each press installs a copy of its own
  sky.top = installed.top;
  sky.bottom = installed.bottom;
  sky.fogColor = installed.fogColor;
  sky.fogDensity = installed.fogDensity;
  sky.ambientIntensity = installed.ambientIntensity;
  // Flipping the label makes the next press install the other sky.
  name = day ? "NIGHT" : "DAY";
  sun.intensity = day ? 0.1f : 0.0f;
  engine::Log::Info("sky material top " + colour(mat.top) + " bottom " + colour(mat.bottom));
}

void gui::describe(engine::Kind<gui>& k) {
  k.field("mat", &gui::mat).field("mat1", &gui::mat1).field("name", &gui::name);
}

// Further clicks change nothing, since the object is only ever activated here.
void TestScript::buttonClicked() { path->SetActive(true); }

void TestScript::describe(engine::Kind<TestScript>& k) {
  k.field("path", &TestScript::path).op("buttonClicked", &TestScript::buttonClicked);
}

}  // namespace game
