#pragma once

// Redirects drawing into a texture: a framebuffer object whose colour
// attachment is the texture. Between beforeRender and afterRender every
// draw lands in the texture (cleared to transparent black first); afterwards
// the framebuffer and clear colour that were in force come back.
//
// Main (GL) thread only.

#include "engine/base/CCObject.h"
#include "engine/platform/CCGL.h"

namespace engine {

class CCTexture2D;

class CCGrabber : public CCObject {
public:
    // Creates the framebuffer object.
    CCGrabber();
    // Deletes the framebuffer object.
    ~CCGrabber() override;

    // Attaches the texture as the framebuffer's colour image. The
    // framebuffer bound before stays bound. An incomplete framebuffer is
    // logged (its draws then go nowhere).
    void grab(CCTexture2D* pTexture);
    // Binds the framebuffer and clears it to (0, 0, 0, 0), colour and depth.
    void beforeRender(CCTexture2D* pTexture);
    // Binds the framebuffer and clear colour that were in force before.
    void afterRender(CCTexture2D* pTexture);

    GLuint getFBO() const { return m_FBO; }

private:
    CCGrabber(const CCGrabber&) = delete;
    CCGrabber& operator=(const CCGrabber&) = delete;

    GLuint m_FBO;
    GLint m_oldFBO;
    GLfloat m_oldClearColor[4];
};

} // namespace engine
