/*
 * Sets up a frame buffer whose colour attachment is a new texture, then puts back whichever frame
 * buffer and render buffer were bound before, and wraps the texture in a flipped sprite that also
 * becomes a child. begin() saves both matrix stacks, aims the viewport and projection at the
 * texture and binds the frame buffer, keeping the previous binding in m_nOldFBO. end() undoes each
 * of these steps, so every begin() needs a matching end(). The clear helpers and newCCImage run
 * their GL calls inside such a pair, while clearStencil acts on whatever is bound. visit() draws
 * the sprite, and draw() renders the other children into the texture only when auto-draw is on.
 */
#include "engine/misc_nodes/CCRenderTexture.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/CCConfiguration.h"
#include "engine/CCDirector.h"
#include "engine/base/CCArray.h"
#include "engine/effects/CCGrid.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/support/ccUtils.h"
#include "engine/textures/CCTexture2D.h"

namespace engine {

// Every GL name starts at 0 and every pointer at null, so the destructor can run after a failed
// init and frees only what was made.
CCRenderTexture::CCRenderTexture()
    : m_pSprite(nullptr)
    , m_uFBO(0)
    , m_uDepthRenderBufffer(0)
    , m_nOldFBO(0)
    , m_pTexture(nullptr)
    , m_pTextureCopy(nullptr)
    , m_ePixelFormat(kCCTexture2DPixelFormat_RGBA8888)
    , m_uClearFlags(0)
    , m_sClearColor{0, 0, 0, 0}
    , m_fClearDepth(0)
    , m_nClearStencil(0)
    , m_bAutoDraw(false)
{
}

CCRenderTexture::~CCRenderTexture()
{
    // The owner link is removed while this node still holds its reference, so the sprite is surely
    // alive at that point.
    if (m_pSprite) {
        m_pSprite->removeDrawingOwner(this);
    }
    CC_SAFE_RELEASE(m_pSprite);
    CC_SAFE_RELEASE(m_pTexture);
    CC_SAFE_RELEASE(m_pTextureCopy);
    // A name of 0 means the object was never made, or the failure path in init already deleted it.
    if (m_uFBO) {
        CC_GL(DeleteFramebuffers)(1, &m_uFBO);
    }
    if (m_uDepthRenderBufffer) {
        CC_GL(DeleteRenderbuffers)(1, &m_uDepthRenderBufffer);
    }
}

CCRenderTexture* CCRenderTexture::create(int w, int h)
{
    return create(w, h, kCCTexture2DPixelFormat_RGBA8888, 0);
}

CCRenderTexture* CCRenderTexture::create(int w, int h, CCTexture2DPixelFormat eFormat)
{
    return create(w, h, eFormat, 0);
}

CCRenderTexture* CCRenderTexture::create(int w, int h, CCTexture2DPixelFormat eFormat, GLuint uDepthStencilFormat)
{
    // After a failed init the object holds only the reference from new, so it is deleted outright.
    CCRenderTexture* texture = new CCRenderTexture();
    if (texture->initWithWidthAndHeight(w, h, eFormat, uDepthStencilFormat)) {
        texture->autorelease();
        return texture;
    }
    delete texture;
    return nullptr;
}

bool CCRenderTexture::initWithWidthAndHeight(int w, int h, CCTexture2DPixelFormat eFormat)
{
    return initWithWidthAndHeight(w, h, eFormat, 0);
}

bool CCRenderTexture::initWithWidthAndHeight(int w, int h, CCTexture2DPixelFormat eFormat,
                                             GLuint uDepthStencilFormat)
{
    // Sizes arrive in points and become pixels: 100x50 points at a scale factor of 2 give 200x100
    // pixels. The cast drops any fraction, so a size that ends up at 0 is refused.
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    w = static_cast<int>(w * scale);
    h = static_cast<int>(h * scale);
    if (w <= 0 || h <= 0) {
        CCLog("CCRenderTexture: a render texture of %dx%d pixels is refused", w, h);
        return false;
    }

    // The binding saved here is put back at the end of init, on success and on failure alike.
    CC_GL(GetIntegerv)(GL_FRAMEBUFFER_BINDING, &m_nOldFBO);

    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    unsigned int powW = static_cast<unsigned int>(w);
    unsigned int powH = static_cast<unsigned int>(h);
    // Without NPOT support each side of the storage is rounded up, while the content size keeps
    // the requested size. For example, 200x100 is stored as 256x128, and 200x100 of it counts as
    // content.
    if (!conf->supportsNPOT()) {
        powW = static_cast<unsigned int>(ccNextPOT(powW));
        powH = static_cast<unsigned int>(ccNextPOT(powH));
    }

    // calloc returns zeroed bytes, so the texture starts fully transparent; the product is
    // computed in size_t at 4 bytes a pixel.
    void* data = std::calloc(static_cast<size_t>(powW) * powH, 4);
    if (!data) {
        CCLog("CCRenderTexture: no memory for %ux%u pixels", powW, powH);
        return false;
    }

    m_ePixelFormat = eFormat;
    CCTexture2D* texture = new CCTexture2D();
    if (!texture->initWithData(data, eFormat, powW, powH, CCSize(static_cast<float>(w), static_cast<float>(h)))) {
        CCLog("CCRenderTexture: the %ux%u texture can not be made", powW, powH);
        texture->release();
        std::free(data);
        return false;
    }

    GLint oldRBO = 0;
    CC_GL(GetIntegerv)(GL_RENDERBUFFER_BINDING, &oldRBO);

    // With this extension a second texture of the same size is made; begin() attaches it and
    // clears it before it switches back to the main texture.
    if (conf->checkForGLExtension("GL_QCOM")) {
        m_pTextureCopy = new CCTexture2D();
        m_pTextureCopy->initWithData(data, eFormat, powW, powH,
                                     CCSize(static_cast<float>(w), static_cast<float>(h)));
    }

    CC_GL(GenFramebuffers)(1, &m_uFBO);
    CC_GL(BindFramebuffer)(GL_FRAMEBUFFER, m_uFBO);
    CC_GL(FramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);

    if (uDepthStencilFormat != 0) {
        CC_GL(GenRenderbuffers)(1, &m_uDepthRenderBufffer);
        CC_GL(BindRenderbuffer)(GL_RENDERBUFFER, m_uDepthRenderBufffer);
        CC_GL(RenderbufferStorage)(GL_RENDERBUFFER, uDepthStencilFormat, static_cast<GLsizei>(powW),
                                   static_cast<GLsizei>(powH));
        CC_GL(FramebufferRenderbuffer)(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_uDepthRenderBufffer);
        // Only this combined format is attached as the stencil attachment as well; any other
        // format serves as depth only.
        if (uDepthStencilFormat == 0x88F0) { // depth24-stencil8
            CC_GL(FramebufferRenderbuffer)(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                           m_uDepthRenderBufffer);
        }
    }

    const GLenum status = CC_GL(CheckFramebufferStatus)(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // Drawing into an incomplete frame buffer would silently do nothing:
        // give everything back and fail.
        CCLog("CCRenderTexture: the frame buffer of %dx%d pixels is incomplete (status 0x%04X)", w, h,
              static_cast<unsigned>(status));
        // Both bindings are restored before the deletions, and each deleted name is set to 0 so
        // the destructor does not delete it again.
        CC_GL(BindRenderbuffer)(GL_RENDERBUFFER, static_cast<GLuint>(oldRBO));
        CC_GL(BindFramebuffer)(GL_FRAMEBUFFER, static_cast<GLuint>(m_nOldFBO));
        CC_GL(DeleteFramebuffers)(1, &m_uFBO);
        m_uFBO = 0;
        if (m_uDepthRenderBufffer) {
            CC_GL(DeleteRenderbuffers)(1, &m_uDepthRenderBufffer);
            m_uDepthRenderBufffer = 0;
        }
        CC_SAFE_RELEASE_NULL(m_pTextureCopy);
        texture->release();
        std::free(data);
        return false;
    }

    texture->setAliasTexParameters();
    m_pTexture = texture;
    // The render texture keeps its own reference (released at destruction),
    // so a sprite replaced by setSprite can not take the texture with it.
    CCSprite* sprite = CCSprite::createWithTexture(texture);
    setSprite(sprite);
    if (m_pSprite) {
        // The texture holds the bottom row first, so a y scale of -1 shows it upright; GL_ONE as
        // the source factor treats the colour as already multiplied by alpha.
        m_pSprite->setScaleY(-1);
        m_pSprite->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    }

    CC_GL(BindRenderbuffer)(GL_RENDERBUFFER, static_cast<GLuint>(oldRBO));
    CC_GL(BindFramebuffer)(GL_FRAMEBUFFER, static_cast<GLuint>(m_nOldFBO));

    // Auto-draw starts off, so draw() does nothing until it is turned on.
    m_bAutoDraw = false;
    if (m_pSprite) {
        // The sprite is a child as well; draw() skips it so the texture is never drawn into
        // itself.
        addChild(m_pSprite);
    }
    std::free(data);
    // Success depends on the sprite being made and accepted by setSprite. Otherwise the frame
    // buffer and texture stay with this node, and the destructor frees them.
    return m_pSprite != nullptr;
}

void CCRenderTexture::setSprite(CCSprite* sprite)
{
    // The sprite is drawn from this node's visit.
    if (sprite == m_pSprite || !mayDraw(sprite, "CCRenderTexture::setSprite")) {
        return;
    }
    CC_SAFE_RETAIN(sprite);
    // The drawing-owner link moves together with the reference: it is removed from the old sprite
    // and added to the new one, and a null sprite only clears it.
    if (m_pSprite) {
        m_pSprite->removeDrawingOwner(this);
    }
    CC_SAFE_RELEASE(m_pSprite);
    m_pSprite = sprite;
    if (m_pSprite) {
        m_pSprite->addDrawingOwner(this);
    }
}

void CCRenderTexture::begin()
{
    CCDirector* director = CCDirector::sharedDirector();
    // Both stacks are pushed here and popped in end(), so each begin() must be followed by exactly
    // one end().
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();

    director->setProjection(director->getProjection());

    const CCSize texSize = m_pTexture->getContentSizeInPixels();
    const CCSize size = director->getWinSizeInPixels();
    CC_GL(Viewport)(0, 0, static_cast<GLsizei>(texSize.width), static_cast<GLsizei>(texSize.height));

    // The projection is widened by the ratio of window to texture, so drawing in window
    // coordinates lands at the same relative place. For example, a 960x640 window and a 480x320
    // texture give ratios of 2 and an ortho box of -0.5..0.5 on each axis.
    const float widthRatio = size.width / texSize.width;
    const float heightRatio = size.height / texSize.height;
    kmMat4 orthoMatrix;
    kmMat4OrthographicProjection(&orthoMatrix, -1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio,
                                 1.0f / heightRatio, -1, 1);
    kmGLMultMatrix(&orthoMatrix);

    // The binding in place now is saved for end(), replacing the value stored during init.
    CC_GL(GetIntegerv)(GL_FRAMEBUFFER_BINDING, &m_nOldFBO);
    CC_GL(BindFramebuffer)(GL_FRAMEBUFFER, m_uFBO);

    // When the copy texture exists, it is attached and cleared, and then the main texture is
    // attached again, so the main texture's pixels are left untouched.
    if (m_pTextureCopy) {
        CC_GL(FramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTextureCopy->getName(), 0);
        CHECK_GL_ERROR_DEBUG();
        CC_GL(Clear)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        CC_GL(FramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTexture->getName(), 0);
    }
}

void CCRenderTexture::end()
{
    CCDirector* director = CCDirector::sharedDirector();
    // The saved frame buffer is bound again and the director resets the viewport, then the
    // matrices saved in begin() are popped.
    CC_GL(BindFramebuffer)(GL_FRAMEBUFFER, static_cast<GLuint>(m_nOldFBO));
    director->setViewport();
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPopMatrix();
}

void CCRenderTexture::clearWithFlags(float r, float g, float b, float a, float depthValue, int stencilValue,
                                     GLbitfield flags)
{
    // For each buffer in flags, the current clear value is read before it is changed and written
    // back after the clear, so other code keeps the values it set; buffers not in flags are left
    // alone.
    GLfloat clearColor[4] = {0, 0, 0, 0};
    GLfloat depthClearValue = 0;
    GLint stencilClearValue = 0;
    if (flags & GL_COLOR_BUFFER_BIT) {
        CC_GL(GetFloatv)(GL_COLOR_CLEAR_VALUE, clearColor);
        CC_GL(ClearColor)(r, g, b, a);
    }
    if (flags & GL_DEPTH_BUFFER_BIT) {
        CC_GL(GetFloatv)(GL_DEPTH_CLEAR_VALUE, &depthClearValue);
        CC_GL(ClearDepthf)(depthValue);
    }
    if (flags & GL_STENCIL_BUFFER_BIT) {
        CC_GL(GetIntegerv)(GL_STENCIL_CLEAR_VALUE, &stencilClearValue);
        CC_GL(ClearStencil)(stencilValue);
    }
    CC_GL(Clear)(flags);
    if (flags & GL_COLOR_BUFFER_BIT) {
        CC_GL(ClearColor)(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    }
    if (flags & GL_DEPTH_BUFFER_BIT) {
        CC_GL(ClearDepthf)(depthClearValue);
    }
    if (flags & GL_STENCIL_BUFFER_BIT) {
        CC_GL(ClearStencil)(stencilClearValue);
    }
}

// Each shorter overload fills the remaining values with 0 and clears only the buffers its
// arguments name: colour here, colour and depth when a depth value is given, and all three when a
// stencil value is given.
void CCRenderTexture::beginWithClear(float r, float g, float b, float a)
{
    beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue)
{
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue)
{
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                     GLbitfield flags)
{
    begin();
    clearWithFlags(r, g, b, a, depthValue, stencilValue, flags);
}

// Clears colour only, inside a begin/end pair of its own.
void CCRenderTexture::clear(float r, float g, float b, float a)
{
    beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
    end();
}

void CCRenderTexture::clearDepth(float depthValue)
{
    // Uses the same save, set and restore of the depth clear value as clearWithFlags, inside a
    // begin/end pair of its own.
    begin();
    GLfloat depthClearValue = 0;
    CC_GL(GetFloatv)(GL_DEPTH_CLEAR_VALUE, &depthClearValue);
    CC_GL(ClearDepthf)(depthValue);
    CC_GL(Clear)(GL_DEPTH_BUFFER_BIT);
    CC_GL(ClearDepthf)(depthClearValue);
    end();
}

void CCRenderTexture::clearStencil(int stencilValue)
{
    // There is no begin() here, so between begin() and end() this clears this node's stencil
    // buffer, and anywhere else it clears the stencil of the frame buffer bound at the time.
    GLint stencilClearValue = 0;
    CC_GL(GetIntegerv)(GL_STENCIL_CLEAR_VALUE, &stencilClearValue);
    CC_GL(ClearStencil)(stencilValue);
    CC_GL(Clear)(GL_STENCIL_BUFFER_BIT);
    CC_GL(ClearStencil)(stencilClearValue);
}

void CCRenderTexture::visit()
{
    // The children are not visited here: the sprite is visited directly, and draw() renders the
    // rest only into the texture.
    if (!m_bVisible) {
        return;
    }
    kmGLPushMatrix();
    const bool gridActive = m_pGrid && m_pGrid->isActive();
    if (gridActive) {
        m_pGrid->beforeDraw();
        transformAncestors();
    }
    transform();
    // The sprite is drawn with this node's transform already applied.
    if (m_pSprite) {
        m_pSprite->visit();
    }
    draw();
    if (gridActive) {
        m_pGrid->afterDraw(this);
    }
    kmGLPopMatrix();
    m_uOrderOfArrival = 0;
}

void CCRenderTexture::draw()
{
    // With auto-draw off, drawing into the texture is left to explicit begin()/end() calls.
    if (!m_bAutoDraw) {
        return;
    }
    begin();
    // With m_uClearFlags at 0, the texture keeps what earlier frames drew into it.
    if (m_uClearFlags) {
        clearWithFlags(m_sClearColor.r, m_sClearColor.g, m_sClearColor.b, m_sClearColor.a, m_fClearDepth,
                       m_nClearStencil, m_uClearFlags);
    }
    // Children are visited in z order, skipping the sprite that shows this texture.
    sortAllChildren();
    for (unsigned int i = 0; m_pChildren && i < m_pChildren->count(); ++i) {
        CCNode* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
        if (child != m_pSprite) {
            child->visit();
        }
    }
    end();
}

CCImage* CCRenderTexture::newCCImage(bool flipImage)
{
    if (m_pTexture == nullptr) {
        return nullptr;
    }
    // The read covers the content size, not the power-of-two storage: 200x100 of content in a
    // 256x128 texture reads 200x100 pixels.
    const CCSize size = m_pTexture->getContentSizeInPixels();
    const int w = static_cast<int>(size.width);
    const int h = static_cast<int>(size.height);
    if (w <= 0 || h <= 0) {
        return nullptr;
    }
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    std::vector<unsigned char> read(rowBytes * h);
    begin();
    // An alignment of 1 keeps the rows exactly rowBytes apart in the buffer.
    CC_GL(PixelStorei)(GL_PACK_ALIGNMENT, 1);
    CC_GL(ReadPixels)(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    end();

    std::vector<unsigned char> flipped;
    unsigned char* pixels = read.data();
    // The read returns the bottom row first, and flipping copies read row h-1-r into row r. With h
    // = 3, row 0 takes read row 2 and row 2 takes read row 0.
    if (flipImage) {
        flipped.resize(read.size());
        for (int row = 0; row < h; ++row) {
            std::memcpy(&flipped[row * rowBytes], &read[(h - row - 1) * rowBytes], rowBytes);
        }
        pixels = flipped.data();
    }
    // On failure the image is released and null is returned; otherwise the caller owns the
    // returned image.
    CCImage* image = new CCImage();
    if (!image->initWithImageData(pixels, static_cast<int>(read.size()), CCImage::kFmtRawData, w, h, 8)) {
        image->release();
        return nullptr;
    }
    return image;
}

bool CCRenderTexture::saveToFile(const char* szFilePath)
{
    if (szFilePath == nullptr) {
        return false;
    }
    // The image is flipped so that the file stores the top row first.
    CCImage* image = newCCImage(true);
    if (image == nullptr) {
        CCLog("CCRenderTexture: nothing to save to \"%s\"", szFilePath);
        return false;
    }
    const bool ok = image->saveToFile(szFilePath, false);
    image->release();
    return ok;
}

bool CCRenderTexture::saveToFile(const char* name, tCCImageFormat format)
{
    // Any format value other than these two is refused before any pixels are read.
    if (name == nullptr || (format != kCCImageFormatJPEG && format != kCCImageFormatPNG)) {
        CCLog("CCRenderTexture: a file name and a PNG or JPEG format are needed to save");
        return false;
    }
    CCImage* image = newCCImage(true);
    if (image == nullptr) {
        CCLog("CCRenderTexture: nothing to save to \"%s\"", name);
        return false;
    }
    // The name is appended to the writable path as it is, with no separator added.
    const std::string fullPath = CCFileUtils::sharedFileUtils()->getWritablePath() + name;
    const bool ok = image->saveToFileAs(fullPath.c_str(), format == kCCImageFormatPNG, true);
    image->release();
    return ok;
}

} // namespace engine
