#pragma once

// A colour that shaders add to every texel of a node, (0,0,0) by default.
// Setting it on a node also sets it on every descendant that has one.
#include "engine/base/ccTypes.h"

class CCAddColorProtocol {
public:
    virtual ~CCAddColorProtocol() = default;

    // Stores the colour, then, when this is a node, sets it on every child
    // that implements the protocol (and so on down the tree).
    virtual void setAddColor(const engine::ccColor3B& color);
    const engine::ccColor3B& getAddColor() const { return m_addColor; }

protected:
    engine::ccColor3B m_addColor = {0, 0, 0};
};
