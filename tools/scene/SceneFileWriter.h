/*
 * Turns the line-based description into scene JSON in two passes. parseDescription reads each line
 * into a Scene: nodes in declaration order, each with its components and the indexes of its
 * children, plus the canvas and the triggers. writeNode then walks that tree from node 0 through a
 * rapidjson writer, recursing into children and adding the canvas size and the triggers only to
 * the top object. writeScene runs both passes and returns the pretty-printed text. Parsing refuses
 * unknown items and keys, so the writing pass only meets keys it has a mapping for.
 */
#pragma once

// Writes scene files (the JSON tree of game objects with their components,
// triggers and canvas size) from a compact description of our own. Used by
// the generator (tools/gen_scene.cpp) for sample data, and by tests to make
// files on the fly.
//
// Description text, one item per line ("#" starts a comment):
//
//   canvas 960 640
//   node hero parent=root x=10 y=20 visible=1 tag=5 z=2 sx=1 sy=1 rot=0 class=CCNode
//   component hero CCSprite name=body path=hero.png plist=ui/a.plist type=0 action=walk loop=1
//   component hero null                 (a null entry in the node's components)
//   child hero null                     (a null entry in the node's game objects)
//   trigger 7 events=3,-1,3 conditions=IsNear,HasKey actions=Open
//
// The first node without a parent is the root; every other node names its
// parent, declared before it. Keys left out are left out of the file, so the
// reader's defaults apply; "class" changes the node's "classname" (only
// "CCNode" is read). A component's "type" is the resource type of its
// "fileData", which is written whenever "path", "plist" or "type" is given.

#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace scenegen {

// Maps each key to its value exactly as typed after "=". Because std::map keeps keys sorted, the
// writers emit them in alphabetical order of the description's key names (for a node: rot, sx, sy,
// tag, visible, x, y, z), not in the order they were typed.
typedef std::map<std::string, std::string> Keys;

// One entry of a node's "components" array. When null is set, the entry is written as JSON null
// and its classname and keys are not written. classname is the class word of the component line,
// "null" included.
struct Component {
    bool null = false;
    std::string classname;
    Keys keys;
};

// name becomes the object's "name". keys holds every given key except "parent", which
// parseDescription erases once the node has been linked to its parent.
struct Node {
    std::string name;
    Keys keys;
    std::vector<Component> components;
    // Child indexes into the scene's nodes; -1 for a null entry.
    std::vector<int> children;
};

// Each event is written as an object holding only its "id". Each condition and action is written
// as an object holding only its "classname". All keep the order given.
struct Trigger {
    int id = 0;
    std::vector<int> events;
    std::vector<std::string> conditions, actions;
};

// nodes[0] is always the root: only the first node may lack a parent, and a parent must be
// declared earlier. hasCanvas decides whether the root gets a "CanvasSize" object.
struct Scene {
    bool hasCanvas = false;
    int width = 0, height = 0;
    std::vector<Node> nodes;
    std::vector<Trigger> triggers;
};

// Drops empty pieces, so runs of the separator collapse: "a  b" gives {"a", "b"} and ",,3" gives
// {"3"}. Only the given character separates, so a tab stays inside a word.
inline std::vector<std::string> split(const std::string& text, char sep)
{
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, sep)) {
        if (!item.empty()) {
            out.push_back(item);
        }
    }
    return out;
}

// A linear search that returns the first node with that name, so a repeated name always resolves
// to its first declaration. An unknown name throws, which is how a parent, component or child line
// naming an undeclared node is refused.
inline int nodeIndex(const Scene& scene, const std::string& name)
{
    for (size_t i = 0; i < scene.nodes.size(); ++i) {
        if (scene.nodes[i].name == name) {
            return static_cast<int>(i);
        }
    }
    throw std::runtime_error("no node named " + name);
}

// Splits each word at its first "=", so "path=a=b" gives path -> "a=b" and "x=" gives an empty
// value. A repeated key keeps the last value typed, and a word without "=" throws.
inline Keys keysOf(const std::vector<std::string>& words, size_t from)
{
    Keys keys;
    for (size_t i = from; i < words.size(); ++i) {
        const size_t eq = words[i].find('=');
        if (eq == std::string::npos) {
            throw std::runtime_error("expected key=value, got " + words[i]);
        }
        keys[words[i].substr(0, eq)] = words[i].substr(eq + 1);
    }
    return keys;
}

// Throws on the first key, in sorted order, that is not in allowed; what names the kind of item in
// the message.
inline void checkKeys(const Keys& keys, const std::vector<std::string>& allowed, const char* what)
{
    for (const auto& kv : keys) {
        bool known = false;
        for (const std::string& a : allowed) {
            known = known || kv.first == a;
        }
        if (!known) {
            throw std::runtime_error(std::string("unknown ") + what + " key " + kv.first);
        }
    }
}

// Any exception thrown while handling a line, including from std::stoi, is rethrown with the
// line's number in front. number counts every line read, blank and comment lines included, so it
// matches the line in the description text.
inline Scene parseDescription(const std::string& text)
{
    Scene scene;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Everything from the first "#" onward is dropped, so no value can contain "#".
        const size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        const std::vector<std::string> words = split(line, ' ');
        if (words.empty()) {
            continue;
        }
        try {
            const std::string& what = words[0];
            if (what == "canvas") {
                if (words.size() != 3) throw std::runtime_error("canvas needs a width and a height");
                scene.hasCanvas = true;
                scene.width = std::stoi(words[1]);
                scene.height = std::stoi(words[2]);
            } else if (what == "node") {
                if (words.size() < 2) throw std::runtime_error("node needs a name");
                Node node;
                node.name = words[1];
                node.keys = keysOf(words, 2);
                checkKeys(node.keys, {"parent", "class", "x", "y", "visible", "tag", "z", "sx", "sy", "rot"}, "node");
                // The parent is looked up before this node is added, so a node cannot name itself
                // or a later node. After push_back the new node's index is size - 1. p is an
                // index, not a reference, so it stays valid across the push.
                const auto parent = node.keys.find("parent");
                if (parent != node.keys.end()) {
                    const int p = nodeIndex(scene, parent->second);
                    node.keys.erase(parent);
                    scene.nodes.push_back(node);
                    scene.nodes[p].children.push_back(static_cast<int>(scene.nodes.size() - 1));
                } else {
                    // A parentless node is accepted only while the list is empty, which keeps the
                    // root at index 0.
                    if (!scene.nodes.empty()) throw std::runtime_error("only the first node may lack a parent");
                    scene.nodes.push_back(node);
                }
            } else if (what == "component") {
                if (words.size() < 3) throw std::runtime_error("component needs a node and a class");
                Component component;
                // A class word of "null" marks the null entry. Any keys after it are still parsed
                // and checked, but they are not written.
                component.null = words[2] == "null";
                component.classname = words[2];
                component.keys = keysOf(words, 3);
                checkKeys(component.keys, {"name", "path", "plist", "type", "action", "loop"}, "component");
                scene.nodes[nodeIndex(scene, words[1])].components.push_back(component);
            } else if (what == "child") {
                // A child line must take exactly a node and "null". Real children come only from
                // node lines that name a parent. The -1 sits among the real child indexes in the
                // order the lines appear.
                if (words.size() != 3 || words[2] != "null") throw std::runtime_error("child takes a node and null");
                scene.nodes[nodeIndex(scene, words[1])].children.push_back(-1);
            } else if (what == "trigger") {
                if (words.size() < 2) throw std::runtime_error("trigger needs an id");
                Trigger trigger;
                trigger.id = std::stoi(words[1]);
                const Keys keys = keysOf(words, 2);
                // Trigger keys are checked here rather than by checkKeys. events go through
                // std::stoi, so "3,-1,3" gives 3, -1, 3, with duplicates kept.
                for (const auto& kv : keys) {
                    if (kv.first == "events") {
                        for (const std::string& e : split(kv.second, ',')) trigger.events.push_back(std::stoi(e));
                    } else if (kv.first == "conditions") {
                        trigger.conditions = split(kv.second, ',');
                    } else if (kv.first == "actions") {
                        trigger.actions = split(kv.second, ',');
                    } else {
                        throw std::runtime_error("unknown trigger key " + kv.first);
                    }
                }
                scene.triggers.push_back(trigger);
            } else {
                throw std::runtime_error("unknown item " + what);
            }
        } catch (const std::exception& e) {
            throw std::runtime_error("line " + std::to_string(number) + ": " + e.what());
        }
    }
    // A description with only canvas or trigger lines has no root to write, so it is refused.
    if (scene.nodes.empty()) {
        throw std::runtime_error("a scene needs a node");
    }
    return scene;
}

// Picks the JSON number type from the text. Any ".", "e" or "E" makes a double ("1.5" gives 1.5,
// "2e2" gives 200.0); anything else goes through std::stoi as an int ("1" gives 1). Non-numeric
// text makes stoi or stod throw.
template <class Writer>
void writeNumber(Writer& w, const std::string& text)
{
    if (text.find_first_of(".eE") != std::string::npos) {
        w.Double(std::stod(text));
    } else {
        w.Int(std::stoi(text));
    }
}

template <class Writer>
void writeComponent(Writer& w, const Component& c)
{
    if (c.null) {
        w.Null();
        return;
    }
    w.StartObject();
    w.Key("classname");
    w.String(c.classname.c_str());
    // name, action and loop are written in sorted key order. path, plist and type are skipped here
    // and grouped into "fileData" below.
    for (const auto& kv : c.keys) {
        if (kv.first == "name") {
            w.Key("name");
            w.String(kv.second.c_str());
        } else if (kv.first == "action") {
            w.Key("selectedactionname");
            w.String(kv.second.c_str());
        } else if (kv.first == "loop") {
            w.Key("loop");
            writeNumber(w, kv.second);
        } else if (kv.first != "path" && kv.first != "plist" && kv.first != "type") {
            throw std::runtime_error("unknown component key " + kv.first);
        }
    }
    // fileData is written only when at least one of its three keys was given, and it then holds
    // only those keys: "type=0" alone gives fileData {resourceType: 0}.
    if (c.keys.count("path") || c.keys.count("plist") || c.keys.count("type")) {
        w.Key("fileData");
        w.StartObject();
        if (c.keys.count("path")) {
            w.Key("path");
            w.String(c.keys.at("path").c_str());
        }
        if (c.keys.count("plist")) {
            w.Key("plistFile");
            w.String(c.keys.at("plist").c_str());
        }
        if (c.keys.count("type")) {
            w.Key("resourceType");
            writeNumber(w, c.keys.at("type"));
        }
        w.EndObject();
    }
    w.EndObject();
}

template <class Writer>
void writeNode(Writer& w, const Scene& scene, int index, bool root)
{
    // A negative index is the null entry added by a child line.
    if (index < 0) {
        w.Null();
        return;
    }
    const Node& node = scene.nodes[index];
    static const std::map<std::string, std::string> fileKeys = {
        {"x", "x"},         {"y", "y"},           {"visible", "visible"}, {"tag", "objecttag"},
        {"z", "zorder"},    {"sx", "scalex"},     {"sy", "scaley"},       {"rot", "rotation"},
    };
    w.StartObject();
    w.Key("classname");
    // classname falls back to "CCNode" when no class key was given.
    w.String(node.keys.count("class") ? node.keys.at("class").c_str() : "CCNode");
    w.Key("name");
    w.String(node.name.c_str());
    // The class key was already written above. Every other key is renamed through fileKeys (tag
    // becomes objecttag, z becomes zorder) and its value is written as a number.
    for (const auto& kv : node.keys) {
        if (kv.first == "class") {
            continue;
        }
        const auto key = fileKeys.find(kv.first);
        if (key == fileKeys.end()) {
            throw std::runtime_error("unknown node key " + kv.first);
        }
        w.Key(key->second.c_str());
        writeNumber(w, kv.second);
    }
    w.Key("components");
    w.StartArray();
    for (const Component& c : node.components) {
        writeComponent(w, c);
    }
    w.EndArray();
    w.Key("gameobjects");
    w.StartArray();
    // Children recurse with root set to false, so CanvasSize and Triggers appear only on the top
    // object.
    for (int child : node.children) {
        writeNode(w, scene, child, false);
    }
    w.EndArray();
    if (root) {
        if (scene.hasCanvas) {
            w.Key("CanvasSize");
            w.StartObject();
            w.Key("_width");
            w.Int(scene.width);
            w.Key("_height");
            w.Int(scene.height);
            w.EndObject();
        }
        // Triggers is written on the root even when there are none, as an empty array. CanvasSize,
        // by contrast, is left out when there is no canvas line.
        w.Key("Triggers");
        w.StartArray();
        for (const Trigger& t : scene.triggers) {
            w.StartObject();
            w.Key("id");
            w.Int(t.id);
            w.Key("events");
            w.StartArray();
            for (int e : t.events) {
                w.StartObject();
                w.Key("id");
                w.Int(e);
                w.EndObject();
            }
            w.EndArray();
            w.Key("conditions");
            w.StartArray();
            for (const std::string& c : t.conditions) {
                w.StartObject();
                w.Key("classname");
                w.String(c.c_str());
                w.EndObject();
            }
            w.EndArray();
            w.Key("actions");
            w.StartArray();
            for (const std::string& a : t.actions) {
                w.StartObject();
                w.Key("classname");
                w.String(a.c_str());
                w.EndObject();
            }
            w.EndArray();
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
}

// The scene file's text for a description; throws std::runtime_error with
// the line number for a bad description.
inline std::string writeScene(const std::string& description)
{
    // Index 0 is the root by parseDescription's rule. GetSize gives the exact length of the
    // buffer's text for the returned string.
    const Scene scene = parseDescription(description);
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writeNode(writer, scene, 0, true);
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace scenegen
