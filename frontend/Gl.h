#pragma once
// OpenGL entry points, called directly. The desktop build speaks OpenGL 3.3 core (GLVND's
// libOpenGL exports the functions, so no loader is needed); the browser build speaks WebGL 2,
// which is OpenGL ES 3.0. Shaders are written once and take the version line of the build.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
inline constexpr const char* kGlslVersionLine = "#version 300 es";
inline constexpr const char* kGlslVersion = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
inline constexpr const char* kGlslVersionLine = "#version 330 core";
inline constexpr const char* kGlslVersion = "#version 330 core\n";
#endif
