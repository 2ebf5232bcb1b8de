// The HUD's triangles are drawn in few batches: a batch may take a later run ahead of runs it
// does not touch, never past one it overlaps, or a caption would vanish under the panel drawn
// after it, or a dialog's dimming would miss a button.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "frontend/UIRenderer.h"

namespace {

using frontend::DrawRun;

DrawRun run(bool textured, float x0, float y0, float x1, float y1, float clipX1 = 1280) {
  DrawRun r;
  r.textured = textured;
  r.texture = textured ? 7 : 0;
  const float clip[4] = {0, 0, clipX1, 720};
  const float box[4] = {x0, y0, x1, y1};
  std::copy(clip, clip + 4, r.clip);
  std::copy(box, box + 4, r.box);
  return r;
}

TEST(HudBatches, JoinWhatDoesNotOverlapAndKeepTheOrderWhereItDoes) {
  using Batches = std::vector<std::vector<unsigned>>;
  struct Case {
    const char* what;
    std::vector<DrawRun> runs;
    Batches batches;
  } cases[] = {
      {"two buttons, each with its caption: one fill batch, one text batch",
       {run(false, 0, 0, 90, 90), run(true, 10, 30, 80, 60), run(false, 100, 0, 190, 90), run(true, 110, 30, 180, 60)},
       {{0, 2}, {1, 3}}},
      {"a panel over a caption stays over it",
       {run(false, 0, 0, 90, 90), run(true, 10, 30, 80, 60), run(false, 0, 0, 400, 400)},
       {{0}, {1}, {2}}},
      {"boxes that only share an edge count as overlapping",
       {run(false, 0, 0, 90, 90), run(true, 90, 0, 120, 20), run(false, 120, 0, 200, 20)},
       {{0}, {1}, {2}}},
      {"another clip rectangle is another batch",
       {run(false, 0, 0, 90, 90), run(false, 100, 0, 190, 90, 640), run(false, 200, 0, 290, 90)},
       {{0, 2}, {1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(frontend::batchRuns(c.runs), c.batches) << c.what;
}

TEST(HudBatches, NeverSwapTwoRunsThatShareAPixel) {
  std::mt19937 rng(26);
  std::uniform_int_distribution<int> at(0, 40), size(1, 15), kind(0, 2);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<DrawRun> runs;
    for (int i = 0; i < 30; ++i) {
      const auto x = static_cast<float>(at(rng)), y = static_cast<float>(at(rng));
      const int k = kind(rng);
      runs.push_back(run(k == 1, x, y, x + static_cast<float>(size(rng)), y + static_cast<float>(size(rng)),
                         k == 2 ? 640.0f : 1280.0f));
    }
    const auto batches = frontend::batchRuns(runs);
    std::vector<int> position(runs.size(), -1);
    int n = 0;
    for (const auto& b : batches) {
      ASSERT_FALSE(b.empty());
      for (unsigned r : b) {
        ASSERT_EQ(position[r], -1) << "run " << r << " drawn twice";
        position[r] = n++;
        const DrawRun& head = runs[b.front()];
        EXPECT_EQ(runs[r].textured, head.textured);
        EXPECT_EQ(runs[r].clip[2], head.clip[2]);
      }
    }
    ASSERT_EQ(n, static_cast<int>(runs.size()));
    for (std::size_t i = 0; i < runs.size(); ++i)
      for (std::size_t j = i + 1; j < runs.size(); ++j) {
        const float* a = runs[i].box;
        const float* b = runs[j].box;
        if (a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3]) {
          EXPECT_LT(position[i], position[j]) << "trial " << trial << ": run " << j << " drawn before " << i;
        }
      }
    EXPECT_LT(batches.size(), runs.size()) << "trial " << trial << ": nothing was joined";
  }
}

}  // namespace
