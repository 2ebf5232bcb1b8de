#include <gtest/gtest.h>

#include "engine/Looks.h"
#include "engine/World.h"
#include "frontend/Meshes.h"
#include "frontend/PersonFigure.h"

namespace {

using engine::Vec3;

// Back faces are culled, so a triangle wound the wrong way makes a hole in the mesh.
TEST(Meshes, EveryTriangleFacesOutOfItsSolid) {
  struct Case {
    const char* mesh;
    bool convex;  // normals point away from the middle
  };
  const Case cases[] = {{"box", true},    {"cylinder", true}, {"sphere", true}, {"capsule", true},
                        {"plane", false}, {"bus", false},     {"person", false}};
  for (const Case& c : cases) {
    const frontend::MeshData m = frontend::buildMesh(c.mesh);
    ASSERT_FALSE(m.parts.empty()) << c.mesh;
    ASSERT_EQ(m.indices.size() % 3, 0u) << c.mesh;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
      const auto& a = m.vertices[m.indices[t]];
      const auto& b = m.vertices[m.indices[t + 1]];
      const auto& d = m.vertices[m.indices[t + 2]];
      const Vec3 geometric = glm::normalize(glm::cross(b.position - a.position, d.position - a.position));
      ASSERT_NEAR(glm::length(a.normal), 1.0f, 1e-4f) << c.mesh;
      ASSERT_GT(glm::dot(geometric, a.normal), 0.999f) << c.mesh << " triangle " << t / 3;
      if (c.convex) {
        const Vec3 centroid = (a.position + b.position + d.position) / 3.0f;
        ASSERT_GT(glm::dot(a.normal, centroid), 0.0f) << c.mesh << " triangle " << t / 3 << " faces inwards";
      }
    }
  }
  EXPECT_GT(frontend::buildMesh("plane").vertices[0].normal.y, 0.99f) << "the plane faces up";
}

TEST(Meshes, ThePrimitivesHaveTheirDocumentedSizes) {
  struct Case {
    const char* mesh;
    Vec3 min, max;
  };
  const Case cases[] = {
      {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"plane", {-5, 0, -5}, {5, 0, 5}},
      // Ten metres of body plus the bumpers, standing on the ground, pointing along +Z.
      {"bus", {-1.275f, 0, -5.15f}, {1.275f, 3.1f, 5.15f}},
  };
  for (const Case& c : cases) {
    const auto m = frontend::buildMesh(c.mesh);
    Vec3 lo(1e9f);
    Vec3 hi(-1e9f);
    for (const auto& v : m.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(lo[i], c.min[i], 0.02f) << c.mesh << " axis " << i;
      EXPECT_NEAR(hi[i], c.max[i], 0.02f) << c.mesh << " axis " << i;
    }
  }
}

TEST(Meshes, TheBusHasBodyWindowsWheelsAndLampsInThatOrder) {
  const auto bus = frontend::buildMesh("bus");
  ASSERT_EQ(bus.parts.size(), 4u);
  std::uint32_t next = 0;
  for (const auto& p : bus.parts) {
    EXPECT_EQ(p.first, next) << "parts are contiguous";
    EXPECT_GT(p.count, 0u);
    next = p.first + p.count;
  }
  EXPECT_EQ(next, bus.indices.size());
  EXPECT_GT(bus.parts[0].color.r, bus.parts[2].color.r) << "a yellow body over black tyres";
  for (const auto& name : engine::MeshName::known()) EXPECT_FALSE(frontend::buildMesh(name).parts.empty()) << name;
  EXPECT_TRUE(frontend::buildMesh("teapot").parts.empty());
}

// The figure's legs swing while it covers ground, whatever moves it, and come to rest when it
// stops; a teleport is not a stride.
TEST(PersonFigure, LegsSwingOnlyWhileItWalks) {
  engine::World world;
  engine::SceneObject& figure = world.makeDetached("Walker");
  frontend::PersonGait gait;
  auto stride = [&](float step, int frames) {
    float widest = 0;
    for (int i = 0; i < frames; ++i) {
      figure.transform().setPosition(figure.transform().position() + Vec3(0, 0, step));
      widest = std::max(widest, std::abs(gait.swing(figure)));
    }
    return widest;
  };
  EXPECT_EQ(stride(0, 10), 0) << "standing";
  EXPECT_GT(stride(1.4f / 60, 60), 20) << "walking";
  stride(0, 30);
  EXPECT_EQ(stride(0, 1), 0) << "at rest again";
  EXPECT_EQ(stride(50, 1), 0) << "a teleport";
  // The legs turn about the hip, opposite ways; the rest of the figure does not.
  const engine::Mat4 still(1);
  EXPECT_EQ(frontend::PersonGait::partModel(still, 0, 30), still);
  const Vec3 foot(0, 0, 0);
  const Vec3 left = Vec3(frontend::PersonGait::partModel(still, 2, 30) * engine::Vec4(foot, 1));
  const Vec3 right = Vec3(frontend::PersonGait::partModel(still, 3, 30) * engine::Vec4(foot, 1));
  EXPECT_NEAR(left.z, -right.z, 1e-5f);
  EXPECT_GT(std::abs(left.z), 0.3f);
}

}  // namespace
