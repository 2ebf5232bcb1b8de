#include "frontend/Textures.h"

#include <stb_image.h>

#include "engine/Log.h"
#include "frontend/Assets.h"
#include "frontend/Gl.h"
#include "sdk/AdNetwork.h"

namespace frontend {

namespace {
const std::string kAdPrefix = "sdk:native/";
}

TextureUploads TextureUploads::openGl() {
  TextureUploads g;
  g.upload = [](int w, int h, const unsigned char* rgba) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return static_cast<unsigned>(id);
  };
  g.release = [](unsigned id) {
    const GLuint name = id;
    glDeleteTextures(1, &name);
  };
  return g;
}

TextureCache::~TextureCache() { clear(); }

void TextureCache::forget(Entry& e) {
  if (e.tex.id != 0) gpu_.release(e.tex.id);
  e = {};
}

void TextureCache::clear() {
  for (auto& [name, e] : loaded_) forget(e);
  loaded_.clear();
}

void TextureCache::setFolder(const std::string& dir) {
  if (dir == dir_) return;
  clear();
  dir_ = dir;
}

const Texture* TextureCache::adTexture(const std::string& name) {
  auto img = adImages_ ? adImages_(name) : nullptr;
  auto it = loaded_.find(name);
  if (!img || img->width <= 0 || img->height <= 0 ||
      img->rgba.size() < static_cast<std::size_t>(img->width) * static_cast<std::size_t>(img->height) * 4) {
    // The ad is gone: its pictures go with it rather than pile up as ads come and go.
    if (it != loaded_.end()) {
      forget(it->second);
      loaded_.erase(it);
    }
    return nullptr;
  }
  if (it != loaded_.end() && it->second.from.lock() == img) return &it->second.tex;
  if (it == loaded_.end()) {
    // A new ad: the pictures of ads that are gone are never asked for again by name, so
    // they go now rather than pile up, one set for every ad of a long session.
    for (auto old = loaded_.begin(); old != loaded_.end();) {
      if (old->first.starts_with(kAdPrefix) && old->second.from.expired()) {
        forget(old->second);
        old = loaded_.erase(old);
      } else {
        ++old;
      }
    }
    it = loaded_.emplace(name, Entry{}).first;
  }
  Entry& e = it->second;
  forget(e);
  e.tex.id = gpu_.upload(img->width, img->height, img->rgba.data());
  e.tex.width = img->width;
  e.tex.height = img->height;
  e.from = img;
  return e.tex.id != 0 ? &e.tex : nullptr;
}

const Texture* TextureCache::get(const std::string& name) {
  if (name.empty()) return nullptr;
  if (name.starts_with(kAdPrefix)) return adTexture(name);
  auto it = loaded_.find(name);
  if (it == loaded_.end()) {
    Entry e;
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
        e.tex.id = gpu_.upload(w, h, px);
        e.tex.width = w;
        e.tex.height = h;
        stbi_image_free(px);
      }
    }
    it = loaded_.emplace(name, e).first;
  }
  return it->second.tex.id != 0 ? &it->second.tex : nullptr;
}

}  // namespace frontend
