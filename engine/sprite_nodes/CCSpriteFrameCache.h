#pragma once

// The shared store of sprite frames by name. It reads sprite sheets:
// property lists that describe many frames on one texture, in the formats
// 0 to 3 that sheet tools write ("metadata"/"format"), with the frame keys
// of "frames" as names and, in format 3, aliases for them.
//
// A sheet is read whole before anything is added: a sheet with a frame
// whose size, position or offset is unusable (negative, not finite, or
// outside its texture), or with values of the wrong kind, adds no frame,
// is not recorded as loaded, and logs one line saying what is wrong.
//
// Frames handed out by spriteFrameByName are restored first (see
// CCSpriteFrame::restore); disposeUnusedSpriteFrames drops the textures of
// frames that only the cache holds. Main (GL) thread only.

#include <set>
#include <string>

#include "engine/base/CCObject.h"

namespace engine {

class CCDictionary;
class CCSpriteFrame;
class CCTexture2D;

class CCSpriteFrameCache : public CCObject {
public:
    CCSpriteFrameCache();
    ~CCSpriteFrameCache() override;

    static CCSpriteFrameCache* sharedSpriteFrameCache();
    // Releases the shared cache; the next call makes a new, empty one.
    static void purgeSharedSpriteFrameCache();

    // Reads the sheet (found through the search paths) and its texture,
    // named by the sheet's metadata relative to the sheet. Nothing happens
    // when the sheet is already loaded, can not be read, or names no
    // loadable texture.
    void addSpriteFramesWithFile(const char* plist);
    // The same with the texture given (by file name or as a texture).
    void addSpriteFramesWithFile(const char* plist, const char* textureFileName);
    void addSpriteFramesWithFile(const char* plist, CCTexture2D* texture);
    // Adds the frames of a sheet already read; each frame is stamped with
    // the sheet name and its key. A frame key already cached is skipped.
    // Answers false (logged, nothing added) for a malformed sheet.
    bool addSpriteFramesWithDictionary(CCDictionary* dictionary, CCTexture2D* texture, const char* plist);
    // Stores the frame under the name, replacing another.
    void addSpriteFrame(CCSpriteFrame* frame, const char* frameName);

    void removeSpriteFrames();
    // Removes every frame only the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const char* name);
    void removeSpriteFramesFromFile(const char* plist);
    void removeSpriteFramesFromDictionary(CCDictionary* dictionary);
    void removeSpriteFramesFromTexture(CCTexture2D* texture);

    // The frame under the name or under the frame key an alias names,
    // restored; null when there is none.
    CCSpriteFrame* spriteFrameByName(const char* name);
    // Disposes every frame that only the cache holds and that is not
    // disposed yet.
    void disposeUnusedSpriteFrames();

    // For inspection.
    unsigned int frameCount() const;
    bool isSheetLoaded(const char* plist) const { return plist && m_loadedFileNames.count(plist) != 0; }

private:
    CCSpriteFrameCache(const CCSpriteFrameCache&) = delete;
    CCSpriteFrameCache& operator=(const CCSpriteFrameCache&) = delete;

    // Reads the sheet at the full path of plist; null (logged) when it can
    // not be read. The caller owns the result.
    CCDictionary* readSheet(const char* plist);
    void removeFramesByKeys(const std::set<std::string>& keys);

    CCDictionary* m_pSpriteFrames;
    CCDictionary* m_pSpriteFramesAliases;
    std::set<std::string> m_loadedFileNames;
};

} // namespace engine
