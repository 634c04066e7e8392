#pragma once

// The process-wide store of shader programs by key, filled with the built-in
// programs on first use. Main (GL) thread only; needs a current GL context.

#include "engine/base/CCObject.h"

namespace engine {

class CCDictionary;
class CCGLProgram;

// Built-in program types, in the order loadDefaultShader knows them.
enum {
    kCCShaderType_PositionTextureColor,
    kCCShaderType_PositionTextureColorAlphaTest,
    kCCShaderType_PositionColor,
    kCCShaderType_PositionTexture,
    kCCShaderType_PositionTexture_uColor,
    kCCShaderType_PositionTextureA8Color,
    kCCShaderType_Position_uColor,
    kCCShaderType_PositionLengthTexureColor,
    kCCShaderType_ControlSwitch,
    kCCShaderType_MAX,
};

class CCShaderCache : public CCObject {
public:
    CCShaderCache();
    ~CCShaderCache() override;

    // The shared cache, created and filled with the built-in programs on the
    // first call.
    static CCShaderCache* sharedShaderCache();
    // Releases the shared cache and its programs.
    static void purgeSharedShaderCache();

    // Builds every built-in program and stores it under its key. A program
    // that does not build is logged and left out.
    void loadDefaultShaders();
    // Compiles the built-in sources of the type into the program, binds its
    // attributes, links it and looks up its uniforms. False (logged) when a
    // source does not compile, the program does not link or the type is
    // unknown.
    bool loadDefaultShader(CCGLProgram* program, int type);

    // The program under the key, or null.
    CCGLProgram* programForKey(const char* key);
    // Stores (retains) the program; an earlier program under the key is
    // released.
    void addProgram(CCGLProgram* program, const char* key);

private:
    bool init();

    CCDictionary* m_pPrograms;
};

} // namespace engine
