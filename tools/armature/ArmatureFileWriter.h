/*
 * Reads a line-based armature description into a Description and writes it out as JSON, as XML,
 * and as a one-row sprite sheet with its property list. parseDescription works line by line and
 * only looks backwards: a display, track or frame needs its bone declared earlier, a contour needs
 * its texture, and track and frame lines attach to the latest movement. writeJson and writeXml
 * each take a whole Description and return the text. writeXml also moves child-bone frames into
 * world space by composing each with the parent track's frame that runs at the same time.
 * layoutSheet places the textures side by side, and writeSheetPlist lists each slot under its
 * frame name.
 */
#pragma once

// Writes armature files, in both the JSON and the XML form, from a compact
// description of our own: bones with their displays, sub-textures, and
// movements made of key frames. Used by the generator (gen_armature.cpp) for
// fixtures and sample data, and by tests and benchmarks to make files on the
// fly.
//
// The description is in the units the records use: positions in points with
// y up, skews in radians, child-bone frames relative to their parent bone,
// pivots as fractions. The XML writer converts to that form's units (y down,
// degrees, child frames in world space, pivots in pixels).
//
// Description text, one item per line ("#" starts a comment):
//
//   armature hero version=1.1 scale=1
//   bone body parent=root x=0 y=10 z=1 kx=0 ky=0 cx=1 cy=1 [color=a,r,g,b]
//   display body sprite body.png [x= y= kx= ky= cx= cy=]
//   display body armature weapon
//   display body particle fx/fire.plist
//   texture body w=32 h=48 px=0.5 py=0.25   (sheet frame "body.png")
//   contour body 0,0 10,0 10,10
//   movement walk dr=10 to=4 drtw=10 loop=1 twe=0 sc=1
//   track body sc=1 dl=0
//   frame body dr=5 x=1 y=2 kx=0.1 ky=-0.1 cx=1 cy=1 z=0 di=0 twe=0 twr=0
//         tween=1 bd=0 evt=step sd=hit sde=boom mov=run color=a,r,g,b ep=0.1,0.2
//   sheet hero0
//
// A frame line belongs to the last movement line. "bd" is the XML blend
// code (3, 5, 8 or other); the JSON form writes its factors.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace armaturegen {

// Position, z order, skews and scales of a bone, skin or key frame. By default the scales are 1
// and the colour is opaque white, but hasColor stays false until a "color" key sets it, and only
// then does a writer emit a colour.
struct Node {
    float x = 0, y = 0;
    int z = 0;
    float kx = 0, ky = 0, cx = 1, cy = 1;
    bool hasColor = false;
    int a = 255, r = 255, g = 255, b = 255;
};

// writeJson treats any kind other than "armature" or "particle" as a sprite and writes the skin
// only for sprites. writeXml writes just the name and an isArmature flag, so a particle counts as
// not an armature there.
struct Display {
    std::string kind; // "sprite", "armature" or "particle"
    std::string name;
    Node skin;
};

// An empty parent marks a root bone. writeXml then leaves out the parent attribute, and worldOf
// keeps the bone's frames as they are.
struct Bone {
    std::string name, parent;
    Node node;
    std::vector<Display> displays;
};

// dr is the frame's length in frames and defaults to 1. writeJson adds up these lengths to get
// each frame's start ("fi"), and writeXml uses them to find which parent frame is running.
struct Frame {
    Node node;
    int dr = 1, di = 0, twe = 0, bd = 0;
    float twr = 0;
    bool tween = true;
    std::string evt, sd, sde, mov;
    std::vector<float> easingParams;
};

// Created on demand by Movement::track, so a frame line with no track line before it gets sc 1 and
// dl 0.
struct Track {
    std::string bone;
    float sc = 1, dl = 0;
    std::vector<Frame> frames;
};

// Holds at most one Track per bone, because tracks are only added through track().
struct Movement {
    std::string name;
    int dr = 0, to = 0, drtw = 0, twe = 0;
    bool loop = true;
    float sc = 1;
    std::vector<Track> tracks;

    // Find-or-create: returns the existing track for the bone, or appends a new default one. The
    // reference is only good until the next append to tracks.
    Track& track(const std::string& bone)
    {
        for (Track& t : tracks) {
            if (t.bone == bone) {
                return t;
            }
        }
        tracks.push_back(Track());
        tracks.back().bone = bone;
        return tracks.back();
    }
};

// px and py are pivot fractions of w and h. Both default to 0.5, the centre.
struct Texture {
    std::string name;
    float w = 0, h = 0, px = 0.5f, py = 0.5f;
    // Each contour is one polygon, with its vertices in the order the description listed them.
    std::vector<std::vector<std::pair<float, float>>> contours;
};

// Bones, movements and textures keep the description's order, and both writers emit them in that
// order.
struct Description {
    std::string name;
    float version = 1.1f;
    float contentScale = 1;
    std::vector<Bone> bones;
    std::vector<Movement> movements;
    std::vector<Texture> textures;
    // Sheet names without an extension. writeJson appends ".png" to each.
    std::vector<std::string> sheets;

    // A linear search that returns the first bone with that name, or null when there is none.
    Bone* bone(const std::string& n)
    {
        for (Bone& b : bones) {
            if (b.name == n) {
                return &b;
            }
        }
        return nullptr;
    }
    // Reuses the non-const search, which only reads, so the const_cast changes nothing.
    const Bone* bone(const std::string& n) const { return const_cast<Description*>(this)->bone(n); }
    Texture* texture(const std::string& n)
    {
        for (Texture& t : textures) {
            if (t.name == n) {
                return &t;
            }
        }
        return nullptr;
    }
};

// ---- Reading a description ---------------------------------------------------

namespace detail {

// Splits on commas and converts each part with std::stof. A part that is not a number, such as the
// empty part in "1,,2", throws.
inline std::vector<float> numbers(const std::string& text)
{
    std::vector<float> out;
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ',')) {
        out.push_back(std::stof(item));
    }
    return out;
}

// Applies one key=value to a node. Any key it does not know throws, which is why callers pass it
// only the keys they have not handled themselves.
inline void nodeKey(Node& n, const std::string& k, const std::string& v)
{
    if (k == "x") n.x = std::stof(v);
    else if (k == "y") n.y = std::stof(v);
    else if (k == "z") n.z = std::stoi(v);
    else if (k == "kx") n.kx = std::stof(v);
    else if (k == "ky") n.ky = std::stof(v);
    else if (k == "cx") n.cx = std::stof(v);
    else if (k == "cy") n.cy = std::stof(v);
    else if (k == "color") {
        std::vector<float> c = numbers(v);
        if (c.size() != 4) throw std::runtime_error("color needs a,r,g,b");
        n.hasColor = true;
        // Components are truncated, not rounded, and their range is not checked:
        // "color=255.9,0,0,0" gives a = 255.
        n.a = static_cast<int>(c[0]); n.r = static_cast<int>(c[1]);
        n.g = static_cast<int>(c[2]); n.b = static_cast<int>(c[3]);
    } else throw std::runtime_error("unknown key " + k);
}

} // namespace detail

// Each line is one keyword, then positional words, then key=value words. Any exception raised
// while handling a line comes out as a runtime_error that carries the 1-based line number.
inline Description parseDescription(const std::string& text)
{
    Description d;
    std::stringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        // A "#" cuts the line wherever it appears, so no name or value can contain one.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::stringstream words(line);
        std::string keyword;
        // A line that is empty or only a comment has no keyword and is skipped without an error.
        if (!(words >> keyword)) continue;
        std::vector<std::string> args;
        std::map<std::string, std::string> kv;
        // A word with "=" is split at its first "=": "ep=0.1,0.2" gives key "ep" and value
        // "0.1,0.2". Every other word is a positional argument.
        for (std::string w; words >> w;) {
            const size_t eq = w.find('=');
            // If a key repeats on a line, the later value wins. Keys are then applied in the map's
            // sorted order, not in the order they were written.
            if (eq == std::string::npos) args.push_back(w);
            else kv[w.substr(0, eq)] = w.substr(eq + 1);
        }
        try {
            // Throws when the line has fewer than n positional arguments. Any extra arguments are
            // ignored.
            auto need = [&](size_t n) {
                if (args.size() < n) throw std::runtime_error("missing arguments");
            };
            if (keyword == "armature") {
                need(1);
                d.name = args[0];
                for (auto& [k, v] : kv) {
                    if (k == "version") d.version = std::stof(v);
                    else if (k == "scale") d.contentScale = std::stof(v);
                    else throw std::runtime_error("unknown key " + k);
                }
            } else if (keyword == "bone") {
                need(1);
                Bone b;
                b.name = args[0];
                for (auto& [k, v] : kv) {
                    if (k == "parent") b.parent = v;
                    else detail::nodeKey(b.node, k, v);
                }
                d.bones.push_back(b);
            } else if (keyword == "display") {
                need(3);
                // Displays attach to a bone that is already declared, so "bone" lines have to come
                // before their "display" lines.
                Bone* b = d.bone(args[0]);
                if (!b) throw std::runtime_error("no bone " + args[0]);
                Display disp;
                disp.kind = args[1];
                disp.name = args[2];
                for (auto& [k, v] : kv) detail::nodeKey(disp.skin, k, v);
                b->displays.push_back(disp);
            } else if (keyword == "texture") {
                need(1);
                Texture t;
                t.name = args[0];
                for (auto& [k, v] : kv) {
                    if (k == "w") t.w = std::stof(v);
                    else if (k == "h") t.h = std::stof(v);
                    else if (k == "px") t.px = std::stof(v);
                    else if (k == "py") t.py = std::stof(v);
                    else throw std::runtime_error("unknown key " + k);
                }
                d.textures.push_back(t);
            } else if (keyword == "contour") {
                need(2);
                Texture* t = d.texture(args[0]);
                if (!t) throw std::runtime_error("no texture " + args[0]);
                std::vector<std::pair<float, float>> c;
                // Every argument after the texture name is one "x,y" vertex. "contour body 0,0
                // 10,0 10,10" gives a contour with three vertices.
                for (size_t i = 1; i < args.size(); ++i) {
                    std::vector<float> p = detail::numbers(args[i]);
                    if (p.size() != 2) throw std::runtime_error("a vertex is x,y");
                    c.emplace_back(p[0], p[1]);
                }
                t->contours.push_back(c);
            } else if (keyword == "movement") {
                need(1);
                Movement m;
                m.name = args[0];
                for (auto& [k, v] : kv) {
                    if (k == "dr") m.dr = std::stoi(v);
                    else if (k == "to") m.to = std::stoi(v);
                    else if (k == "drtw") m.drtw = std::stoi(v);
                    else if (k == "twe") m.twe = std::stoi(v);
                    else if (k == "loop") m.loop = std::stoi(v) != 0;
                    else if (k == "sc") m.sc = std::stof(v);
                    else throw std::runtime_error("unknown key " + k);
                }
                d.movements.push_back(m);
            } else if (keyword == "track" || keyword == "frame") {
                need(1);
                // Both need a current movement and a declared bone. Repeating a bone within the
                // same movement reaches the same Track, so its frames pile up in order.
                if (d.movements.empty()) throw std::runtime_error(keyword + " before any movement");
                if (!d.bone(args[0])) throw std::runtime_error("no bone " + args[0]);
                Track& t = d.movements.back().track(args[0]);
                if (keyword == "track") {
                    for (auto& [k, v] : kv) {
                        if (k == "sc") t.sc = std::stof(v);
                        else if (k == "dl") t.dl = std::stof(v);
                        else throw std::runtime_error("unknown key " + k);
                    }
                    // A track line only sets sc and dl. Skipping ahead here keeps it from also
                    // adding a frame.
                    continue;
                }
                Frame f;
                for (auto& [k, v] : kv) {
                    if (k == "dr") f.dr = std::stoi(v);
                    else if (k == "di") f.di = std::stoi(v);
                    else if (k == "twe") f.twe = std::stoi(v);
                    else if (k == "twr") f.twr = std::stof(v);
                    else if (k == "bd") f.bd = std::stoi(v);
                    else if (k == "tween") f.tween = std::stoi(v) != 0;
                    else if (k == "evt") f.evt = v;
                    else if (k == "sd") f.sd = v;
                    else if (k == "sde") f.sde = v;
                    else if (k == "mov") f.mov = v;
                    else if (k == "ep") f.easingParams = detail::numbers(v);
                    else detail::nodeKey(f.node, k, v);
                }
                t.frames.push_back(f);
            } else if (keyword == "sheet") {
                need(1);
                d.sheets.push_back(args[0]);
            } else {
                throw std::runtime_error("unknown line " + keyword);
            }
        } catch (const std::exception& e) {
            throw std::runtime_error("description line " + std::to_string(lineNo) + ": " + e.what());
        }
    }
    return d;
}

// ---- Writing -----------------------------------------------------------------

namespace detail {

// Nine significant digits are enough to write any float back exactly. For example 0.1f comes out
// as "0.100000001".
inline std::string num(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// A JSON string literal that escapes only double quotes and backslashes.
inline std::string quoted(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// A leading space, the name, then the value quoted, with ", & and < replaced by entities.
inline std::string xmlAttr(const char* name, const std::string& value)
{
    std::string out = std::string(" ") + name + "=\"";
    for (char c : value) {
        if (c == '"') out += "&quot;";
        else if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else out += c;
    }
    return out + "\"";
}

// Only x and y are divided by the content scale; skews and scales are written unchanged. With
// scale 2, x=10 is written as 5. The colour is written only when the caller asks for it and the
// node has one.
inline std::string jsonNode(const Node& n, float scale, bool color)
{
    std::string s = "\"x\":" + num(n.x / scale) + ",\"y\":" + num(n.y / scale) + ",\"z\":" + std::to_string(n.z) +
                    ",\"kX\":" + num(n.kx) + ",\"kY\":" + num(n.ky) + ",\"cX\":" + num(n.cx) + ",\"cY\":" +
                    num(n.cy);
    if (color && n.hasColor) {
        s += ",\"color\":{\"a\":" + std::to_string(n.a) + ",\"r\":" + std::to_string(n.r) + ",\"g\":" +
             std::to_string(n.g) + ",\"b\":" + std::to_string(n.b) + "}";
    }
    return s;
}

// The JSON blend factors for an XML blend code.
inline std::pair<int, int> blendFactors(int bd)
{
    // Maps XML blend codes to JSON factor pairs. Code 0, and every other code without its own
    // case, gets the default pair.
    switch (bd) {
    case 3: return {774, 771};
    case 5: return {1, 769};
    case 8: return {770, 1};
    default: return {1, 771};
    }
}

// Row-vector affine matrix [a b; c d; tx ty], as the engine composes them.
struct Matrix {
    double a, b, c, d, tx, ty;
};

// Scale cx runs along the ky direction and scale cy along the kx direction, and x, y become the
// translation. With no skews and scales of 1 this is the identity moved to (x, y).
inline Matrix toMatrix(double x, double y, double kx, double ky, double cx, double cy)
{
    return {cx * std::cos(ky), cx * std::sin(ky), cy * std::sin(kx), cy * std::cos(kx), x, y};
}

// Works on row vectors, so a point goes through n first and then q. multiply(child, parent)
// therefore puts a child-local frame into the parent's space.
inline Matrix multiply(const Matrix& n, const Matrix& q)
{
    return {n.a * q.a + n.b * q.c,       n.a * q.b + n.b * q.d,       n.c * q.a + n.d * q.c,
            n.c * q.b + n.d * q.d,       n.tx * q.a + n.ty * q.c + q.tx, n.tx * q.b + n.ty * q.d + q.ty};
}

// A world-space frame as the XML form stores it (y up, radians here).
struct WorldFrame {
    double x, y, kx, ky, cx, cy;
};

} // namespace detail

// The JSON form. Versions below 0.3 write frame lengths ("dr"), later ones
// start frames ("fi").
inline std::string writeJson(const Description& d)
{
    using namespace detail;
    const float scale = d.contentScale;
    // Colours go into the JSON only from version 1.1; skins never get them, whatever the version.
    const bool color = d.version >= 1.1f;
    std::string s = "{\n\"content_scale\":" + num(scale) + ",\n\"armature_data\":[{\"name\":" + quoted(d.name) +
                    ",\"version\":" + num(d.version) + ",\"bone_data\":[";
    for (size_t i = 0; i < d.bones.size(); ++i) {
        const Bone& b = d.bones[i];
        s += std::string(i ? ",\n" : "\n") + "{\"name\":" + quoted(b.name) + ",\"parent\":" + quoted(b.parent) + "," +
             jsonNode(b.node, scale, color) + ",\"display_data\":[";
        for (size_t j = 0; j < b.displays.size(); ++j) {
            const Display& disp = b.displays[j];
            s += j ? "," : "";
            if (disp.kind == "armature") {
                s += "{\"displayType\":1,\"name\":" + quoted(disp.name) + "}";
            } else if (disp.kind == "particle") {
                s += "{\"displayType\":2,\"plist\":" + quoted(disp.name) + "}";
            } else {
                s += "{\"displayType\":0,\"name\":" + quoted(disp.name) + ",\"skin_data\":[{" +
                     jsonNode(disp.skin, scale, false) + "}]}";
            }
        }
        s += "]}";
    }
    s += "]}],\n\"animation_data\":[{\"name\":" + quoted(d.name) + ",\"mov_data\":[";
    for (size_t i = 0; i < d.movements.size(); ++i) {
        const Movement& m = d.movements[i];
        s += std::string(i ? ",\n" : "\n") + "{\"name\":" + quoted(m.name) + ",\"dr\":" + std::to_string(m.dr) +
             ",\"to\":" + std::to_string(m.to) + ",\"drTW\":" + std::to_string(m.drtw) + ",\"lp\":" +
             (m.loop ? "true" : "false") + ",\"twE\":" + std::to_string(m.twe) + ",\"sc\":" + num(m.sc) +
             ",\"mov_bone_data\":[";
        for (size_t j = 0; j < m.tracks.size(); ++j) {
            const Track& t = m.tracks[j];
            s += std::string(j ? "," : "") + "\n {\"name\":" + quoted(t.bone) + ",\"dl\":" + num(t.dl) +
                 ",\"frame_data\":[";
            // Running start of the current frame: frames with dr 5 then 3 get "fi" 0 and 5.
            int start = 0;
            for (size_t k = 0; k < t.frames.size(); ++k) {
                const Frame& f = t.frames[k];
                const auto blend = blendFactors(f.bd);
                s += std::string(k ? "," : "") + "{" + jsonNode(f.node, scale, color) + ",\"dI\":" +
                     std::to_string(f.di) + ",\"twE\":" + std::to_string(f.twe) + ",\"tweenFrame\":" +
                     (f.tween ? "true" : "false") + ",\"bd_src\":" + std::to_string(blend.first) +
                     ",\"bd_dst\":" + std::to_string(blend.second);
                // Versions below 0.3 store each frame's length. Later versions store its start,
                // worked out from the lengths that came before.
                if (d.version < 0.3f) {
                    s += ",\"dr\":" + std::to_string(f.dr);
                } else {
                    s += ",\"fi\":" + std::to_string(start);
                }
                if (!f.evt.empty()) {
                    s += ",\"evt\":" + quoted(f.evt);
                }
                if (!f.easingParams.empty()) {
                    s += ",\"twEP\":[";
                    for (size_t p = 0; p < f.easingParams.size(); ++p) {
                        s += (p ? "," : "") + num(f.easingParams[p]);
                    }
                    s += "]";
                }
                s += "}";
                start += f.dr;
            }
            s += "]}";
        }
        s += "]}";
    }
    s += "]}],\n\"texture_data\":[";
    for (size_t i = 0; i < d.textures.size(); ++i) {
        const Texture& t = d.textures[i];
        s += std::string(i ? ",\n" : "\n") + "{\"name\":" + quoted(t.name) + ",\"width\":" + num(t.w) +
             ",\"height\":" + num(t.h) + ",\"pX\":" + num(t.px) + ",\"pY\":" + num(t.py) + ",\"contour_data\":[";
        for (size_t j = 0; j < t.contours.size(); ++j) {
            s += std::string(j ? "," : "") + "{\"vertex\":[";
            // The reader keeps vertices from the last to the first.
            const auto& c = t.contours[j];
            // Vertices go out in reverse: a contour 0,0 10,0 10,10 is written as 10,10, then 10,0,
            // then 0,0.
            for (size_t k = 0; k < c.size(); ++k) {
                const auto& v = c[c.size() - 1 - k];
                s += std::string(k ? "," : "") + "{\"x\":" + num(v.first) + ",\"y\":" + num(v.second) + "}";
            }
            s += "]}";
        }
        s += "]}";
    }
    s += "],\n\"config_file_path\":[";
    for (size_t i = 0; i < d.sheets.size(); ++i) {
        s += (i ? "," : "") + quoted(d.sheets[i] + ".png");
    }
    return s + "]\n}\n";
}

// The XML form. With xmlVersion 2.0 or more, positions and pivots use the
// "engine_" attribute names.
inline std::string writeXml(const Description& d, float xmlVersion = 2.0f)
{
    using namespace detail;
    // Radians per degree. Skews are divided by it to turn radians into degrees.
    const double kDeg = 0.017453292;
    // The version goes into the skeleton element and only chooses the attribute names. The
    // geometry is written the same either way.
    const bool engineNames = xmlVersion >= 2.0f;
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<skeleton" + xmlAttr("name", d.name) +
                    xmlAttr("version", num(xmlVersion)) + ">\n<armatures>\n<armature" + xmlAttr("name", d.name) + ">\n";
    for (const Bone& b : d.bones) {
        s += "<b" + xmlAttr("name", b.name) + (b.parent.empty() ? "" : xmlAttr("parent", b.parent)) +
             xmlAttr("z", std::to_string(b.node.z)) + ">";
        for (const Display& disp : b.displays) {
            s += "<d" + xmlAttr("name", disp.name) + xmlAttr("isArmature", disp.kind == "armature" ? "1" : "0") + "/>";
        }
        s += "</b>\n";
    }
    s += "</armature>\n</armatures>\n<animations>\n<animation" + xmlAttr("name", d.name) + ">\n";
    for (const Movement& m : d.movements) {
        s += "<mov" + xmlAttr("name", m.name) + xmlAttr("dr", std::to_string(m.dr)) +
             xmlAttr("to", std::to_string(m.to)) + xmlAttr("drTW", std::to_string(m.drtw)) +
             xmlAttr("lp", m.loop ? "1" : "0") + xmlAttr("twE", std::to_string(m.twe)) + ">\n";

        // World-space frames, parents first.
        std::map<std::string, std::vector<WorldFrame>> world;
        // Only a parent bone that has a track in this movement can move a child. If the parent has
        // no track here, the child's frames are written unchanged.
        std::map<std::string, const Track*> byBone;
        for (const Track& t : m.tracks) {
            byBone[t.bone] = &t;
        }
        std::function<const std::vector<WorldFrame>&(const Track&)> worldOf;
        // Works out and memoises each track's world frames, calling itself for the parent first.
        // Because std::map keeps references to existing entries valid when others are inserted,
        // the parent's result stays usable while the child's entry is added.
        worldOf = [&](const Track& t) -> const std::vector<WorldFrame>& {
            auto found = world.find(t.bone);
            if (found != world.end()) {
                return found->second;
            }
            const Bone* bone = d.bone(t.bone);
            const Track* parent = nullptr;
            if (bone && !bone->parent.empty() && byBone.count(bone->parent)) {
                parent = byBone[bone->parent];
            }
            std::vector<WorldFrame> out;
            const std::vector<WorldFrame>* parentWorld = parent ? &worldOf(*parent) : nullptr;
            int total = 0;
            for (const Frame& f : t.frames) {
                WorldFrame w = {f.node.x, f.node.y, f.node.kx, f.node.ky, f.node.cx, f.node.cy};
                if (parentWorld) {
                    // The parent frame running at this frame's start.
                    int start = 0;
                    size_t index = 0;
                    // Finds the parent frame whose span covers the child frame's start. With
                    // parent lengths 4 and 4, a child frame starting at 5 gets index 1. If the
                    // child starts after the parent's last frame ends, the last frame is used.
                    for (size_t k = 0; k < parent->frames.size(); ++k) {
                        index = k;
                        if (total < start + parent->frames[k].dr) {
                            break;
                        }
                        start += parent->frames[k].dr;
                    }
                    const WorldFrame& p = (*parentWorld)[index];
                    const Matrix r = toMatrix(w.x, w.y, w.kx, w.ky, w.cx, w.cy);
                    // The parent's scale is left out (1, 1), so children take the parent's
                    // position and skews but not its scale. A child at (10, 0) under a parent at
                    // (px, py) with both skews set to a quarter turn ends up at (px, py + 10).
                    const Matrix n = multiply(r, toMatrix(p.x, p.y, p.kx, p.ky, 1, 1));
                    // Reads the skews and scales back out of the composed matrix. Since c = cy·sin
                    // kx and d = cy·cos kx, atan2(d, c) = π/2 − kx, and subtracting that from π/2
                    // gives back kx.
                    w.kx = 3.14159265358979323846 / 2 - std::atan2(n.d, n.c);
                    w.ky = std::atan2(n.b, n.a);
                    w.cx = std::sqrt(n.a * n.a + n.b * n.b);
                    w.cy = std::sqrt(n.c * n.c + n.d * n.d);
                    w.x = n.tx;
                    w.y = n.ty;
                }
                out.push_back(w);
                total += f.dr;
            }
            // Stores the result and returns a reference to the map entry, not to the local vector.
            return world[t.bone] = out;
        };

        for (const Track& t : m.tracks) {
            const std::vector<WorldFrame>& w = worldOf(t);
            s += " <b" + xmlAttr("name", t.bone) + xmlAttr("sc", num(t.sc)) +
                 xmlAttr("dl", num(t.dl > -1 ? t.dl + 1 : t.dl)) + ">\n";
            for (size_t k = 0; k < t.frames.size(); ++k) {
                const Frame& f = t.frames[k];
                // Converts to the XML form: y and ky are negated, both skews are turned into
                // degrees, and x, kx and the scales keep their sign. z comes from the description
                // frame, not from the world frame.
                s += "  <f" + xmlAttr(engineNames ? "engine_x" : "x", num(w[k].x)) +
                     xmlAttr(engineNames ? "engine_y" : "y", num(-w[k].y)) + xmlAttr("kX", num(w[k].kx / kDeg)) +
                     xmlAttr("kY", num(-w[k].ky / kDeg)) + xmlAttr("cX", num(w[k].cx)) +
                     xmlAttr("cY", num(w[k].cy)) + xmlAttr("z", std::to_string(f.node.z)) +
                     xmlAttr("dr", std::to_string(f.dr)) + xmlAttr("dI", std::to_string(f.di)) +
                     xmlAttr("twE", std::to_string(f.twe)) + xmlAttr("twR", num(f.twr)) +
                     xmlAttr("bd", std::to_string(f.bd)) + xmlAttr("tweenFrame", f.tween ? "true" : "false");
                if (!f.evt.empty()) s += xmlAttr("evt", f.evt);
                if (!f.sd.empty()) s += xmlAttr("sd", f.sd);
                if (!f.sde.empty()) s += xmlAttr("sdE", f.sde);
                if (!f.mov.empty()) s += xmlAttr("mov", f.mov);
                // A frame with a colour becomes an open element containing a colorTransform. Every
                // other frame closes itself.
                if (f.node.hasColor) {
                    s += "><colorTransform" + xmlAttr("a", std::to_string(f.node.a)) +
                         xmlAttr("r", std::to_string(f.node.r)) + xmlAttr("g", std::to_string(f.node.g)) +
                         xmlAttr("b", std::to_string(f.node.b)) + " aM=\"0\" rM=\"0\" gM=\"0\" bM=\"0\"/></f>\n";
                } else {
                    s += "/>\n";
                }
            }
            s += " </b>\n";
        }
        s += "</mov>\n";
    }
    s += "</animation>\n</animations>\n<TextureAtlas" + xmlAttr("name", d.name) + ">\n";
    for (const Texture& t : d.textures) {
        // Pivots become pixels, with y measured from the other edge. w=32, h=48, px=0.5, py=0.25
        // gives pX 16 and pY 36.
        s += "<SubTexture" + xmlAttr("name", t.name) + xmlAttr("width", num(t.w)) + xmlAttr("height", num(t.h)) +
             xmlAttr(engineNames ? "engine_pX" : "pX", num(t.px * t.w)) +
             xmlAttr(engineNames ? "engine_pY" : "pY", num(t.h - t.py * t.h));
        if (t.contours.empty()) {
            s += "/>\n";
            continue;
        }
        s += ">";
        for (const auto& c : t.contours) {
            s += "<con>";
            for (const auto& v : c) {
                // Contour y values are negated to match the XML form's y-down frames.
                s += "<con_vt" + xmlAttr("x", num(v.first)) + xmlAttr("y", num(-v.second)) + "/>";
            }
            s += "</con>";
        }
        s += "</SubTexture>\n";
    }
    return s + "</TextureAtlas>\n</skeleton>\n";
}

// ---- The sprite sheet ----------------------------------------------------------

// Where each sub-texture sits in the sheet image: packed in one row.
struct SheetLayout {
    int width = 0, height = 0;
    struct Slot {
        std::string name;
        int x, y, w, h;
    };
    std::vector<Slot> slots;
};

// Every slot is at y = 0, and x is the sum of the widths before it. Sizes are rounded up and kept
// at least 1. Textures of 31.2×10 and 0×0 get x=0 w=32 h=10 and x=32 w=1 h=1, for a 33×10 sheet.
// An empty description gives a 1×1 sheet.
inline SheetLayout layoutSheet(const Description& d)
{
    SheetLayout layout;
    for (const Texture& t : d.textures) {
        const int w = std::max(1, static_cast<int>(std::ceil(t.w)));
        const int h = std::max(1, static_cast<int>(std::ceil(t.h)));
        layout.slots.push_back({t.name, layout.width, 0, w, h});
        layout.width += w;
        layout.height = std::max(layout.height, h);
    }
    layout.width = std::max(1, layout.width);
    layout.height = std::max(1, layout.height);
    return layout;
}

// The sprite frame a sub-texture is drawn from: a name without an
// extension (the usual form: bone displays name "arm.png", the runtime
// looks up the texture "arm" and the frame "arm.png") gets ".png".
inline std::string frameName(const std::string& textureName)
{
    // A dot only counts as an extension when it comes after the last slash. "arm" and "dir.v2/arm"
    // get ".png" added, while "arm.png" stays as it is.
    const size_t slash = textureName.find_last_of('/');
    const size_t dot = textureName.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExtension ? textureName : textureName + ".png";
}

// A sprite-sheet property list (format 2) for the layout.
inline std::string writeSheetPlist(const SheetLayout& layout, const std::string& imageName)
{
    // Formats a rectangle in the property list's nested-brace form, {{x,y},{w,h}}.
    auto rect = [](int x, int y, int w, int h) {
        return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
               std::to_string(h) + "}}";
    };
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                    "<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    // Each frame is keyed by its frameName and is neither trimmed nor rotated. Its source
    // rectangle is the whole slot, and its offset is zero.
    for (const auto& slot : layout.slots) {
        s += "<key>" + frameName(slot.name) + "</key>\n<dict>\n<key>frame</key><string>" +
             rect(slot.x, slot.y, slot.w, slot.h) + "</string>\n<key>offset</key><string>{0,0}</string>\n" +
             "<key>rotated</key><false/>\n<key>sourceColorRect</key><string>" + rect(0, 0, slot.w, slot.h) +
             "</string>\n<key>sourceSize</key><string>{" + std::to_string(slot.w) + "," + std::to_string(slot.h) +
             "}</string>\n</dict>\n";
    }
    // The image name is written into both texture entries as given, so it has to name the file
    // written alongside this list.
    s += "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>2</integer>\n"
         "<key>realTextureFileName</key><string>" + imageName + "</string>\n<key>size</key><string>{" +
         std::to_string(layout.width) + "," + std::to_string(layout.height) + "}</string>\n" +
         "<key>textureFileName</key><string>" + imageName + "</string>\n</dict>\n</dict>\n</plist>\n";
    return s;
}

} // namespace armaturegen
