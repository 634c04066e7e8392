/*
 * Reads TMX map XML into a CCTMXMapInfo by acting as the SAX parser's delegate, with startElement,
 * endElement and textHandler building tile sets, layers, object groups, objects and properties in
 * document order. The callbacks share context fields between calls: m_nParentElement says which
 * element a following property belongs to, m_nTilesetDepth limits tile and image elements to tile
 * sets, and m_uCurrentFirstGID carries a first GID into a tile set file read one level deep into
 * this same object. Base64 layer data is collected as text, then decoded, optionally inflated and
 * unpacked into little-endian GIDs when its data element closes. The number helpers read leading
 * digits leniently and clamp rather than fail.
 */
#include "engine/tilemap_parallax_nodes/CCTMXXMLParser.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/support/CCByteOrder.h"
#include "engine/support/base64.h"
#include "engine/support/zip_support/ZipUtils.h"
#include "engine/tilemap_parallax_nodes/CCTMXObjectGroup.h"

namespace engine {

namespace {

// The first inflate buffer follows the expected size of the tile data, up to
// this; it grows as needed.
const unsigned int kMaxInflateHint = 16u << 20;

// An element's attributes by name; the first of two equal names wins and a
// missing name reads as an empty text.
class Attributes {
public:
    // atts is a null-ended list of name/value pairs, so it is walked two entries at a time; a null
    // value is kept as an empty text. Checking find before adding keeps the first of equal names,
    // e.g. x="1" then x="2" reads "1".
    explicit Attributes(const char** atts)
    {
        for (const char** a = atts; a && a[0]; a += 2) {
            const char* value = a[1] ? a[1] : "";
            if (find(a[0]) == nullptr) {
                m_items.emplace_back(a[0], value);
            }
        }
    }

    // A missing name returns a reference to one static empty string, so callers can hold the
    // reference while this object lives without checking for absence.
    const std::string& operator[](const char* name) const
    {
        static const std::string empty;
        const std::string* value = find(name);
        return value ? *value : empty;
    }

    // True also for an attribute given with an empty value, which operator[] can not tell apart
    // from a missing one.
    bool has(const char* name) const { return find(name) != nullptr; }

private:
    // Linear search over the pairs in the order they were added, so the first match is the kept
    // one.
    const std::string* find(const char* name) const
    {
        for (const auto& item : m_items) {
            if (item.first == name) {
                return &item.second;
            }
        }
        return nullptr;
    }

    std::vector<std::pair<std::string, std::string>> m_items;
};

// The leading decimal number of a text ("12.5px" reads 12.5), 0 when it has
// none.
double numberOf(const std::string& text)
{
    // Scans optional whitespace, a sign, digits, an optional fraction and then an exponent, and
    // hands only that scanned slice to strtod so trailing text never reaches it; e.g. "-.5em"
    // reads -0.5, since "em" has no exponent digit.
    const char* s = text.c_str();
    size_t i = 0;
    while (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r') {
        ++i;
    }
    const size_t start = i;
    if (s[i] == '+' || s[i] == '-') {
        ++i;
    }
    size_t digits = 0;
    while (s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++digits;
    }
    if (s[i] == '.') {
        ++i;
        while (s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // At least one digit is needed in the whole or fraction part, so "+", "." and "-.x" all read
    // 0.
    if (digits == 0) {
        return 0;
    }
    // The exponent is taken only when a digit follows the e and optional sign: "2e3x" reads 2000,
    // while "2e+" stops before the e and reads 2.
    if (s[i] == 'e' || s[i] == 'E') {
        size_t j = i + 1;
        if (s[j] == '+' || s[j] == '-') {
            ++j;
        }
        if (s[j] >= '0' && s[j] <= '9') {
            while (s[j] >= '0' && s[j] <= '9') {
                ++j;
            }
            i = j;
        }
    }
    const double value = std::strtod(std::string(s + start, i - start).c_str(), nullptr);
    // strtod overflow gives an infinity, which is turned into 0, so "1e999" reads 0 rather than a
    // huge value.
    return std::isfinite(value) ? value : 0;
}

float floatOf(const std::string& text)
{
    const double value = numberOf(text);
    // Clamping below float's largest value keeps the narrowing cast finite, e.g. "1e39" reads
    // 3.0e38.
    const double limit = 3.0e38;
    return static_cast<float>(value > limit ? limit : (value < -limit ? -limit : value));
}

// A value truncated toward zero into [lo, hi]; not-a-number gives 0.
long long truncated(double value, long long lo, long long hi)
{
    // NaN is caught first because every comparison with it is false and it would otherwise reach
    // the cast; infinities are caught by the bound checks. E.g. truncated(2.7, 0, 10) is 2 and
    // truncated(-2.7, 0, 10) is 0.
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= static_cast<double>(lo)) {
        return lo;
    }
    if (value >= static_cast<double>(hi)) {
        return hi;
    }
    return static_cast<long long>(value);
}

// The leading decimal integer of a text ("12.5" reads 12), 0 when it has
// none, held within the 32-bit range.
int intOf(const std::string& text)
{
    // Reads only a sign and digits, so "12.5" reads 12 and "0x10" reads 0.
    const char* s = text.c_str();
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') {
        ++s;
    }
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    long long value = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        // Digits stop counting once the value reaches 2^32, so a long digit run can not overflow
        // the long long before the 32-bit clamp below; "99999999999" reads INT32_MAX.
        if (value < (1ll << 32)) {
            value = value * 10 + (*s - '0');
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int>(value);
}

// Ids, GIDs, spacing and margin: the integer as an unsigned 32-bit value.
uint32_t uintOf(const std::string& text)
{
    // Goes through the signed clamp, so "-1" reads 4294967295 and "3000000000" reads 2147483647.
    return static_cast<uint32_t>(intOf(text));
}

CCString* textOf(const std::string& text)
{
    return CCString::create(text);
}

CCString* decimal(long long value)
{
    // Coordinates are stored in object dictionaries as decimal text, e.g. -12 becomes "-12".
    return CCString::createWithFormat("%lld", value);
}

template <class T>
T* lastOf(CCArray* array)
{
    // A null array gives null, and dynamic_cast gives null when the last object is of another
    // type, so callers treat that like having no such element.
    return array ? dynamic_cast<T*>(array->lastObject()) : nullptr;
}

// The cell count of a layer, false when its size is not one a layer can have.
bool layerCells(const CCSize& size, uint32_t* width, uint32_t* height)
{
    // A side past the limit is refused, never clamped: the layer's size is
    // what readers of its cells go by.
    const double limit = static_cast<double>(CCTMXLayerInfo::kMaxCells);
    // Written as negated range tests so a NaN side is refused as well as a negative or too large
    // one.
    if (!(size.width >= 0 && size.width <= limit) || !(size.height >= 0 && size.height <= limit)) {
        return false;
    }
    // Fractional sides are truncated, e.g. 3.9 x 2 gives 3 x 2 cells.
    const long long w = truncated(size.width, 0, CCTMXLayerInfo::kMaxCells);
    const long long h = truncated(size.height, 0, CCTMXLayerInfo::kMaxCells);
    // Each side may be within the limit while their product is not; the product of the two is what
    // is checked against kMaxCells.
    if (static_cast<unsigned long long>(w) * static_cast<unsigned long long>(h) > CCTMXLayerInfo::kMaxCells) {
        return false;
    }
    *width = static_cast<uint32_t>(w);
    *height = static_cast<uint32_t>(h);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Tile set

CCTMXTilesetInfo::CCTMXTilesetInfo()
    : m_uFirstGid(0)
    , m_tTileSize(0, 0)
    , m_uSpacing(0)
    , m_uMargin(0)
    , m_tImageSize(0, 0)
{
}

CCTMXTilesetInfo::~CCTMXTilesetInfo() = default;

CCRect CCTMXTilesetInfo::rectForGID(uint32_t gid)
{
    // Flip flags are masked off the GID before the set's first GID is subtracted, giving the
    // tile's index within this set.
    const uint32_t id = (gid & kCCFlippedMask) - m_uFirstGid;
    const float stepX = m_tTileSize.width + static_cast<float>(m_uSpacing);
    const float stepY = m_tTileSize.height + static_cast<float>(m_uSpacing);
    // Counts how many tiles fit across the image: the margin is taken from both sides and one
    // spacing added back because the last tile in a row has none after it. E.g. a 100-wide image,
    // margin 2, spacing 2, tile width 32: (100 - 4 + 2) / 34 = 2.88, so 2 per row.
    const float perRowF =
        (m_tImageSize.width - 2.0f * static_cast<float>(m_uMargin) + static_cast<float>(m_uSpacing)) / stepX;
    // An image narrower than one tile (or a tile of no width) would leave no
    // tile in a row: the tiles are then taken as one column.
    const uint32_t perRow = perRowF >= 1 ? static_cast<uint32_t>(truncated(perRowF, 1, UINT32_MAX)) : 1;
    // Continuing that example, index 3 lands in column 1 and row 1, at x = 1 * 34 + 2 = 36 and y =
    // 36 for a 32-high tile with the same spacing.
    const float x = static_cast<float>(id % perRow) * stepX + static_cast<float>(m_uMargin);
    const float y = static_cast<float>(id / perRow) * stepY + static_cast<float>(m_uMargin);
    return CCRect(x, y, m_tTileSize.width, m_tTileSize.height);
}

// ---------------------------------------------------------------------------
// Layer

CCTMXLayerInfo::CCTMXLayerInfo()
    : m_tLayerSize(0, 0)
    , m_pTiles(nullptr)
    , m_bVisible(true)
    , m_cOpacity(255)
    , m_bOwnTiles(true)
    , m_tOffset(0, 0)
    , m_pProperties(new CCDictionary())
{
}

// The tile array is deleted only while m_bOwnTiles says this layer owns it.
CCTMXLayerInfo::~CCTMXLayerInfo()
{
    CC_SAFE_RELEASE(m_pProperties);
    if (m_bOwnTiles) {
        CC_SAFE_DELETE_ARRAY(m_pTiles);
    }
}

CCDictionary* CCTMXLayerInfo::getProperties()
{
    return m_pProperties;
}

void CCTMXLayerInfo::setProperties(CCDictionary* properties)
{
    // Retaining the new dictionary before releasing the old one keeps it alive when the same
    // dictionary is set again.
    CC_SAFE_RETAIN(properties);
    CC_SAFE_RELEASE(m_pProperties);
    m_pProperties = properties;
}

// ---------------------------------------------------------------------------
// Map

CCTMXMapInfo::CCTMXMapInfo()
    : m_nOrientation(CCTMXOrientationOrtho)
    , m_tMapSize(0, 0)
    , m_tTileSize(0, 0)
    , m_pLayers(nullptr)
    , m_pTilesets(nullptr)
    , m_pObjectGroups(nullptr)
    , m_nParentElement(TMXPropertyNone)
    , m_uParentGID(0)
    , m_nLayerAttribs(0)
    , m_bStoringCharacters(false)
    , m_pProperties(nullptr)
    , m_pTileProperties(nullptr)
    , m_uCurrentFirstGID(0)
    , m_nTilesetDepth(0)
    , m_nTilesetFileDepth(0)
{
}

CCTMXMapInfo::~CCTMXMapInfo()
{
    CC_SAFE_RELEASE(m_pTilesets);
    CC_SAFE_RELEASE(m_pLayers);
    CC_SAFE_RELEASE(m_pProperties);
    CC_SAFE_RELEASE(m_pTileProperties);
    CC_SAFE_RELEASE(m_pObjectGroups);
}

// internalInit stores the full path in m_sTMXFileName, which pathFor later uses as the base for
// tile set files and images. On a failed parse the release drops the only reference; on success
// the result is autoreleased.
CCTMXMapInfo* CCTMXMapInfo::formatWithTMXFile(const char* tmxFile)
{
    CCTMXMapInfo* info = new CCTMXMapInfo();
    info->internalInit(tmxFile, nullptr);
    if (info->parseXMLFile(info->m_sTMXFileName.c_str())) {
        info->autorelease();
        return info;
    }
    info->release();
    return nullptr;
}

CCTMXMapInfo* CCTMXMapInfo::formatWithXML(const char* tmxString, const char* resourcePath)
{
    CCTMXMapInfo* info = new CCTMXMapInfo();
    // With no file name, pathFor falls back to resourcePath for relative sources.
    info->internalInit(nullptr, resourcePath);
    if (info->parseXMLString(tmxString)) {
        info->autorelease();
        return info;
    }
    info->release();
    return nullptr;
}

void CCTMXMapInfo::internalInit(const char* tmxFileName, const char* resourcePath)
{
    // The arrays made by create are held by the setters' retain, while the dictionaries made with
    // new start with one reference, so releasing them after setting leaves the setter as their
    // only owner.
    CCArray* tilesets = CCArray::create();
    setTilesets(tilesets);
    setLayers(CCArray::create());
    if (tmxFileName) {
        m_sTMXFileName = CCFileUtils::sharedFileUtils()->fullPathForFilename(tmxFileName);
    }
    if (resourcePath) {
        m_sResources = resourcePath;
    }
    setObjectGroups(CCArray::createWithCapacity(4));
    CCDictionary* properties = new CCDictionary();
    setProperties(properties);
    properties->release();
    CCDictionary* tileProperties = new CCDictionary();
    setTileProperties(tileProperties);
    tileProperties->release();

    // Parse state is reset so that the callbacks start with no parent element, no tile set depth
    // and no carried first GID.
    m_sCurrentString.clear();
    m_bStoringCharacters = false;
    m_nLayerAttribs = TMXLayerAttribNone;
    m_nParentElement = TMXPropertyNone;
    m_uCurrentFirstGID = 0;
    m_nTilesetDepth = 0;
    m_nTilesetFileDepth = 0;
}

// Also called from startElement for a tile set file, with this same object as delegate, so that
// file's elements are added to this map info.
bool CCTMXMapInfo::parseXMLFile(const char* xmlFilename)
{
    CCSAXParser parser;
    if (!parser.init("UTF-8")) {
        return false;
    }
    parser.setDelegator(this);
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(xmlFilename);
    return parser.parse(path.c_str());
}

bool CCTMXMapInfo::parseXMLString(const char* xmlString)
{
    // Null or empty text is refused before a parser is set up.
    if (xmlString == nullptr || xmlString[0] == '\0') {
        CCLog("CCTMXMapInfo: no map text to read");
        return false;
    }
    CCSAXParser parser;
    if (!parser.init("UTF-8")) {
        return false;
    }
    parser.setDelegator(this);
    return parser.parse(xmlString, static_cast<unsigned int>(std::strlen(xmlString)));
}

// The map file's directory wins, e.g. "/a/maps/level.tmx" with "tiles.png" gives
// "/a/maps/tiles.png"; it stays the base while a tile set file is being read. Without a map file,
// the resource path is joined with one slash, and with neither the source is used as given.
std::string CCTMXMapInfo::pathFor(const std::string& source) const
{
    const size_t slash = m_sTMXFileName.rfind('/');
    if (slash != std::string::npos) {
        return m_sTMXFileName.substr(0, slash + 1) + source;
    }
    if (m_sResources.empty()) {
        return source;
    }
    if (m_sResources.back() == '/') {
        return m_sResources + source;
    }
    return m_sResources + "/" + source;
}

void CCTMXMapInfo::startElement(void*, const char* name, const char** atts)
{
    const Attributes attributes(atts);
    const std::string element = name ? name : "";

    if (element == "map") {
        const std::string& orientation = attributes["orientation"];
        // An empty or unknown orientation both give orthogonal; only the unknown one is logged.
        if (orientation == "orthogonal" || orientation.empty()) {
            m_nOrientation = CCTMXOrientationOrtho;
        } else if (orientation == "isometric") {
            m_nOrientation = CCTMXOrientationIso;
        } else if (orientation == "hexagonal") {
            m_nOrientation = CCTMXOrientationHex;
        } else {
            m_nOrientation = CCTMXOrientationOrtho;
            CCLog("CCTMXMapInfo: map orientation \"%s\" is not supported; the map is drawn as orthogonal",
                  orientation.c_str());
        }
        // Sizes keep fractions as read; layerCells truncates a layer's size only when its data is
        // read.
        m_tMapSize = CCSize(floatOf(attributes["width"]), floatOf(attributes["height"]));
        m_tTileSize = CCSize(floatOf(attributes["tilewidth"]), floatOf(attributes["tileheight"]));
        m_nParentElement = TMXPropertyMap;
    } else if (element == "tileset") {
        // Counted for both kinds of tileset element; endElement takes it back down, including
        // after the early return below.
        ++m_nTilesetDepth;
        const std::string& source = attributes["source"];
        if (!source.empty()) {
            // Only one level of tile set files is followed, which also stops a file that names
            // itself from being read again and again.
            if (m_nTilesetFileDepth > 0) {
                CCLog("CCTMXMapInfo: tile set file names another tile set file \"%s\"; it is not read",
                      source.c_str());
                return;
            }
            const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(pathFor(source).c_str());
            // Carried over to the inner tileset element of the file, which takes it in place of
            // its own firstgid.
            m_uCurrentFirstGID = uintOf(attributes["firstgid"]);
            ++m_nTilesetFileDepth;
            // A read that succeeds but adds no tile set is logged the same as a failed read.
            const unsigned int before = m_pTilesets->count();
            const bool read = parseXMLFile(path.c_str());
            --m_nTilesetFileDepth;
            // The announced first GID belongs to this file's set only; a
            // file that could not be read must not hand it to the next set.
            m_uCurrentFirstGID = 0;
            if (!read || m_pTilesets->count() == before) {
                CCLog("CCTMXMapInfo: tile set file \"%s\" gave no tile set; the map goes on without it",
                      path.c_str());
            }
        } else {
            CCTMXTilesetInfo* tileset = new CCTMXTilesetInfo();
            tileset->m_sName = attributes["name"];
            // Zero means nothing was carried over, so an outer firstgid="0" leaves the inner
            // element's own firstgid in force.
            if (m_uCurrentFirstGID != 0) {
                tileset->m_uFirstGid = m_uCurrentFirstGID;
                m_uCurrentFirstGID = 0;
            } else {
                tileset->m_uFirstGid = uintOf(attributes["firstgid"]);
            }
            tileset->m_uSpacing = uintOf(attributes["spacing"]);
            tileset->m_uMargin = uintOf(attributes["margin"]);
            tileset->m_tTileSize = CCSize(floatOf(attributes["tilewidth"]), floatOf(attributes["tileheight"]));
            m_pTilesets->addObject(tileset);
            tileset->release();
        }
    } else if (element == "tile") {
        // Only the tiles of a tile set; a layer written as XML has "tile"
        // elements too, which must not wipe a set tile's properties.
        CCTMXTilesetInfo* tileset = lastOf<CCTMXTilesetInfo>(m_pTilesets);
        // m_nTilesetDepth is above zero only between a tileset's start and end, which keeps layer
        // tiles out of here.
        if (m_nTilesetDepth == 0 || tileset == nullptr) {
            return;
        }
        // E.g. first GID 1 and id "4" give GID 5; a fresh dictionary under that key replaces one
        // made for an earlier tile with the same GID.
        m_uParentGID = tileset->m_uFirstGid + uintOf(attributes["id"]);
        CCDictionary* tileProperties = new CCDictionary();
        m_pTileProperties->setObject(tileProperties, static_cast<intptr_t>(m_uParentGID));
        tileProperties->release();
        m_nParentElement = TMXPropertyTile;
    } else if (element == "layer") {
        CCTMXLayerInfo* layer = new CCTMXLayerInfo();
        layer->m_sName = attributes["name"];
        layer->m_tLayerSize = CCSize(floatOf(attributes["width"]), floatOf(attributes["height"]));
        // Only the text "0" hides a layer; a missing or any other value keeps it visible.
        layer->m_bVisible = attributes["visible"] != "0";
        const std::string& opacity = attributes["opacity"];
        if (opacity.empty()) {
            layer->m_cOpacity = 255;
        } else {
            // The fraction is scaled to 0..255 and truncated, e.g. opacity "0.5" gives 127.
            const long long value = truncated(static_cast<double>(floatOf(opacity)) * 255.0, INT32_MIN, INT32_MAX);
            layer->m_cOpacity = static_cast<unsigned char>(value & 0xFF);
        }
        layer->m_tOffset = CCPoint(floatOf(attributes["x"]), floatOf(attributes["y"]));
        m_pLayers->addObject(layer);
        layer->release();
        m_nParentElement = TMXPropertyLayer;
    } else if (element == "objectgroup") {
        CCTMXObjectGroup* group = new CCTMXObjectGroup();
        group->setGroupName(attributes["name"].c_str());
        // The group's x and y are multiplied by the tile size, so this needs the map element read
        // first; e.g. x="2" with 32-wide tiles gives 64.
        group->setPositionOffset(CCPoint(floatOf(attributes["x"]) * m_tTileSize.width,
                                         floatOf(attributes["y"]) * m_tTileSize.height));
        m_pObjectGroups->addObject(group);
        group->release();
        m_nParentElement = TMXPropertyObjectGroup;
    } else if (element == "image") {
        // An image outside of a tile set (an image layer) is not a tile set's.
        CCTMXTilesetInfo* tileset = lastOf<CCTMXTilesetInfo>(m_pTilesets);
        if (m_nTilesetDepth == 0 || tileset == nullptr) {
            return;
        }
        tileset->m_sSourceImage = pathFor(attributes["source"]);
    } else if (element == "data") {
        m_sCurrentString.clear();
        // Every layer says for itself how its data is stored.
        m_nLayerAttribs = TMXLayerAttribNone;
        const std::string& encoding = attributes["encoding"];
        const std::string& compression = attributes["compression"];
        if (encoding == "base64") {
            m_nLayerAttribs |= TMXLayerAttribBase64;
            m_bStoringCharacters = true;
            if (compression == "gzip") {
                m_nLayerAttribs |= TMXLayerAttribGzip;
            } else if (compression == "zlib") {
                m_nLayerAttribs |= TMXLayerAttribZlib;
            }
        } else if (CCTMXLayerInfo* layer = lastOf<CCTMXLayerInfo>(m_pLayers)) {
            CCLog("CCTMXMapInfo: layer \"%s\" stores its tiles as %s; only base64 data is read",
                  layer->m_sName.c_str(), encoding.empty() ? "XML" : encoding.c_str());
        }
    } else if (element == "object") {
        CCTMXObjectGroup* group = lastOf<CCTMXObjectGroup>(m_pObjectGroups);
        if (group == nullptr) {
            return;
        }
        CCDictionary* object = new CCDictionary();
        // Missing attributes are stored as empty texts, so every object has these five keys.
        for (const char* key : {"name", "type", "width", "height", "gid"}) {
            object->setObject(textOf(attributes[key]), key);
        }
        const CCPoint& offset = group->getPositionOffset();
        // Fractional coordinates are cut to whole numbers by intOf, e.g. "12.7" gives 12.
        const long long x = static_cast<long long>(intOf(attributes["x"])) + truncated(offset.x, INT32_MIN, INT32_MAX);
        object->setObject(decimal(x), "x");
        const long long mapHeight =
            truncated(static_cast<double>(m_tMapSize.height) * m_tTileSize.height, INT32_MIN, INT32_MAX);
        // y is measured from the map's bottom edge: a map 10 tiles high with 32-high tiles is 320,
        // so y="64" and height="32" with no offset give 320 - 64 - 32 = 224.
        const long long y = mapHeight - (truncated(offset.y, INT32_MIN, INT32_MAX) + intOf(attributes["y"])) -
                            intOf(attributes["height"]);
        object->setObject(decimal(y), "y");
        group->getObjects()->addObject(object);
        object->release();
        m_nParentElement = TMXPropertyObject;
    } else if (element == "property") {
        CCDictionary* target = nullptr;
        // The target is whatever element startElement last marked as parent and endElement has not
        // cleared; a property with no target, such as one after a closed layer, is dropped.
        switch (m_nParentElement) {
        case TMXPropertyMap:
            target = m_pProperties;
            break;
        case TMXPropertyLayer:
            if (CCTMXLayerInfo* layer = lastOf<CCTMXLayerInfo>(m_pLayers)) {
                target = layer->getProperties();
            }
            break;
        case TMXPropertyObjectGroup:
            if (CCTMXObjectGroup* group = lastOf<CCTMXObjectGroup>(m_pObjectGroups)) {
                target = group->getProperties();
            }
            break;
        case TMXPropertyObject:
            if (CCTMXObjectGroup* group = lastOf<CCTMXObjectGroup>(m_pObjectGroups)) {
                target = lastOf<CCDictionary>(group->getObjects());
            }
            break;
        case TMXPropertyTile:
            // Reaches the dictionary made for the set tile whose GID was kept in m_uParentGID.
            target = dynamic_cast<CCDictionary*>(m_pTileProperties->objectForKey(static_cast<intptr_t>(m_uParentGID)));
            break;
        default:
            break;
        }
        if (target) {
            target->setObject(textOf(attributes["value"]), attributes["name"]);
        }
    } else if (element == "polygon") {
        CCTMXObjectGroup* group = lastOf<CCTMXObjectGroup>(m_pObjectGroups);
        CCDictionary* object = group ? lastOf<CCDictionary>(group->getObjects()) : nullptr;
        if (object == nullptr) {
            return;
        }
        // Points get the group offset added, but unlike an object's y they are not turned against
        // the map height.
        const long long offsetX = truncated(group->getPositionOffset().x, INT32_MIN, INT32_MAX);
        const long long offsetY = truncated(group->getPositionOffset().y, INT32_MIN, INT32_MAX);
        CCArray* points = CCArray::create();
        const std::string& text = attributes["points"];
        size_t start = 0;
        // Splits on single spaces and runs to the end of the text, so an empty text, a doubled
        // space or a trailing space each yields a point dictionary with no x or y. E.g. "0,0
        // 10,-5" with an offset of (64, 0) gives (64, 0) and (74, -5).
        while (start <= text.size()) {
            size_t end = text.find(' ', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            const std::string pair = text.substr(start, end - start);
            CCDictionary* point = new CCDictionary();
            const size_t comma = pair.find(',');
            const std::string xText = pair.substr(0, comma);
            if (!xText.empty()) {
                point->setObject(decimal(intOf(xText) + offsetX), "x");
            }
            if (comma != std::string::npos) {
                const size_t next = pair.find(',', comma + 1);
                // y is read up to the next comma, so "1,2,3" gives x 1 and y 2.
                const std::string yText = pair.substr(comma + 1, next == std::string::npos ? next : next - comma - 1);
                if (!yText.empty()) {
                    point->setObject(decimal(intOf(yText) + offsetY), "y");
                }
            }
            points->addObject(point);
            point->release();
            start = end + 1;
        }
        object->setObject(points, "points");
    }
}

void CCTMXMapInfo::endElement(void*, const char* name)
{
    const std::string element = name ? name : "";
    if (element == "data") {
        // Only base64 data was collected; the text and the collecting flag are cleared either way
        // so later text is not appended.
        if (m_nLayerAttribs & TMXLayerAttribBase64) {
            readLayerData();
        }
        m_bStoringCharacters = false;
        m_sCurrentString.clear();
    } else if (element == "map" || element == "layer" || element == "objectgroup" || element == "object") {
        m_nParentElement = TMXPropertyNone;
    } else if (element == "tileset") {
        // The guard keeps the depth from going below zero on an unmatched end tag.
        if (m_nTilesetDepth > 0) {
            --m_nTilesetDepth;
        }
    } else if (element == "tile") {
        // What follows a tile set's tile belongs to the map again, not to
        // that tile.
        if (m_nTilesetDepth > 0 && m_nParentElement == TMXPropertyTile) {
            // So a property later inside the tile set, after its tiles, goes to the map's
            // properties.
            m_nParentElement = TMXPropertyMap;
        }
    }
}

void CCTMXMapInfo::textHandler(void*, const char* text, int len)
{
    if (m_bStoringCharacters && text && len > 0) {
        // Text can arrive in several chunks, so each is appended until the data element ends.
        m_sCurrentString.append(text, static_cast<size_t>(len));
    }
}

void CCTMXMapInfo::readLayerData()
{
    m_bStoringCharacters = false;
    std::string text;
    // The swap takes the text and leaves the member empty for the next data element.
    text.swap(m_sCurrentString);

    // Data belongs to the latest layer; data before any layer is dropped.
    CCTMXLayerInfo* layer = lastOf<CCTMXLayerInfo>(m_pLayers);
    if (layer == nullptr) {
        CCLog("CCTMXMapInfo: tile data outside of a layer is ignored");
        return;
    }
    uint32_t width = 0, height = 0;
    if (!layerCells(layer->m_tLayerSize, &width, &height)) {
        CCLog("CCTMXMapInfo: layer \"%s\" has a size of %g x %g tiles, which can not be read; it is left without tiles",
              layer->m_sName.c_str(), layer->m_tLayerSize.width, layer->m_tLayerSize.height);
        return;
    }
    // Four bytes per cell, e.g. a 10 x 8 layer needs 320 bytes.
    const unsigned long long needed = 4ull * width * height;

    unsigned char* decoded = nullptr;
    const int decodedLength =
        base64Decode(reinterpret_cast<unsigned char*>(&text[0]), static_cast<unsigned int>(text.size()), &decoded);
    if (decoded == nullptr) {
        return;  // the decoder said why
    }
    const unsigned char* bytes = decoded;
    unsigned long long length = static_cast<unsigned long long>(decodedLength > 0 ? decodedLength : 0);
    unsigned char* inflated = nullptr;
    if (m_nLayerAttribs & (TMXLayerAttribGzip | TMXLayerAttribZlib)) {
        // The inflater's first buffer is sized to the expected bytes, at least 1 and at most
        // kMaxInflateHint, e.g. 320 for a 10 x 8 layer.
        const unsigned int hint =
            static_cast<unsigned int>(needed == 0 ? 1 : (needed < kMaxInflateHint ? needed : kMaxInflateHint));
        const int inflatedLength =
            ZipUtils::ccInflateMemoryWithHint(decoded, static_cast<unsigned int>(length), &inflated, hint);
        // decoded is nulled after this delete so the delete[] at the end does nothing; delete[]
        // and free both do nothing on null, so either path can reach those two lines.
        delete[] decoded;
        decoded = nullptr;
        if (inflated == nullptr) {
            return;  // the inflater said why
        }
        bytes = inflated;
        length = static_cast<unsigned long long>(inflatedLength > 0 ? inflatedLength : 0);
    }

    // Short data leaves the layer's earlier tiles, if any, in place; bytes beyond what the cells
    // need are ignored.
    if (length < needed) {
        CCLog("CCTMXMapInfo: layer \"%s\" holds %llu bytes of tile data where %u x %u tiles need %llu; it is left "
              "without tiles",
              layer->m_sName.c_str(), length, width, height, needed);
    } else {
        // nothrow makes a failed allocation return null, which is logged instead of thrown.
        uint32_t* tiles = new (std::nothrow) uint32_t[static_cast<size_t>(width) * height];
        if (tiles == nullptr) {
            CCLog("CCTMXMapInfo: no memory for the %u x %u tiles of layer \"%s\"", width, height,
                  layer->m_sName.c_str());
        } else {
            // GIDs are stored little-endian, row by row from the top.
            const size_t cells = static_cast<size_t>(width) * height;
            for (size_t i = 0; i < cells; ++i) {
                // Flag bits in the top of each GID are kept; e.g. bytes 01 02 00 00 give 513.
                tiles[i] = readLE32(bytes + i * 4);
            }
            // A second data element for the same layer replaces the first one's tiles, freeing
            // them when owned.
            if (layer->m_bOwnTiles) {
                delete[] layer->m_pTiles;
            }
            layer->m_pTiles = tiles;
            layer->m_bOwnTiles = true;
        }
    }
    delete[] decoded;
    std::free(inflated);
}

// ---------------------------------------------------------------------------
// Accessors

int CCTMXMapInfo::getOrientation() { return m_nOrientation; }
void CCTMXMapInfo::setOrientation(int orientation) { m_nOrientation = orientation; }
const CCSize& CCTMXMapInfo::getMapSize() { return m_tMapSize; }
void CCTMXMapInfo::setMapSize(const CCSize& size) { m_tMapSize = size; }
const CCSize& CCTMXMapInfo::getTileSize() { return m_tTileSize; }
void CCTMXMapInfo::setTileSize(const CCSize& size) { m_tTileSize = size; }
CCArray* CCTMXMapInfo::getLayers() { return m_pLayers; }
CCArray* CCTMXMapInfo::getTilesets() { return m_pTilesets; }
CCArray* CCTMXMapInfo::getObjectGroups() { return m_pObjectGroups; }
int CCTMXMapInfo::getParentElement() { return m_nParentElement; }
void CCTMXMapInfo::setParentElement(int element) { m_nParentElement = element; }
uint32_t CCTMXMapInfo::getParentGID() { return m_uParentGID; }
void CCTMXMapInfo::setParentGID(uint32_t gid) { m_uParentGID = gid; }
int CCTMXMapInfo::getLayerAttribs() { return m_nLayerAttribs; }
void CCTMXMapInfo::setLayerAttribs(int attribs) { m_nLayerAttribs = attribs; }
bool CCTMXMapInfo::getStoringCharacters() { return m_bStoringCharacters; }
void CCTMXMapInfo::setStoringCharacters(bool storing) { m_bStoringCharacters = storing; }
CCDictionary* CCTMXMapInfo::getProperties() { return m_pProperties; }
CCDictionary* CCTMXMapInfo::getTileProperties() { return m_pTileProperties; }

void CCTMXMapInfo::setLayers(CCArray* layers)
{
    // These setters retain the new object before releasing the old; internalInit relies on this to
    // hold the arrays it creates.
    CC_SAFE_RETAIN(layers);
    CC_SAFE_RELEASE(m_pLayers);
    m_pLayers = layers;
}

void CCTMXMapInfo::setTilesets(CCArray* tilesets)
{
    CC_SAFE_RETAIN(tilesets);
    CC_SAFE_RELEASE(m_pTilesets);
    m_pTilesets = tilesets;
}

void CCTMXMapInfo::setObjectGroups(CCArray* groups)
{
    CC_SAFE_RETAIN(groups);
    CC_SAFE_RELEASE(m_pObjectGroups);
    m_pObjectGroups = groups;
}

void CCTMXMapInfo::setProperties(CCDictionary* properties)
{
    CC_SAFE_RETAIN(properties);
    CC_SAFE_RELEASE(m_pProperties);
    m_pProperties = properties;
}

void CCTMXMapInfo::setTileProperties(CCDictionary* tileProperties)
{
    CC_SAFE_RETAIN(tileProperties);
    CC_SAFE_RELEASE(m_pTileProperties);
    m_pTileProperties = tileProperties;
}

} // namespace engine
