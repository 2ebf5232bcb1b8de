// A frame draws the scenery in as few calls as it can, but each call with one program: a run
// of land that ran on into the water would lose the water's ripples, or give the land's walls
// the ripples' cost. A block drawn in part ends its call: the next block's triangles do not
// follow on from its shortened range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/StaticMeshRenderer.h"

namespace {

using frontend::BlockInView;
using frontend::BlockRun;

// Blocks written as letters: L land in view, W water in view, '.' out of view, l land drawn
// only in part (its tiny far triangles left out); the distance of each is its position,
// counted from the far end so that the nearest is the last.
std::vector<BlockInView> blocks(const std::string& letters) {
  std::vector<BlockInView> out;
  for (std::size_t i = 0; i < letters.size(); ++i)
    out.push_back({letters[i] != '.', letters[i] == 'W', static_cast<float>(letters.size() - i), letters[i] != 'l'});
  return out;
}

// Runs written back as "from-to:L@distance", space-separated.
std::string runs(const std::vector<BlockRun>& rs) {
  std::string out;
  for (const BlockRun& r : rs)
    out += (out.empty() ? "" : " ") + std::to_string(r.from) + "-" + std::to_string(r.to) + ":" +
           (r.water ? "W" : "L") + "@" + std::to_string(static_cast<int>(r.distance));
  return out;
}

TEST(StaticMeshRuns, NeighboursInViewShareACallThatOneProgramDraws) {
  struct Case {
    const char* what;
    const char* blocks;
    const char* runs;
  };
  const Case cases[] = {
      {"all in view, one call at the nearest", "LLL", "0-3:L@1"},
      {"a block out of view splits the run", "LL.L", "0-2:L@3 3-4:L@1"},
      {"land that meets water is two calls", "LLWW", "0-2:L@3 2-4:W@1"},
      {"land, water, land again", "LWL", "0-1:L@3 1-2:W@2 2-3:L@1"},
      {"nothing in view, no call", "...", ""},
      {"only the water", "..W", "2-3:W@1"},
      {"none at all", "", ""},
      {"a block drawn in part ends its run", "LlL", "0-2:L@2 2-3:L@1"},
      {"blocks drawn in part each a call", "ll", "0-1:L@2 1-2:L@1"},
  };
  for (const Case& c : cases) EXPECT_EQ(runs(frontend::blockRuns(blocks(c.blocks))), c.runs) << c.what;
}

}  // namespace
