#pragma once

// The engine's reference-counted GL texture. It uploads pixels from a raw
// buffer, a decoded image, rendered text, a PVR file or a PKM (ETC1) file,
// remembers their size and pixel format, and can draw itself.
//
// Beyond a plain texture it carries:
//  - a texture name: the text of the key under which the texture cache holds
//    it (not owned; the cache clears it when it lets the texture go), so that
//    nodes can drop the texture and load it again by name later;
//  - live totals: how many textures are alive and how many bytes they
//    occupy (getTexCount, getTexSize);
//  - ETC1 alpha variants: alpha in the lower half of the image (atlas alpha)
//    or in a second GL texture (separate alpha);
//  - the choice of an alpha-aware shader program for the nodes showing it
//    (visitShaderProgram).
//
// Create with new and one init operation; every init answers a bool and
// leaves the texture empty on failure. Main (GL) thread only.

#include <string>

#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"
#include "engine/base/ccTypes.h"
#include "engine/platform/CCGL.h"
#include "engine/textures/CCTexturePixelFormat.h"

namespace engine {

class CCGLProgram;
class CCImage;
class CCNode;
class CCTexturePVR;

// Texture parameters: min filter, mag filter, wrap S, wrap T (GL enums).
struct _ccTexParams {
    GLuint minFilter;
    GLuint magFilter;
    GLuint wrapS;
    GLuint wrapT;
};
typedef _ccTexParams ccTexParams;

// What a system-font label asks the text renderer for.
struct _ccFontShadow {
    bool m_shadowEnabled = false;
    CCSize m_shadowOffset;
    float m_shadowBlur = 0;
    float m_shadowOpacity = 0;
};
typedef _ccFontShadow ccFontShadow;

struct _ccFontStroke {
    bool m_strokeEnabled = false;
    ccColor3B m_strokeColor = {0, 0, 0};
    float m_strokeSize = 0;
};
typedef _ccFontStroke ccFontStroke;

struct _ccFontDefinition {
    std::string m_fontName;
    int m_fontSize = 0;
    CCTextAlignment m_alignment = kCCTextAlignmentLeft;
    CCVerticalTextAlignment m_vertAlignment = kCCVerticalTextAlignmentTop;
    CCSize m_dimensions;
    ccColor3B m_fontFillColor = {255, 255, 255};
    ccFontShadow m_shadow;
    ccFontStroke m_stroke;
};
typedef _ccFontDefinition ccFontDefinition;

// The programs a texture with ETC1 alpha asks its nodes to draw with. The
// application registers them with the shader cache.
#define kCCShader_PositionTexture_AtlasAlpha "ShaderPositionTexture_AtlasAlpha"
#define kCCShader_PositionTexture_SeparateAlpha "ShaderPositionTexture_SeparateAlpha"

class CCTexture2D : public CCObject {
public:
    CCTexture2D();
    ~CCTexture2D() override;

    // Uploads a raw buffer of pixelsWide x pixelsHigh pixels in the format.
    // A format outside RGBA8888..RGB5A1 uploads nothing (the texture then
    // has a GL name but no image, and counts 0 bytes).
    bool initWithData(const void* data, CCTexture2DPixelFormat pixelFormat, unsigned int pixelsWide,
                      unsigned int pixelsHigh, const CCSize& contentSize);
    // Uploads a decoded image, converted to the pixel format chosen for it:
    // the default alpha pixel format for images with alpha (all decoded
    // images have it), RGB888 or RGB565 otherwise. Fails for a null image
    // or one larger than the GPU's maximum texture size.
    bool initWithImage(CCImage* image);
    // Renders the text (system font) and uploads the result.
    bool initWithString(const char* text, const ccFontDefinition* fontDefinition);
    // Loads a PVR file (versions 2 and 3, plain, CCZ or gzip) with all its
    // mipmap levels. The path is used as the file utilities resolve it.
    bool initWithPVRFile(const char* file);
    // Loads a PKM file of ETC1 data ("10", "11" atlas alpha, "12" separate
    // alpha). The data goes to the GPU as it is while the GPU takes ETC1;
    // after one failed compressed upload every PKM file of the run is
    // decoded into RGB565 instead.
    bool initWithETCFile(const char* file);

    virtual CCTexture2DPixelFormat getPixelFormat() { return m_ePixelFormat; }
    virtual unsigned int getPixelsWide() { return m_uPixelsWide; }
    virtual unsigned int getPixelsHigh() { return m_uPixelsHigh; }
    virtual GLuint getName() { return m_uName; }
    virtual GLfloat getMaxS() { return m_fMaxS; }
    virtual void setMaxS(GLfloat maxS) { m_fMaxS = maxS; }
    virtual GLfloat getMaxT() { return m_fMaxT; }
    virtual void setMaxT(GLfloat maxT) { m_fMaxT = maxT; }
    // Content size in points: the size in pixels divided by the director's
    // content scale factor.
    virtual CCSize getContentSize();
    virtual CCGLProgram* getShaderProgram() { return m_pShaderProgram; }
    // Retains the new program, then releases the old one.
    virtual void setShaderProgram(CCGLProgram* program);

    const CCSize& getContentSizeInPixels() { return m_tContentSize; }
    bool hasPremultipliedAlpha() const { return m_bHasPremultipliedAlpha; }
    bool hasMipmaps() const { return m_bHasMipmaps; }
    // Alpha stored in the lower half of the GL image (PKM "11").
    bool hasAtlasAlpha() const { return m_bHasAtlasAlpha; }
    // Alpha in a second GL texture (PKM "12").
    bool hasSeparateAlpha() const { return m_uAlphaName != 0; }
    GLuint getAlphaName() const { return m_uAlphaName; }
    // Bytes this texture adds to the live totals.
    unsigned int getByteSize() const { return m_uByteSize; }

    // Binds the colour texture on unit 0 and, when there is one, the
    // separate alpha texture on unit 1.
    void bindTexture();

    // Sets the alpha-aware program a node needs for this texture
    // ("ShaderPositionTexture_AtlasAlpha" for atlas alpha, else
    // "ShaderPositionTexture_SeparateAlpha" for separate alpha) and answers
    // true; answers false and changes nothing for a plain texture. Callers
    // fall back to their usual program on false.
    bool visitShaderProgram(CCNode* node);

    // The name is stored as it is, not copied; the owner of the text keeps
    // it alive and clears it before the text goes away.
    void setTexname(const char* name) { m_pTexname = name; }
    const char* getTexname() const { return m_pTexname; }

    // Draws the whole texture with its lower left corner at the point, or
    // stretched over the rectangle.
    void drawAtPoint(const CCPoint& point);
    void drawInRect(const CCRect& rect);

    void generateMipmap();
    // Sets min filter, mag filter, wrap S and wrap T in that order.
    void setTexParameters(ccTexParams* texParams);
    void setAntiAliasTexParameters();
    void setAliasTexParameters();

    // "RGBA8888", "RGB565", ... for this texture's format; null for ETC1.
    const char* stringForFormat();
    unsigned int bitsPerPixelForFormat();
    // Bits per pixel of a format; all bits set for ETC1 and unknown values.
    unsigned int bitsPerPixelForFormat(CCTexture2DPixelFormat format);

    // Kept for the script binding: the data is handed back as it is, and
    // freed with the C allocator.
    void* keepData(void* data, unsigned int length);
    void releaseData(void* data);

    // The format of images with alpha (RGBA8888 at start).
    static void setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format);
    static CCTexture2DPixelFormat defaultAlphaPixelFormat();
    // Whether PVR files count as premultiplied (false at start).
    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    // Whether the texture cache prefers a ".pvr.ccz" beside a ".png".
    static void setCompressedTextureLoadFirst(bool loadFirst);
    static bool isCompressedTextureLoadFirst();
    // Bytes and count of the textures alive now.
    static unsigned int getTexSize();
    static int getTexCount();

private:
    CCTexture2D(const CCTexture2D&);
    CCTexture2D& operator=(const CCTexture2D&);

    // Deletes the GL textures and takes this texture out of the live totals
    // (before a texture is loaded again, and on destruction).
    void releaseGLTextures();
    // Adds the texture to the live totals.
    void count(unsigned int bytes);
    // Creates the GL texture with every level the loader holds.
    bool uploadPVRLevels(const char* file, const CCTexturePVR* loader);
    void setDefaultProgram();
    static const char* stringForFormatValue(unsigned int format);

    CCTexture2DPixelFormat m_ePixelFormat;
    unsigned int m_uPixelsWide;
    unsigned int m_uPixelsHigh;
    GLuint m_uName;
    GLfloat m_fMaxS;
    GLfloat m_fMaxT;
    CCSize m_tContentSize;
    bool m_bHasPremultipliedAlpha;
    bool m_bHasMipmaps;
    bool m_bHasAtlasAlpha;
    GLuint m_uAlphaName;
    CCGLProgram* m_pShaderProgram;
    const char* m_pTexname;

    unsigned int m_uByteSize;
    bool m_bCounted;
};

} // namespace engine
