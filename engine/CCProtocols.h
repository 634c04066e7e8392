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

} // namespace engine
