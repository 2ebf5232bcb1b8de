#pragma once
// UI textures by name from the scene's textures folder, loaded once.
#include <map>
#include <string>

namespace frontend {

struct Texture {
  unsigned id = 0;
  int width = 0;
  int height = 0;
};

class TextureCache {
 public:
  TextureCache() = default;
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Changing the folder forgets what was loaded from the old one.
  void setFolder(const std::string& dir);
  // The texture `name` (.png or .jpg), or null when there is none; a miss is remembered.
  const Texture* get(const std::string& name);

 private:
  void clear();
  std::string dir_;
  std::map<std::string, Texture> loaded_;  // id 0: not found
};

}  // namespace frontend
