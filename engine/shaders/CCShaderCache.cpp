/*
 * Keeps the shared store of shader programs and fills it from a static table with one row per
 * built-in type. sharedShaderCache creates the single instance on its first call, and init makes
 * the dictionary and runs loadDefaultShaders. That walks the table and builds each program through
 * loadDefaultShader: compile, bind attributes, link, look up uniforms. Only programs that build
 * are passed to addProgram. Each program is created with new and released once right after, so it
 * stays alive only through the dictionary's retain. Keys are copied into std::string both when
 * storing and when looking up.
 */
#include "engine/shaders/CCShaderCache.h"

#include "engine/base/CCDictionary.h"
#include "engine/platform/CCCommon.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/shaders/ccShaders.h"

namespace engine {

namespace {

// The single instance handed out by sharedShaderCache. It is null before the first call and again
// after purgeSharedShaderCache, so the next call builds a new cache and compiles every built-in
// again.
CCShaderCache* s_pSharedShaderCache = nullptr;

// The table holds the addresses of the extern source pointers, not their values. The values are
// read only when a program is built, so the table does not depend on the order in which the two
// files' globals are initialised.
struct DefaultShader {
    const char* key;
    const GLchar* const* vertex;
    const GLchar* const* fragment;
    // Attribute names and their locations; a null name ends the list.
    struct {
        const char* name;
        GLuint location;
    } attributes[4];
};

// One row per built-in type, in type order. Every attribute is bound under
// the name its source declares, at the location its users feed.
const DefaultShader kDefaultShaders[kCCShaderType_MAX] = {
    {kCCShader_PositionTextureColor, &ccPositionTextureColor_vert, &ccPositionTextureColor_frag,
     {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
      {kCCAttributeNameColor, kCCVertexAttrib_Color},
      {kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords},
      {nullptr, 0}}},
    {kCCShader_PositionTextureColorAlphaTest, &ccPositionTextureColor_vert,
     &ccPositionTextureColorAlphaTest_frag,
     {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
      {kCCAttributeNameColor, kCCVertexAttrib_Color},
      {kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords},
      {nullptr, 0}}},
    {kCCShader_PositionColor, &ccPositionColor_vert, &ccPositionColor_frag,
     {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
      {kCCAttributeNameColor, kCCVertexAttrib_Color},
      {nullptr, 0}}},
    {kCCShader_PositionTexture, &ccPositionTexture_vert, &ccPositionTexture_frag,
     {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
      {kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords},
      {nullptr, 0}}},
    {kCCShader_PositionTexture_uColor, &ccPositionTexture_uColor_vert, &ccPositionTexture_uColor_frag,
     {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
      {kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords},
      {nullptr, 0}}},
    {kCCShader_PositionTextureA8Color, &ccPositionTextureA8Color_vert, &ccPositionTextureA8Color_frag,
     {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
      {kCCAttributeNameColor, kCCVertexAttrib_Color},
      {kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords},
      {nullptr, 0}}},
    {kCCShader_Position_uColor, &ccPosition_uColor_vert, &ccPosition_uColor_frag,
     {{kCCAttributeNamePosition, kCCVertexAttrib_Position}, {nullptr, 0}}},
    {kCCShader_PositionLengthTexureColor, &ccPositionColorLengthTexture_vert,
     &ccPositionColorLengthTexture_frag,
     {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
      {kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords},
      {kCCAttributeNameColor, kCCVertexAttrib_Color},
      {nullptr, 0}}},
    {kCCShader_ControlSwitch, &ccPositionTextureColor_vert, &ccControlSwitch_frag,
     {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
      {kCCAttributeNameColor, kCCVertexAttrib_Color},
      {kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords},
      {nullptr, 0}}},
};

} // namespace

CCShaderCache* CCShaderCache::sharedShaderCache()
{
    if (!s_pSharedShaderCache) {
        s_pSharedShaderCache = new CCShaderCache();
        if (!s_pSharedShaderCache->init()) {
            // When init fails, the half-built instance is deleted and null is returned, so the
            // next call tries again.
            CC_SAFE_DELETE(s_pSharedShaderCache);
        }
    }
    return s_pSharedShaderCache;
}

void CCShaderCache::purgeSharedShaderCache()
{
    CC_SAFE_RELEASE_NULL(s_pSharedShaderCache);
}

CCShaderCache::CCShaderCache() : m_pPrograms(nullptr)
{
}

CCShaderCache::~CCShaderCache()
{
    CC_SAFE_RELEASE_NULL(m_pPrograms);
}

bool CCShaderCache::init()
{
    m_pPrograms = new CCDictionary();
    loadDefaultShaders();
    return true;
}

void CCShaderCache::loadDefaultShaders()
{
    // Types run from 0 to kCCShaderType_MAX - 1 in the same order as the rows of kDefaultShaders,
    // so type indexes its row directly.
    for (int type = 0; type < kCCShaderType_MAX; ++type) {
        CCGLProgram* program = new CCGLProgram();
        if (loadDefaultShader(program, type)) {
            addProgram(program, kDefaultShaders[type].key);
        }
        // The release runs whether or not the program was stored. A program that failed to build
        // is freed here; a stored one lives on through the dictionary.
        program->release();
    }
}

bool CCShaderCache::loadDefaultShader(CCGLProgram* program, int type)
{
    // Guards the table index: a negative type, or kCCShaderType_MAX or above, would read outside
    // kDefaultShaders.
    if (!program || type < 0 || type >= kCCShaderType_MAX) {
        CCLog("CCShaderCache: unknown built-in shader type %d", type);
        return false;
    }
    const DefaultShader& row = kDefaultShaders[type];
    // Both source pointers are dereferenced now, at build time, not when the table was
    // initialised.
    if (!program->initWithVertexShaderByteArray(*row.vertex, *row.fragment)) {
        CCLog("CCShaderCache: built-in program \"%s\" did not compile", row.key);
        return false;
    }
    // Attributes are bound before link() because a binding takes effect only when the program
    // links. The loop stops at the first null name, so a row with three attributes binds exactly
    // three.
    for (const auto& attribute : row.attributes) {
        if (!attribute.name) {
            break;
        }
        program->addAttribute(attribute.name, attribute.location);
    }
    if (!program->link()) {
        CCLog("CCShaderCache: built-in program \"%s\" did not link", row.key);
        return false;
    }
    // Uniform locations exist only after a successful link; updateUniforms also leaves this
    // program current.
    program->updateUniforms();
    CHECK_GL_ERROR_DEBUG();
    return true;
}

CCGLProgram* CCShaderCache::programForKey(const char* key)
{
    if (!key) {
        return nullptr;
    }
    // The cast assumes every stored object is a CCGLProgram. That holds while addProgram, which
    // only accepts CCGLProgram, is the way into m_pPrograms.
    return static_cast<CCGLProgram*>(m_pPrograms->objectForKey(std::string(key)));
}

void CCShaderCache::addProgram(CCGLProgram* program, const char* key)
{
    if (!key) {
        CCLog("CCShaderCache::addProgram: a program needs a key");
        return;
    }
    if (!program) {
        CCLog("CCShaderCache::addProgram: no program given for key \"%s\"", key);
        return;
    }
    m_pPrograms->setObject(program, std::string(key));
}

} // namespace engine
