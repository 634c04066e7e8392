/*
 * Turns decoded images, rendered text, raw pixel data, PVR files and ETC files into GL textures,
 * then draws them or sets their sampling. Loaders upload into a freshly generated GL name and,
 * only once that succeeds, drop the old textures through releaseGLTextures, adopt the new names,
 * fill in size and format, and add their bytes to the shared totals through count. initWithString
 * renders into a CCImage and hands it to initWithImage, which picks a pixel format, repacks into
 * it and ends in initWithData. An ETC file may bring a second, alpha-only texture, bound to unit 1
 * and matched by a shader that visitShaderProgram chooses. File-scope statics hold defaults and
 * totals shared by every texture.
 */
#include "engine/textures/CCTexture2D.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/CCConfiguration.h"
#include "engine/CCDirector.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/textures/CCTextureETC.h"
#include "engine/textures/CCTexturePVR.h"

namespace engine {

namespace {

// The format initWithImage gives images with alpha; it is set through setDefaultAlphaPixelFormat
// and shared by all textures.
CCTexture2DPixelFormat s_defaultAlphaPixelFormat = kCCTexture2DPixelFormat_Default;
// Copied into the premultiplied-alpha flag of each texture that initWithPVRFile loads.
bool s_PVRHaveAlphaPremultiplied = false;
// Only stored and returned here, through setCompressedTextureLoadFirst and
// isCompressedTextureLoadFirst.
bool s_compressedTextureLoadFirst = false;

// Live totals of every texture that holds an image.
unsigned int s_texSize = 0;
// Raised by count and lowered by releaseGLTextures; m_bCounted makes sure each texture is taken
// out at most once.
int s_texCount = 0;

// What bitsPerPixelForFormat answers for a value outside its table.
const unsigned int kAllBits = UINT_MAX;

// Bytes per pixel in the live totals, by format (PVRTC counts nothing).
unsigned int bytesPerPixelForTotals(CCTexture2DPixelFormat format)
{
    // Example: a 64x32 RGBA4444 texture adds 64*32*2 = 4096 bytes. Formats not listed fall to 0,
    // so initWithETCFile passes its own byte size to count instead of using this.
    switch (format) {
    case kCCTexture2DPixelFormat_RGBA8888:
        return 4;
    case kCCTexture2DPixelFormat_RGB888:
        return 3;
    case kCCTexture2DPixelFormat_RGB565:
    case kCCTexture2DPixelFormat_AI88:
    case kCCTexture2DPixelFormat_RGBA4444:
    case kCCTexture2DPixelFormat_RGB5A1:
        return 2;
    case kCCTexture2DPixelFormat_A8:
    case kCCTexture2DPixelFormat_I8:
        return 1;
    default:
        return 0;
    }
}

// The GL format (internal and external alike) and component type of an
// upload in this pixel format; false for a format that is not uploaded.
bool glFormatAndType(CCTexture2DPixelFormat format, GLenum* glFormat, GLenum* glType)
{
    // The same enum serves as internal and external format, as OpenGL ES 2 wants the two to match;
    // the packed 16-bit types carry the channel layout.
    switch (format) {
    case kCCTexture2DPixelFormat_RGBA8888:
        *glFormat = GL_RGBA, *glType = GL_UNSIGNED_BYTE;
        return true;
    case kCCTexture2DPixelFormat_RGB888:
        *glFormat = GL_RGB, *glType = GL_UNSIGNED_BYTE;
        return true;
    case kCCTexture2DPixelFormat_RGB565:
        *glFormat = GL_RGB, *glType = GL_UNSIGNED_SHORT_5_6_5;
        return true;
    case kCCTexture2DPixelFormat_A8:
        *glFormat = GL_ALPHA, *glType = GL_UNSIGNED_BYTE;
        return true;
    case kCCTexture2DPixelFormat_I8:
        *glFormat = GL_LUMINANCE, *glType = GL_UNSIGNED_BYTE;
        return true;
    case kCCTexture2DPixelFormat_AI88:
        *glFormat = GL_LUMINANCE_ALPHA, *glType = GL_UNSIGNED_BYTE;
        return true;
    case kCCTexture2DPixelFormat_RGBA4444:
        *glFormat = GL_RGBA, *glType = GL_UNSIGNED_SHORT_4_4_4_4;
        return true;
    case kCCTexture2DPixelFormat_RGB5A1:
        *glFormat = GL_RGBA, *glType = GL_UNSIGNED_SHORT_5_5_5_1;
        return true;
    default:
        return false;
    }
}

// The unpack alignment GL needs for rows of this many bytes.
GLint unpackAlignmentForRow(uint64_t bytesPerRow)
{
    // GL takes only 1, 2, 4 or 8, so the largest that divides the row wins: a 3-pixel RGB888 row
    // of 9 bytes gets 1, a 10-pixel RGB565 row of 20 bytes gets 4, a 16-pixel RGBA8888 row of 64
    // bytes gets 8.
    if (bytesPerRow % 8 == 0) {
        return 8;
    }
    if (bytesPerRow % 4 == 0) {
        return 4;
    }
    if (bytesPerRow % 2 == 0) {
        return 2;
    }
    return 1;
}

// Forgets GL errors left by earlier calls, so that the next check sees only
// what the upload itself caused. Bounded: a lost context keeps answering.
void drainGLErrors()
{
    // The loop body is empty: each test of the condition is itself the read, and GL_NO_ERROR ends
    // the loop before 32 reads.
    for (int i = 0; i < 32 && CC_GL(GetError)() != GL_NO_ERROR; ++i) {
    }
}

// BGRA8888 uploads: the GPU takes them when it lists one of the BGRA
// extensions. The configuration's own flag answers for the IMG extension;
// Mesa and most desktop drivers offer the EXT one, whose uploads need BGRA as
// the internal format too.
bool gpuTakesBGRA8888(bool* needsBGRAInternalFormat)
{
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    const bool viaIMGorAPPLE =
        conf->supportsBGRA8888() || conf->checkForGLExtension("GL_APPLE_texture_format_BGRA8888");
    const bool viaEXT = conf->checkForGLExtension("GL_EXT_texture_format_BGRA8888");
    // Only the EXT extension needs BGRA as internal format, so the flag is set just when it is
    // present without the IMG or APPLE one; callers passing null only want the yes or no.
    if (needsBGRAInternalFormat) {
        *needsBGRAInternalFormat = !viaIMGorAPPLE && viaEXT;
    }
    return viaIMGorAPPLE || viaEXT;
}

// Leaves the bound texture with linear filtering and edge clamping; when mipmapped, the min filter
// picks the nearest level and filters within it.
void setLinearClampParameters(bool mipmapped)
{
    CC_GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    CC_GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    CC_GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    CC_GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Repacks RGBA (4 bytes per pixel) or RGB (3 bytes) pixels into the format.
// Answers false when the image's own buffer serves as it is.
bool repackPixels(const unsigned char* src, size_t pixels, bool srcHasAlpha, CCTexture2DPixelFormat format,
                  std::vector<unsigned char>* out)
{
    // Source pixels are read in steps of 4 (RGBA) or 3 (RGB); a source without alpha counts as
    // fully opaque, 255.
    const size_t step = srcHasAlpha ? 4 : 3;
    switch (format) {
    case kCCTexture2DPixelFormat_RGB565:
    case kCCTexture2DPixelFormat_RGBA4444:
    case kCCTexture2DPixelFormat_RGB5A1: {
        // Each packed pixel is one uint16_t in native byte order, which is how GL's packed 16-bit
        // types read it.
        out->resize(pixels * 2);
        uint16_t* dst = reinterpret_cast<uint16_t*>(out->data());
        for (size_t i = 0; i < pixels; ++i, src += step) {
            const unsigned r = src[0], g = src[1], b = src[2], a = srcHasAlpha ? src[3] : 255;
            uint16_t v;
            if (format == kCCTexture2DPixelFormat_RGB565) {
                // Keeps the top 5, 6 and 5 bits: r=200, g=100, b=50 gives (25<<11)|(25<<5)|6 =
                // 51200+800+6 = 52006.
                v = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
            } else if (format == kCCTexture2DPixelFormat_RGBA4444) {
                // Four bits per channel, alpha in the low nibble: a=128 keeps 8 there.
                v = static_cast<uint16_t>(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
            } else {
                // Five bits for each colour and one for alpha, which is 1 only when a is 128 or
                // more.
                v = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
            }
            dst[i] = v;
        }
        return true;
    }
    case kCCTexture2DPixelFormat_A8:
        // A8 keeps only the alpha byte of each RGBA pixel, so a source without alpha answers
        // false.
        if (!srcHasAlpha) {
            return false;
        }
        out->resize(pixels);
        for (size_t i = 0; i < pixels; ++i) {
            (*out)[i] = src[i * 4 + 3];
        }
        return true;
    case kCCTexture2DPixelFormat_RGB888:
        // A source without alpha already is three bytes a pixel, so its buffer serves unchanged.
        if (!srcHasAlpha) {
            return false;
        }
        out->resize(pixels * 3);
        for (size_t i = 0; i < pixels; ++i) {
            (*out)[i * 3 + 0] = src[i * 4 + 0];
            (*out)[i * 3 + 1] = src[i * 4 + 1];
            (*out)[i * 3 + 2] = src[i * 4 + 2];
        }
        return true;
    // RGBA8888 and every other format leave the image's own buffer in use.
    default:
        return false;
    }
}

} // namespace

// Everything starts empty and uncounted, so destroying a texture that never loaded touches neither
// GL nor the totals.
CCTexture2D::CCTexture2D()
    : m_ePixelFormat(kCCTexture2DPixelFormat_Default)
    , m_uPixelsWide(0)
    , m_uPixelsHigh(0)
    , m_uName(0)
    , m_fMaxS(0)
    , m_fMaxT(0)
    , m_bHasPremultipliedAlpha(false)
    , m_bHasMipmaps(false)
    , m_bHasAtlasAlpha(false)
    , m_uAlphaName(0)
    , m_pShaderProgram(nullptr)
    , m_pTexname(nullptr)
    , m_uByteSize(0)
    , m_bCounted(false)
{
}

CCTexture2D::~CCTexture2D()
{
    // Besides deleting both GL names, releaseGLTextures takes this texture's bytes out of the
    // totals.
    CC_SAFE_RELEASE(m_pShaderProgram);
    releaseGLTextures();
}

// Used by the destructor and by each loader just before it adopts new names, so the totals drop
// the old size before count adds the new one.
void CCTexture2D::releaseGLTextures()
{
    // A name of 0 means none; textures without a separate alpha image keep m_uAlphaName at 0.
    if (m_uName) {
        ccGLDeleteTexture(m_uName);
        m_uName = 0;
    }
    if (m_uAlphaName) {
        ccGLDeleteTexture(m_uAlphaName);
        m_uAlphaName = 0;
    }
    if (m_bCounted) {
        s_texSize -= m_uByteSize;
        --s_texCount;
        m_bCounted = false;
    }
    m_uByteSize = 0;
}

// releaseGLTextures must run first; otherwise the old size would stay in s_texSize and s_texCount
// would hold this texture twice.
void CCTexture2D::count(unsigned int bytes)
{
    m_uByteSize = bytes;
    m_bCounted = true;
    s_texSize += bytes;
    ++s_texCount;
}

// The plain position-and-texture program, set by each successful load and by drawInRect when none
// is set.
void CCTexture2D::setDefaultProgram()
{
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture));
}

CCSize CCTexture2D::getContentSize()
{
    // Pixels become points: a 200x100 content size at a scale factor of 2 answers 100x50.
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    return CCSize(m_tContentSize.width / scale, m_tContentSize.height / scale);
}

void CCTexture2D::setShaderProgram(CCGLProgram* program)
{
    // Retaining before releasing keeps the program alive when the same one is set again.
    CC_SAFE_RETAIN(program);
    CC_SAFE_RELEASE(m_pShaderProgram);
    m_pShaderProgram = program;
}

bool CCTexture2D::initWithData(const void* data, CCTexture2DPixelFormat pixelFormat, unsigned int pixelsWide,
                               unsigned int pixelsHigh, const CCSize& contentSize)
{
    // RGB888 rows are sized at 24 bits a pixel whatever the bits table holds, so a 5-pixel row
    // takes 15 bytes, not 20.
    const unsigned int formatBits =
        pixelFormat == kCCTexture2DPixelFormat_RGB888 ? 24 : bitsPerPixelForFormat(pixelFormat);
    // Relies on the uploadable formats coming first in the enum, up to RGB5A1; any other format
    // gets a row size of 1 and so an alignment of 1.
    const bool uploadable = static_cast<unsigned int>(pixelFormat) <= kCCTexture2DPixelFormat_RGB5A1;
    const uint64_t bytesPerRow = uploadable ? uint64_t(pixelsWide) * formatBits / 8 : 1;

    // Earlier errors are read away so that the GetError below judges only this upload.
    drainGLErrors();
    CC_GL(PixelStorei)(GL_UNPACK_ALIGNMENT, unpackAlignmentForRow(bytesPerRow));

    GLuint name = 0;
    CC_GL(GenTextures)(1, &name);
    ccGLBindTexture2D(name);
    setLinearClampParameters(false);

    const GLsizei w = static_cast<GLsizei>(pixelsWide);
    const GLsizei h = static_cast<GLsizei>(pixelsHigh);
    GLenum glFormat = 0;
    GLenum glType = 0;
    // A format GL can not take from us keeps its name, without an image.
    if (glFormatAndType(pixelFormat, &glFormat, &glType)) {
        CC_GL(TexImage2D)(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), w, h, 0, glFormat, glType, data);
    }

    // On a refusal the new name is deleted and the texture keeps what it had, its place in the
    // totals included.
    const GLenum error = CC_GL(GetError)();
    if (error != GL_NO_ERROR) {
        CCLog("CCTexture2D: GL refused the %ux%u %s image (error 0x%04X)", pixelsWide, pixelsHigh,
              uploadable ? stringForFormatValue(pixelFormat) : "unknown-format", static_cast<unsigned>(error));
        ccGLDeleteTexture(name);
        return false;
    }

    // Only now is the old image dropped, so a refused upload never leaves the texture empty.
    releaseGLTextures();
    m_uName = name;
    m_ePixelFormat = pixelFormat;
    m_uPixelsWide = pixelsWide;
    m_uPixelsHigh = pixelsHigh;
    m_tContentSize = contentSize;
    // The share of the texture that holds content: 100 content pixels in a 128-pixel side gives
    // 0.78125; a side of 0 pixels gives 0 instead of dividing by zero.
    m_fMaxS = pixelsWide ? contentSize.width / static_cast<float>(pixelsWide) : 0.0f;
    m_fMaxT = pixelsHigh ? contentSize.height / static_cast<float>(pixelsHigh) : 0.0f;
    m_bHasPremultipliedAlpha = false;
    m_bHasMipmaps = false;
    m_bHasAtlasAlpha = false;
    // Formats that are not uploaded add 0 bytes but still add one to s_texCount.
    count(uploadable ? static_cast<unsigned int>(uint64_t(pixelsWide) * pixelsHigh *
                                                 bytesPerPixelForTotals(pixelFormat))
                     : 0);
    setDefaultProgram();
    return true;
}

bool CCTexture2D::initWithImage(CCImage* image)
{
    if (image == nullptr || image->getData() == nullptr) {
        CCLog("CCTexture2D: no image to upload");
        return false;
    }
    const unsigned int imageWidth = image->getWidth();
    const unsigned int imageHeight = image->getHeight();
    // Both sides must be nonzero and within the GPU's maximum; with a maximum of 2048 a 4096x16
    // image is refused before any GL call.
    const int maxTextureSize = CCConfiguration::sharedConfiguration()->getMaxTextureSize();
    if (imageWidth == 0 || imageHeight == 0 || imageWidth > static_cast<unsigned int>(maxTextureSize) ||
        imageHeight > static_cast<unsigned int>(maxTextureSize)) {
        CCLog("CCTexture2D: an image of %ux%u pixels does not fit this GPU (at most %dx%d)", imageWidth,
              imageHeight, maxTextureSize, maxTextureSize);
        return false;
    }

    // Images with alpha take the shared default; opaque ones take RGB888 at 8 or more bits per
    // component, RGB565 below that.
    const bool hasAlpha = image->hasAlpha();
    CCTexture2DPixelFormat pixelFormat;
    if (hasAlpha) {
        pixelFormat = s_defaultAlphaPixelFormat;
    } else if (image->getBitsPerComponent() >= 8) {
        pixelFormat = kCCTexture2DPixelFormat_RGB888;
    } else {
        pixelFormat = kCCTexture2DPixelFormat_RGB565;
    }

    std::vector<unsigned char> repacked;
    const unsigned char* pixels = image->getData();
    // pixels may point into repacked, which lives until this function returns and so outlasts the
    // upload in initWithData.
    if (repackPixels(pixels, size_t(imageWidth) * imageHeight, hasAlpha, pixelFormat, &repacked)) {
        pixels = repacked.data();
    }

    // The content size equals the pixel size, so m_fMaxS and m_fMaxT come out as 1.
    if (!initWithData(pixels, pixelFormat, imageWidth, imageHeight,
                      CCSize(static_cast<float>(imageWidth), static_cast<float>(imageHeight)))) {
        return false;
    }
    // Set after initWithData, which resets the flag to false.
    m_bHasPremultipliedAlpha = image->isPremultipliedAlpha();
    return true;
}

bool CCTexture2D::initWithString(const char* text, const ccFontDefinition* fontDefinition)
{
    if (text == nullptr || fontDefinition == nullptr) {
        CCLog("CCTexture2D: no text or no font definition to render");
        return false;
    }
    // Vertical bits go in the high nibble and horizontal ones in the low: centre and centre make
    // 0x33, bottom and right 0x22. An unknown vertical alignment fails; an unknown horizontal one
    // falls back to 0x1.
    unsigned int vertical;
    switch (fontDefinition->m_vertAlignment) {
    case kCCVerticalTextAlignmentTop:
        vertical = 0x10;
        break;
    case kCCVerticalTextAlignmentCenter:
        vertical = 0x30;
        break;
    case kCCVerticalTextAlignmentBottom:
        vertical = 0x20;
        break;
    default:
        CCLog("CCTexture2D: unknown vertical text alignment %d", static_cast<int>(fontDefinition->m_vertAlignment));
        return false;
    }
    unsigned int horizontal;
    switch (fontDefinition->m_alignment) {
    case kCCTextAlignmentCenter:
        horizontal = 0x3;
        break;
    case kCCTextAlignmentRight:
        horizontal = 0x2;
        break;
    default:
        horizontal = 0x1;
        break;
    }
    const CCImage::ETextAlign align = static_cast<CCImage::ETextAlign>(vertical | horizontal);

    // A disabled shadow or stroke passes zeros, so values left in the definition never reach the
    // renderer.
    const ccFontShadow& shadow = fontDefinition->m_shadow;
    const ccFontStroke& stroke = fontDefinition->m_stroke;
    const bool hasShadow = shadow.m_shadowEnabled;
    const bool hasStroke = stroke.m_strokeEnabled;
    const ccColor3B& fill = fontDefinition->m_fontFillColor;

    CCImage* image = new CCImage();
    const bool rendered = image->initWithStringShadowStroke(
        text, static_cast<int>(fontDefinition->m_dimensions.width),
        static_cast<int>(fontDefinition->m_dimensions.height), align, fontDefinition->m_fontName.c_str(),
        fontDefinition->m_fontSize, fill.r / 255.0f, fill.g / 255.0f, fill.b / 255.0f, hasShadow,
        hasShadow ? shadow.m_shadowOffset.width : 0.0f, hasShadow ? shadow.m_shadowOffset.height : 0.0f,
        hasShadow ? shadow.m_shadowOpacity : 0.0f, hasShadow ? shadow.m_shadowBlur : 0.0f, hasStroke,
        hasStroke ? stroke.m_strokeColor.r / 255.0f : 0.0f, hasStroke ? stroke.m_strokeColor.g / 255.0f : 0.0f,
        hasStroke ? stroke.m_strokeColor.b / 255.0f : 0.0f, hasStroke ? stroke.m_strokeSize : 0.0f);
    // initWithImage runs only when rendering worked; the image is released either way, as the
    // upload has already taken its pixels.
    const bool ok = rendered && initWithImage(image);
    image->release();
    return ok;
}

bool CCTexture2D::uploadPVRLevels(const char* file, const CCTexturePVR* loader)
{
    // A missing format description or zero levels ends the load before any GL name is made.
    const ccPVRTexturePixelFormatInfo* info = loader->getFormatInfo();
    const unsigned int levels = loader->getNumberOfMipmaps();
    if (info == nullptr || levels == 0) {
        CCLog("CCTexture2D: \"%s\" holds no image", file);
        return false;
    }

    bool bgraInternal = false;
    // Only BGRA files ask which extension the GPU offers, to choose between the file's internal
    // format and BGRA.
    if (info->format == GL_BGRA_EXT) {
        gpuTakesBGRA8888(&bgraInternal);
    }
    const GLenum internalFormat = bgraInternal ? GL_BGRA_EXT : info->internalFormat;

    drainGLErrors();
    // Alignment 1 takes level rows of any byte length as the loader holds them.
    CC_GL(PixelStorei)(GL_UNPACK_ALIGNMENT, 1);
    GLuint name = 0;
    CC_GL(GenTextures)(1, &name);
    ccGLBindTexture2D(name);
    // Filtering uses mipmaps only when the file holds more than one level.
    setLinearClampParameters(levels > 1);

    GLsizei width = static_cast<GLsizei>(loader->getWidth());
    GLsizei height = static_cast<GLsizei>(loader->getHeight());
    const ccPVRMipmap* mipmaps = loader->getMipmaps();
    // Level i goes up at the size halved i times and held at 1: 256x64 runs 128x32, 64x16, 32x8,
    // 16x4, 8x2, 4x1, 2x1, 1x1.
    for (unsigned int i = 0; i < levels; ++i) {
        if (info->compressed) {
            // Compressed levels pass their byte length from the mipmap table; uncompressed ones
            // let GL work it out from format and type.
            CC_GL(CompressedTexImage2D)(GL_TEXTURE_2D, static_cast<GLint>(i), internalFormat, width, height, 0,
                                        static_cast<GLsizei>(mipmaps[i].len), mipmaps[i].address);
        } else {
            CC_GL(TexImage2D)(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(internalFormat), width,
                              height, 0, info->format, info->type, mipmaps[i].address);
        }
        const GLenum error = CC_GL(GetError)();
        if (error != GL_NO_ERROR) {
            CCLog("CCTexture2D: GL refused level %u (%dx%d) of \"%s\" (error 0x%04X)", i, width, height, file,
                  static_cast<unsigned>(error));
            // A refused level discards the whole new texture, earlier levels included, and leaves
            // the old one in place.
            ccGLDeleteTexture(name);
            return false;
        }
        width = width > 1 ? width >> 1 : 1;
        height = height > 1 ? height >> 1 : 1;
    }

    // Only the name is swapped here; size, format and totals are filled in by initWithPVRFile.
    releaseGLTextures();
    m_uName = name;
    return true;
}

bool CCTexture2D::initWithPVRFile(const char* file)
{
    if (file == nullptr) {
        return false;
    }
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    ccPVRGPUSupport support;
    // The GPU's capabilities reach the loader before it reads the file.
    support.npot = conf->supportsNPOT();
    support.pvrtc = conf->supportsPVRTC();
    support.bgra8888 = gpuTakesBGRA8888(nullptr);

    CCTexturePVR* loader = new CCTexturePVR();
    loader->setGPUSupport(support);
    const bool ok = loader->initWithContentsOfFile(file) && uploadPVRLevels(file, loader);
    if (ok) {
        m_uPixelsWide = loader->getWidth();
        m_uPixelsHigh = loader->getHeight();
        m_tContentSize = CCSize(static_cast<float>(m_uPixelsWide), static_cast<float>(m_uPixelsHigh));
        // PVR images fill their texture, so the whole 0 to 1 range is content.
        m_fMaxS = 1.0f;
        m_fMaxT = 1.0f;
        m_ePixelFormat = loader->getFormat();
        m_bHasMipmaps = loader->getNumberOfMipmaps() > 1;
        m_bHasPremultipliedAlpha = s_PVRHaveAlphaPremultiplied;
        m_bHasAtlasAlpha = false;
        // PVRTC formats count 0 bytes here, through bytesPerPixelForTotals.
        count(static_cast<unsigned int>(uint64_t(m_uPixelsWide) * m_uPixelsHigh *
                                        bytesPerPixelForTotals(m_ePixelFormat)));
        // Drawn on its own (drawAtPoint, drawInRect) it needs a program too.
        setDefaultProgram();
    }
    loader->release();
    return ok;
}

bool CCTexture2D::initWithETCFile(const char* file)
{
    if (file == nullptr) {
        return false;
    }
    CCTextureETC* loader = new CCTextureETC();
    if (!loader->initWithFile(file)) {
        loader->release();
        return false;
    }

    const GLsizei width = static_cast<GLsizei>(loader->getImageWidth());
    const GLsizei height = static_cast<GLsizei>(loader->getImageHeight());
    const int images = loader->getImageCount();
    GLuint names[2] = {0, 0};
    size_t bytes = 0;
    bool loaded = false;
    bool failed = false;

    // Hardware path: each image, colour first and then alpha, gets its own compressed upload.
    // ETC1_supported is shared, so clearing it below changes every later ETC load.
    if (ETC1_supported != 0) {
        for (int i = 0; i < images; ++i) {
            drainGLErrors();
            CC_GL(GenTextures)(1, &names[i]);
            ccGLBindTexture2D(names[i]);
            CC_GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            CC_GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            CC_GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            CC_GL(CompressedTexImage2D)(GL_TEXTURE_2D, 0, kCCETC1PixelFormat, width, height, 0,
                                        static_cast<GLsizei>(loader->getImageSize()), loader->getImageData(i));
            ccGLBindTexture2D(0);
            const GLenum error = CC_GL(GetError)();
            if (error == GL_NO_ERROR) {
                continue;
            }
            // Any error deletes every name made so far, so nothing half-built is kept.
            for (GLuint& name : names) {
                if (name) {
                    ccGLDeleteTexture(name);
                    name = 0;
                }
            }
            if (i == 0) {
                // The GPU does not take ETC1 after all: decode in software from
                // now on, starting with this file.
                CCLog("CCTexture2D: the GPU refused ETC1 data (error 0x%04X); ETC1 files are decoded from now on",
                      static_cast<unsigned>(error));
                ETC1_supported = 0;
            } else {
                CCLog("CCTexture2D: the GPU refused the alpha image of \"%s\" (error 0x%04X)", file,
                      static_cast<unsigned>(error));
                // A refused alpha image fails the whole file without trying the software path.
                failed = true;
            }
            break;
        }
        // With an image count of 0, names[0] stays 0 and the file goes on to the software path.
        if (!failed && names[0] != 0) {
            loaded = true;
            bytes = loader->getCompressedSize();
        }
    }

    // Software path: runs when ETC1 is off or was just turned off, never after an alpha refusal.
    if (!loaded && !failed) {
        std::vector<unsigned char> pixels;
        if (loader->decodeRGB565(&pixels)) {
            // The decoded buffer holds the images back to back, getDecodedImageSize bytes each,
            // uploaded as RGB565 rows of width*2 bytes.
            CC_GL(PixelStorei)(GL_UNPACK_ALIGNMENT, unpackAlignmentForRow(uint64_t(width) * 2));
            for (int i = 0; i < images; ++i) {
                CC_GL(GenTextures)(1, &names[i]);
                ccGLBindTexture2D(names[i]);
                setLinearClampParameters(false);
                CC_GL(TexImage2D)(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                                  pixels.data() + size_t(i) * loader->getDecodedImageSize());
            }
            // Errors here are read away, not checked, so the file counts as loaded whenever
            // decoding worked.
            drainGLErrors();
            loaded = true;
            bytes = loader->getDecodedSize();
        }
    }

    // Old names go only on success; a failed file leaves the texture as it was.
    if (loaded) {
        releaseGLTextures();
        m_uName = names[0];
        m_uAlphaName = names[1];
        m_uPixelsWide = loader->getWidth();
        m_uPixelsHigh = loader->getHeight();
        m_tContentSize = CCSize(static_cast<float>(m_uPixelsWide), static_cast<float>(m_uPixelsHigh));
        m_fMaxS = 1.0f;
        m_fMaxT = 1.0f;
        m_ePixelFormat = kCCTexture2DPixelFormat_ETC1;
        m_bHasMipmaps = false;
        m_bHasPremultipliedAlpha = loader->getHasPremultAlpha();
        m_bHasAtlasAlpha = loader->getHasAtlasAlpha();
        // The totals get the compressed size on the hardware path and the decoded size on the
        // software one.
        count(static_cast<unsigned int>(bytes));
        setDefaultProgram();
    }
    loader->release();
    return loaded;
}

// Colour goes to unit 0; a separate alpha image goes to unit 1, which stays untouched when there
// is none.
void CCTexture2D::bindTexture()
{
    ccGLBindTexture2DN(0, m_uName);
    if (m_uAlphaName) {
        ccGLBindTexture2DN(1, m_uAlphaName);
    }
}

// Atlas alpha wins over a separate alpha image; a plain texture or a null node answers false and
// leaves the node's program alone.
bool CCTexture2D::visitShaderProgram(CCNode* node)
{
    const char* key = nullptr;
    if (m_bHasAtlasAlpha) {
        key = kCCShader_PositionTexture_AtlasAlpha;
    } else if (m_uAlphaName) {
        key = kCCShader_PositionTexture_SeparateAlpha;
    }
    if (key == nullptr || node == nullptr) {
        return false;
    }
    node->setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(key));
    return true;
}

void CCTexture2D::drawAtPoint(const CCPoint& point)
{
    // Draws at the content size: an m_fMaxS of 0.78125 over 128 pixels gives a width of 100.
    const GLfloat width = m_fMaxS * static_cast<GLfloat>(m_uPixelsWide);
    const GLfloat height = m_fMaxT * static_cast<GLfloat>(m_uPixelsHigh);
    drawInRect(CCRect(point.x, point.y, width, height));
}

void CCTexture2D::drawInRect(const CCRect& rect)
{
    // A texture drawn before any load gets its program here; when the cache has none, the draw is
    // skipped with a log line.
    if (m_pShaderProgram == nullptr) {
        setDefaultProgram();
        if (m_pShaderProgram == nullptr) {
            CCLog("CCTexture2D: no \"%s\" program to draw texture %u with", kCCShader_PositionTexture, m_uName);
            return;
        }
    }
    // t = m_fMaxT goes with the bottom vertices, so the first uploaded row shows at the top of the
    // rect; the vertices run bottom-left, bottom-right, top-left, top-right as one triangle strip.
    const GLfloat coordinates[] = {0.0f, m_fMaxT, m_fMaxS, m_fMaxT, 0.0f, 0.0f, m_fMaxS, 0.0f};
    const GLfloat left = rect.origin.x;
    const GLfloat bottom = rect.origin.y;
    const GLfloat right = rect.origin.x + rect.size.width;
    const GLfloat top = rect.origin.y + rect.size.height;
    const GLfloat vertices[] = {left, bottom, right, bottom, left, top, right, top};

    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    // Only the colour image is bound here; an ETC alpha image is not.
    ccGLBindTexture2D(m_uName);

    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    CC_GL(DrawArrays)(GL_TRIANGLE_STRIP, 0, 4);
}

// From now on the anti-alias and alias settings choose mipmap min filters.
void CCTexture2D::generateMipmap()
{
    ccGLBindTexture2D(m_uName);
    CC_GL(GenerateMipmap)(GL_TEXTURE_2D);
    m_bHasMipmaps = true;
}

// Null changes nothing; otherwise all four parameters are set on this texture's name.
void CCTexture2D::setTexParameters(ccTexParams* texParams)
{
    if (texParams == nullptr) {
        return;
    }
    ccGLBindTexture2D(m_uName);
    CC_GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(texParams->minFilter));
    CC_GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(texParams->magFilter));
    CC_GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(texParams->wrapS));
    CC_GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(texParams->wrapT));
}

void CCTexture2D::setAntiAliasTexParameters()
{
    ccGLBindTexture2D(m_uName);
    // The min filter follows m_bHasMipmaps, so generateMipmap has to come first when mipmaps are
    // wanted.
    CC_GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_bHasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    CC_GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void CCTexture2D::setAliasTexParameters()
{
    ccGLBindTexture2D(m_uName);
    CC_GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                         m_bHasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    CC_GL(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

const char* CCTexture2D::stringForFormatValue(unsigned int format)
{
    static const char* const kNames[] = {"RGBA8888", "RGB888", "RGB565",   "A8",     "I8",
                                         "AI88",     "RGBA4444", "RGB5A1", "PVRTC4", "PVRTC2"};
    // Values past the table answer null; initWithData checks uploadable before logging with this.
    return format < sizeof(kNames) / sizeof(kNames[0]) ? kNames[format] : nullptr;
}

const char* CCTexture2D::stringForFormat()
{
    return stringForFormatValue(static_cast<unsigned int>(m_ePixelFormat));
}

unsigned int CCTexture2D::bitsPerPixelForFormat()
{
    return bitsPerPixelForFormat(m_ePixelFormat);
}

unsigned int CCTexture2D::bitsPerPixelForFormat(CCTexture2DPixelFormat format)
{
    static const unsigned int kBits[] = {32, 32, 16, 8, 8, 16, 16, 16, 4, 2};
    const unsigned int value = static_cast<unsigned int>(format);
    return value < sizeof(kBits) / sizeof(kBits[0]) ? kBits[value] : kAllBits;
}

// Hands back the same pointer; length is not used.
void* CCTexture2D::keepData(void* data, unsigned int length)
{
    CC_UNUSED_PARAM(length);
    return data;
}

void CCTexture2D::releaseData(void* data)
{
    // data must come from malloc, calloc or realloc, since it is handed to free.
    std::free(data);
}

void CCTexture2D::setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format)
{
    s_defaultAlphaPixelFormat = format;
}

CCTexture2DPixelFormat CCTexture2D::defaultAlphaPixelFormat()
{
    return s_defaultAlphaPixelFormat;
}

void CCTexture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied)
{
    s_PVRHaveAlphaPremultiplied = haveAlphaPremultiplied;
}

void CCTexture2D::setCompressedTextureLoadFirst(bool loadFirst)
{
    s_compressedTextureLoadFirst = loadFirst;
}

bool CCTexture2D::isCompressedTextureLoadFirst()
{
    return s_compressedTextureLoadFirst;
}

// The sum of the byte sizes of all textures counted now.
unsigned int CCTexture2D::getTexSize()
{
    return s_texSize;
}

int CCTexture2D::getTexCount()
{
    return s_texCount;
}

} // namespace engine
