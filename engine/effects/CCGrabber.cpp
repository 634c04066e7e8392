/*
 * Sends drawing into a texture through one framebuffer object: grab attaches the texture once,
 * then each beforeRender and afterRender pair redirects drawing and restores it. The prior
 * framebuffer id and clear colour live in members between the two calls, so a second beforeRender
 * before afterRender would overwrite them.
 */
#include "engine/effects/CCGrabber.h"

#include "engine/platform/CCCommon.h"
#include "engine/textures/CCTexture2D.h"

namespace engine {

CCGrabber::CCGrabber()
    : m_FBO(0)
    , m_oldFBO(0)
{
    for (GLfloat& c : m_oldClearColor) {
        c = 0.0f;
    }
    CC_GL(GenFramebuffers)(1, &m_FBO);
}

CCGrabber::~CCGrabber()
{
    if (m_FBO) {
        CC_GL(DeleteFramebuffers)(1, &m_FBO);
    }
}

void CCGrabber::grab(CCTexture2D* pTexture)
{
    // The binding is saved and restored so that attaching the texture leaves the caller's
    // framebuffer bound.
    CC_GL(GetIntegerv)(GL_FRAMEBUFFER_BINDING, &m_oldFBO);
    CC_GL(BindFramebuffer)(GL_FRAMEBUFFER, m_FBO);
    CC_GL(FramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pTexture->getName(), 0);
    const GLenum status = CC_GL(CheckFramebufferStatus)(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        CCLog("CCGrabber: the framebuffer for a %ux%u texture is not complete (0x%04X); the grid effect shows "
              "nothing",
              pTexture->getPixelsWide(), pTexture->getPixelsHigh(), status);
    }
    // GetIntegerv reports the id as a signed GLint; BindFramebuffer takes it unsigned.
    CC_GL(BindFramebuffer)(GL_FRAMEBUFFER, static_cast<GLuint>(m_oldFBO));
}

void CCGrabber::beforeRender(CCTexture2D* pTexture)
{
    (void)pTexture;
    CC_GL(GetIntegerv)(GL_FRAMEBUFFER_BINDING, &m_oldFBO);
    CC_GL(BindFramebuffer)(GL_FRAMEBUFFER, m_FBO);
    // Read before ClearColor replaces it, so afterRender can put the caller's value back.
    CC_GL(GetFloatv)(GL_COLOR_CLEAR_VALUE, m_oldClearColor);
    CC_GL(ClearColor)(0, 0, 0, 0);
    CC_GL(Clear)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CCGrabber::afterRender(CCTexture2D* pTexture)
{
    (void)pTexture;
    CC_GL(BindFramebuffer)(GL_FRAMEBUFFER, static_cast<GLuint>(m_oldFBO));
    CC_GL(ClearColor)(m_oldClearColor[0], m_oldClearColor[1], m_oldClearColor[2], m_oldClearColor[3]);
}

} // namespace engine
