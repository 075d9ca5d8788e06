// OpenGL and GLU for the Windows build, loaded at run time by full path from the system
// folder. Neither is a DLL that the platform pins to its own folder, so a link-time
// import would let an opengl32.dll or glu32.dll beside the program answer instead.
// Including this header maps the gl*, glu* and wgl* names that the scene uses onto
// GlFunctions: calling one before LoadGlFunctions has succeeded calls a null pointer.
#pragma once
#include <windows.h>
#include <GL/gl.h>
#include <GL/glu.h>

// Every entry the scene uses, X(name) each, by the library that exports it.
#define QUILLO_OPENGL32_FUNCTIONS(X)                                                              \
  X(glBegin) X(glBindTexture) X(glBlendFunc) X(glCallList) X(glClear) X(glClearColor)           \
  X(glClearDepth) X(glColor4f) X(glCullFace) X(glDepthFunc) X(glDisable) X(glDrawArrays)        \
  X(glEnable) X(glEnableClientState) X(glEnd) X(glEndList) X(glHint) X(glLoadIdentity)          \
  X(glMatrixMode) X(glNewList) X(glPopMatrix) X(glPushMatrix) X(glRotatef) X(glScalef)          \
  X(glShadeModel) X(glTexCoord2f) X(glTexCoordPointer) X(glTexParameteri) X(glTranslatef)       \
  X(glVertex3d) X(glVertex3f) X(glVertexPointer) X(glViewport)                                  \
  X(wglCreateContext) X(wglDeleteContext) X(wglMakeCurrent)
#define QUILLO_GLU32_FUNCTIONS(X) X(gluBuild2DMipmaps) X(gluNewQuadric) X(gluPerspective) X(gluSphere)

// One pointer per entry, typed as the platform headers declare it.
struct GlFunctionTable {
#define QUILLO_GL_ENTRY(name) decltype(&::name) name;
  QUILLO_OPENGL32_FUNCTIONS(QUILLO_GL_ENTRY)
  QUILLO_GLU32_FUNCTIONS(QUILLO_GL_ENTRY)
#undef QUILLO_GL_ENTRY
};
extern GlFunctionTable GlFunctions;  // all null until LoadGlFunctions succeeds

// Loads opengl32 and then glu32 from the system folder and fills GlFunctions. True once
// every entry was found; later calls answer true at once. False, with both libraries
// released and the table null again, when either library or any entry is missing. Call
// it before the first pixel-format call: gdi32 reaches opengl32 by bare name and then
// takes the module already in memory, so the one loaded here is the one used.
bool LoadGlFunctions();
// Test seam: the file names LoadGlFunctions looks for in the system folder (by default
// "opengl32.dll" and "glu32.dll"), kept as pointers. Releases what is loaded, so never
// while a GL context exists.
void UseGlLibraryFiles(const char* openglFile, const char* gluFile);

// The names as the scene's code writes them: `glBegin` stands for GlFunctions.glBegin,
// so outside the loader an entry is written by its bare name only. Not in the loader
// itself, which fills the table by these same names.
#ifndef QUILLO_GL_LOADER_ITSELF
#define glBegin GlFunctions.glBegin
#define glBindTexture GlFunctions.glBindTexture
#define glBlendFunc GlFunctions.glBlendFunc
#define glCallList GlFunctions.glCallList
#define glClear GlFunctions.glClear
#define glClearColor GlFunctions.glClearColor
#define glClearDepth GlFunctions.glClearDepth
#define glColor4f GlFunctions.glColor4f
#define glCullFace GlFunctions.glCullFace
#define glDepthFunc GlFunctions.glDepthFunc
#define glDisable GlFunctions.glDisable
#define glDrawArrays GlFunctions.glDrawArrays
#define glEnable GlFunctions.glEnable
#define glEnableClientState GlFunctions.glEnableClientState
#define glEnd GlFunctions.glEnd
#define glEndList GlFunctions.glEndList
#define glHint GlFunctions.glHint
#define glLoadIdentity GlFunctions.glLoadIdentity
#define glMatrixMode GlFunctions.glMatrixMode
#define glNewList GlFunctions.glNewList
#define glPopMatrix GlFunctions.glPopMatrix
#define glPushMatrix GlFunctions.glPushMatrix
#define glRotatef GlFunctions.glRotatef
#define glScalef GlFunctions.glScalef
#define glShadeModel GlFunctions.glShadeModel
#define glTexCoord2f GlFunctions.glTexCoord2f
#define glTexCoordPointer GlFunctions.glTexCoordPointer
#define glTexParameteri GlFunctions.glTexParameteri
#define glTranslatef GlFunctions.glTranslatef
#define glVertex3d GlFunctions.glVertex3d
#define glVertex3f GlFunctions.glVertex3f
#define glVertexPointer GlFunctions.glVertexPointer
#define glViewport GlFunctions.glViewport
#define wglCreateContext GlFunctions.wglCreateContext
#define wglDeleteContext GlFunctions.wglDeleteContext
#define wglMakeCurrent GlFunctions.wglMakeCurrent
#define gluBuild2DMipmaps GlFunctions.gluBuild2DMipmaps
#define gluNewQuadric GlFunctions.gluNewQuadric
#define gluPerspective GlFunctions.gluPerspective
#define gluSphere GlFunctions.gluSphere
#endif
