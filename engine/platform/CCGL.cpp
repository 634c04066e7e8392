/*
 * Builds and fills the process-wide GL call table: core entries point straight at the GL library,
 * and extension entries start null until a platform loader fills them for the current context.
 */
#include "engine/platform/CCGL.h"

#include "engine/platform/CCCommon.h"

namespace engine {

CCGLFunctions ccGLDefaultFunctions()
{
    CCGLFunctions table{};
// Each core entry takes the address of the library's glName, so a call through the default table
// is one indirect jump.
#define CC_GL_DEFAULT_CORE_(name) table.name = &::gl##name;
#define CC_GL_DEFAULT_EXT_(name, type) table.name = nullptr;
    CC_GL_CORE_FUNCTIONS(CC_GL_DEFAULT_CORE_)
    CC_GL_EXTENSION_FUNCTIONS(CC_GL_DEFAULT_EXT_)
#undef CC_GL_DEFAULT_CORE_
#undef CC_GL_DEFAULT_EXT_
    return table;
}

CCGLFunctions g_ccGL = ccGLDefaultFunctions();
void (*g_ccGLDrawWaiting)() = nullptr;

void ccGLLoadExtensions(void* (*getProcAddress)(const char* name))
{
    // Without a loader the extension entries keep whatever they hold, null from the default table.
    if (!getProcAddress) {
        return;
    }
#define CC_GL_LOAD_EXT_(name, type) \
    g_ccGL.name = reinterpret_cast<type>(getProcAddress("gl" #name));
    // Each lookup result is stored as given, so an extension the context lacks stays null.
    CC_GL_EXTENSION_FUNCTIONS(CC_GL_LOAD_EXT_)
#undef CC_GL_LOAD_EXT_
}

void ccGLCheckError(const char* file, int line)
{
    // A lost context keeps answering errors; stop after a bounded number.
    for (int i = 0; i < 32; ++i) {
        GLenum error = CC_GL(GetError)();
        if (error == GL_NO_ERROR) {
            break;
        }
        CCLog("OpenGL error 0x%04X in %s %d", static_cast<unsigned>(error), file, line);
    }
}

} // namespace engine
