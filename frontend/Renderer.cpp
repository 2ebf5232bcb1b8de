#include "frontend/Renderer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/World.h"
#include "frontend/Gl.h"

namespace frontend {

namespace {

// The low-resolution picture stretched over the whole target, smoothed.
const char* const kUpscaleVs = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kUpscaleFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uScene, vUv).rgb, 1.0); }
)";

}  // namespace

// A texture (so that a fragment shader can scale it up, which works whatever the window's
// own framebuffer is, multisampled or not) and a depth buffer at the scaled size.
struct Renderer::Scaled {
  GLuint fbo = 0, color = 0, depth = 0, program = 0, vao = 0;
  int width = 0, height = 0;
  bool ok = false;
  Scaled() {
    program = buildProgram(kUpscaleVs, kUpscaleFs, "render scale");
    glGenVertexArrays(1, &vao);
  }
  ~Scaled() {
    release();
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
  }
  Scaled(const Scaled&) = delete;
  Scaled& operator=(const Scaled&) = delete;
  void release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteTextures(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    fbo = color = depth = 0;
    width = height = 0;
  }
  bool fit(int w, int h) {
    if (w == width && h == height) return ok;
    release();
    width = w;
    height = h;
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return ok;
  }
};

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::setRenderScale(float scale) { renderScale_ = std::clamp(scale, 0.25f, 1.0f); }

void Renderer::drawScene(engine::World& world, int width, int height) {
  const int w = std::max(1, static_cast<int>(static_cast<float>(width) * renderScale_ + 0.5f));
  const int h = std::max(1, static_cast<int>(static_cast<float>(height) * renderScale_ + 0.5f));
  if (renderScale_ >= 0.999f || (w == width && h == height)) {
    scene_.draw(world, width, height);
    return;
  }
  if (!scaled_) scaled_ = std::make_unique<Scaled>();
  GLint target = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
  if (!scaled_->fit(w, h)) {
    // No low-resolution target on this GPU: the full size it is.
    scene_.draw(world, width, height);
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, scaled_->fbo);
  scene_.draw(world, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(scaled_->program);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scaled_->color);
  glUniform1i(glGetUniformLocation(scaled_->program, "uScene"), 0);
  glBindVertexArray(scaled_->vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::draw(engine::World& world, const std::vector<engine::ui::Element>& layout, int width, int height,
                    engine::Vec2 mouse) {
  drawScene(world, width, height);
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
    drawScene(world, w, h);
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
