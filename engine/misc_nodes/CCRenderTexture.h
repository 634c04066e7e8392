#pragma once

// An off-screen render target: a frame buffer whose colour attachment is a
// texture, optionally with a depth or depth-stencil render buffer. Between
// begin() and end() everything drawn lands in the texture, with content in
// window coordinates at the same relative place. A sprite (flipped, as the
// texture holds the picture upside down) shows the texture; the pixels can
// be read back into an image or written to a PNG or JPEG file.
//
// A frame buffer the driver reports incomplete is a failure at creation.
// Main (GL) thread only.

#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCGL.h"
#include "engine/textures/CCTexturePixelFormat.h"

namespace engine {

class CCImage;
class CCSprite;
class CCTexture2D;

typedef enum eImageFormat {
    kCCImageFormatJPEG = 0,
    kCCImageFormatPNG = 1,
} tCCImageFormat;

class CCRenderTexture : public CCNode {
public:
    CCRenderTexture();
    ~CCRenderTexture() override;

    // Width and height in points. Autoreleased, or null (logged).
    static CCRenderTexture* create(int w, int h);
    static CCRenderTexture* create(int w, int h, CCTexture2DPixelFormat eFormat);
    // depthStencilFormat: a GL render buffer format, 0 for none.
    static CCRenderTexture* create(int w, int h, CCTexture2DPixelFormat eFormat, GLuint uDepthStencilFormat);
    bool initWithWidthAndHeight(int w, int h, CCTexture2DPixelFormat eFormat);
    bool initWithWidthAndHeight(int w, int h, CCTexture2DPixelFormat eFormat, GLuint uDepthStencilFormat);

    virtual CCSprite* getSprite() { return m_pSprite; }
    // Retains the new sprite before letting the old one go; children are
    // left as they are.
    virtual void setSprite(CCSprite* sprite);

    // Drawing goes into the texture until end().
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depthValue);
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue, GLbitfield flags);
    void end();
    void clear(float r, float g, float b, float a);
    void clearDepth(float depthValue);
    // Clears the stencil of whatever frame buffer is bound.
    void clearStencil(int stencilValue);

    // A new image of the texture's pixels (the caller releases it), top row
    // first with `flipImage`, bottom row first otherwise; null without a
    // texture.
    CCImage* newCCImage(bool flipImage = true);
    // A PNG (with alpha) when the path contains ".png", else a JPEG.
    bool saveToFile(const char* szFilePath);
    // In the writable folder, in the format asked for (without alpha).
    // Files are replaced in one step.
    bool saveToFile(const char* name, tCCImageFormat format);

    void visit() override;
    void draw() override;

    CCTexture2D* getTexture() { return m_pTexture; }
    GLuint getFrameBuffer() const { return m_uFBO; }
    GLuint getDepthRenderBuffer() const { return m_uDepthRenderBufffer; }

protected:
    void clearWithFlags(float r, float g, float b, float a, float depthValue, int stencilValue, GLbitfield flags);

    CCSprite* m_pSprite;
    GLuint m_uFBO;
    GLuint m_uDepthRenderBufffer;
    GLint m_nOldFBO;
    CCTexture2D* m_pTexture;
    CCTexture2D* m_pTextureCopy;
    CCTexture2DPixelFormat m_ePixelFormat;
    GLbitfield m_uClearFlags;
    ccColor4F m_sClearColor;
    GLclampf m_fClearDepth;
    GLint m_nClearStencil;
    bool m_bAutoDraw;
};

} // namespace engine
