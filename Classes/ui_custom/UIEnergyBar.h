#pragma once

// Energy bars of battle: a widget that takes over a loading bar placed in a
// layout and shows a loss as a chunk that flashes white, fades and shrinks
// away towards the part that is left. UILoadingbarTo moves a loading bar's
// percent to a target over time.
//
// Main thread only.
#include "engine/actions/CCActionInterval.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"

class CPSprite;

class UIEnergyBar : public engine::gui::Widget {
public:
    UIEnergyBar();
    // Takes the bar sprite off its parent.
    ~UIEnergyBar() override;

    // A new autoreleased bar at 0 %; null when the widget fails to
    // initialise.
    static UIEnergyBar* create();
    bool init() override;

    // Takes over the look, place, rotation, direction and anchor of a layout
    // bar that has exactly one child (its renderer); the layout bar is set to
    // 100 % and otherwise left where it is. A bar of another shape changes
    // nothing (logged).
    void cloneFromLoadingBar(engine::gui::LoadingBar* bar);
    // The bar image from a sprite-frame name or an image file; a failure
    // leaves the bar without image (logged).
    void loadTexture(const char* name, engine::gui::TextureResType resType = engine::gui::UI_TEX_TYPE_LOCAL);

    // Percent 0..100 (more is 100). With animated true, a decrease shows the
    // lost part as a chunk that flashes and shrinks away.
    void setPercent(unsigned int percent, bool animated);
    unsigned int getPercent() const { return m_percent; }
    engine::gui::LoadingBarType getDirection() const { return m_direction; }
    // Takes effect at the next change of percent.
    void setDirection(engine::gui::LoadingBarType direction) { m_direction = direction; }

    // Turns the bar image, not the widget.
    void setRotation(float angle) override;
    void onEnter() override;
    // The chunks still running vanish.
    void onExit() override;
    void draw() override;

    CPSprite* getBarSprite() const { return m_barSprite; }
    engine::CCNode* getEffectsNode() const { return m_effects; }
    const engine::CCRect& getFullRect() const { return m_fullRect; }

protected:
    engine::gui::Widget* createCloneInstance() override;
    void copySpecialProperties(engine::gui::Widget* model) override;

private:
    void dropBarSprite();
    void takeBarSprite(CPSprite* sprite);

    CPSprite* m_barSprite = nullptr;   // a child at z 1, held through the node tree
    engine::CCNode* m_effects = nullptr; // a child at z 1
    unsigned int m_percent = 0;
    engine::gui::LoadingBarType m_direction = engine::gui::LoadingBarTypeLeft;
    engine::CCRect m_fullRect;
    engine::CCPoint m_barPosition;
    bool m_flipY = false; // the image came from a render texture, stored bottom up
};

// Moves a loading bar's percent from where it is (a full bar counts as
// empty) to the target, truncated to whole percents. Not pooled.
class UILoadingbarTo : public engine::CCActionInterval {
public:
    static UILoadingbarTo* create(float duration, float percent);
    engine::CCObject* copyWithZone(engine::CCZone* zone) override;
    void startWithTarget(engine::CCNode* target) override;
    void update(float t) override;

private:
    float m_target = 0;
    float m_start = 0;
};
