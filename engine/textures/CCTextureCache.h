#pragma once

// The process-wide store of textures by file path. addImage resolves a path
// with the file utilities, may put a ".pvr.ccz" beside a ".png" in its place
// (when CCTexture2D::setCompressedTextureLoadFirst is on), picks the loader
// by the file's suffix and keeps the texture under its full path, so each
// image is loaded once.
//
// Every texture loaded from a file is named (CCTexture2D::setTexname) with
// the text of its own key in the cache; the name lives exactly as long as
// the entry, and every removal clears the name of the texture it lets go.
// Nodes copy the name, drop their texture to free GPU memory and later call
// addImage(name) to get it back (the dispose and restore scheme).
//
// Keys given to addUIImage, textureForKey and removeTextureForKey are used
// as given, not resolved. There is no asynchronous loading. Main (GL) thread
// only.

#include <set>
#include <string>

#include "engine/base/CCObject.h"

namespace engine {

class CCDictionary;
class CCImage;
class CCTexture2D;

class CCTextureCache : public CCObject {
public:
    CCTextureCache();
    ~CCTextureCache() override;

    // The shared cache, created on the first call.
    static CCTextureCache* sharedTextureCache();
    // Frees the shared cache: the names of its textures are cleared, the
    // watch list is dropped and the textures are released. The next
    // sharedTextureCache() starts empty.
    static void purgeSharedTextureCache();

    // The texture of an image file (PNG, JPEG, TIFF, WebP, PVR, PKM), loaded
    // on the first request and cached under its full path; null when the
    // name is shorter than 2 characters or the file can not be read, decoded
    // or uploaded. Owned by the cache: retain it to keep it.
    CCTexture2D* addImage(const char* path);
    // The texture of a PVR or PKM file under exactly this key (a full path).
    CCTexture2D* addPVRImage(const char* path);
    CCTexture2D* addETCImage(const char* path);
    // A texture made from a decoded image. With a key: the texture cached
    // under it, else a new one cached under the key as given (owned by the
    // cache). Without a key: a new texture, not cached, whose one reference
    // the caller owns. Null when the image can not be uploaded. These
    // textures have no name.
    CCTexture2D* addUIImage(CCImage* image, const char* key);

    // The texture cached under exactly this key, or null.
    CCTexture2D* textureForKey(const char* key);

    // Removes every entry holding the texture.
    void removeTexture(CCTexture2D* texture);
    // Removes the entry under exactly this key.
    void removeTextureForKey(const char* key);
    void removeAllTextures();
    // Removes every texture that only the cache holds.
    void removeUnusedTextures();

    // Kept for the script binding; they do nothing.
    void reloadAllTextures();
    void dumpCachedTextureInfo();

    // How many textures the cache holds.
    unsigned int count() const;

    // When `path` ends in ".png" and a ".pvr.ccz" file of the same name
    // exists, replaces it with that file's full path and answers true.
    static bool hasETCorPVR(std::string* path);

private:
    CCTextureCache(const CCTextureCache&);
    CCTextureCache& operator=(const CCTextureCache&);

    // addPVRImage and addETCImage: the cached texture, else one made by the
    // given loader and cached under the path.
    CCTexture2D* addCompressedImage(const char* path, bool (CCTexture2D::*initWithFile)(const char*));
    // Caches the texture under the key and names it with the key's text.
    void store(CCTexture2D* texture, const std::string& key);
    // Clears the names that point into the cache's keys.
    void clearNames();
    // Logs the loading of a PNG whose file name is on the watch list of
    // non-power-of-two images, reading "npotlist.lst" on first need.
    void watchNPOT(const std::string& key, unsigned int width, unsigned int height);

    CCDictionary* m_pTextures;
    std::set<std::string>* m_pNpotList;
};

} // namespace engine
