#pragma once
// OpenGL 3.3 core entry points, called directly: GLVND's libOpenGL exports them, so no
// loader is needed.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
