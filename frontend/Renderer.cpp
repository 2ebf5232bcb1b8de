#include "frontend/Renderer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/World.h"
#include "frontend/Gl.h"

namespace frontend {

Renderer::Renderer() = default;

void Renderer::draw(engine::World& world, const std::vector<engine::ui::Element>& layout, int width, int height,
                    engine::Vec2 mouse) {
  scene_.draw(world, width, height);
  ui_.draw(world, layout, width, height, 1.0f, mouse);
}

bool Renderer::capture(engine::World& world, int width, int height, int superSize, const std::string& path,
                       std::string& error) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  maxSize = std::min(maxSize, 16384);
  int n = std::clamp(superSize, 1, 8);
  while (n > 1 && (width * n > maxSize || height * n > maxSize)) --n;
  const int w = width * n;
  const int h = height * n;
  if (w <= 0 || h <= 0) {
    error = "nothing to capture (the window has no size)";
    return false;
  }

  GLuint fbo = 0;
  GLuint rb[2] = {0, 0};
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(2, rb);
  glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  std::vector<unsigned char> px;
  if (ok) {
    // The UI is laid out again for the bigger target, so it is sharp rather than stretched.
    const auto layout = engine::ui::layout(world, {static_cast<float>(w), static_cast<float>(h)});
    scene_.draw(world, w, h);
    ui_.draw(world, layout, w, h, static_cast<float>(n), {-1, -1});
    px.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  } else {
    error = "the offscreen target for a " + std::to_string(w) + "x" + std::to_string(h) + " capture is not supported";
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(2, rb);
  glDeleteFramebuffers(1, &fbo);
  if (!ok) return false;
  return writePng(path, w, h, px, error);
}

bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba,
              std::string& error) {
  const auto w = static_cast<std::size_t>(width);
  const auto hgt = static_cast<std::size_t>(height);
  if (rgba.size() < w * hgt * 4) {
    error = "capture buffer is too small";
    return false;
  }
  std::vector<unsigned char> rgb(w * hgt * 3);
  for (std::size_t y = 0; y < hgt; ++y) {
    const unsigned char* src = rgba.data() + (hgt - 1 - y) * w * 4;
    unsigned char* dst = rgb.data() + y * w * 3;
    for (std::size_t x = 0; x < w; ++x) std::memcpy(dst + x * 3, src + x * 4, 3);
  }
  errno = 0;
  if (stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) == 0) {
    error = "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
    return false;
  }
  return true;
}

}  // namespace frontend
