#pragma once
// Developer aids. `gui` draws a DAY/NIGHT button that swaps the sky and dims the sun;
// `TestScript` reveals an object from a control. Neither is placed in a shipped scene.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RegistryFwd.h"

namespace game {

// A sky "material": the colours the scene's Sky takes when it is installed.
struct SkyMaterial {
  engine::Color top{0.25f, 0.45f, 0.8f, 1};
  engine::Color bottom{0.75f, 0.85f, 0.95f, 1};
  engine::Color fogColor{0.75f, 0.82f, 0.9f, 1};
  float fogDensity = 0.004f;
  float ambientIntensity = 0.45f;
  static void describe(engine::Fields<SkyMaterial>& f);
};

class gui : public engine::Component {
 public:
  SkyMaterial mat;   // installed by the DAY button
  SkyMaterial mat1;  // installed by the NIGHT button
  std::string name = "DAY";

  void OnGUI() override;
  static void describe(engine::Kind<gui>& k);
};

class TestScript : public engine::Component {
 public:
  engine::ObjectRef path;

  void buttonClicked();
  static void describe(engine::Kind<TestScript>& k);
};

}  // namespace game
