// The XML armature form: y pointing down, angles in degrees, key frames as a
// chain of lengths, child-bone frames in world space and texture pivots in
// pixels. Everything is converted here except the parent-relative step,
// which needs the armature's bones and is done when the records are built.

#include <cmath>
#include <cstring>
#include <unordered_set>

#include <tinyxml2.h>

#include "engine/support/CCAngles.h"
#include "extensions/studio/armature/datas/CCDatas.h"
#include "extensions/studio/armature/utils/CCArmatureContentSupport.h"
#include "extensions/studio/armature/utils/CCArmatureFileContent.h"

namespace engine {
namespace extension {

namespace {

using tinyxml2::XMLElement;

// Attributes that are absent or do not parse (or are not finite) leave the
// field as it was.
bool readFloat(const XMLElement* e, const char* name, float& field)
{
    // Starts at 0 but is written to field only on success, so a failed read never zeroes a field.
    float value = 0;
    // A non-finite value is rejected like an unparsable one and leaves the field unchanged.
    if (e->QueryFloatAttribute(name, &value) != tinyxml2::XML_SUCCESS || !std::isfinite(value)) {
        return false;
    }
    field = value;
    return true;
}

bool readInt(const XMLElement* e, const char* name, int& field)
{
    int value = 0;
    // Returns whether the attribute was read; callers use this to apply conversions only to values
    // present in the file.
    if (e->QueryIntAttribute(name, &value) != tinyxml2::XML_SUCCESS) {
        return false;
    }
    field = value;
    return true;
}

void readString(const XMLElement* e, const char* name, std::string& field)
{
    if (const char* value = e->Attribute(name)) {
        field = value;
    }
}

// "NaN" means no easing; 2 is stored as 3.
void readEasing(const XMLElement* e, int& field)
{
    const char* text = e->Attribute("twE");
    // Checked before the integer read because "NaN" does not parse as an int and would otherwise
    // leave the field unchanged rather than cleared.
    if (text && std::strcmp(text, "NaN") == 0) {
        field = 0;
        return;
    }
    int value = 0;
    if (readInt(e, "twE", value)) {
        field = value == 2 ? 3 : value;
    }
}

class XmlArmatureParser {
public:
    explicit XmlArmatureParser(ArmatureFileContent& out)
        : m_out(out)
    {
    }

    void parse(const XMLElement* root)
    {
        // A missing version leaves 0, which selects the plain attribute names.
        readFloat(root, "version", m_version);
        // From version 2.0 on, positions and pivots come from the engine_ attributes, e.g.
        // engine_x instead of x.
        const bool engineNames = m_version >= 2.0f;
        m_xName = engineNames ? "engine_x" : "x";
        m_yName = engineNames ? "engine_y" : "y";
        m_pXName = engineNames ? "engine_pX" : "pX";
        m_pYName = engineNames ? "engine_pY" : "pY";

        // Missing sections are skipped. Armatures, animations and the texture atlas are read in
        // that order, each in document order.
        if (const XMLElement* armatures = root->FirstChildElement("armatures")) {
            for (auto* e = armatures->FirstChildElement("armature"); e; e = e->NextSiblingElement("armature")) {
                ArmatureContent armature;
                decodeArmature(e, armature);
                m_out.armatures.push_back(std::move(armature));
            }
        }
        if (const XMLElement* animations = root->FirstChildElement("animations")) {
            for (auto* e = animations->FirstChildElement("animation"); e; e = e->NextSiblingElement("animation")) {
                ArmatureAnimationContent animation;
                decodeAnimation(e, animation);
                m_out.animations.push_back(std::move(animation));
            }
        }
        if (const XMLElement* atlas = root->FirstChildElement("TextureAtlas")) {
            for (auto* e = atlas->FirstChildElement("SubTexture"); e; e = e->NextSiblingElement("SubTexture")) {
                ArmatureTextureContent texture;
                decodeTexture(e, texture);
                m_out.textures.push_back(std::move(texture));
            }
        }
    }

private:
    void decodeArmature(const XMLElement* e, ArmatureContent& armature)
    {
        readString(e, "name", armature.name);
        // Bone nodes get only z here; their other node fields keep their defaults.
        for (auto* b = e->FirstChildElement("b"); b; b = b->NextSiblingElement("b")) {
            ArmatureBoneContent bone;
            readString(b, "name", bone.name);
            readString(b, "parent", bone.parentName);
            readInt(b, "z", bone.node.zOrder);
            for (auto* d = b->FirstChildElement("d"); d; d = d->NextSiblingElement("d")) {
                ArmatureDisplayContent display;
                int isArmature = 0;
                readInt(d, "isArmature", isArmature);
                // Any nonzero isArmature makes an armature display; displayType and recordKind
                // always agree for XML.
                display.recordKind = display.displayType = isArmature != 0 ? DISPLAY_ARMATURE : DISPLAY_SPRITE;
                readString(d, "name", display.displayName);
                bone.displays.push_back(std::move(display));
            }
            armature.bones.push_back(std::move(bone));
        }
    }

    void decodeAnimation(const XMLElement* e, ArmatureAnimationContent& animation)
    {
        readString(e, "name", animation.name);
        // Marks the animation for the parent-relative step in buildAnimation, which looks up the
        // armature of the same name.
        animation.needsParentFinish = true;
        for (auto* m = e->FirstChildElement("mov"); m; m = m->NextSiblingElement("mov")) {
            ArmatureMovementContent movement;
            decodeMovement(m, movement);
            animation.movements.push_back(std::move(movement));
        }
    }

    void decodeMovement(const XMLElement* e, ArmatureMovementContent& movement)
    {
        readString(e, "name", movement.name);
        readInt(e, "dr", movement.duration);
        readInt(e, "to", movement.durationTo);
        readInt(e, "drTW", movement.durationTween);
        int loop = 0;
        // Any nonzero lp loops; without lp the movement keeps its default loop setting.
        if (readInt(e, "lp", loop)) {
            movement.loop = loop != 0;
        }
        readEasing(e, movement.tweenEasing);

        // A bone animated twice in one movement keeps its first track.
        std::unordered_set<std::string> seen;
        for (auto* b = e->FirstChildElement("b"); b; b = b->NextSiblingElement("b")) {
            ArmatureTrackContent track;
            readString(b, "name", track.name);
            // Tracks without a name share the same default name, so only the first of them is
            // kept.
            if (!seen.insert(track.name).second) {
                continue;
            }
            decodeMovementBone(b, track);
            movement.tracks.push_back(std::move(track));
        }
    }

    void decodeMovementBone(const XMLElement* e, ArmatureTrackContent& track)
    {
        // The speed factor is read per track here, not per movement as in the JSON form.
        readFloat(e, "sc", track.scale);
        float delay = 0;
        if (readFloat(e, "dl", delay)) {
            // A positive delay is shifted down by one, so 0.5 becomes -0.5 and 2 becomes 1; zero
            // and negative delays are kept.
            track.delay = delay > 0 ? delay - 1 : delay;
        }
        for (auto* f = e->FirstChildElement("f"); f; f = f->NextSiblingElement("f")) {
            ArmatureFrameContent frame;
            decodeFrame(f, frame);
            track.frames.push_back(std::move(frame));
        }
    }

    void decodeFrame(const XMLElement* e, ArmatureFrameContent& frame)
    {
        readString(e, "mov", frame.movementName);
        readString(e, "evt", frame.eventName);
        readString(e, "sd", frame.soundName);
        readString(e, "sdE", frame.soundEffectName);
        bool tweenFrame = true;
        // Only a well-formed boolean overrides the frame's default.
        if (e->QueryBoolAttribute("tweenFrame", &tweenFrame) == tinyxml2::XML_SUCCESS) {
            frame.tweenFrame = tweenFrame;
        }

        ArmatureNodeValues& node = frame.node;
        readFloat(e, m_xName, node.x);
        if (readFloat(e, m_yName, node.y)) {
            // Flips y to point up, as in the JSON form; a missing y is not negated.
            node.y = -node.y;
        }
        readFloat(e, "cX", node.scaleX);
        readFloat(e, "cY", node.scaleY);
        if (readFloat(e, "kX", node.skewX)) {
            // Degrees to radians, e.g. 90 becomes about 1.5708; kY is also negated.
            node.skewX *= kDegreesToRadians;
        }
        if (readFloat(e, "kY", node.skewY)) {
            node.skewY = -node.skewY * kDegreesToRadians;
        }
        // hasDuration records whether "dr" was present, since duration keeps its default
        // otherwise.
        frame.hasDuration = readInt(e, "dr", frame.duration);
        readInt(e, "dI", frame.displayIndex);
        readInt(e, "z", node.zOrder);
        readFloat(e, "twR", node.tweenRotate);

        int blend = 0;
        if (readInt(e, "bd", blend)) {
            switch (blend) {
            case 3: frame.blendFunc = {774, 771}; break; // GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA
            case 5: frame.blendFunc = {1, 769}; break;   // GL_ONE, GL_ONE_MINUS_SRC_COLOR
            case 8: frame.blendFunc = {770, 1}; break;   // GL_SRC_ALPHA, GL_ONE
            // Any other value, including 0, restores GL_ONE with GL_ONE_MINUS_SRC_ALPHA.
            default: frame.blendFunc = {1, 771}; break;
            }
        }
        readEasing(e, frame.tweenEasing);

        if (const XMLElement* color = e->FirstChildElement("colorTransform")) {
            // Each channel: multiplier (percent) x 2.55 + offset.
            int* channels[4] = {&node.a, &node.r, &node.g, &node.b};
            const char* offsets[4] = {"a", "r", "g", "b"};
            const char* multipliers[4] = {"aM", "rM", "gM", "bM"};
            for (int i = 0; i < 4; ++i) {
                // The defaults are offset 100 and multiplier 0, so a channel with neither
                // attribute gets 100; multiplier 100 with offset 0 gives about 255.
                int offset = 100;
                int multiplier = 0;
                readInt(color, offsets[i], offset);
                readInt(color, multipliers[i], multiplier);
                *channels[i] = clampToInt(multiplier * 2.55 + offset);
            }
            // Set for any colorTransform element, even one with no attributes.
            node.useColorInfo = true;
        }
    }

    void decodeTexture(const XMLElement* e, ArmatureTextureContent& texture)
    {
        readString(e, "name", texture.name);
        float width = 0;
        float height = 0;
        float pX = 0;
        float pY = 0;
        const bool hasWidth = readFloat(e, "width", width);
        const bool hasHeight = readFloat(e, "height", height);
        const bool hasPX = readFloat(e, m_pXName, pX);
        const bool hasPY = readFloat(e, m_pYName, pY);
        // Pivots come in pixels from the top-left; without a size to divide
        // by the pivot stays in the middle.
        if (hasWidth && hasPX && width != 0) {
            const float pivot = pX / width;
            // A tiny nonzero width can still overflow the quotient; such a pivot is dropped.
            if (std::isfinite(pivot)) {
                texture.pivotX = pivot;
            }
        }
        if (hasHeight && hasPY && height != 0) {
            // Measured from the bottom because y points up: pY 30 on height 120 gives 0.75.
            const float pivot = (height - pY) / height;
            if (std::isfinite(pivot)) {
                texture.pivotY = pivot;
            }
        }

        for (auto* c = e->FirstChildElement("con"); c; c = c->NextSiblingElement("con")) {
            ArmatureContourContent contour;
            for (auto* v = c->FirstChildElement("con_vt"); v; v = v->NextSiblingElement("con_vt")) {
                // A vertex without x or y keeps 0 there.
                ArmatureContourContent::Vertex vertex = {0, 0};
                readFloat(v, "x", vertex.x);
                if (readFloat(v, "y", vertex.y)) {
                    vertex.y = -vertex.y;
                }
                contour.vertices.push_back(vertex);
            }
            texture.contours.push_back(std::move(contour));
        }
    }

    ArmatureFileContent& m_out;
    float m_version = 0;
    const char* m_xName = "x";
    const char* m_yName = "y";
    const char* m_pXName = "pX";
    const char* m_pYName = "pY";
};

} // namespace

void parseArmatureXml(const char* text, size_t length, ArmatureFileContent& out)
{
    tinyxml2::XMLDocument document;
    // Parses exactly length bytes, so text needs no terminating NUL.
    if (document.Parse(text, length) != tinyxml2::XML_SUCCESS) {
        out.error = std::string("not valid XML (") + document.ErrorStr() + ")";
        return;
    }
    // The first element is used whatever its name.
    const XMLElement* root = document.FirstChildElement();
    if (!root) {
        out.error = "the document has no root element";
        return;
    }
    // Unlike the JSON reader, this never sets out.error after a successful parse; bad attributes
    // are skipped, not reported.
    XmlArmatureParser(out).parse(root);
}

} // namespace extension
} // namespace engine
