#include "game/cameras/TransparentScript.h"

#include <algorithm>

#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/physics/Collider.h"

namespace game {

using engine::MeshRenderer;
using engine::SceneObject;

namespace {
bool isHurdle(const SceneObject& o) { return o.CompareTag("Hurdle"); }
// The look of a hurdle sits on its own object or one below it.
MeshRenderer* rendererOf(const SceneObject& o) { return o.GetComponentInChildren<MeshRenderer>(); }
}  // namespace

void TransparentScript::OnTriggerEnter(engine::Collider& other) { entered(other.gameObject()); }
void TransparentScript::OnTriggerStay(engine::Collider& other) { stayed(other.gameObject()); }
void TransparentScript::OnTriggerExit(engine::Collider& other) { left(other.gameObject()); }

TransparentScript::Original* TransparentScript::originalOf(const SceneObject& hurdle) {
  for (auto& o : originals_)
    if (o.hurdle.get() == &hurdle) return &o;
  return nullptr;
}

void TransparentScript::entered(SceneObject& other) {
  if (!isHurdle(other)) return;
  MeshRenderer* r = rendererOf(other);
  if (r == nullptr) return;
  // A second collider of a hurdle that is already see-through must not record the
  // see-through list as the hurdle's own look.
  const Original* known = originalOf(other);
  mats = known ? known->materials : r->materials;
  transparent.assign(mats.size(), engine::Material{});
  hurdlesTriggered.emplace_back(&other);
  if (!known) originals_.push_back({&other, r->materials});
}

void TransparentScript::stayed(SceneObject& other) {
  if (!isHurdle(other)) return;
  std::fill(transparent.begin(), transparent.end(), trans);
  const Original* own = originalOf(other);
  MeshRenderer* r = rendererOf(other);
  // A hurdle with no materials of its own has nothing to give back, so it is left alone.
  if (own == nullptr || own->materials.empty() || r == nullptr) return;
  r->materials.assign(own->materials.size(), trans);
}

void TransparentScript::left(SceneObject& other) {
  if (!isHurdle(other)) return;
  MeshRenderer* r = rendererOf(other);
  if (r == nullptr) return;
  if (const Original* own = originalOf(other)) r->materials = own->materials;
  std::erase_if(originals_, [&](const Original& o) { return !o.hurdle || o.hurdle.get() == &other; });
  std::erase_if(hurdlesTriggered, [&](const engine::ObjectRef& h) { return !h || h.get() == &other; });
}

void TransparentScript::ResetMaterials() {
  for (const auto& h : hurdlesTriggered) {
    SceneObject* o = h.get();
    if (o == nullptr) continue;
    MeshRenderer* r = rendererOf(*o);
    const Original* own = originalOf(*o);
    if (r != nullptr && own != nullptr) r->materials = own->materials;
  }
}

void TransparentScript::describe(engine::Kind<TransparentScript>& k) {
  using C = TransparentScript;
  k.field("mats", &C::mats)
      .field("transparent", &C::transparent)
      .field("trans", &C::trans)
      .field("hurdlesTriggered", &C::hurdlesTriggered)
      .op("ResetMaterials", &C::ResetMaterials);
}

}  // namespace game
