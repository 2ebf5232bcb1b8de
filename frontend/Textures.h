#pragma once
// UI textures by name from the scene's textures folder, loaded once. Names starting
// "sdk:native/" are a native ad's pictures: their pixels come from the ad network.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace sdk {
struct GeneratedImage;
}

namespace frontend {

struct Texture {
  unsigned id = 0;
  int width = 0;
  int height = 0;
};

// Where the pixels go; OpenGL unless a test stands in for it.
struct TextureUploads {
  // RGBA rows from the top; returns the texture's name (0: failed).
  std::function<unsigned(int width, int height, const unsigned char* rgba)> upload;
  std::function<void(unsigned id)> release;
  static TextureUploads openGl();
};

// A native ad's picture by its texture name, or null when the network has none (any more).
using AdImageSource = std::function<std::shared_ptr<const sdk::GeneratedImage>(const std::string& name)>;

class TextureCache {
 public:
  explicit TextureCache(TextureUploads gpu = TextureUploads::openGl()) : gpu_(std::move(gpu)) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Changing the folder forgets what was loaded from the old one.
  void setFolder(const std::string& dir);
  // Without a source a native ad's texture is not found.
  void setAdImages(AdImageSource source) { adImages_ = std::move(source); }
  // The texture `name` (.png or .jpg), or null when there is none; a miss is remembered.
  const Texture* get(const std::string& name);

 private:
  struct Entry {
    Texture tex;
    std::weak_ptr<const sdk::GeneratedImage> from;  // native ads: the pixels it was made of
  };
  const Texture* adTexture(const std::string& name);
  void forget(Entry& e);
  void clear();
  TextureUploads gpu_;
  AdImageSource adImages_;
  std::string dir_;
  std::map<std::string, Entry> loaded_;  // id 0: not found
};

}  // namespace frontend
