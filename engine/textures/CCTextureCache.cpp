/*
 * Keeps one CCTexture2D per resolved image path in a CCDictionary and hands the same texture back
 * on later requests. addImage resolves the name, may swap a ".png" for a sibling ".pvr.ccz", and
 * then dispatches by suffix. PVR and PKM keys go through addCompressedImage; every other file is
 * decoded into a CCImage and uploaded. Each path that caches a file texture goes through store,
 * which names the texture with the dictionary's own key text. Each removal path calls forgetName
 * before the entry goes, so a name never outlives its entry. The NPOT watch list is read on first
 * need and only produces log lines.
 */
#include "engine/textures/CCTextureCache.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "engine/base/CCDictionary.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/support/ccUtils.h"
#include "engine/textures/CCTexture2D.h"

namespace engine {

namespace {

// Created by sharedTextureCache on first use. purgeSharedTextureCache releases it and sets it back
// to null, so the next call builds a fresh cache.
CCTextureCache* s_sharedTextureCache = nullptr;

const char kNpotListFile[] = "npotlist.lst";

enum class Loader { PVR, ETC, Image };

std::string toLower(std::string text)
{
    for (char& c : text) {
        // Casts through unsigned char so that bytes above 127 never reach std::tolower as negative
        // values.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool endsWith(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    // The size test runs first, so compare never starts before the string: "x" against ".png"
    // answers false without comparing.
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The loader for a file, by its suffix (case does not matter): PVR files
// plain or in a CCZ or gzip container, PKM files, and images of every other
// kind. Only the end of the name counts, so folders named like "x.pvr" do
// not steer the choice.
Loader loaderForPath(const std::string& path, CCImage::EImageFormat* format)
{
    const std::string lower = toLower(path);
    // Example: "Hero.PVR.CCZ" lowers to "hero.pvr.ccz" and matches the second test. *format is
    // left untouched for PVR and PKM, since those never reach the CCImage path.
    if (endsWith(lower, ".pvr") || endsWith(lower, ".pvr.ccz") || endsWith(lower, ".pvr.gz")) {
        return Loader::PVR;
    }
    if (endsWith(lower, ".pkm")) {
        return Loader::ETC;
    }
    if (endsWith(lower, ".png")) {
        *format = CCImage::kFmtPng;
    } else if (endsWith(lower, ".jpg") || endsWith(lower, ".jpeg")) {
        *format = CCImage::kFmtJpg;
    } else if (endsWith(lower, ".tif") || endsWith(lower, ".tiff")) {
        *format = CCImage::kFmtTiff;
    } else if (endsWith(lower, ".webp")) {
        *format = CCImage::kFmtWebp;
    } else {
        *format = CCImage::kFmtUnKnown;
    }
    return Loader::Image;
}

// Clears the texture's name when it points at this entry's key, which is
// about to go away.
void forgetName(CCDictElement* element)
{
    CCTexture2D* texture = static_cast<CCTexture2D*>(element->getObject());
    // The name is cleared only when it is this entry's key. A texture the cache never named, or
    // one named by another entry, keeps its name.
    if (texture && texture->getTexname() == element->getStrKey()) {
        texture->setTexname(nullptr);
    }
}

} // namespace

CCTextureCache::CCTextureCache() : m_pTextures(new CCDictionary()), m_pNpotList(nullptr)
{
}

CCTextureCache::~CCTextureCache()
{
    // Names are cleared before the dictionary goes. Textures retained elsewhere outlive the keys
    // their names point at.
    clearNames();
    CC_SAFE_RELEASE(m_pTextures);
    delete m_pNpotList;
}

CCTextureCache* CCTextureCache::sharedTextureCache()
{
    if (s_sharedTextureCache == nullptr) {
        s_sharedTextureCache = new CCTextureCache();
    }
    return s_sharedTextureCache;
}

void CCTextureCache::purgeSharedTextureCache()
{
    CC_SAFE_RELEASE_NULL(s_sharedTextureCache);
}

unsigned int CCTextureCache::count() const
{
    return m_pTextures->count();
}

void CCTextureCache::clearNames()
{
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_pTextures, element)
    {
        forgetName(element);
    }
}

void CCTextureCache::store(CCTexture2D* texture, const std::string& key)
{
    m_pTextures->setObject(texture, key);
    CCDictElement* element = m_pTextures->elememtForKey(key);
    // The name comes from the stored element rather than from `key`, which belongs to the caller.
    // It therefore points at text that lives exactly as long as the entry.
    texture->setTexname(element ? element->getStrKey() : nullptr);
}

bool CCTextureCache::hasETCorPVR(std::string* path)
{
    // Only a lowercase ".png" ending counts here, unlike in loaderForPath. Example: "ui/btn.png"
    // gives the candidate "ui/btn.pvr.ccz". When no such file exists, *path is left untouched.
    if (path == nullptr || !endsWith(*path, ".png")) {
        return false;
    }
    const std::string candidate = path->substr(0, path->size() - 4) + ".pvr.ccz";
    CCFileUtils* fileUtils = CCFileUtils::sharedFileUtils();
    const std::string fullPath = fileUtils->fullPathForFilename(candidate.c_str());
    if (fullPath.empty() || !fileUtils->isFileExist(fullPath)) {
        return false;
    }
    *path = fullPath;
    return true;
}

CCTexture2D* CCTextureCache::addImage(const char* path)
{
    // Names shorter than two characters are refused before any file lookup.
    if (path == nullptr || std::strlen(path) < 2) {
        CCLog("CCTextureCache: \"%s\" is no image name", path ? path : "(null)");
        return nullptr;
    }

    std::string key = path;
    // When compressed-first loading is on and a sibling ".pvr.ccz" exists, key already holds that
    // file's full path; otherwise the name is resolved here. An empty result means the file
    // utilities found nothing.
    if (!(CCTexture2D::isCompressedTextureLoadFirst() && hasETCorPVR(&key))) {
        key = CCFileUtils::sharedFileUtils()->fullPathForFilename(key.c_str());
    }
    if (key.empty()) {
        CCLog("CCTextureCache: no file found for the image \"%s\"", path);
        return nullptr;
    }

    // The lookup uses the resolved path, so a relative name and its full path share one entry.
    CCTexture2D* texture = static_cast<CCTexture2D*>(m_pTextures->objectForKey(key));
    if (texture) {
        return texture;
    }

    CCImage::EImageFormat format = CCImage::kFmtUnKnown;
    // The suffix of the resolved key decides. A ".png" replaced by its ".pvr.ccz" goes to the PVR
    // loader and is cached under the ".pvr.ccz" path.
    switch (loaderForPath(key, &format)) {
    case Loader::PVR:
        return addPVRImage(key.c_str());
    case Loader::ETC:
        return addETCImage(key.c_str());
    case Loader::Image:
        break;
    }

    CCImage* image = new CCImage();
    if (!image->initWithImageFile(key.c_str(), format)) {
        image->release();
        return nullptr;
    }
    // Only PNG images are checked against the watch list, and the check only logs.
    if (format == CCImage::kFmtPng) {
        watchNPOT(key, image->getWidth(), image->getHeight());
    }
    texture = new CCTexture2D();
    if (texture->initWithImage(image)) {
        store(texture, key);
        // new gave one reference and the dictionary holds its own. Releasing here leaves the cache
        // as the sole owner, and the returned pointer stays valid while the entry exists.
        texture->release();
    } else {
        CCLog("CCTextureCache: the image \"%s\" could not be made a texture", key.c_str());
        texture->release();
        texture = nullptr;
    }
    // The decoded image is released on both branches, once the upload has been tried.
    image->release();
    return texture;
}

CCTexture2D* CCTextureCache::addPVRImage(const char* path)
{
    return addCompressedImage(path, &CCTexture2D::initWithPVRFile);
}

CCTexture2D* CCTextureCache::addETCImage(const char* path)
{
    return addCompressedImage(path, &CCTexture2D::initWithETCFile);
}

CCTexture2D* CCTextureCache::addCompressedImage(const char* path, bool (CCTexture2D::*initWithFile)(const char*))
{
    if (path == nullptr) {
        return nullptr;
    }
    const std::string key = path;
    CCTexture2D* texture = static_cast<CCTexture2D*>(m_pTextures->objectForKey(key));
    if (texture) {
        return texture;
    }
    texture = new CCTexture2D();
    // Calls the member loader through the pointer, e.g. initWithPVRFile for addPVRImage. On
    // failure the texture is released and nothing is cached.
    if (!(texture->*initWithFile)(path)) {
        texture->release();
        return nullptr;
    }
    store(texture, key);
    // Autoreleased instead of released: once the pool drains, the dictionary's reference keeps the
    // texture alive.
    texture->autorelease();
    return texture;
}

CCTexture2D* CCTextureCache::addUIImage(CCImage* image, const char* key)
{
    if (image == nullptr) {
        CCLog("CCTextureCache: no image given for \"%s\"", key ? key : "(no key)");
        return nullptr;
    }
    if (key) {
        CCTexture2D* cached = static_cast<CCTexture2D*>(m_pTextures->objectForKey(std::string(key)));
        if (cached) {
            return cached;
        }
    }
    CCTexture2D* texture = new CCTexture2D();
    if (!texture->initWithImage(image)) {
        // A texture without an image is never kept: the next request tries
        // again instead of getting an empty texture back.
        CCLog("CCTextureCache: the image for \"%s\" could not be made a texture", key ? key : "(no key)");
        texture->release();
        return nullptr;
    }
    // With a key, setObject is called directly instead of store, so these textures get no name.
    // Without a key, nothing is released, and the reference from new goes to the caller.
    if (key) {
        m_pTextures->setObject(texture, std::string(key));
        texture->release();
    }
    return texture;
}

CCTexture2D* CCTextureCache::textureForKey(const char* key)
{
    if (key == nullptr) {
        return nullptr;
    }
    return static_cast<CCTexture2D*>(m_pTextures->objectForKey(std::string(key)));
}

void CCTextureCache::removeTexture(CCTexture2D* texture)
{
    if (texture == nullptr) {
        return;
    }
    // One texture can sit under several keys, so every matching element is collected before any is
    // removed.
    std::vector<CCDictElement*> holding;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_pTextures, element)
    {
        if (element->getObject() == texture) {
            holding.push_back(element);
        }
    }
    for (CCDictElement* entry : holding) {
        // The name is cleared while the key and the texture still exist, because the removal may
        // free both.
        forgetName(entry);
        m_pTextures->removeObjectForElememt(entry);
    }
}

void CCTextureCache::removeTextureForKey(const char* key)
{
    if (key == nullptr) {
        return;
    }
    CCDictElement* element = m_pTextures->elememtForKey(std::string(key));
    if (element == nullptr) {
        return;
    }
    forgetName(element);
    m_pTextures->removeObjectForElememt(element);
}

void CCTextureCache::removeAllTextures()
{
    clearNames();
    m_pTextures->removeAllObjects();
}

void CCTextureCache::removeUnusedTextures()
{
    // Collect first: removing while walking would skip entries.
    std::vector<CCDictElement*> unused;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_pTextures, element)
    {
        // A retain count of 1 means the dictionary holds the only reference.
        if (element->getObject()->retainCount() == 1) {
            unused.push_back(element);
        }
    }
    for (CCDictElement* entry : unused) {
        forgetName(entry);
        m_pTextures->removeObjectForElememt(entry);
    }
}

void CCTextureCache::reloadAllTextures()
{
}

void CCTextureCache::dumpCachedTextureInfo()
{
}

void CCTextureCache::watchNPOT(const std::string& key, unsigned int width, unsigned int height)
{
    // Square power-of-two images need no check: 256x256 returns here, while 256x128 or 100x100 go
    // on.
    if (width == height && isPowerOfTwo(width)) {
        return;
    }
    if (m_pNpotList == nullptr) {
        m_pNpotList = new std::set<std::string>();
        unsigned long size = 0;
        unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(kNpotListFile, "rb", &size);
        CCLog("load npotlist.lst %s", data ? "succeeded" : "failed");
        if (data) {
            std::string word;
            // The extra step at i == size feeds a space, so a last word without trailing
            // whitespace is still inserted.
            for (unsigned long i = 0; i <= size; ++i) {
                const char c = i < size ? static_cast<char>(data[i]) : ' ';
                if (std::isspace(static_cast<unsigned char>(c))) {
                    if (!word.empty()) {
                        m_pNpotList->insert(word);
                        word.clear();
                    }
                } else {
                    word.push_back(c);
                }
            }
            delete[] data;
        }
    }
    // An unreadable or empty list still leaves an allocated, empty set. The file is therefore read
    // only once, and every later call returns here.
    if (m_pNpotList->empty()) {
        return;
    }
    const size_t slash = key.find_last_of("\\/");
    // Example: "/data/ui/Bg.PNG" gives "bg.png". Only list entries written in lowercase can match.
    const std::string fileName = toLower(slash == std::string::npos ? key : key.substr(slash + 1));
    if (m_pNpotList->count(fileName)) {
        CCLog("load texture with NPOT %s(%dx%d)", key.c_str(), static_cast<int>(width), static_cast<int>(height));
    }
}

} // namespace engine
