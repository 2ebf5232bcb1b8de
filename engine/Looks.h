#pragma once
// What a scene says about how it looks. The front end (frontend/) draws from these; the
// headless runner keeps them as plain data so that game code can change them alike.
//
// Camera       fieldOfView   vertical, degrees (60)
//              nearClipPlane metres (0.3)
//              farClipPlane  metres (1000)
//              depth         the active enabled camera with the highest depth is drawn;
//                            on a tie the one tagged "MainCamera" wins, then the later one.
//                            Cameras switch by activating and deactivating their objects.
// MeshRenderer mesh          "box" (1 m cube), "cylinder" (radius 0.5, height 2, along Y),
//                            "sphere" (radius 0.5), "capsule" (radius 0.5, height 2),
//                            "plane" (10 x 10 m on XZ, facing +Y) or "bus" (10 m long on Z,
//                            2.5 m wide, 3.1 m high, standing on y = 0); the four garage
//                            buses "citybus", "articulatedbus" (12.4 m), "coach" and
//                            "doubledecker" (4.4 m high), front to +Z, without wheels;
//                            "wheel" (radius 0.5 along X, its hub on the +X face);
//                            "person" (1.75 m tall, facing +Z, standing on y = 0; its legs
//                            swing as it moves)
//              materials     [{"color": [r,g,b,a], "transparent": false, "emission": 0}, ...]:
//                            material i paints part i of the mesh; emission 0..1 makes it
//                            glow whatever the light (lamps). Primitives have one part; the bus
//                            has four: 0 body, 1 windows, 2 wheels, 3 lamps; the garage buses
//                            seven: 0 paint, 1 glass, 2 trim, 3 headlamps, 4 tail lamps,
//                            5 accent, 6 destination sign; the wheel two: tyre, hub; the person four: 0 clothes, 1
//                            skin, 2 left leg, 3 right leg. Parts without a material keep the mesh's own colour. Game
//                            code may swap the whole list at run time (a see-through list while the camera is inside).
// Light        color, intensity (1): the sun, a directional light shining along the
//              object's forward (+Z). The first active enabled one lights the scene.
// LensFlare    brightness (1), color: a glow where its object is seen (for an object with a
//              Light: in the sky, where the sun is). Disabling the component hides it.
// Sky          top, bottom: the sky gradient from the zenith down to the horizon and below;
//              fogColor, fogDensity (per metre; 0 = no fog); ambientIntensity (0.45): how
//              much of the sky colour lights surfaces that the sun does not reach.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace engine {

class World;

// The meshes the front end knows how to build.
struct MeshName {
  std::string value = "box";
  bool operator==(const MeshName&) const = default;
  static const std::vector<std::string>& known();
};

template <>
struct Codec<MeshName> {
  static constexpr const char* expected =
      "a mesh name: box, cylinder, sphere, capsule, plane, bus, citybus, articulatedbus, coach, doubledecker, wheel or "
      "person";
  static void read(MeshName& v, const Json& j, ReadContext& ctx);
  static Json write(const MeshName& v);
};

struct Material {
  Color color{0.8f, 0.8f, 0.8f, 1};
  bool transparent = false;
  float emission = 0;
  bool operator==(const Material&) const = default;
  static void describe(Fields<Material>& f);
};

class Camera : public Component {
 public:
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;
  static void describe(Kind<Camera>& k);
};

class MeshRenderer : public Component {
 public:
  MeshName mesh;
  std::vector<Material> materials;
  static void describe(Kind<MeshRenderer>& k);
};

class Light : public Component {
 public:
  Color color{1, 0.96f, 0.88f, 1};
  float intensity = 1;
  static void describe(Kind<Light>& k);
};

class LensFlare : public Component {
 public:
  float brightness = 1;
  Color color{1, 0.95f, 0.8f, 1};
  static void describe(Kind<LensFlare>& k);
};

class Sky : public Component {
 public:
  Color top{0.25f, 0.45f, 0.8f, 1};
  Color bottom{0.75f, 0.85f, 0.95f, 1};
  Color fogColor{0.75f, 0.82f, 0.9f, 1};
  float fogDensity = 0.004f;
  float ambientIntensity = 0.45f;
  static void describe(Kind<Sky>& k);
};

namespace render {
// The camera the player sees this frame (null when no camera is active and enabled).
Camera* activeCamera(const World& world);
// The scene's sun and sky settings, or null when the scene has none.
Light* sun(const World& world);
Sky* sky(const World& world);
}  // namespace render

}  // namespace engine
