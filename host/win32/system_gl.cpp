#define QUILLO_GL_LOADER_ITSELF
#include "host/win32/system_gl.h"

#include "host/win32/system_library.h"

WglFunctionTable WglFunctions = {};

namespace {

struct GlLoaderState {
  HMODULE OpenGl;          // opengl32 from the system folder while the table is full, else null
  HMODULE Glu;             // glu32 likewise
  const char* OpenGlFile;  // the file looked up in the system folder for opengl32 (tests change it)
  const char* GluFile;     // likewise for glu32
};
GlLoaderState Loader = {nullptr, nullptr, "opengl32.dll", "glu32.dll"};

template <class Entry>
bool Resolve(HMODULE module, const char* name, Entry& entry) {
  entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return entry != nullptr;
}

void Release() {
  GlFunctions = {};
  WglFunctions = {};
  // glu32 first: it holds on to opengl32.
  if (Loader.Glu != nullptr) FreeLibrary(Loader.Glu);
  if (Loader.OpenGl != nullptr) FreeLibrary(Loader.OpenGl);
  Loader.Glu = nullptr;
  Loader.OpenGl = nullptr;
}

}  // namespace

bool LoadGlFunctions() {
  if (Loader.OpenGl != nullptr) return true;
  // opengl32 first, so that glu32's own import of it finds this one in memory.
  Loader.OpenGl = LoadSystemComponent(Loader.OpenGlFile);
  if (Loader.OpenGl != nullptr) Loader.Glu = LoadSystemComponent(Loader.GluFile);
  bool found = Loader.Glu != nullptr;
#define QUILLO_GL_FROM_OPENGL32(name) found = found && Resolve(Loader.OpenGl, #name, GlFunctions.name);
#define QUILLO_GL_FROM_GLU32(name) found = found && Resolve(Loader.Glu, #name, GlFunctions.name);
#define QUILLO_WGL_FROM_OPENGL32(name) found = found && Resolve(Loader.OpenGl, #name, WglFunctions.name);
  QUILLO_SCENE_GL_FUNCTIONS(QUILLO_GL_FROM_OPENGL32)
  QUILLO_WGL_FUNCTIONS(QUILLO_WGL_FROM_OPENGL32)
  QUILLO_SCENE_GLU_FUNCTIONS(QUILLO_GL_FROM_GLU32)
#undef QUILLO_GL_FROM_OPENGL32
#undef QUILLO_GL_FROM_GLU32
#undef QUILLO_WGL_FROM_OPENGL32
  if (!found) Release();
  return found;
}

void UseGlLibraryFiles(const char* openglFile, const char* gluFile) {
  Release();
  Loader.OpenGlFile = openglFile;
  Loader.GluFile = gluFile;
}
