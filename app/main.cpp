#include <cstdio>

#include "app/Options.h"

int main(int argc, char** argv) {
  app::Options opts;
  std::string error;
  if (!app::parseOptions(argc, argv, opts, error)) {
    std::fprintf(stderr, "busgame: %s\n%s", error.c_str(), app::usage().c_str());
    return 2;
  }
  if (opts.help) {
    std::printf("%s", app::usage().c_str());
    return 0;
  }
  return 0;
}
