#pragma once

// Helpers of the tile-map tests: map texts around a body, and dictionaries
// and arrays of the map description written out as sorted text so that a
// whole object or property set compares in one line.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "tests/support/TMXWriter.h"

namespace tmxtest {

// A TMX document: the "map" element with the given attributes around body.
inline std::string mapText(const std::string& body,
                           const std::string& mapAttributes =
                               "orientation=\"orthogonal\" width=\"4\" height=\"3\" tilewidth=\"16\" tileheight=\"16\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" " + mapAttributes + ">\n" + body +
           "\n</map>\n";
}

// A "layer" element of w x h cells.
inline std::string layerText(const std::string& name, int w, int h, const std::vector<uint32_t>& gids,
                             const std::string& compression = "", const std::string& extra = "")
{
    return " <layer name=\"" + name + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"" +
           extra + ">\n  " + tmxwriter::dataElement(gids, compression) + "\n </layer>\n";
}

std::string describe(engine::CCObject* object);

// "key=value key=value" with the keys sorted; nested arrays as [a|b].
inline std::string describeDictionary(engine::CCDictionary* dict)
{
    if (dict == nullptr) {
        return "<null>";
    }
    std::vector<std::string> items;
    engine::CCDictElement* element = nullptr;
    CCDICT_FOREACH(dict, element)
    {
        const std::string key = dict->getDictType() == engine::CCDictionary::kCCDictInt
                                    ? std::to_string(element->getIntKey())
                                    : element->getStrKeyString();
        items.push_back(key + "=" + describe(element->getObject()));
    }
    std::sort(items.begin(), items.end());
    std::string out;
    for (const std::string& item : items) {
        out += (out.empty() ? "" : " ") + item;
    }
    return out;
}

inline std::string describe(engine::CCObject* object)
{
    if (auto* text = dynamic_cast<engine::CCString*>(object)) {
        return text->getCString();
    }
    if (auto* dict = dynamic_cast<engine::CCDictionary*>(object)) {
        return describeDictionary(dict);
    }
    if (auto* array = dynamic_cast<engine::CCArray*>(object)) {
        std::string out = "[";
        for (unsigned int i = 0; i < array->count(); ++i) {
            out += (i ? "|" : "") + describe(array->objectAtIndex(i));
        }
        return out + "]";
    }
    return object ? "<object>" : "<null>";
}

} // namespace tmxtest
