// OpenGL and GLU for the Windows build, loaded at run time by full path from the system
// folder. Neither is a DLL that the platform pins to its own folder, so a link-time
// import would let an opengl32.dll or glu32.dll beside the program answer instead.
// LoadGlFunctions fills the scene's GlFunctions (scene/gl_api.h) and the WGL entries
// below; including this header maps the wgl* names that the host uses onto
// WglFunctions: calling one before LoadGlFunctions has succeeded calls a null pointer.
#pragma once
#include <windows.h>

#include "scene/gl_api.h"

// The context entries of opengl32 that the scene window uses.
#define QUILLO_WGL_FUNCTIONS(X) X(wglCreateContext) X(wglDeleteContext) X(wglGetProcAddress) X(wglMakeCurrent)

// One pointer per entry, typed as the platform headers declare it.
struct WglFunctionTable {
#define QUILLO_WGL_ENTRY(name) decltype(&::name) name;
  QUILLO_WGL_FUNCTIONS(QUILLO_WGL_ENTRY)
#undef QUILLO_WGL_ENTRY
};
extern WglFunctionTable WglFunctions;  // all null until LoadGlFunctions succeeds

// Loads opengl32 and then glu32 from the system folder and fills GlFunctions and
// WglFunctions. True once every entry was found; later calls answer true at once.
// False, with both libraries released and both tables null again, when either library
// or any entry is missing. Call it before the first pixel-format call: gdi32 reaches
// opengl32 by bare name and then takes the module already in memory, so the one loaded
// here is the one used.
bool LoadGlFunctions();
// Test seam: the file names LoadGlFunctions looks for in the system folder (by default
// "opengl32.dll" and "glu32.dll"), kept as pointers. Releases what is loaded, so never
// while a GL context exists.
void UseGlLibraryFiles(const char* openglFile, const char* gluFile);

#ifndef QUILLO_GL_LOADER_ITSELF
#define wglCreateContext WglFunctions.wglCreateContext
#define wglDeleteContext WglFunctions.wglDeleteContext
#define wglGetProcAddress WglFunctions.wglGetProcAddress
#define wglMakeCurrent WglFunctions.wglMakeCurrent
#endif
