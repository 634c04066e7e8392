#pragma once

// Key frames of UI animation timelines. A frame has a kind (move, scale,
// rotation, tint, fade), a frame index on its timeline, and an easing type
// with parameters; when a timeline is built each frame turns into the
// engine action that brings a widget to the frame's value over a duration,
// wrapped in the ease its easing type names.

#include <vector>

#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"
#include "engine/base/ccTypes.h"

namespace engine {

class CCActionInterval;

namespace extension {

enum FrameType {
    kKeyframeMove = 0,
    kKeyframeScale,
    kKeyframeRotate,
    kKeyframeTint,
    kKeyframeFade,
    kKeyframeMax,
};

// Easing types: 0 (and anything above 30) is linear, -1 a cubic Bezier
// curve through the first four easing parameters, 1 to 30 the engine's and
// the extra eases.
enum FrameEaseType {
    kFrameEaseCustom = -1,
    kFrameEaseLinear = 0,
    kFrameEaseTypeMax = 30,
};

class ActionFrame : public CCObject {
public:
    ActionFrame();
    ~ActionFrame() override;

    // The action that brings a widget to this frame's value over
    // `duration`, eased; null here (logged), the kinds override it.
    virtual CCActionInterval* getAction(float duration);
    // The same, knowing the frame before it (or null).
    virtual CCActionInterval* getAction(float duration, ActionFrame* srcFrame);
    virtual void setEasingParameter(const std::vector<float>& parameters);
    // The action wrapped in the ease of this frame's easing type; null for
    // a null action.
    virtual CCActionInterval* getEasingAction(CCActionInterval* action);

    void setFrameIndex(int index) { m_frameIndex = index; }
    int getFrameIndex() const { return m_frameIndex; }
    void setFrameType(int frameType) { m_frameType = frameType; }
    int getFrameType() const { return m_frameType; }
    void setEasingType(int easingType) { m_easingType = easingType; }
    int getEasingType() const { return m_easingType; }
    const std::vector<float>& getEasingParameters() const { return m_easingParameters; }

protected:
    int m_frameType;
    int m_frameIndex;
    int m_easingType;
    std::vector<float> m_easingParameters;
    // A Bezier easing with too few parameters is reported once.
    bool m_reportedShortBezier = false;
};

class ActionMoveFrame : public ActionFrame {
public:
    ActionMoveFrame();
    void setPosition(CCPoint position) { m_position = position; }
    CCPoint getPosition() const { return m_position; }
    CCActionInterval* getAction(float duration) override;
    CCActionInterval* getAction(float duration, ActionFrame* srcFrame) override;

private:
    CCPoint m_position;
};

class ActionScaleFrame : public ActionFrame {
public:
    ActionScaleFrame();
    void setScaleX(float scaleX) { m_scaleX = scaleX; }
    float getScaleX() const { return m_scaleX; }
    void setScaleY(float scaleY) { m_scaleY = scaleY; }
    float getScaleY() const { return m_scaleY; }
    CCActionInterval* getAction(float duration) override;
    CCActionInterval* getAction(float duration, ActionFrame* srcFrame) override;

private:
    float m_scaleX;
    float m_scaleY;
};

class ActionRotationFrame : public ActionFrame {
public:
    ActionRotationFrame();
    void setRotation(float rotation) { m_rotation = rotation; }
    float getRotation() const { return m_rotation; }
    // Rotates to the angle.
    CCActionInterval* getAction(float duration) override;
    // After a rotation frame: rotates by the difference of the two angles.
    CCActionInterval* getAction(float duration, ActionFrame* srcFrame) override;

private:
    float m_rotation;
};

class ActionTintFrame : public ActionFrame {
public:
    ActionTintFrame();
    void setColor(ccColor3B color) { m_color = color; }
    ccColor3B getColor() const { return m_color; }
    CCActionInterval* getAction(float duration) override;
    CCActionInterval* getAction(float duration, ActionFrame* srcFrame) override;

private:
    ccColor3B m_color;
};

class ActionFadeFrame : public ActionFrame {
public:
    ActionFadeFrame();
    void setOpacity(int opacity) { m_opacity = static_cast<float>(opacity); }
    int getOpacity() const { return static_cast<int>(m_opacity); }
    CCActionInterval* getAction(float duration) override;
    CCActionInterval* getAction(float duration, ActionFrame* srcFrame) override;

private:
    float m_opacity;
};

} // namespace extension
} // namespace engine
