#pragma once

// A sprite frame: a rectangle of a texture and how to place it (stored
// rotated by 90 degrees or not, the offset of the trimmed rectangle's centre
// from the centre of the untrimmed picture, and the untrimmed size). Sizes
// and positions are kept both in points and in pixels.
//
// A frame remembers the name of its texture file and takes part in texture
// dispose and restore: dispose() drops the texture when the frame knows its
// name; from then on getTexture() resolves it by name through the texture
// cache (which owns it) without keeping it. The frame also remembers the
// sheet it came from and its key there, as copies of its own.
//
// Main (GL) thread only.

#include <string>

#include "engine/CCProtocols.h"
#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"

namespace engine {

class CCTexture2D;

class CCSpriteFrame : public CCObject, public CCCacheProtocol {
public:
    CCSpriteFrame();
    ~CCSpriteFrame() override;

    // Rectangles in points; autoreleased.
    static CCSpriteFrame* create(const char* filename, const CCRect& rect);
    static CCSpriteFrame* createWithTexture(CCTexture2D* texture, const CCRect& rect);
    // Rectangle, offset and original size in pixels; autoreleased.
    static CCSpriteFrame* create(const char* filename, const CCRect& rect, bool rotated, const CCPoint& offset,
                                 const CCSize& originalSize);
    static CCSpriteFrame* createWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated,
                                            const CCPoint& offset, const CCSize& originalSize);

    // Rect in points: not rotated, no offset, the original size is the rect's.
    bool initWithTexture(CCTexture2D* texture, const CCRect& rect);
    bool initWithTextureFilename(const char* filename, const CCRect& rect);
    // Values in pixels. The texture is retained; its name (when it has one)
    // becomes the frame's texture file name.
    bool initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated, const CCPoint& offset,
                         const CCSize& originalSize);
    // Values in pixels; no texture, only the file name to load it by.
    bool initWithTextureFilename(const char* filename, const CCRect& rect, bool rotated, const CCPoint& offset,
                                 const CCSize& originalSize);

    // A new frame with the same file name, values, texture, sheet and key;
    // owned by the caller.
    CCObject* copyWithZone(CCZone* pZone) override;

    const CCRect& getRectInPixels() const { return m_obRectInPixels; }
    void setRectInPixels(const CCRect& rectInPixels);
    bool isRotated() const { return m_bRotated; }
    void setRotated(bool rotated) { m_bRotated = rotated; }
    const CCRect& getRect() const { return m_obRect; }
    void setRect(const CCRect& rect);
    const CCPoint& getOffsetInPixels() const { return m_obOffsetInPixels; }
    void setOffsetInPixels(const CCPoint& offsetInPixels);
    const CCPoint& getOffset() const { return m_obOffset; }
    void setOffset(const CCPoint& offset);
    const CCSize& getOriginalSizeInPixels() const { return m_obOriginalSizeInPixels; }
    void setOriginalSizeInPixels(const CCSize& sizeInPixels) { m_obOriginalSizeInPixels = sizeInPixels; }
    const CCSize& getOriginalSize() const { return m_obOriginalSize; }
    void setOriginalSize(const CCSize& sizeInPoints) { m_obOriginalSize = sizeInPoints; }

    // The held texture; when there is none and the file name is known, the
    // texture cache's image of that name (not kept by the frame); null when
    // it can not be loaded.
    CCTexture2D* getTexture();
    // Retains the new texture; a frame without a file name takes the
    // texture's name.
    void setTexture(CCTexture2D* texture);
    // The texture file name; empty when there is none.
    const std::string& getTexname() const { return m_strTextureFilename; }

    // The sheet the frame was read from and its key there (copies).
    void setPList(const char* plist) { m_strPList = plist ? plist : ""; }
    const std::string& getPList() const { return m_strPList; }
    void setKey(const char* key) { m_strKey = key ? key : ""; }
    const std::string& getKey() const { return m_strKey; }

    bool isDisposed() const { return m_bDisposed; }
    // Drops the texture when the file name is known.
    void dispose() override;
    // Clears the disposed flag and makes sure the texture resolves again.
    void restore() override;

protected:
    CCPoint m_obOffset;
    CCSize m_obOriginalSize;
    CCRect m_obRectInPixels;
    bool m_bRotated;
    CCRect m_obRect;
    CCPoint m_obOffsetInPixels;
    CCSize m_obOriginalSizeInPixels;
    CCTexture2D* m_pobTexture;
    std::string m_strTextureFilename;
    std::string m_strPList;
    std::string m_strKey;
    bool m_bDisposed;
};

} // namespace engine
