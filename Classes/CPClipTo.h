#pragma once

// A pooled action that narrows a sprite's texture rect from one side over
// its duration, down to a kept fraction of its width, the other edge
// staying where it was. The shrinking chunk of an animated energy bar runs
// it. A stopped clip always ends at its final width.
#include "Classes/CPActions.h"
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"

class CPClipTo : public CPPooledAction<CPClipTo, engine::CCActionInterval, kCPPoolClipTo> {
public:
    // keep: the fraction of the width left at the end; second: stored only;
    // side: LoadingBarTypeLeft cuts from the left edge, LoadingBarTypeRight
    // from the right edge. Null when the duration is refused.
    static CPClipTo* create(float duration, float keep, float second, engine::gui::LoadingBarType side);

    // Remembers a sprite target's texture rect and position and centres its
    // anchor; another node is left alone.
    void startWithTarget(engine::CCNode* target) override;
    void update(float t) override;
    void stop() override;

    float getKeep() const { return m_keep; }
    float getSecond() const { return m_second; }
    engine::gui::LoadingBarType getSide() const { return m_side; }

private:
    engine::gui::LoadingBarType m_side = engine::gui::LoadingBarTypeLeft;
    float m_keep = 0;
    float m_second = 0;
    engine::CCPoint m_startPosition;
    engine::CCRect m_startRect;
};
