#pragma once

// A bar that shows a percent by cutting one image (plain) or stretching it
// (scale-9), filling from the left or from the right; the right-hand fill
// mirrors a plain image. The bar is centred on the widget's origin and
// spans its width. A new bar is full; a percent outside 0..100, or one set
// before the bar has a length, is ignored.
//
// Main thread only.

#include <string>

#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace engine {
namespace gui {

typedef enum {
    LoadingBarTypeLeft = 0,
    LoadingBarTypeRight = 1,
} LoadingBarType;

class LoadingBar : public Widget {
public:
    LoadingBar();
    ~LoadingBar() override;

    static LoadingBar* create();

    void setDirection(LoadingBarType direction);
    LoadingBarType getDirection() const { return m_nBarType; }
    // A null or empty name changes nothing; otherwise the name and source
    // are remembered even when the image can not be loaded. The bar then
    // shows the current percent of the new image.
    void loadTexture(const char* texture, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_bScale9Enabled; }
    // Remembered; shown in scale-9 mode only.
    void setCapInsets(const CCRect& capInsets);
    const CCRect& getCapInsets() const { return m_capInsets; }
    void setPercent(int percent);
    int getPercent() const { return m_nPercent; }
    float getTotalLength() const { return m_fTotalLength; }

    // Refused in scale-9 mode.
    void ignoreContentAdaptWithSize(bool ignore) override;
    // The image's own size.
    const CCSize& getContentSize() const override;
    CCNode* getVirtualRenderer() override;
    std::string getDescription() const override;

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    void barRendererScaleChangedWithSize();
    // Anchor, position and (plain) mirroring of the bar for its direction.
    void applyDirection();
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    LoadingBarType m_nBarType;
    int m_nPercent;
    float m_fTotalLength;
    CCNode* m_pBarRenderer;
    TextureResType m_eRenderBarTexType;
    CCSize m_barRendererTextureSize;
    bool m_bScale9Enabled;
    bool m_bPrevIgnoreSize;
    CCRect m_capInsets;
    std::string m_strTextureFile;
};

} // namespace gui
} // namespace engine
