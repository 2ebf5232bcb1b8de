#pragma once

namespace engine {

struct Time {
  float deltaTime = 0;  // scaled; the fixed step while physics steps run
  float unscaledDeltaTime = 0;
  double time = 0;          // scaled seconds since start
  double unscaledTime = 0;  // real seconds since start
  double realtimeSinceStartup = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  long long frameCount = 0;
  bool inFixedStep = false;
};

}  // namespace engine
