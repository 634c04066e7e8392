// The JSON armature form (".json", ".ExportJson"): armatures, animations and
// sub-textures as arrays of objects, skews in radians, y pointing up.

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include <rapidjson/document.h>

#include "extensions/studio/armature/datas/CCDatas.h"
#include "extensions/studio/armature/utils/CCArmatureContentSupport.h"
#include "extensions/studio/armature/utils/CCArmatureFileContent.h"
#include "extensions/studio/Json/JsonTextParser.h"

namespace engine {
namespace extension {

namespace {

using Value = rapidjson::Value;

// Reads one file's document. Members that are missing or null take their
// defaults; a member of another JSON type than the key needs stops the file
// with an ArmatureContentError.
class JsonArmatureParser {
public:
    // Keeps a reference to out, which must outlive the parser; decoded records are appended to it,
    // so whatever was pushed before an ArmatureContentError stays in out.
    JsonArmatureParser(const std::string& baseFilePath, ArmatureFileContent& out)
        : m_baseFilePath(baseFilePath)
        , m_out(out)
    {
    }

    void parse(const Value& root, bool collectSheets)
    {
        if (!root.IsObject()) {
            throw ArmatureContentError("the document is not a JSON object");
        }
        // Read before any decoding because decodeNode multiplies every x and y by it through
        // scaled; a file without the key keeps positions as given.
        m_contentScale = getFloat(root, "content_scale", 1.0f);

        // Armatures are decoded first because each one sets m_jsonVersion, and the animations that
        // follow are read with the last armature's version. With no armature_data the version
        // stays 0, so animation frames take the pre-0.3 length path and no colour is read.
        forEachObject(root, "armature_data", [this](const Value& v) {
            ArmatureContent armature;
            decodeArmature(v, armature);
            // The element is appended only after it decodes in full, so a thrown error never
            // leaves a half-filled record in out.
            m_out.armatures.push_back(std::move(armature));
        });
        forEachObject(root, "animation_data", [this](const Value& v) {
            ArmatureAnimationContent animation;
            decodeAnimation(v, animation);
            m_out.animations.push_back(std::move(animation));
        });
        forEachObject(root, "texture_data", [this](const Value& v) {
            ArmatureTextureContent texture;
            decodeTexture(v, texture);
            m_out.textures.push_back(std::move(texture));
        });

        if (!collectSheets) {
            return;
        }
        // Only collected when the caller asks. Each name loses its extension, e.g. "hero.plist"
        // becomes "hero", because loadSheets later adds ".plist" and ".png" itself.
        const Value* sheets = getArray(root, "config_file_path");
        if (!sheets) {
            return;
        }
        for (const Value& sheet : sheets->GetArray()) {
            // Unlike in forEachObject, a null entry ends the list, and later names are ignored.
            if (sheet.IsNull()) {
                break;
            }
            if (!sheet.IsString()) {
                throw ArmatureContentError("an element of \"config_file_path\" is not a string");
            }
            std::string name(sheet.GetString(), sheet.GetStringLength());
            // The cut is at the last dot anywhere in the string; a name with no dot is kept whole.
            const size_t dot = name.rfind('.');
            if (dot != std::string::npos) {
                name.erase(dot);
            }
            m_out.spriteSheets.push_back(name);
        }
    }

private:
    // ---- Typed member access ---------------------------------------------

    static const Value* member(const Value& object, const char* key)
    {
        // Missing and null are treated alike, which is what gives null members their defaults in
        // every typed getter below.
        auto it = object.FindMember(key);
        if (it == object.MemberEnd() || it->value.IsNull()) {
            return nullptr;
        }
        return &it->value;
    }

    // Never returns; callers rely on that to skip the value read after a failed type check.
    [[noreturn]] static void wrongType(const char* key, const char* what)
    {
        throw ArmatureContentError(std::string("member \"") + key + "\" is not " + what);
    }

    static double getNumber(const Value& object, const char* key, double def)
    {
        const Value* v = member(object, key);
        if (!v) {
            return def;
        }
        if (!v->IsNumber()) {
            wrongType(key, "a number");
        }
        // Integer members are read here as doubles too, so "x": 3 and "x": 3.0 give the same
        // result.
        return v->GetDouble();
    }

    static float getFloat(const Value& object, const char* key, float def)
    {
        // The default is also widened to double and passed through checkedFloat.
        return checkedFloat(getNumber(object, key, def), key);
    }

    static int getInt(const Value& object, const char* key, int def)
    {
        const Value* v = member(object, key);
        if (!v) {
            return def;
        }
        // Values that fit an int are taken exactly; other numbers, such as 2.7 or integers beyond
        // int's range, go through clampToInt on their double value.
        if (v->IsInt()) {
            return v->GetInt();
        }
        if (!v->IsNumber()) {
            wrongType(key, "a number");
        }
        return clampToInt(v->GetDouble());
    }

    static bool getBool(const Value& object, const char* key, bool def)
    {
        const Value* v = member(object, key);
        if (!v) {
            return def;
        }
        if (!v->IsBool()) {
            wrongType(key, "a boolean");
        }
        return v->GetBool();
    }

    static std::string getString(const Value& object, const char* key)
    {
        const Value* v = member(object, key);
        if (!v) {
            return std::string();
        }
        if (!v->IsString()) {
            wrongType(key, "a string");
        }
        // Built from pointer and length, so a string holding NUL characters is kept whole.
        return std::string(v->GetString(), v->GetStringLength());
    }

    static const Value* getArray(const Value& object, const char* key)
    {
        const Value* v = member(object, key);
        // Returns null for a missing or null member, so callers test the pointer before iterating.
        if (v && !v->IsArray()) {
            wrongType(key, "an array");
        }
        return v;
    }

    // Calls f with each element of the member array; a null element reads as
    // an empty object (every field at its default).
    template <class F>
    static void forEachObject(const Value& object, const char* key, F f)
    {
        const Value* array = getArray(object, key);
        if (!array) {
            return;
        }
        // One shared empty object; any getter on it finds nothing and returns its default, so
        // [null] in "bone_data" still yields one bone with default fields.
        static const Value empty(rapidjson::kObjectType);
        for (const Value& element : array->GetArray()) {
            if (element.IsNull()) {
                f(empty);
                continue;
            }
            if (!element.IsObject()) {
                throw ArmatureContentError(std::string("an element of \"") + key + "\" is not an object");
            }
            f(element);
        }
    }

    // ---- Decoders --------------------------------------------------------

    void decodeArmature(const Value& json, ArmatureContent& armature)
    {
        armature.name = getString(json, "name");
        // Defaults to 0.1 when absent. It is stored on the parser as well because decodeNode and
        // the animation decoders below branch on it.
        armature.dataVersion = getFloat(json, "version", 0.1f);
        m_jsonVersion = armature.dataVersion;
        forEachObject(json, "bone_data", [&](const Value& v) {
            ArmatureBoneContent bone;
            decodeBone(v, bone);
            armature.bones.push_back(std::move(bone));
        });
    }

    void decodeBone(const Value& json, ArmatureBoneContent& bone)
    {
        // Runs after decodeArmature has set m_jsonVersion, which decides whether the colour object
        // is read.
        decodeNode(json, bone.node);
        bone.name = getString(json, "name");
        bone.parentName = getString(json, "parent");
        forEachObject(json, "display_data", [&](const Value& v) {
            ArmatureDisplayContent display;
            decodeBoneDisplay(v, display);
            bone.displays.push_back(std::move(display));
        });
    }

    void decodeBoneDisplay(const Value& json, ArmatureDisplayContent& display)
    {
        // The raw number is kept in displayType even when it matches no case; recordKind alone
        // decides which record class buildDisplay makes.
        display.displayType = getInt(json, "displayType", DISPLAY_SPRITE);
        switch (display.displayType) {
        case DISPLAY_SPRITE: {
            display.recordKind = DISPLAY_SPRITE;
            display.displayName = getString(json, "name");
            const Value* skins = getArray(json, "skin_data");
            if (skins && !skins->Empty()) {
                // Only the first skin entry is read, and a null first entry leaves the skin at its
                // defaults. Skin x and y are scaled like node positions; scales and skews are not.
                const Value& skin = (*skins)[0];
                if (!skin.IsNull()) {
                    if (!skin.IsObject()) {
                        throw ArmatureContentError("an element of \"skin_data\" is not an object");
                    }
                    display.skin.x = scaled(getFloat(skin, "x", 0), "x");
                    display.skin.y = scaled(getFloat(skin, "y", 0), "y");
                    display.skin.scaleX = getFloat(skin, "cX", 1.0f);
                    display.skin.scaleY = getFloat(skin, "cY", 1.0f);
                    display.skin.skewX = getFloat(skin, "kX", 0);
                    display.skin.skewY = getFloat(skin, "kY", 0);
                }
            }
            break;
        }
        case DISPLAY_ARMATURE:
            display.recordKind = DISPLAY_ARMATURE;
            display.displayName = getString(json, "name");
            break;
        case DISPLAY_PARTICLE: {
            display.recordKind = DISPLAY_PARTICLE;
            if (member(json, "plist")) {
                // The plist is taken relative to the config file's folder, e.g. base "anim/" and
                // plist "fire.plist" give "anim/fire.plist". Without "plist" the name stays empty.
                display.displayName = m_baseFilePath + getString(json, "plist");
            }
            break;
        }
        default:
            // Unknown display types become sprite records.
            display.recordKind = DISPLAY_SPRITE;
            break;
        }
    }

    void decodeNode(const Value& json, ArmatureNodeValues& node)
    {
        // Example: x 10 with content_scale 0.5 stores 5.
        node.x = scaled(getFloat(json, "x", 0), "x");
        node.y = scaled(getFloat(json, "y", 0), "y");
        node.zOrder = getInt(json, "z", 0);
        node.skewX = getFloat(json, "kX", 0);
        node.skewY = getFloat(json, "kY", 0);
        node.scaleX = getFloat(json, "cX", 1.0f);
        node.scaleY = getFloat(json, "cY", 1.0f);

        // Files older than 1.1 carry no colour; the channels and useColorInfo then keep whatever
        // ArmatureNodeValues starts with.
        if (m_jsonVersion >= 1.1f) {
            const Value* color = member(json, "color");
            if (color) {
                if (!color->IsObject()) {
                    wrongType("color", "an object");
                }
                // Each missing channel defaults to 255, and useColorInfo is set even when the
                // colour object is empty.
                node.a = getInt(*color, "a", 255);
                node.r = getInt(*color, "r", 255);
                node.g = getInt(*color, "g", 255);
                node.b = getInt(*color, "b", 255);
                node.useColorInfo = true;
            }
        }
    }

    void decodeAnimation(const Value& json, ArmatureAnimationContent& animation)
    {
        animation.name = getString(json, "name");
        forEachObject(json, "mov_data", [&](const Value& v) {
            ArmatureMovementContent movement;
            decodeMovement(v, movement);
            animation.movements.push_back(std::move(movement));
        });
    }

    void decodeMovement(const Value& json, ArmatureMovementContent& movement)
    {
        // A movement loops unless "lp" is explicitly false.
        movement.loop = getBool(json, "lp", true);
        movement.durationTween = getInt(json, "drTW", 0);
        movement.durationTo = getInt(json, "to", 0);
        movement.duration = getInt(json, "dr", 0);
        // The speed factor belongs with the length: without "dr" it stays 1.
        movement.scale = json.HasMember("dr") ? getFloat(json, "sc", 1.0f) : 1.0f;
        movement.tweenEasing = getInt(json, "twE", 0);
        movement.name = getString(json, "name");
        forEachObject(json, "mov_bone_data", [&](const Value& v) {
            ArmatureTrackContent track;
            decodeMovementBone(v, track);
            movement.tracks.push_back(std::move(track));
        });
    }

    void decodeMovementBone(const Value& json, ArmatureTrackContent& track)
    {
        // "dl" is stored as given; the XML reader shifts positive delays, this reader does not.
        track.delay = getFloat(json, "dl", 0);
        track.name = getString(json, "name");

        // Files older than 0.3 give frame lengths; their start frames are
        // summed here and a closing frame is added.
        const bool lengths = m_jsonVersion < 0.3f;
        // With lengths, each frame starts where the previous ones end: "dr" 2 then 3 gives
        // frameIndex 0 and 2 and a track duration of 5, counted on from the track's initial
        // duration.
        forEachObject(json, "frame_data", [&](const Value& v) {
            ArmatureFrameContent frame;
            decodeFrame(v, frame);
            if (lengths) {
                frame.frameIndex = clampToInt(track.duration);
                track.duration = checkedFloat(static_cast<double>(track.duration) + frame.duration, "dr");
            }
            track.frames.push_back(std::move(frame));
        });

        // Applied to the whole track once all frames are collected, and before any closing frame
        // is added.
        if (m_jsonVersion < 1.0f) {
            unwindSkews(track.frames);
        }
        if (lengths && !track.frames.empty()) {
            // The closing frame is built from the last frame and placed at the summed duration, 5
            // in the example above; an empty track gets none.
            track.frames.push_back(closingFrame(track.frames.back(), clampToInt(track.duration)));
        }
    }

    void decodeFrame(const Value& json, ArmatureFrameContent& frame)
    {
        decodeNode(json, frame.node);
        frame.tweenEasing = getInt(json, "twE", 0);
        frame.displayIndex = getInt(json, "dI", 0);
        // The defaults 1 and 771 are GL_ONE and GL_ONE_MINUS_SRC_ALPHA; negative numbers wrap when
        // cast to unsigned.
        frame.blendFunc.src = static_cast<unsigned int>(getInt(json, "bd_src", 1));
        frame.blendFunc.dst = static_cast<unsigned int>(getInt(json, "bd_dst", 771));
        frame.tweenFrame = getBool(json, "tweenFrame", true);
        frame.eventName = getString(json, "evt");
        // Old files give a length per frame, defaulting to 1, and leave frameIndex to
        // decodeMovementBone; newer files give the start index directly.
        if (m_jsonVersion < 0.3f) {
            frame.duration = getInt(json, "dr", 1);
        } else {
            frame.frameIndex = getInt(json, "fi", 0);
        }
        const Value* params = getArray(json, "twEP");
        if (params) {
            for (const Value& p : params->GetArray()) {
                if (p.IsNull()) {
                    // A null parameter keeps its slot as 0, so later parameters keep their
                    // positions.
                    frame.easingParams.push_back(0);
                } else if (p.IsNumber()) {
                    frame.easingParams.push_back(checkedFloat(p.GetDouble(), "twEP"));
                } else {
                    throw ArmatureContentError("an element of \"twEP\" is not a number");
                }
            }
        }
    }

    void decodeTexture(const Value& json, ArmatureTextureContent& texture)
    {
        texture.name = getString(json, "name");
        // Sizes and pivots are stored as given, without content_scale.
        texture.width = getFloat(json, "width", 0);
        texture.height = getFloat(json, "height", 0);
        texture.pivotX = getFloat(json, "pX", 0);
        texture.pivotY = getFloat(json, "pY", 0);
        forEachObject(json, "contour_data", [&](const Value& v) {
            ArmatureContourContent contour;
            decodeContour(v, contour);
            texture.contours.push_back(std::move(contour));
        });
    }

    void decodeContour(const Value& json, ArmatureContourContent& contour)
    {
        // Vertices are kept from the last to the first.
        forEachObject(json, "vertex", [&](const Value& v) {
            // Vertices are not scaled by content_scale, and a null vertex becomes (0, 0).
            contour.vertices.push_back({getFloat(v, "x", 0), getFloat(v, "y", 0)});
        });
        std::reverse(contour.vertices.begin(), contour.vertices.end());
    }

    float scaled(float value, const char* key) const
    {
        // The product is formed in double and narrowed once through checkedFloat, which is passed
        // the member's key.
        return checkedFloat(static_cast<double>(value) * m_contentScale, key);
    }

    std::string m_baseFilePath;
    ArmatureFileContent& m_out;
    float m_contentScale = 1.0f;
    // Starts at 0 and is overwritten by each armature; parse explains what 0 means for animations.
    float m_jsonVersion = 0;
};

} // namespace

void parseArmatureJson(const char* text, size_t length, const std::string& baseFilePath, bool collectSheets,
                       ArmatureFileContent& out)
{
    rapidjson::Document document;
    // Not logged here: the error is reported with the file's name.
    const JsonParseResult parsed = parseJsonText(document, text, length, nullptr);
    // A syntax error adds no records to out; only error is set.
    if (!parsed) {
        out.error = "not valid JSON (" + parsed.describe() + ")";
        return;
    }
    // Only ArmatureContentError is turned into out.error. Records decoded before it stay in out,
    // so a damaged file loads partially.
    try {
        JsonArmatureParser(baseFilePath, out).parse(document, collectSheets);
    } catch (const ArmatureContentError& e) {
        out.error = e.what();
    }
}

} // namespace extension
} // namespace engine
