/*
 * Keeps the shared store that maps names to frames and loads sprite sheets into it in two passes.
 * readSheetFrames reads and checks every frame into SheetFrame records, and only when all of them
 * pass does addSpriteFramesWithDictionary create frames. Three pieces of state work together:
 * frames by key, a dictionary mapping each alias to its frame key, and the set of sheet names
 * already loaded. The add functions consult that set to skip repeats, and removals clear it so a
 * sheet can be read again. A frame whose only reference is the cache's own counts as unused, both
 * for removal and for disposal.
 */
#include "engine/sprite_nodes/CCSpriteFrameCache.h"

#include <cmath>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCPlistValueReader.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/support/WholeNumber.h"

namespace engine {

namespace {

CCSpriteFrameCache* s_pSharedSpriteFrameCache = nullptr;

// Sizes beyond this many pixels are no picture a GPU can hold.
const float kMaxFrameSide = 65536.0f;

// One frame of a sheet, as read and checked.
struct SheetFrame {
    std::string key;
    CCRect rect;
    bool rotated = false;
    CCPoint offset;
    CCSize originalSize;
    std::vector<std::string> aliases;
};

bool finite(float v)
{
    // Values must be finite and at most 262144 (4 × 65536) in magnitude. For example, 300000 or
    // NaN fails.
    return std::isfinite(v) && std::fabs(v) <= kMaxFrameSide * 4;
}

// Checks a frame's numbers against the texture it cuts from.
void checkFrame(const SheetFrame& f, CCTexture2D* texture, CCPlistValueReader& in)
{
    // The first failing check returns, so in holds exactly one message per frame.
    const std::string where = "frame \"" + f.key + "\"";
    const CCRect& r = f.rect;
    if (!finite(r.origin.x) || !finite(r.origin.y) || !finite(r.size.width) || !finite(r.size.height) ||
        r.origin.x < 0 || r.origin.y < 0 || r.size.width < 0 || r.size.height < 0) {
        in.fail(where + " has an unusable rectangle");
        return;
    }
    if (!finite(f.offset.x) || !finite(f.offset.y)) {
        in.fail(where + " has an unusable offset");
        return;
    }
    if (!finite(f.originalSize.width) || !finite(f.originalSize.height) || f.originalSize.width < 0 ||
        f.originalSize.height < 0 || f.originalSize.width > kMaxFrameSide || f.originalSize.height > kMaxFrameSide) {
        in.fail(where + " has an unusable original size");
        return;
    }
    if (texture) {
        // A rotated frame lies on its side in the texture.
        const float w = f.rotated ? r.size.height : r.size.width;
        const float h = f.rotated ? r.size.width : r.size.height;
        // The slack tolerates float rounding: a frame ending at 512.005 on a 512-wide texture
        // still passes.
        const float slack = 0.01f;
        if (r.origin.x + w > texture->getPixelsWide() + slack || r.origin.y + h > texture->getPixelsHigh() + slack) {
            in.fail(where + " lies outside its texture");
        }
    }
}

// Reads every frame of the sheet; false (with in's message) when any of
// it is malformed.
bool readSheetFrames(CCDictionary* dictionary, CCTexture2D* texture, std::vector<SheetFrame>* out,
                     CCPlistValueReader& in)
{
    // Both lookups run before in.ok() is checked. A wrong-kind value in either one fails the
    // sheet, while a missing value yields null.
    CCDictionary* metadata = in.dictionary(dictionary, "metadata", "the sheet's");
    CCDictionary* frames = in.dictionary(dictionary, "frames", "the sheet's");
    if (!in.ok()) {
        return false;
    }
    if (frames == nullptr) {
        in.fail("the sheet has no \"frames\" dictionary");
        return false;
    }
    // A sheet without metadata, or without a format, is read as format 0.
    const float formatValue = metadata ? in.number(metadata, "format", "the sheet's", 0) : 0;
    if (!in.ok()) {
        return false;
    }
    int format = -1;
    // The format must be a whole number from 0 to 3. For example, 2.5, -1 and 4 are all refused.
    if (!wholeNumber(formatValue, format) || formatValue != static_cast<float>(format) || format < 0 || format > 3) {
        in.fail("the sheet's format " + std::to_string(formatValue) + " is not one of 0, 1, 2 and 3");
        return false;
    }
    for (CCDictElement* element = frames->firstElement(); element; element = element->nextElement()) {
        SheetFrame f;
        f.key = element->getStrKey();
        const std::string where = "frame \"" + f.key + "\"";
        CCDictionary* fd = dynamic_cast<CCDictionary*>(element->getObject());
        if (fd == nullptr) {
            in.fail(where + " is not a dictionary");
            return false;
        }
        // Format 0 uses flat number keys, formats 1 and 2 use rect, point and size values, and
        // only format 2 has a rotated flag. Format 3 takes its size from spriteSize and its origin
        // from textureRect, and adds aliases.
        switch (format) {
        case 0: {
            f.rect = CCRect(in.number(fd, "x", where), in.number(fd, "y", where), in.number(fd, "width", where),
                            in.number(fd, "height", where));
            f.offset = CCPoint(in.number(fd, "offsetX", where), in.number(fd, "offsetY", where));
            // Whole pixels, of either sign in older sheets.
            const float ow = in.number(fd, "originalWidth", where);
            const float oh = in.number(fd, "originalHeight", where);
            // Original sizes are truncated and made positive. For example, -31.7 becomes 31.
            f.originalSize = CCSize(std::fabs(std::trunc(ow)), std::fabs(std::trunc(oh)));
            break;
        }
        case 1:
        case 2:
            f.rect = in.rect(fd, "frame", where);
            f.rotated = format == 2 && in.boolean(fd, "rotated", where);
            f.offset = in.point(fd, "offset", where);
            f.originalSize = in.size(fd, "sourceSize", where);
            break;
        case 3: {
            const CCSize spriteSize = in.size(fd, "spriteSize", where);
            const CCRect textureRect = in.rect(fd, "textureRect", where);
            f.rect = CCRect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
            f.rotated = in.boolean(fd, "textureRotated", where);
            f.offset = in.point(fd, "spriteOffset", where);
            f.originalSize = in.size(fd, "spriteSourceSize", where);
            CCArray* aliases = in.array(fd, "aliases", where);
            CCObject* alias = nullptr;
            CCARRAY_FOREACH(aliases, alias)
            {
                CCString* name = dynamic_cast<CCString*>(alias);
                if (name == nullptr) {
                    in.fail(where + " has an alias that is not text");
                    // The break only leaves the alias loop. The failure is noticed by the in.ok()
                    // check after the switch.
                    break;
                }
                f.aliases.push_back(name->getCString());
            }
            break;
        }
        }
        // Range checks run only on values that were read correctly, so a wrong-kind value is
        // reported instead of a range message.
        if (in.ok()) {
            checkFrame(f, texture, in);
        }
        if (!in.ok()) {
            return false;
        }
        // A frame is only stored once it has passed every check. Any failure returns before the
        // caller has added anything.
        out->push_back(std::move(f));
    }
    return true;
}

} // namespace

CCSpriteFrameCache::CCSpriteFrameCache()
    : m_pSpriteFrames(new CCDictionary())
    , m_pSpriteFramesAliases(new CCDictionary())
{
}

CCSpriteFrameCache::~CCSpriteFrameCache()
{
    CC_SAFE_RELEASE(m_pSpriteFrames);
    CC_SAFE_RELEASE(m_pSpriteFramesAliases);
}

CCSpriteFrameCache* CCSpriteFrameCache::sharedSpriteFrameCache()
{
    if (s_pSharedSpriteFrameCache == nullptr) {
        // The cache is created on first use and lives until purgeSharedSpriteFrameCache.
        s_pSharedSpriteFrameCache = new CCSpriteFrameCache();
    }
    return s_pSharedSpriteFrameCache;
}

void CCSpriteFrameCache::purgeSharedSpriteFrameCache()
{
    CC_SAFE_RELEASE_NULL(s_pSharedSpriteFrameCache);
}

unsigned int CCSpriteFrameCache::frameCount() const
{
    // This counts frames only; aliases are not counted.
    return m_pSpriteFrames->count();
}

bool CCSpriteFrameCache::addSpriteFramesWithDictionary(CCDictionary* dictionary, CCTexture2D* texture,
                                                       const char* plist)
{
    std::vector<SheetFrame> frames;
    CCPlistValueReader in;
    // Nothing is added unless every frame of the sheet parses and checks.
    if (dictionary == nullptr || !readSheetFrames(dictionary, texture, &frames, in)) {
        CCLog("CCSpriteFrameCache: sprite sheet \"%s\" is malformed and was not loaded: %s", plist ? plist : "",
              dictionary ? in.error().c_str() : "no dictionary");
        return false;
    }
    for (const SheetFrame& f : frames) {
        // A key already cached keeps its existing frame, and that frame's aliases from this sheet
        // are skipped too.
        if (m_pSpriteFrames->objectForKey(f.key)) {
            continue;
        }
        for (const std::string& alias : f.aliases) {
            // The alias maps to the frame key, not to the frame, so it follows any later
            // replacement of that key.
            m_pSpriteFramesAliases->setObject(CCString::create(f.key), alias);
        }
        CCSpriteFrame* frame = new CCSpriteFrame();
        frame->initWithTexture(texture, f.rect, f.rotated, f.offset, f.originalSize);
        m_pSpriteFrames->setObject(frame, f.key);
        frame->setKey(f.key.c_str());
        frame->setPList(plist);
        // The dictionary now holds the frame's only reference, which removeUnusedSpriteFrames and
        // disposeUnusedSpriteFrames test for.
        frame->release();
    }
    return true;
}

CCDictionary* CCSpriteFrameCache::readSheet(const char* plist)
{
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename(plist);
    // Checking first gives a "not found" message, because the property-list reader stays silent
    // when it cannot open a file.
    if (!files->isFileExist(path)) {
        // The property-list reader only speaks of files it could open.
        CCLog("CCSpriteFrameCache: sprite sheet \"%s\" not found", plist);
        return nullptr;
    }
    return CCDictionary::createWithContentsOfFileThreadSafe(path.c_str());
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist)
{
    if (plist == nullptr || m_loadedFileNames.count(plist)) {
        return;
    }
    CCDictionary* dictionary = readSheet(plist);
    if (dictionary == nullptr) {
        return;
    }
    std::string texturePath;
    if (CCDictionary* metadata = dynamic_cast<CCDictionary*>(dictionary->objectForKey("metadata"))) {
        if (CCString* name = dynamic_cast<CCString*>(metadata->objectForKey("textureFileName"))) {
            if (name->length() > 0) {
                // The texture name is resolved relative to the sheet's own path.
                texturePath = CCFileUtils::sharedFileUtils()->fullPathFromRelativeFile(name->getCString(), plist);
            }
        }
    }
    CCTexture2D* texture =
        texturePath.empty() ? nullptr : CCTextureCache::sharedTextureCache()->addImage(texturePath.c_str());
    if (texture == nullptr) {
        CCLog("CCSpriteFrameCache: sprite sheet \"%s\" names no texture that can be loaded (\"%s\")", plist,
              texturePath.c_str());
    } else {
        // The name is recorded before adding, so the set's node supplies the plist string each
        // frame copies. On failure the name is erased again, so the sheet can be retried.
        auto stored = m_loadedFileNames.insert(plist).first;
        if (!addSpriteFramesWithDictionary(dictionary, texture, stored->c_str())) {
            m_loadedFileNames.erase(stored);
        }
    }
    // This runs on every path after a successful read, including when no texture loads.
    dictionary->release();
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist, CCTexture2D* texture)
{
    if (plist == nullptr || m_loadedFileNames.count(plist)) {
        return;
    }
    CCDictionary* dictionary = readSheet(plist);
    // With a null texture, the sheet is read and then released without recording it.
    if (dictionary && texture) {
        auto stored = m_loadedFileNames.insert(plist).first;
        if (!addSpriteFramesWithDictionary(dictionary, texture, stored->c_str())) {
            m_loadedFileNames.erase(stored);
        }
    }
    CC_SAFE_RELEASE(dictionary);
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist, const char* textureFileName)
{
    // A texture that fails to load leaves the sheet unread and not recorded.
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(textureFileName);
    if (texture) {
        addSpriteFramesWithFile(plist, texture);
    }
}

void CCSpriteFrameCache::addSpriteFrame(CCSpriteFrame* frame, const char* frameName)
{
    if (frame && frameName) {
        // The name need not be a sheet key, and the loaded-sheet set is left unchanged.
        m_pSpriteFrames->setObject(frame, frameName);
    }
}

void CCSpriteFrameCache::removeSpriteFrames()
{
    m_pSpriteFrames->removeAllObjects();
    m_pSpriteFramesAliases->removeAllObjects();
    // Clearing the set lets every sheet load again afterwards.
    m_loadedFileNames.clear();
}

void CCSpriteFrameCache::removeFramesByKeys(const std::set<std::string>& keys)
{
    // The keys are gathered first by the callers, because removing while walking the dictionary
    // would break the walk.
    for (const std::string& key : keys) {
        m_pSpriteFrames->removeObjectForKey(key);
    }
}

void CCSpriteFrameCache::removeUnusedSpriteFrames()
{
    std::set<std::string> unused;
    for (CCDictElement* e = m_pSpriteFrames->firstElement(); e; e = e->nextElement()) {
        // A retain count of 1 means only the cache's dictionary still holds the frame.
        if (e->getObject()->retainCount() == 1) {
            unused.insert(e->getStrKey());
        }
    }
    removeFramesByKeys(unused);
    if (!unused.empty()) {
        // Some sheet lost frames, so all sheets become loadable again. Reloading re-adds only the
        // keys that are missing.
        m_loadedFileNames.clear();
    }
}

void CCSpriteFrameCache::removeSpriteFrameByName(const char* name)
{
    if (name == nullptr) {
        return;
    }
    // An alias resolves to its frame key, and the frame is removed under that key.
    if (CCString* key = dynamic_cast<CCString*>(m_pSpriteFramesAliases->objectForKey(name))) {
        const std::string frameKey = key->getCString();
        m_pSpriteFrames->removeObjectForKey(frameKey);
        m_pSpriteFramesAliases->removeObjectForKey(frameKey);
    } else {
        m_pSpriteFrames->removeObjectForKey(name);
    }
    // Any removal marks every sheet as not loaded, so reloading a sheet can restore the removed
    // frame.
    m_loadedFileNames.clear();
}

void CCSpriteFrameCache::removeSpriteFramesFromFile(const char* plist)
{
    if (plist == nullptr) {
        return;
    }
    CCDictionary* dictionary = readSheet(plist);
    if (dictionary) {
        removeSpriteFramesFromDictionary(dictionary);
        // The sheet is forgotten even if some of its frames were skipped as duplicates at load
        // time.
        m_loadedFileNames.erase(plist);
        dictionary->release();
    }
}

void CCSpriteFrameCache::removeSpriteFramesFromDictionary(CCDictionary* dictionary)
{
    CCDictionary* frames = dictionary ? dynamic_cast<CCDictionary*>(dictionary->objectForKey("frames")) : nullptr;
    if (frames == nullptr) {
        return;
    }
    std::set<std::string> keys;
    for (CCDictElement* e = frames->firstElement(); e; e = e->nextElement()) {
        // Only keys present in the cache are collected, and the removal itself matches by key
        // alone, whichever sheet added the frame.
        if (m_pSpriteFrames->objectForKey(e->getStrKeyString())) {
            keys.insert(e->getStrKey());
        }
    }
    removeFramesByKeys(keys);
}

void CCSpriteFrameCache::removeSpriteFramesFromTexture(CCTexture2D* texture)
{
    std::set<std::string> keys;
    for (CCDictElement* e = m_pSpriteFrames->firstElement(); e; e = e->nextElement()) {
        CCSpriteFrame* frame = static_cast<CCSpriteFrame*>(e->getObject());
        // For a disposed frame, getTexture goes through the texture cache, which may load the
        // image again just to compare it.
        if (frame->getTexture() == texture) {
            keys.insert(e->getStrKey());
        }
    }
    removeFramesByKeys(keys);
}

CCSpriteFrame* CCSpriteFrameCache::spriteFrameByName(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    CCSpriteFrame* frame = static_cast<CCSpriteFrame*>(m_pSpriteFrames->objectForKey(name));
    if (frame == nullptr) {
        // An alias is only consulted when the name is not itself a frame key.
        if (CCString* key = dynamic_cast<CCString*>(m_pSpriteFramesAliases->objectForKey(name))) {
            frame = static_cast<CCSpriteFrame*>(m_pSpriteFrames->objectForKey(key->getCString()));
        }
    }
    if (frame) {
        // A disposed frame gets its texture loaded again before it is handed out.
        frame->restore();
    } else {
        CCLogMissing("frame", name);
    }
    return frame;
}

void CCSpriteFrameCache::disposeUnusedSpriteFrames()
{
    for (CCDictElement* e = m_pSpriteFrames->firstElement(); e; e = e->nextElement()) {
        CCSpriteFrame* frame = static_cast<CCSpriteFrame*>(e->getObject());
        // Disposed frames stay in the cache, and spriteFrameByName restores them on demand.
        if (frame->retainCount() == 1 && !frame->isDisposed()) {
            frame->dispose();
        }
    }
}

} // namespace engine
