// The picture of the nearest walls may hide a box only when the real depth test would turn
// every pixel of it away: a wall in front hides what is wholly behind it, and nothing else.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "frontend/Occlusion.h"

namespace {

using engine::Mat4;
using engine::Vec3;

// A camera at the origin looking down -z, 90 degrees across, square.
Mat4 view() { return glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 1000.0f); }

// A wall across the view at depth `z`, from x0 to x1 and y0 to y1.
std::array<Vec3, 4> wall(float x0, float x1, float y0, float y1, float z) {
  return {Vec3{x0, y0, z}, Vec3{x1, y0, z}, Vec3{x1, y1, z}, Vec3{x0, y1, z}};
}

TEST(Occlusion, AWallHidesOnlyWhatIsWhollyBehindIt) {
  frontend::Occlusion o;
  o.begin(view());
  o.addQuad(view(), wall(-10, 10, -5, 5, -10));
  EXPECT_GT(o.covered(), 0);
  struct Case {
    const char* what;
    Vec3 lo, hi;
    bool hidden;
  } const cases[] = {
      {"a box behind the middle of the wall", {-2, -2, -30}, {2, 2, -20}, true},
      {"a box in front of the wall", {-2, -2, -8}, {2, 2, -6}, false},
      {"a box reaching through the wall", {-2, -2, -30}, {2, 2, -9}, false},
      {"a box behind the wall, standing above its top", {-2, 3, -30}, {2, 12, -20}, false},
      {"a box just past the wall's side", {9, -1, -12}, {12, 1, -11}, false},
      {"a box touching the wall from behind", {-2, -2, -12}, {2, 2, -10}, false},
      {"a box round the camera", {-1, -1, -1}, {1, 1, 1}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(o.hides(c.lo, c.hi), c.hidden) << c.what;
}

TEST(Occlusion, AGapBetweenWallsStaysOpen) {
  // Two walls side by side with an alley between them: a box seen down the alley is drawn,
  // however narrow the gap is against the picture's pixels.
  frontend::Occlusion o;
  o.begin(view());
  o.addQuad(view(), wall(-10, -0.05f, -5, 5, -10));
  o.addQuad(view(), wall(0.05f, 10, -5, 5, -10));
  EXPECT_FALSE(o.hides({-0.5f, -1, -40}, {0.5f, 1, -30}));
  EXPECT_TRUE(o.hides({-8, -1, -40}, {-3, 1, -30}));
}

TEST(Occlusion, QuadsThatCannotBeTrustedHideNothing) {
  const Vec3 lo{-2, -2, -30}, hi{2, 2, -20};
  struct Case {
    const char* what;
    std::array<Vec3, 4> quad;
  } const cases[] = {
      {"a wall reaching behind the camera", {Vec3{-10, -5, 5}, Vec3{10, -5, 5}, Vec3{10, 5, -10}, Vec3{-10, 5, -10}}},
      {"a bow-tie, corners out of order", {Vec3{-10, -5, -10}, Vec3{10, 5, -10}, Vec3{10, -5, -10}, Vec3{-10, 5, -10}}},
      {"a wall seen edge on", {Vec3{0, -5, -5}, Vec3{0, -5, -15}, Vec3{0, 5, -15}, Vec3{0, 5, -5}}},
  };
  for (const Case& c : cases) {
    frontend::Occlusion o;
    o.begin(view());
    o.addQuad(view(), c.quad);
    EXPECT_FALSE(o.hides(lo, hi)) << c.what;
  }
  // The same wall as a model placed by its matrix hides as the world one does.
  frontend::Occlusion o;
  o.begin(view());
  o.addQuad(view() * glm::translate(Mat4(1), Vec3(0, 0, -10)), wall(-10, 10, -5, 5, 0));
  EXPECT_TRUE(o.hides(lo, hi));
}

}  // namespace
