#include "frontend/Assets.h"

#include <cctype>
#include <filesystem>

namespace frontend {

bool safeAssetName(const std::string& name) {
  if (name.empty() || name.size() > 200 || name.front() == '/' || name.back() == '/') return false;
  for (char ch : name) {
    const auto u = static_cast<unsigned char>(ch);
    if (!std::isalnum(u) && ch != ' ' && ch != '_' && ch != '-' && ch != '.' && ch != '/') return false;
  }
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string seg = name.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> findAsset(const std::string& dir, const std::string& name,
                                     const std::vector<std::string>& extensions) {
  namespace fs = std::filesystem;
  if (dir.empty() || !safeAssetName(name)) return std::nullopt;
  for (const auto& ext : extensions) {
    const fs::path p = fs::path(dir) / (name + ext);
    std::error_code ec;
    // A link inside the folder could still point out of it.
    const fs::path real = fs::weakly_canonical(p, ec);
    const fs::path base = fs::weakly_canonical(fs::path(dir), ec);
    if (ec) continue;
    const auto rel = real.lexically_relative(base);
    if (rel.empty() || *rel.begin() == "..") continue;
    if (fs::is_regular_file(real, ec)) return real.string();
  }
  return std::nullopt;
}

}  // namespace frontend
