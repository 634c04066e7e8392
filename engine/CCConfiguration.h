#pragma once

// The engine's table of settings and of what the graphics hardware can do.
// Three build facts are there from the start; the GPU's strings, limits and
// extensions are gathered once a GL context exists; other keys are set in
// code. Typed reads answer the caller's default for a missing key or a value
// of another kind. Main (GL) thread only.

#include <string>

#include "engine/base/CCObject.h"

namespace engine {

class CCDictionary;

// Whether the GPU takes ETC1 textures as they are: -1 not yet known, 1 yes,
// 0 no (also set to 0 by the texture loader after a failed upload).
extern int ETC1_supported;

class CCConfiguration : public CCObject {
public:
    // The shared instance, created and initialised on the first call.
    static CCConfiguration* sharedConfiguration();
    // Releases the shared instance; the next call starts with the build keys
    // only. ETC1_supported keeps its value.
    static void purgeConfiguration();

    ~CCConfiguration() override;

    // Creates the value table with the build keys.
    bool init();
    // Reads the GPU's strings, limits and extensions into the fields and the
    // table. Needs a current GL context.
    void gatherGPUInfo();

    // True when the extension string has been gathered and holds the name.
    bool checkForGLExtension(const std::string& searchName) const;

    int getMaxTextureSize() const { return m_nMaxTextureSize; }
    int getMaxTextureUnits() const { return m_nMaxTextureUnits; }
    int getMaxSamplesAllowed() const { return m_nMaxSamplesAllowed; }
    bool supportsNPOT() const { return m_bSupportsNPOT; }
    bool supportsPVRTC() const { return m_bSupportsPVRTC; }
    bool supportsBGRA8888() const { return m_bSupportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return m_bSupportsDiscardFramebuffer; }
    bool supportsShareableVAO() const { return m_bSupportsShareableVAO; }

    // A CCString's text, else the default.
    const char* getCString(const char* key, const char* defaultValue = nullptr) const;
    // A CCBool's value or a CCString's truth reading, else the default.
    bool getBool(const char* key, bool defaultValue = false) const;
    // A CCDouble's value, a CCInteger's value or a CCString's number, else
    // the default.
    double getNumber(const char* key, double defaultValue = 0.0) const;
    CCObject* getObject(const char* key) const;

    // Stores (retains) the value under the key, replacing an earlier one.
    void setObject(const char* key, CCObject* value);

    // Renders the table as text; the text is discarded (nothing is printed).
    void dumpInfo() const;

private:
    CCConfiguration();

    int m_nMaxTextureSize;
    bool m_bSupportsPVRTC;
    bool m_bSupportsNPOT;
    bool m_bSupportsBGRA8888;
    bool m_bSupportsDiscardFramebuffer;
    bool m_bSupportsShareableVAO;
    int m_nMaxSamplesAllowed;
    int m_nMaxTextureUnits;
    const char* m_pGlExtensions;
    CCDictionary* m_pValueDict;
};

} // namespace engine
