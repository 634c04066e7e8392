#pragma once

// A horizontal bar with a ball the player drags along it. The part of the
// bar left of the ball is drawn by a progress image, cut (not squeezed) to
// the percent. Every touch on the slider and every move of it becomes an
// integer percent from 0 to 100, reported to one listener (a move reports
// even when the percent stays the same). The bar is centred on the
// widget's origin and spans its width.
//
// Main thread only.

#include <string>

#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace engine {

class CCSprite;

namespace gui {

typedef enum {
    SLIDER_PERCENTCHANGED = 0,
} SliderEventType;

// A percent listener: a member function of the target taking the sender
// and the event. The target is not retained.
typedef void (CCObject::*SEL_SlidPercentChangedEvent)(CCObject*, SliderEventType);
#define sliderpercentchangedselector(_SELECTOR) static_cast<engine::gui::SEL_SlidPercentChangedEvent>(&_SELECTOR)

class Slider : public Widget {
public:
    Slider();
    ~Slider() override;

    static Slider* create();

    // Each: a null or empty name changes nothing; otherwise the name and
    // source are remembered even when the image can not be loaded. A
    // scale-9 bar loaded anew has the default insets until they are set
    // again.
    void loadBarTexture(const char* fileName, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadProgressBarTexture(const char* fileName, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadSlidBallTextures(const char* normal, const char* pressed, const char* disabled,
                              TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadSlidBallTextureNormal(const char* normal, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadSlidBallTexturePressed(const char* pressed, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadSlidBallTextureDisabled(const char* disabled, TextureResType texType = UI_TEX_TYPE_LOCAL);

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_bScale9Enabled; }
    // Remembered; shown in scale-9 mode only.
    void setCapInsets(const CCRect& capInsets);
    void setCapInsetsBarRenderer(const CCRect& capInsets);
    void setCapInsetProgressBarRebderer(const CCRect& capInsets);
    const CCRect& getCapInsetsBarRenderer() const { return m_capInsetsBarRenderer; }
    const CCRect& getCapInsetsProgressBarRenderer() const { return m_capInsetsProgressBarRenderer; }

    // Clamped to 0..100; reports nothing.
    void setPercent(int percent);
    int getPercent() const { return m_nPercent; }
    // A new pair replaces the old; nothing is called unless both are set.
    void addEventListenerSlider(CCObject* target, SEL_SlidPercentChangedEvent selector);
    void dropEventListener(CCObject* target) override;
    // Reports the percent to the listener.
    void percentChangedEvent();

    // The moving ball and the progress image (for inspection).
    CCNode* getBallRenderer() const { return m_pSlidBallRenderer; }
    CCNode* getProgressBarRenderer() const { return m_pProgressBarRenderer; }
    float getBarLength() const { return m_fBarLength; }

    bool onTouchBegan(CCTouch* touch, CCEvent* event) override;
    void onTouchMoved(CCTouch* touch, CCEvent* event) override;
    void onTouchEnded(CCTouch* touch, CCEvent* event) override;
    void onTouchCancelled(CCTouch* touch, CCEvent* event) override;
    // Refused in scale-9 mode.
    void ignoreContentAdaptWithSize(bool ignore) override;
    // The bar's size.
    const CCSize& getContentSize() const override;
    CCNode* getVirtualRenderer() override;
    std::string getDescription() const override;

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    // The percent at a point of the bar (x in node space), truncated and
    // kept within 0..100; 0 on a bar of no length.
    int getPercentWithBallPos(float x) const;
    void barRendererScaleChangedWithSize();
    void progressBarRendererScaleChangedWithSize();
    void createBars();
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    CCNode* m_pBarRenderer;
    CCNode* m_pProgressBarRenderer;
    CCSize m_progressBarTextureSize;
    CCSprite* m_pSlidBallNormalRenderer;
    CCSprite* m_pSlidBallPressedRenderer;
    CCSprite* m_pSlidBallDisabledRenderer;
    CCNode* m_pSlidBallRenderer;
    float m_fBarLength;
    int m_nPercent;
    bool m_bScale9Enabled;
    bool m_bPrevIgnoreSize;
    std::string m_strTextureFile;
    std::string m_strProgressBarTextureFile;
    std::string m_strSlidBallNormalTextureFile;
    std::string m_strSlidBallPressedTextureFile;
    std::string m_strSlidBallDisabledTextureFile;
    CCRect m_capInsetsBarRenderer;
    CCRect m_capInsetsProgressBarRenderer;
    CCObject* m_pSliderEventListener;
    SEL_SlidPercentChangedEvent m_pfnSliderEventSelector;
    TextureResType m_eBarTexType;
    TextureResType m_eProgressBarTexType;
    TextureResType m_eBallNTexType;
    TextureResType m_eBallPTexType;
    TextureResType m_eBallDTexType;
};

} // namespace gui
} // namespace engine
