#pragma once
// A trigger volume between the camera and the bus: hurdles inside it are drawn see-through
// and get their own look back when they leave.
#include <vector>

#include "engine/Component.h"
#include "engine/Looks.h"
#include "engine/RegistryFwd.h"

namespace game {

class TransparentScript : public engine::Component {
 public:
  // The materials of the hurdle that entered last, and its see-through list.
  std::vector<engine::Material> mats;
  std::vector<engine::Material> transparent;
  engine::Material trans{{1, 1, 1, 0.35f}, true};
  std::vector<engine::ObjectRef> hurdlesTriggered;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  // The trigger callbacks by the object the other collider sits on.
  void entered(engine::SceneObject& other);
  void stayed(engine::SceneObject& other);
  void left(engine::SceneObject& other);
  void ResetMaterials();
  static void describe(engine::Kind<TransparentScript>& k);

 private:
  // Each hurdle's own materials from when it entered: with several hurdles inside at once,
  // each must get its own back, not the last one's.
  struct Original {
    engine::ObjectRef hurdle;
    std::vector<engine::Material> materials;
  };
  Original* originalOf(const engine::SceneObject& hurdle);
  std::vector<Original> originals_;
};

}  // namespace game
