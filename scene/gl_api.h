// The OpenGL 1.1 and GLU 1.2 names the scene draws with. Natively they are the
// system's libraries, linked as usual; the Windows build reaches the same names through
// the table that gl_loader.h fills at run time from the system folder.
#pragma once
#ifdef _WIN32
#include "scene/gl_loader.h"
#else
#include <GL/gl.h>
#include <GL/glu.h>
#endif
