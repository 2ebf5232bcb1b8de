#include "render/Textures.h"

#include <stb_image.h>

#include "engine/Log.h"
#include "render/Assets.h"
#include "render/Gl.h"

namespace frontend {

TextureCache::~TextureCache() { clear(); }

void TextureCache::clear() {
  for (auto& [name, t] : loaded_)
    if (t.id != 0) glDeleteTextures(1, &t.id);
  loaded_.clear();
}

// The same name can mean another file in a new folder, so everything goes, including remembered
// failures.
void TextureCache::setFolder(const std::string& dir) {
  if (dir == dir_) return;
  clear();
  dir_ = dir;
}

const Texture* TextureCache::get(const std::string& name) {
  if (name.empty()) return nullptr;
  auto it = loaded_.find(name);
  if (it == loaded_.end()) {
    Texture t;
    if (!safeAssetName(name)) {
      engine::Log::Warning("texture name \"" + name + "\" is not a plain name; refused");
    } else if (const auto file = findAsset(dir_, name, {".png", ".jpg", ""})) {
      int w = 0;
      int h = 0;
      int n = 0;
      unsigned char* px = stbi_load(file->c_str(), &w, &h, &n, 4);
      if (px == nullptr) {
        engine::Log::Warning("texture " + *file + " cannot be read: " + stbi_failure_reason());
      } else {
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        t.width = w;
        t.height = h;
        stbi_image_free(px);
      }
    }
    it = loaded_.emplace(name, t).first;
  }
  return it->second.id != 0 ? &it->second : nullptr;
}

}  // namespace frontend
