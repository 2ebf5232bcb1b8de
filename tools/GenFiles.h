// What every generator does with its files: read its inputs, and either write what it made or,
// with --check, say which committed file is no longer what it would make (CTest runs that).
#pragma once

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace gen {

// The whole file; empty when it cannot be read, so that a missing output reads as stale.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An input the generator cannot do without.
inline std::string readInput(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

using Files = std::vector<std::pair<std::string, std::string>>;

// 0 when every file is (now) as made; 1 when --check found one stale; `writeError` when one
// could not be written. `rerun` is the command that brings them up to date.
inline int writeOrCheck(bool check, const Files& files, const std::string& from, const std::string& rerun,
                        const std::string& tool, int writeError) {
  int status = 0;
  for (const auto& [path, content] : files) {
    if (check) {
      if (readFile(path) != content) {
        std::cerr << path << " is not what " << from << " makes now; run: " << rerun << "\n";
        status = 1;
      }
      continue;
    }
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out) {
      std::cerr << tool << ": cannot write " << path << "\n";
      status = writeError;
    }
  }
  return status;
}

}  // namespace gen
