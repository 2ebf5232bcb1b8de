#include "engine/Looks.h"

#include <algorithm>

#include "engine/Registry.h"
#include "engine/World.h"

namespace engine {

const std::vector<std::string>& MeshName::known() {
  static const std::vector<std::string> names = {"box",   "cylinder", "sphere", "capsule",      "plane",
                                                 "bus",   "citybus",  "coach",  "doubledecker", "articulatedbus",
                                                 "wheel", "person"};
  return names;
}

Json Codec<MeshName>::write(const MeshName& v) { return v.value; }

void Codec<MeshName>::read(MeshName& v, const Json& j, ReadContext&) {
  if (!j.is_string()) fieldTypeError(expected, j);
  const std::string name = j.get<std::string>();
  const auto& known = MeshName::known();
  if (std::find(known.begin(), known.end(), name) == known.end())
    throw FieldError("unknown mesh \"" + name +
                     "\"; the meshes are box, cylinder, sphere, capsule, plane, bus, citybus, articulatedbus, coach, "
                     "doubledecker, wheel and person");
  v.value = name;
}

void Material::describe(Fields<Material>& f) {
  f.field("color", &Material::color)
      .field("transparent", &Material::transparent)
      .field("emission", &Material::emission);
}

void Camera::describe(Kind<Camera>& k) {
  k.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("depth", &Camera::depth);
}

void MeshRenderer::describe(Kind<MeshRenderer>& k) {
  k.field("mesh", &MeshRenderer::mesh).field("materials", &MeshRenderer::materials);
}

void Light::describe(Kind<Light>& k) { k.field("color", &Light::color).field("intensity", &Light::intensity); }

void LensFlare::describe(Kind<LensFlare>& k) {
  k.field("brightness", &LensFlare::brightness).field("color", &LensFlare::color);
}

void Sky::describe(Kind<Sky>& k) {
  k.field("top", &Sky::top)
      .field("bottom", &Sky::bottom)
      .field("fogColor", &Sky::fogColor)
      .field("fogDensity", &Sky::fogDensity)
      .field("ambientIntensity", &Sky::ambientIntensity);
}

namespace render {

Camera* activeCamera(const World& world) {
  Camera* best = nullptr;
  for (Camera* c : world.findObjectsOfType<Camera>()) {
    if (!c->enabled()) continue;
    if (best == nullptr || c->depth > best->depth) {
      best = c;
      continue;
    }
    // On equal depth the tagged main camera keeps its place; otherwise the later camera wins,
    // which is the one a game activates to switch views.
    if (c->depth == best->depth &&
        (c->gameObject().CompareTag("MainCamera") || !best->gameObject().CompareTag("MainCamera")))
      best = c;
  }
  return best;
}

Light* sun(const World& world) {
  for (Light* l : world.findObjectsOfType<Light>())
    if (l->enabled()) return l;
  return nullptr;
}

Sky* sky(const World& world) {
  for (Sky* s : world.findObjectsOfType<Sky>())
    if (s->enabled()) return s;
  return nullptr;
}

}  // namespace render

}  // namespace engine
