#pragma once
// A hidden GL window for the drawing benchmarks; without a display the benchmark is skipped
// with the reason instead of failing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "frontend/GlWindow.h"

inline std::unique_ptr<frontend::GlWindow> openHidden(benchmark::State& state) {
  frontend::WindowSetup setup;
  setup.hidden = true;
  std::string error;
  auto w = frontend::GlWindow::open(setup, error);
  if (!w) state.SkipWithError(error.c_str());
  return w;
}
