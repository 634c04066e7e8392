/*
 * Keeps the engine's settings and the GPU's abilities in one shared dictionary, with typed fields
 * for the GPU data. sharedConfiguration creates the instance and runs init, which fills in only
 * the build keys. gatherGPUInfo must run later with a current GL context; it queries GL strings,
 * limits and extensions and stores each result both in a field and in the table. The typed getters
 * all go through getObject and test the stored object's dynamic type in a fixed order, falling
 * back to the caller's default. checkForGLExtension reads the extension string that gatherGPUInfo
 * keeps, so before that call it answers false for every name.
 */
#include "engine/CCConfiguration.h"

#include <cstring>

#include "engine/base/CCBool.h"
#include "engine/base/CCDataVisitor.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCDouble.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCGL.h"

namespace engine {

// Starts at -1 and is set to 1 or 0 on each gatherGPUInfo call, so a 0 stored elsewhere is
// overwritten by the next gather.
int ETC1_supported = -1;

namespace {

// Created on demand by sharedConfiguration and reset to null by purgeConfiguration.
CCConfiguration* s_sharedConfiguration = nullptr;

// GL_MAX_SAMPLES of the multisample extensions (the same enum value for
// each); the query is made only when one of them is present.
const GLenum kMaxSamples = 0x8D57;
// Tried in order; the first one present triggers the single max-samples query.
const char* const kMultisampleExtensions[] = {
    "GL_APPLE_framebuffer_multisample",
    "GL_EXT_multisampled_render_to_texture",
    "GL_ANGLE_framebuffer_multisample",
    "GL_NV_framebuffer_multisample",
};

// glGetString can return null, for example with no context or a bad enum; an empty string then
// goes into the table instead of a null pointer.
const char* glString(GLenum name)
{
    const GLubyte* value = CC_GL(GetString)(name);
    return value ? reinterpret_cast<const char*>(value) : "";
}

} // namespace

CCConfiguration* CCConfiguration::sharedConfiguration()
{
    if (!s_sharedConfiguration) {
        s_sharedConfiguration = new CCConfiguration();
        s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

// Releases the instance and nulls the pointer, so the next sharedConfiguration builds a fresh
// instance.
void CCConfiguration::purgeConfiguration()
{
    CC_SAFE_RELEASE_NULL(s_sharedConfiguration);
}

CCConfiguration::CCConfiguration()
    : m_nMaxTextureSize(0),
      m_bSupportsPVRTC(false),
      m_bSupportsNPOT(false),
      m_bSupportsBGRA8888(false),
      m_bSupportsDiscardFramebuffer(false),
      m_bSupportsShareableVAO(false),
      m_nMaxSamplesAllowed(0),
      m_nMaxTextureUnits(0),
      m_pGlExtensions(nullptr),
      m_pValueDict(nullptr)
{
}

CCConfiguration::~CCConfiguration()
{
    CC_SAFE_RELEASE_NULL(m_pValueDict);
}

// Any earlier table is released first, so calling init again drops every key, GPU ones included,
// and leaves only the three build keys; the fields keep their values.
bool CCConfiguration::init()
{
    CC_SAFE_RELEASE_NULL(m_pValueDict);
    m_pValueDict = new CCDictionary();
    m_pValueDict->setObject(CCString::create("2.2.2"), "engine.version");
    m_pValueDict->setObject(CCBool::create(false), "engine.compiled_with_profiler");
    m_pValueDict->setObject(CCBool::create(true), "engine.compiled_with_gl_state_cache");
    return true;
}

void CCConfiguration::gatherGPUInfo()
{
    // Goes through glString, so a null GL answer is stored as empty text.
    m_pValueDict->setObject(CCString::create(glString(GL_VENDOR)), "gl.vendor");
    m_pValueDict->setObject(CCString::create(glString(GL_RENDERER)), "gl.renderer");
    m_pValueDict->setObject(CCString::create(glString(GL_VERSION)), "gl.version");

    // Kept as the raw pointer GL returns, which may be null; checkForGLExtension tests it for null
    // before searching.
    m_pGlExtensions = reinterpret_cast<const char*>(CC_GL(GetString)(GL_EXTENSIONS));

    CC_GL(GetIntegerv)(GL_MAX_TEXTURE_SIZE, &m_nMaxTextureSize);
    m_pValueDict->setObject(CCInteger::create(m_nMaxTextureSize), "gl.max_texture_size");

    CC_GL(GetIntegerv)(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &m_nMaxTextureUnits);
    m_pValueDict->setObject(CCInteger::create(m_nMaxTextureUnits), "gl.max_texture_units");

    // Without a multisample extension the limit has no meaning here: 0.
    m_nMaxSamplesAllowed = 0;
    // Only the first matching extension is queried; with none present the field stays 0 and 0 is
    // stored.
    for (const char* extension : kMultisampleExtensions) {
        if (checkForGLExtension(extension)) {
            CC_GL(GetIntegerv)(kMaxSamples, &m_nMaxSamplesAllowed);
            break;
        }
    }
    m_pValueDict->setObject(CCInteger::create(m_nMaxSamplesAllowed), "gl.max_samples_allowed");

    m_bSupportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    m_pValueDict->setObject(CCBool::create(m_bSupportsPVRTC), "gl.supports_PVRTC");

    // NPOT is set true without any extension check.
    m_bSupportsNPOT = true;
    m_pValueDict->setObject(CCBool::create(m_bSupportsNPOT), "gl.supports_NPOT");

    m_bSupportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA888");
    m_pValueDict->setObject(CCBool::create(m_bSupportsBGRA8888), "gl.supports_BGRA8888");

    m_bSupportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    m_pValueDict->setObject(CCBool::create(m_bSupportsDiscardFramebuffer), "gl.supports_discard_framebuffer");

    m_bSupportsShareableVAO = checkForGLExtension("vertex_array_object");
    m_pValueDict->setObject(CCBool::create(m_bSupportsShareableVAO), "gl.supports_vertex_array_object");

    // Not stored in the table; only the global is updated.
    ETC1_supported = checkForGLExtension("GL_OES_compressed_ETC1_RGB8_texture") ? 1 : 0;

    CHECK_GL_ERROR_DEBUG();
}

bool CCConfiguration::checkForGLExtension(const std::string& searchName) const
{
    // A plain substring search, so a name also matches inside a longer extension name;
    // "vertex_array_object" matches any extension whose name contains it.
    return m_pGlExtensions && std::strstr(m_pGlExtensions, searchName.c_str()) != nullptr;
}

CCObject* CCConfiguration::getObject(const char* key) const
{
    // A null key or a table not yet created gives null, so the typed getters return their
    // defaults.
    if (!key || !m_pValueDict) {
        return nullptr;
    }
    return m_pValueDict->objectForKey(std::string(key));
}

const char* CCConfiguration::getCString(const char* key, const char* defaultValue) const
{
    // Only a CCString counts; a CCBool or a number under the key yields the default.
    if (const CCString* text = dynamic_cast<CCString*>(getObject(key))) {
        return text->getCString();
    }
    return defaultValue;
}

bool CCConfiguration::getBool(const char* key, bool defaultValue) const
{
    CCObject* value = getObject(key);
    // A CCBool is tried before a CCString; any other type gives the default.
    if (const CCBool* boolean = dynamic_cast<CCBool*>(value)) {
        return boolean->getValue();
    }
    if (const CCString* text = dynamic_cast<CCString*>(value)) {
        return text->boolValue();
    }
    return defaultValue;
}

double CCConfiguration::getNumber(const char* key, double defaultValue) const
{
    CCObject* value = getObject(key);
    // Tried as CCDouble, then CCInteger widened to double, then CCString parsed as a number; the
    // CCInteger stored for gl.max_texture_size, for example, reads back as a double.
    if (const CCDouble* number = dynamic_cast<CCDouble*>(value)) {
        return number->getValue();
    }
    if (const CCInteger* integer = dynamic_cast<CCInteger*>(value)) {
        return integer->getValue();
    }
    if (const CCString* text = dynamic_cast<CCString*>(value)) {
        return text->doubleValue();
    }
    return defaultValue;
}

void CCConfiguration::setObject(const char* key, CCObject* value)
{
    // A null key or value is only logged, and the table is left as it is.
    if (!key || !value) {
        CCLog("CCConfiguration::setObject: a key and a value are needed (key \"%s\")", key ? key : "(null)");
        return;
    }
    m_pValueDict->setObject(value, std::string(key));
}

void CCConfiguration::dumpInfo() const
{
    CCPrettyPrinter visitor(0);
    m_pValueDict->acceptVisitor(visitor);
    visitor.getResult();
}

} // namespace engine
