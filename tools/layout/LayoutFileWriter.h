#pragma once

// Writes UI layout files of both generations (the older one, whose images
// are plain names, and the newer one, with resource blocks, layout
// parameters, list and page views and translated texts) from a compact
// description of our own. Used by the generator (gen_layout.cpp) for sample
// data and fixtures, and by tests and benchmarks to make layouts on the fly.
//
// Description text, one item per line ("#" starts a comment outside
// quotes):
//
//   layout bag design=480,320 [old=0.2.0.0] [new=1.0.0.0]
//   sheet bag0 btn.png=32x16 icon.png=8x8    (written as bag0.plist/.png
//                                             and listed in "textures")
//   texture other/extra.plist                (only listed in "textures")
//   Panel root width=480 height=320 colorType=1 bgColorR=20
//     Button ok x=10 y=20 normal=btn.png pressed=frame:btn.png text="#{ok}"
//     Label title text="Hello world" layoutParameter.type=1
//   timeline slide unittime=0.1 loop=false
//   frame 11 0 positionx=0 positiony=0 opacity=255
//   frame 11 10 positionx=100 positiony=50
//
// A widget line is a class name, the widget's name and its options; its
// indentation puts it under the closest less-indented widget line before
// it (exactly one root). Values: true, false and null are JSON literals,
// numbers are numbers (integers when written without "." or exponent), a
// quoted text is always a string, anything else a string; the text options
// (text, stringValue, startCharMap, placeHolder, fontName, ...) are strings
// unless written as a bare null. A dotted key
// ("layoutParameter.type") writes a nested object. Image options
// (normal, fileName, backGroundImage, ...) take a file name relative to
// the layout, or "frame:" and a sprite-frame name; the older generation
// writes plain names (with "useMergedTexture" true when the node's images
// are sprite frames: they must then all be), the newer resource blocks.
// Other options are written as given in both generations; the older
// reader ignores what it does not know.
//
// "frame TAG INDEX ..." lines add a key frame for the widget of action tag
// TAG to the last timeline, with the animation section's own keys.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "tools/armature/ArmatureFileWriter.h"
#include "tools/DescriptionWords.h"

namespace layoutgen {

enum class Generation { Older, Newer };

struct Option {
    std::string key;
    std::string value;
    bool quoted = false;
};

struct WidgetNode {
    std::string className, name;
    std::vector<Option> options;
    std::vector<std::unique_ptr<WidgetNode>> children;
};

struct KeyFrame {
    int tag = 0, index = 0;
    std::vector<Option> values;
};

struct Timeline {
    std::string name;
    std::vector<Option> options;
    std::vector<KeyFrame> frames;
};

struct Sheet {
    std::string name;
    armaturegen::SheetLayout layout;
    // Frames drawn in the picture but left out of the property list: another
    // sheet carries them (see useSharedFrames).
    std::vector<std::string> unlisted;
};

struct Description {
    std::string name = "layout";
    float designWidth = 0, designHeight = 0;
    bool hasDesign = false;
    std::string oldVersion = "0.2.0.0", newVersion = "1.0.0.0";
    std::vector<std::string> textures;
    std::vector<Sheet> sheets;
    std::unique_ptr<WidgetNode> root;
    std::vector<Timeline> timelines;
};

// ---- Reading a description ---------------------------------------------------

namespace detail {

// The words of a description line; "#" starts a comment.
inline std::vector<std::pair<std::string, bool>> words(const std::string& line)
{
    return descriptiontext::words(line, descriptiontext::Hash::EndsLine);
}

inline Option option(const std::pair<std::string, bool>& word)
{
    const size_t eq = word.first.find('=');
    if (eq == std::string::npos || eq == 0) {
        throw std::runtime_error("expected key=value, got " + word.first);
    }
    return Option{word.first.substr(0, eq), word.first.substr(eq + 1), word.second};
}

inline std::pair<float, float> pair(const std::string& text, char separator)
{
    const size_t at = text.find(separator);
    if (at == std::string::npos) {
        throw std::runtime_error("expected two numbers in " + text);
    }
    return {std::stof(text.substr(0, at)), std::stof(text.substr(at + 1))};
}

} // namespace detail

inline Description parseDescription(const std::string& text)
{
    Description d;
    std::vector<std::pair<int, WidgetNode*>> open; // indentation, node
    std::stringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        try {
            const std::vector<std::pair<std::string, bool>> w = detail::words(line);
            if (w.empty()) {
                continue;
            }
            const int indent = static_cast<int>(line.find_first_not_of(" \t"));
            const std::string& keyword = w[0].first;
            if (keyword == "layout") {
                if (w.size() < 2) throw std::runtime_error("layout needs a name");
                d.name = w[1].first;
                for (size_t i = 2; i < w.size(); ++i) {
                    const Option o = detail::option(w[i]);
                    if (o.key == "design") {
                        const auto size = detail::pair(o.value, ',');
                        d.designWidth = size.first;
                        d.designHeight = size.second;
                        d.hasDesign = true;
                    } else if (o.key == "old") {
                        d.oldVersion = o.value;
                    } else if (o.key == "new") {
                        d.newVersion = o.value;
                    } else {
                        throw std::runtime_error("unknown key " + o.key);
                    }
                }
            } else if (keyword == "texture") {
                if (w.size() != 2) throw std::runtime_error("texture needs one file name");
                d.textures.push_back(w[1].first);
            } else if (keyword == "sheet") {
                if (w.size() < 3) throw std::runtime_error("sheet needs a name and frames");
                Sheet sheet;
                sheet.name = w[1].first;
                // Frames go left to right in rows no wider than a picture
                // every renderer takes; a full row starts the next.
                const int kRowWidth = 1024;
                int x = 0, rowTop = 0, rowHeight = 0;
                for (size_t i = 2; i < w.size(); ++i) {
                    const Option o = detail::option(w[i]);
                    const auto size = detail::pair(o.value, 'x');
                    const int fw = static_cast<int>(size.first), fh = static_cast<int>(size.second);
                    if (fw < 1 || fh < 1) throw std::runtime_error("frame " + o.key + " has no size");
                    if (x > 0 && x + fw > kRowWidth) {
                        rowTop += rowHeight;
                        x = 0;
                        rowHeight = 0;
                    }
                    sheet.layout.slots.push_back({o.key, x, rowTop, fw, fh});
                    x += fw;
                    rowHeight = std::max(rowHeight, fh);
                    sheet.layout.width = std::max(sheet.layout.width, x);
                    sheet.layout.height = std::max(sheet.layout.height, rowTop + rowHeight);
                }
                d.textures.push_back(sheet.name + ".plist");
                d.sheets.push_back(sheet);
            } else if (keyword == "timeline") {
                if (w.size() < 2) throw std::runtime_error("timeline needs a name");
                Timeline t;
                t.name = w[1].first;
                for (size_t i = 2; i < w.size(); ++i) t.options.push_back(detail::option(w[i]));
                d.timelines.push_back(t);
            } else if (keyword == "frame") {
                if (d.timelines.empty()) throw std::runtime_error("frame before any timeline");
                if (w.size() < 3) throw std::runtime_error("frame needs an action tag and an index");
                KeyFrame f;
                f.tag = std::stoi(w[1].first);
                f.index = std::stoi(w[2].first);
                for (size_t i = 3; i < w.size(); ++i) f.values.push_back(detail::option(w[i]));
                d.timelines.back().frames.push_back(f);
            } else {
                if (w.size() < 2) throw std::runtime_error("a widget line is a class, a name and options");
                auto node = std::make_unique<WidgetNode>();
                node->className = keyword;
                node->name = w[1].first;
                for (size_t i = 2; i < w.size(); ++i) node->options.push_back(detail::option(w[i]));
                while (!open.empty() && open.back().first >= indent) open.pop_back();
                WidgetNode* made = node.get();
                if (open.empty()) {
                    if (d.root) throw std::runtime_error("a second root widget " + node->name);
                    d.root = std::move(node);
                } else {
                    open.back().second->children.push_back(std::move(node));
                }
                open.emplace_back(indent, made);
            }
        } catch (const std::exception& e) {
            throw std::runtime_error("description line " + std::to_string(lineNo) + ": " + e.what());
        }
    }
    if (!d.root) {
        throw std::runtime_error("the description has no widget");
    }
    return d;
}

// ---- Writing -----------------------------------------------------------------

namespace detail {

typedef rapidjson::Document::AllocatorType Allocator;

// Options that are texts whatever they look like.
inline bool textKey(const std::string& key)
{
    static const char* const keys[] = {"text",     "stringValue",       "startCharMap", "placeHolder",
                                       "fontName", "passwordStyleText", "name",         "relativeName",
                                       "relativeToName"};
    for (const char* k : keys) {
        if (key == k) return true;
    }
    return false;
}

inline rapidjson::Value jsonValue(const Option& o, Allocator& a)
{
    rapidjson::Value v;
    const std::string& s = o.value;
    const size_t dot = o.key.find_last_of('.');
    const bool text = textKey(dot == std::string::npos ? o.key : o.key.substr(dot + 1));
    if (text && !o.quoted && s == "null") return rapidjson::Value();
    if (!o.quoted && !text) {
        if (s == "true") return rapidjson::Value(true);
        if (s == "false") return rapidjson::Value(false);
        if (s == "null") return rapidjson::Value();
        if (!s.empty()) {
            char* end = nullptr;
            const bool integral = s.find_first_of(".eE") == std::string::npos;
            if (integral) {
                const long long n = std::strtoll(s.c_str(), &end, 10);
                if (*end == '\0') return rapidjson::Value(static_cast<int64_t>(n));
            } else {
                const double n = std::strtod(s.c_str(), &end);
                if (*end == '\0') return rapidjson::Value(n);
            }
        }
    }
    v.SetString(s.c_str(), static_cast<rapidjson::SizeType>(s.size()), a);
    return v;
}

// Sets key (dotted keys make nested objects) on an object.
inline void put(rapidjson::Value& object, const std::string& key, rapidjson::Value value, Allocator& a)
{
    const size_t dot = key.find('.');
    const std::string head = key.substr(0, dot);
    rapidjson::Value::MemberIterator it = object.FindMember(head.c_str());
    if (dot == std::string::npos) {
        if (it != object.MemberEnd()) {
            it->value = value;
        } else {
            object.AddMember(rapidjson::Value(head.c_str(), a), value, a);
        }
        return;
    }
    if (it == object.MemberEnd()) {
        object.AddMember(rapidjson::Value(head.c_str(), a), rapidjson::Value(rapidjson::kObjectType), a);
        it = object.FindMember(head.c_str());
    } else if (!it->value.IsObject()) {
        it->value.SetObject();
    }
    put(it->value, key.substr(dot + 1), std::move(value), a);
}

// The option names that hold images, with their resource-block names.
inline const char* blockKey(const std::string& key)
{
    static const std::map<std::string, std::string> images = {
        {"normal", "normalData"},
        {"pressed", "pressedData"},
        {"disabled", "disabledData"},
        {"backGroundBox", "backGroundBoxData"},
        {"backGroundBoxSelected", "backGroundBoxSelectedData"},
        {"frontCross", "frontCrossData"},
        {"backGroundBoxDisabled", "backGroundBoxDisabledData"},
        {"frontCrossDisabled", "frontCrossDisabledData"},
        {"fileName", "fileNameData"},
        {"texture", "textureData"},
        {"barFileName", "barFileNameData"},
        {"ballNormal", "ballNormalData"},
        {"ballPressed", "ballPressedData"},
        {"ballDisabled", "ballDisabledData"},
        {"progressBarFileName", "progressBarData"},
        {"backGroundImage", "backGroundImageData"},
        {"charMapFile", "charMapFileData"},
    };
    auto it = images.find(key);
    return it == images.end() ? nullptr : it->second.c_str();
}

inline rapidjson::Value widgetJson(const WidgetNode& node, Generation g, Allocator& a)
{
    rapidjson::Value options(rapidjson::kObjectType);
    put(options, "name", rapidjson::Value(node.name.c_str(), a), a);
    bool framesSeen = false, filesSeen = false;
    for (const Option& o : node.options) {
        const char* block = blockKey(o.key);
        if (!block) {
            put(options, o.key, jsonValue(o, a), a);
            continue;
        }
        const bool isFrame = o.value.compare(0, 6, "frame:") == 0;
        const std::string path = isFrame ? o.value.substr(6) : o.value;
        (isFrame ? framesSeen : filesSeen) = true;
        if (g == Generation::Older) {
            put(options, o.key, rapidjson::Value(path.c_str(), a), a);
            continue;
        }
        rapidjson::Value data(rapidjson::kObjectType);
        data.AddMember("path", rapidjson::Value(path.c_str(), a), a);
        data.AddMember("resourceType", isFrame ? 1 : 0, a);
        put(options, block, std::move(data), a);
        // The newer readers still look for these two plain names.
        if (o.key == "charMapFile" || o.key == "barFileName") {
            put(options, o.key, rapidjson::Value(path.c_str(), a), a);
        }
    }
    if (g == Generation::Older && framesSeen) {
        if (filesSeen) {
            throw std::runtime_error("widget " + node.name +
                                     ": the older format can not mix files and sprite frames in one widget");
        }
        put(options, "useMergedTexture", rapidjson::Value(true), a);
    }

    rapidjson::Value out(rapidjson::kObjectType);
    out.AddMember("classname", rapidjson::Value(node.className.c_str(), a), a);
    rapidjson::Value children(rapidjson::kArrayType);
    for (const auto& child : node.children) {
        children.PushBack(widgetJson(*child, g, a), a);
    }
    out.AddMember("children", children, a);
    out.AddMember("options", options, a);
    return out;
}

inline rapidjson::Value animationJson(const Description& d, Allocator& a)
{
    rapidjson::Value list(rapidjson::kArrayType);
    for (const Timeline& t : d.timelines) {
        rapidjson::Value timeline(rapidjson::kObjectType);
        timeline.AddMember("name", rapidjson::Value(t.name.c_str(), a), a);
        timeline.AddMember("loop", false, a);
        timeline.AddMember("unittime", 0.1, a);
        for (const Option& o : t.options) put(timeline, o.key, jsonValue(o, a), a);
        // Nodes in the order their tags first appear.
        std::vector<int> tags;
        for (const KeyFrame& f : t.frames) {
            if (std::find(tags.begin(), tags.end(), f.tag) == tags.end()) tags.push_back(f.tag);
        }
        rapidjson::Value nodes(rapidjson::kArrayType);
        for (int tag : tags) {
            rapidjson::Value node(rapidjson::kObjectType);
            node.AddMember("ActionTag", tag, a);
            rapidjson::Value frames(rapidjson::kArrayType);
            for (const KeyFrame& f : t.frames) {
                if (f.tag != tag) continue;
                rapidjson::Value frame(rapidjson::kObjectType);
                frame.AddMember("frameid", f.index, a);
                for (const Option& o : f.values) put(frame, o.key, jsonValue(o, a), a);
                frames.PushBack(frame, a);
            }
            node.AddMember("actionframelist", frames, a);
            nodes.PushBack(node, a);
        }
        timeline.AddMember("actionnodelist", nodes, a);
        list.PushBack(timeline, a);
    }
    rapidjson::Value animation(rapidjson::kObjectType);
    animation.AddMember("actionlist", list, a);
    return animation;
}

} // namespace detail

// The layout file of one generation. A version text "none" writes no
// "version" member.
inline std::string writeLayout(const Description& d, Generation g)
{
    rapidjson::Document doc(rapidjson::kObjectType);
    detail::Allocator& a = doc.GetAllocator();
    const std::string& version = g == Generation::Older ? d.oldVersion : d.newVersion;
    if (version != "none") {
        doc.AddMember("version", rapidjson::Value(version.c_str(), a), a);
    }
    if (d.hasDesign) {
        doc.AddMember("designWidth", d.designWidth, a);
        doc.AddMember("designHeight", d.designHeight, a);
    }
    rapidjson::Value textures(rapidjson::kArrayType);
    for (const std::string& t : d.textures) textures.PushBack(rapidjson::Value(t.c_str(), a), a);
    doc.AddMember("textures", textures, a);
    doc.AddMember("widgetTree", detail::widgetJson(*d.root, g, a), a);
    doc.AddMember("animation", detail::animationJson(d, a), a);

    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 1);
    doc.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

inline std::string writeLayout(const std::string& description, Generation g)
{
    return writeLayout(parseDescription(description), g);
}

// Frames that a bundle keeps in one sheet only: each frame name with the
// sheet that carries it, a property list's path in the bundle
// ("newgui/common.plist"). The program keeps one frame per name, whichever
// sheet brought it first, so a frame of one name in two sheets drawn
// differently would look as the screens opened before decided. Text, one
// sheet a line ("#" starts a comment):
//
//   newgui/common.plist  btn.png frame.png field.png
inline std::map<std::string, std::string> parseSharedFrames(const std::string& text)
{
    std::map<std::string, std::string> shared;
    std::stringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        const std::vector<std::pair<std::string, bool>> w = detail::words(line);
        if (w.empty()) continue;
        if (w.size() < 2) {
            throw std::runtime_error("line " + std::to_string(lineNo) + ": expected a sheet and its frames");
        }
        for (size_t i = 1; i < w.size(); ++i) {
            if (!shared.emplace(w[i].first, w[0].first).second) {
                throw std::runtime_error("line " + std::to_string(lineNo) + ": " + w[i].first +
                                         " is carried by two sheets");
            }
        }
    }
    return shared;
}

// Leaves the shared frames out of the layout's own sheets, other than the
// sheet that carries each, and lists the carrying sheets among the layout's
// textures (relative to layoutFolder, the layout's folder in the bundle),
// so that its widgets, and the code asking for those frames by name once
// the layout is loaded, find them. The sheets' pictures stay as they are,
// so their other frames keep their look.
inline void useSharedFrames(Description& d, const std::map<std::string, std::string>& shared,
                            const std::string& layoutFolder)
{
    const std::filesystem::path folder(layoutFolder);
    for (Sheet& sheet : d.sheets) {
        const std::string own = (folder / (sheet.name + ".plist")).lexically_normal().generic_string();
        for (const auto& slot : sheet.layout.slots) {
            auto carrier = shared.find(slot.name);
            if (carrier == shared.end() || carrier->second == own) continue;
            sheet.unlisted.push_back(slot.name);
            const std::string texture =
                std::filesystem::path(carrier->second).lexically_relative(folder).generic_string();
            if (std::find(d.textures.begin(), d.textures.end(), texture) == d.textures.end())
                d.textures.push_back(texture);
        }
    }
}

// The pixels (RGBA, rows top down) of a sheet: each frame a block of its
// own colour with a darker border.
inline std::vector<unsigned char> sheetPixels(const armaturegen::SheetLayout& layout)
{
    const int width = std::max(1, layout.width), height = std::max(1, layout.height);
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 0; i < layout.slots.size(); ++i) {
        const auto& slot = layout.slots[i];
        const unsigned char r = static_cast<unsigned char>(60 + (i * 97) % 196);
        const unsigned char gr = static_cast<unsigned char>(60 + (i * 57 + 80) % 196);
        const unsigned char b = static_cast<unsigned char>(60 + (i * 131 + 40) % 196);
        for (int y = slot.y; y < slot.y + slot.h; ++y) {
            for (int x = slot.x; x < slot.x + slot.w; ++x) {
                const bool border = x == slot.x || y == slot.y || x == slot.x + slot.w - 1 || y == slot.y + slot.h - 1;
                unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                p[0] = border ? r / 2 : r;
                p[1] = border ? gr / 2 : gr;
                p[2] = border ? b / 2 : b;
                p[3] = 255;
            }
        }
    }
    return pixels;
}

// The property list of a sheet whose image is imageName.
inline std::string writeSheetPlist(const Sheet& sheet, const std::string& imageName)
{
    armaturegen::SheetLayout layout = sheet.layout;
    layout.width = std::max(1, layout.width);
    layout.height = std::max(1, layout.height);
    layout.slots.erase(std::remove_if(layout.slots.begin(), layout.slots.end(),
                                      [&](const armaturegen::SheetLayout::Slot& slot) {
                                          return std::find(sheet.unlisted.begin(), sheet.unlisted.end(),
                                                           slot.name) != sheet.unlisted.end();
                                      }),
                       layout.slots.end());
    return armaturegen::writeSheetPlist(layout, imageName);
}

} // namespace layoutgen
