#pragma once

// A clickable widget with three looks, one image each (normal, pressed,
// disabled), plain or scale-9, and a centred title in a system font. The
// look follows the widget's bright style and bright flag: pressed while a
// finger is over it, disabled while it is not bright. Without a pressed
// image the normal image zooms while pressed; with one, the zoom is the
// pressed action's, off by default. Tinting the button leaves its title in
// the title colour.
//
// Main thread only.

#include <string>

#include "engine/base/ccTypes.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace engine {

class CCLabelTTF;

namespace gui {

class Button : public Widget {
public:
    Button();
    ~Button() override;

    static Button* create();
    bool init() override;

    // Each: a null or empty name changes nothing; otherwise the name and
    // source are remembered even when the image can not be loaded.
    void loadTextures(const char* normal, const char* selected, const char* disabled,
                      TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadTextureNormal(const char* normal, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadTexturePressed(const char* selected, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadTextureDisabled(const char* disabled, TextureResType texType = UI_TEX_TYPE_LOCAL);

    // Remembered; shown in scale-9 mode only.
    void setCapInsets(const CCRect& capInsets);
    void setCapInsetsNormalRenderer(const CCRect& capInsets);
    void setCapInsetsPressedRenderer(const CCRect& capInsets);
    void setCapInsetsDisabledRenderer(const CCRect& capInsets);
    const CCRect& getCapInsetsNormalRenderer() const { return m_capInsetsNormal; }
    const CCRect& getCapInsetsPressedRenderer() const { return m_capInsetsPressed; }
    const CCRect& getCapInsetsDisabledRenderer() const { return m_capInsetsDisabled; }

    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_bScale9Enabled; }
    // Zoom the pressed image while pressed.
    void setPressedActionEnabled(bool enabled) { m_bPressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return m_bPressedActionEnabled; }

    void setTitleText(const std::string& text);
    const char* getTitleText() const;
    void setTitleColor(const ccColor3B& color);
    const ccColor3B& getTitleColor() const { return m_titleColor; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    void setTitleFontName(const char* fontName);
    const char* getTitleFontName() const;
    // The title label (for inspection).
    CCLabelTTF* getTitleRenderer() const { return m_pTitleRenderer; }
    const char* getNormalFile() const { return m_strNormalFileName.c_str(); }
    const char* getPressedFile() const { return m_strClickedFileName.c_str(); }
    const char* getDisabledFile() const { return m_strDisabledFileName.c_str(); }

    // Tints the images; the title keeps its title colour.
    void setColor(const ccColor3B& color) override;
    // The title always; the images in plain mode only.
    void setFlipX(bool flipX) override;
    bool isFlipX() override;
    void setFlipY(bool flipY) override;
    bool isFlipY() override;
    void setAnchorPoint(const CCPoint& pt) override;
    // Refused in scale-9 mode.
    void ignoreContentAdaptWithSize(bool ignore) override;
    // The normal image's size.
    const CCSize& getContentSize() const override;
    // The image of the current look; null while no look has been applied.
    CCNode* getVirtualRenderer() override;
    std::string getDescription() const override;

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void normalTextureScaleChangedWithSize();
    void pressedTextureScaleChangedWithSize();
    void disabledTextureScaleChangedWithSize();
    // Puts the title over the centre of the images.
    void placeTitle();
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    CCNode* m_pButtonNormalRenderer;
    CCNode* m_pButtonClickedRenderer;
    CCNode* m_pButtonDisableRenderer;
    CCLabelTTF* m_pTitleRenderer;
    std::string m_strNormalFileName;
    std::string m_strClickedFileName;
    std::string m_strDisabledFileName;
    bool m_bPrevIgnoreSize;
    bool m_bScale9Enabled;
    CCRect m_capInsetsNormal;
    CCRect m_capInsetsPressed;
    CCRect m_capInsetsDisabled;
    TextureResType m_eNormalTexType;
    TextureResType m_ePressedTexType;
    TextureResType m_eDisabledTexType;
    CCSize m_normalTextureSize;
    CCSize m_pressedTextureSize;
    CCSize m_disabledTextureSize;
    bool m_bPressedActionEnabled;
    ccColor3B m_titleColor;
    float m_fNormalTextureScaleXInSize;
    float m_fNormalTextureScaleYInSize;
    float m_fPressedTextureScaleXInSize;
    float m_fPressedTextureScaleYInSize;
    bool m_bNormalTextureLoaded;
    bool m_bPressedTextureLoaded;
    bool m_bDisabledTextureLoaded;
};

} // namespace gui
} // namespace engine
