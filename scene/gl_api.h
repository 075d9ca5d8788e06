// The OpenGL 1.1 and GLU 1.2 names the scene draws with. Natively they are the
// system's libraries, linked as usual. The Windows build reaches the same names through
// GlFunctions, a table that the Windows host fills at run time from the system folder
// (host/win32/system_gl.h) before any scene step runs.
#pragma once
#ifndef _WIN32
#include <GL/gl.h>
#include <GL/glu.h>
#else
// MinGW's GL headers include <windows.h> unless both linkage names are already set.
// x86_64 has one calling convention and nothing here is imported at link time, so empty
// ones declare the same function types. They are withdrawn again, so that a later
// <windows.h> defines its own.
#if defined(WINGDIAPI) && defined(APIENTRY)
#include <GL/gl.h>
#include <GL/glu.h>
#else
#ifdef _M_IX86
#error "the GL table's function types assume x86_64's single calling convention"
#endif
#define WINGDIAPI
#define APIENTRY
#define CALLBACK
#include <GL/gl.h>
#include <GL/glu.h>
#undef WINGDIAPI
#undef APIENTRY
#undef CALLBACK
#endif

// Every GL and GLU entry the scene uses, X(name) each, by the library that exports it;
// glScissor is the scene session's, which draws a scene in each view (one per monitor).
#define QUILLO_SCENE_GL_FUNCTIONS(X)                                                              \
  X(glBegin) X(glBindTexture) X(glBlendFunc) X(glCallList) X(glClear) X(glClearColor)           \
  X(glClearDepth) X(glColor4f) X(glCullFace) X(glDepthFunc) X(glDisable) X(glDrawArrays)        \
  X(glEnable) X(glEnableClientState) X(glEnd) X(glEndList) X(glHint) X(glLoadIdentity)          \
  X(glMatrixMode) X(glNewList) X(glPopMatrix) X(glPushMatrix) X(glRotatef) X(glScalef)          \
  X(glScissor)                                                                                  \
  X(glShadeModel) X(glTexCoord2f) X(glTexCoordPointer) X(glTexParameteri) X(glTranslatef)       \
  X(glVertex3d) X(glVertex3f) X(glVertexPointer) X(glViewport)
#define QUILLO_SCENE_GLU_FUNCTIONS(X) X(gluBuild2DMipmaps) X(gluNewQuadric) X(gluPerspective) X(gluSphere)

// One pointer per entry, typed as the GL headers declare it.
struct GlFunctionTable {
#define QUILLO_GL_ENTRY(name) decltype(&::name) name;
  QUILLO_SCENE_GL_FUNCTIONS(QUILLO_GL_ENTRY)
  QUILLO_SCENE_GLU_FUNCTIONS(QUILLO_GL_ENTRY)
#undef QUILLO_GL_ENTRY
};
// All null until the host's loader has filled it; calling an entry before then calls
// a null pointer.
extern GlFunctionTable GlFunctions;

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
#define glScissor GlFunctions.glScissor
#define glShadeModel GlFunctions.glShadeModel
#define glTexCoord2f GlFunctions.glTexCoord2f
#define glTexCoordPointer GlFunctions.glTexCoordPointer
#define glTexParameteri GlFunctions.glTexParameteri
#define glTranslatef GlFunctions.glTranslatef
#define glVertex3d GlFunctions.glVertex3d
#define glVertex3f GlFunctions.glVertex3f
#define glVertexPointer GlFunctions.glVertexPointer
#define glViewport GlFunctions.glViewport
#define gluBuild2DMipmaps GlFunctions.gluBuild2DMipmaps
#define gluNewQuadric GlFunctions.gluNewQuadric
#define gluPerspective GlFunctions.gluPerspective
#define gluSphere GlFunctions.gluSphere
#endif
#endif
