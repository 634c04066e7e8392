#pragma once

// Small interfaces that nodes of different kinds share.

#include "engine/base/ccTypes.h"

namespace engine {

// A node with a colour and an opacity, each with a value of its own (real)
// and the value it shows (displayed), which a parent with cascading switched
// on multiplies into its children.
class CCRGBAProtocol {
public:
    virtual ~CCRGBAProtocol() {}

    virtual void setColor(const ccColor3B& color) = 0;
    virtual const ccColor3B& getColor(void) = 0;
    virtual const ccColor3B& getDisplayedColor(void) = 0;
    virtual unsigned char getDisplayedOpacity(void) = 0;
    virtual unsigned char getOpacity(void) = 0;
    virtual void setOpacity(unsigned char opacity) = 0;
    virtual void setOpacityModifyRGB(bool bValue) = 0;
    virtual bool isOpacityModifyRGB(void) = 0;
    virtual bool isCascadeColorEnabled(void) = 0;
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled) = 0;
    virtual void updateDisplayedColor(const ccColor3B& color) = 0;
    virtual bool isCascadeOpacityEnabled(void) = 0;
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled) = 0;
    virtual void updateDisplayedOpacity(unsigned char opacity) = 0;
};

class CCTexture2D;

// A node whose drawing blends with a function of its own.
class CCBlendProtocol {
public:
    virtual ~CCBlendProtocol() {}
    virtual void setBlendFunc(ccBlendFunc blendFunc) = 0;
    virtual ccBlendFunc getBlendFunc(void) = 0;
};

// A node that shows a texture.
class CCTextureProtocol : public CCBlendProtocol {
public:
    virtual CCTexture2D* getTexture(void) = 0;
    virtual void setTexture(CCTexture2D* texture) = 0;
};

// A node that shows a text: setString replaces it, getString answers it.
class CCLabelProtocol {
public:
    virtual ~CCLabelProtocol() {}
    virtual void setString(const char* label) = 0;
    virtual const char* getString(void) = 0;
};

// An object that can drop its texture to free GPU memory (keeping the
// texture's name) and load it again by that name later through the texture
// cache.
class CCCacheProtocol {
public:
    virtual ~CCCacheProtocol() {}
    virtual void dispose() = 0;
    virtual void restore() = 0;
};

} // namespace engine
