#pragma once

// A widget showing one image, from a file or a sprite frame, as a plain
// sprite or as a scale-9 sprite that stretches to the widget's size. The
// image is remembered by name, so switching scale-9 on or off reloads it
// into the new renderer. Following its content (the default), the widget
// takes the image's size; with a size of its own, a plain image is
// stretched to it, X and Y apart.
//
// Main thread only.

#include <string>

#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace engine {
namespace gui {

class ImageView : public Widget {
public:
    ImageView();
    ~ImageView() override;

    static ImageView* create();

    // A null or empty name changes nothing; otherwise the name and source
    // are remembered even when the image can not be loaded.
    void loadTexture(const char* fileName, TextureResType texType = UI_TEX_TYPE_LOCAL);
    // Plain mode only.
    void setTextureRect(const CCRect& rect);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_bScale9Enabled; }
    // Remembered; shown in scale-9 mode only.
    void setCapInsets(const CCRect& capInsets);
    const CCRect& getCapInsets() const { return m_capInsets; }
    const char* getTextureFile() const { return m_strTextureFile.c_str(); }
    TextureResType getTextureType() const { return m_imageTexType; }

    // Plain mode only; false in scale-9 mode.
    void setFlipX(bool flipX) override;
    bool isFlipX() override;
    void setFlipY(bool flipY) override;
    bool isFlipY() override;
    void setAnchorPoint(const CCPoint& pt) override;
    // Refused in scale-9 mode.
    void ignoreContentAdaptWithSize(bool ignore) override;
    // The image's own size.
    const CCSize& getContentSize() const override;
    CCNode* getVirtualRenderer() override;
    std::string getDescription() const override;

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    void imageTextureScaleChangedWithSize();
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    bool m_bScale9Enabled;
    bool m_bPrevIgnoreSize;
    CCRect m_capInsets;
    CCNode* m_pImageRenderer;
    std::string m_strTextureFile;
    TextureResType m_imageTexType;
    CCSize m_imageTextureSize;
};

} // namespace gui
} // namespace engine
