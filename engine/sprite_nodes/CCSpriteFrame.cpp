/*
 * Builds sprite frames and keeps their values and texture consistent. Each create function makes a
 * frame through makeFrame, runs one init on it and autoreleases it. The short init forms convert a
 * point rectangle to pixels and pass it to the full pixel init, which stores every value in both
 * points and pixels; the setters keep the two units in step the same way. The frame holds its
 * texture by reference count. The file name lets dispose drop the texture and lets getTexture
 * fetch it again through the texture cache.
 */
#include "engine/sprite_nodes/CCSpriteFrame.h"

#include "engine/platform/CCPlatformMacros.h"
#include "engine/support/CCContentScale.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

CCSpriteFrame::CCSpriteFrame()
    : m_bRotated(false)
    , m_pobTexture(nullptr)
    , m_bDisposed(false)
{
}

CCSpriteFrame::~CCSpriteFrame()
{
    CC_SAFE_RELEASE(m_pobTexture);
}

namespace {

// The init's bool result is ignored, so a frame is returned even if init fails. The frame is
// autoreleased, so a caller that keeps it must retain it.
template <class Init>
CCSpriteFrame* makeFrame(Init init)
{
    CCSpriteFrame* frame = new CCSpriteFrame();
    init(frame);
    frame->autorelease();
    return frame;
}

} // namespace

CCSpriteFrame* CCSpriteFrame::create(const char* filename, const CCRect& rect)
{
    return makeFrame([&](CCSpriteFrame* f) { f->initWithTextureFilename(filename, rect); });
}

CCSpriteFrame* CCSpriteFrame::createWithTexture(CCTexture2D* texture, const CCRect& rect)
{
    return makeFrame([&](CCSpriteFrame* f) { f->initWithTexture(texture, rect); });
}

CCSpriteFrame* CCSpriteFrame::create(const char* filename, const CCRect& rect, bool rotated, const CCPoint& offset,
                                     const CCSize& originalSize)
{
    return makeFrame(
        [&](CCSpriteFrame* f) { f->initWithTextureFilename(filename, rect, rotated, offset, originalSize); });
}

CCSpriteFrame* CCSpriteFrame::createWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated,
                                                const CCPoint& offset, const CCSize& originalSize)
{
    return makeFrame([&](CCSpriteFrame* f) { f->initWithTexture(texture, rect, rotated, offset, originalSize); });
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rect)
{
    // For example, with a content scale of 2, the point rect (1,2,10,20) becomes (2,4,20,40) in
    // pixels. The original size is then the rect's own pixel size, so the frame counts as
    // untrimmed with no offset.
    const CCRect pixels = ccRectPointsToPixels(rect);
    return initWithTexture(texture, pixels, false, CCPoint(0, 0), pixels.size);
}

bool CCSpriteFrame::initWithTextureFilename(const char* filename, const CCRect& rect)
{
    const CCRect pixels = ccRectPointsToPixels(rect);
    return initWithTextureFilename(filename, pixels, false, CCPoint(0, 0), pixels.size);
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated, const CCPoint& offset,
                                    const CCSize& originalSize)
{
    // Retaining before releasing keeps a texture that is already held alive when it is passed in
    // again.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pobTexture);
    m_pobTexture = texture;
    // The name is only overwritten when the texture has one. A null texture, as passed by the
    // filename init, keeps the name already set.
    if (texture && texture->getTexname()) {
        m_strTextureFilename = texture->getTexname();
    }
    m_obRectInPixels = rect;
    m_obRect = ccRectPixelsToPoints(rect);
    m_obOffsetInPixels = offset;
    m_obOffset = ccPointPixelsToPoints(offset);
    m_obOriginalSizeInPixels = originalSize;
    m_obOriginalSize = ccSizePixelsToPoints(originalSize);
    m_bRotated = rotated;
    m_bDisposed = false;
    return true;
}

bool CCSpriteFrame::initWithTextureFilename(const char* filename, const CCRect& rect, bool rotated,
                                            const CCPoint& offset, const CCSize& originalSize)
{
    // The held texture is dropped first. The nested init then sees a null texture and leaves the
    // file name just stored untouched.
    CC_SAFE_RELEASE_NULL(m_pobTexture);
    m_strTextureFilename = filename ? filename : "";
    return initWithTexture(nullptr, rect, rotated, offset, originalSize);
}

CCObject* CCSpriteFrame::copyWithZone(CCZone* pZone)
{
    CC_UNUSED_PARAM(pZone);
    CCSpriteFrame* copy = new CCSpriteFrame();
    // The copy is built from the pixel values, so each point value is derived once from pixels,
    // just as in the original.
    copy->initWithTextureFilename(m_strTextureFilename.c_str(), m_obRectInPixels, m_bRotated, m_obOffsetInPixels,
                                  m_obOriginalSizeInPixels);
    // The copy retains the same texture object rather than loading a new one.
    copy->setTexture(m_pobTexture);
    copy->m_strPList = m_strPList;
    copy->m_strKey = m_strKey;
    return copy;
}

void CCSpriteFrame::setRect(const CCRect& rect)
{
    m_obRect = rect;
    m_obRectInPixels = ccRectPointsToPixels(rect);
}

void CCSpriteFrame::setRectInPixels(const CCRect& rectInPixels)
{
    m_obRectInPixels = rectInPixels;
    m_obRect = ccRectPixelsToPoints(rectInPixels);
}

void CCSpriteFrame::setOffset(const CCPoint& offset)
{
    m_obOffset = offset;
    m_obOffsetInPixels = ccPointPointsToPixels(offset);
}

void CCSpriteFrame::setOffsetInPixels(const CCPoint& offsetInPixels)
{
    m_obOffsetInPixels = offsetInPixels;
    m_obOffset = ccPointPixelsToPoints(offsetInPixels);
}

CCTexture2D* CCSpriteFrame::getTexture()
{
    // The result is not retained for the caller. After dispose, the texture cache owns what is
    // returned.
    if (m_pobTexture) {
        return m_pobTexture;
    }
    if (!m_strTextureFilename.empty()) {
        return CCTextureCache::sharedTextureCache()->addImage(m_strTextureFilename.c_str());
    }
    return nullptr;
}

void CCSpriteFrame::setTexture(CCTexture2D* texture)
{
    // Reference counts are only touched when the texture actually changes.
    if (m_pobTexture != texture) {
        CC_SAFE_RETAIN(texture);
        CC_SAFE_RELEASE(m_pobTexture);
        m_pobTexture = texture;
    }
    if (m_strTextureFilename.empty() && texture && texture->getTexname()) {
        m_strTextureFilename = texture->getTexname();
    }
}

void CCSpriteFrame::dispose()
{
    // A frame without a file name could never fetch its texture again, so it keeps it and is not
    // marked disposed.
    if (m_pobTexture && !m_strTextureFilename.empty()) {
        m_pobTexture->release();
        m_pobTexture = nullptr;
        m_bDisposed = true;
    }
}

void CCSpriteFrame::restore()
{
    m_bDisposed = false;
    // The returned texture is discarded; the call only makes the texture cache load the image, and
    // m_pobTexture stays null.
    if (m_pobTexture == nullptr) {
        getTexture();
    }
}

} // namespace engine
