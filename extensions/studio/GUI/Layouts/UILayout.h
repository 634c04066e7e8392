#pragma once

// The container widget ("Panel"): an optional background colour (solid or
// gradient) and background image (plain or scale-9), optional clipping of
// its subtree by the stencil buffer or by the scissor box, and placement of
// its widget children: absolute, linear vertical, linear horizontal or
// relative to the layout and to each other, each child's way given by its
// layout parameter and margin.
//
// Children are placed before the layout draws them, when something changed
// since the last placement (a child added, the type or the size changed, or
// requestDoLayout()).
//
// Main thread only; the stencil nesting counter is shared by every layout
// and only the drawing pass changes it, always in pairs.

#include <string>

#include "engine/base/ccTypes.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace engine {

class CCDrawNode;
class CCLayerColor;
class CCLayerGradient;

namespace gui {

typedef enum {
    LAYOUT_COLOR_NONE = 0,
    LAYOUT_COLOR_SOLID = 1,
    LAYOUT_COLOR_GRADIENT = 2,
} LayoutBackGroundColorType;

typedef enum {
    LAYOUT_ABSOLUTE = 0,
    LAYOUT_LINEAR_VERTICAL = 1,
    LAYOUT_LINEAR_HORIZONTAL = 2,
    LAYOUT_RELATIVE = 3,
} LayoutType;

typedef enum {
    LAYOUT_CLIPPING_STENCIL = 0,
    LAYOUT_CLIPPING_SCISSOR = 1,
} LayoutClippingType;

class Layout : public Widget {
public:
    Layout();
    ~Layout() override;

    // Autoreleased; size (0, 0), anchor (0, 0), its own size kept.
    static Layout* create();
    bool init() override;

    // ---- Children and placement ------------------------------------------
    // Supplies the layout parameter the layout type needs, then adds.
    void addChild(CCNode* child) override;
    void addChild(CCNode* child, int zOrder) override;
    void addChild(CCNode* child, int zOrder, int tag) override;
    virtual void setLayoutType(LayoutType type);
    virtual LayoutType getLayoutType() const { return m_eLayoutType; }
    // Places the children again before the next drawing.
    void requestDoLayout() { m_bDoLayoutDirty = true; }
    // Places the children when something changed since the last time.
    virtual void doLayout();

    // ---- Background -------------------------------------------------------
    void setBackGroundColorType(LayoutBackGroundColorType type);
    LayoutBackGroundColorType getBackGroundColorType() const { return m_colorType; }
    void setBackGroundColor(const ccColor3B& color);
    void setBackGroundColor(const ccColor3B& startColor, const ccColor3B& endColor);
    void setBackGroundColorOpacity(int opacity);
    void setBackGroundColorVector(const CCPoint& vector);
    const ccColor3B& getBackGroundColor() const { return m_cColor; }
    const ccColor3B& getBackGroundStartColor() const { return m_gStartColor; }
    const ccColor3B& getBackGroundEndColor() const { return m_gEndColor; }
    int getBackGroundColorOpacity() const { return m_nCOpacity; }
    const CCPoint& getBackGroundColorVector() const { return m_AlongVector; }
    // A null or empty name changes nothing.
    void setBackGroundImage(const char* fileName, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return m_bBackGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const CCRect& capInsets);
    const CCRect& getBackGroundImageCapInsets() const { return m_backGroundImageCapInsets; }
    void removeBackGroundImage();
    const CCSize& getBackGroundImageTextureSize() const { return m_backGroundImageTextureSize; }
    const char* getBackGroundImageFileName() const { return m_strBackGroundImageFileName.c_str(); }
    // The renderers, for inspection: null when absent.
    CCNode* getBackGroundImageRenderer() { return m_pBackGroundImage; }
    CCLayerColor* getColorRenderer() { return m_pColorRender; }
    CCLayerGradient* getGradientRenderer() { return m_pGradientRender; }

    // ---- Clipping -----------------------------------------------------------
    virtual void setClippingEnabled(bool enabled);
    bool isClippingEnabled() override { return m_bClippingEnabled; }
    void setClippingType(LayoutClippingType type);
    LayoutClippingType getClippingType() const { return m_eClippingType; }
    // The world rectangle the scissor clips to: this layout's box within
    // its clipping ancestors'.
    const CCRect& getClippingRect();

    // ---- Drawing and life cycle ---------------------------------------------
    // The widget's sort, then the placement.
    void sortAllChildren() override;
    void visit() override;
    void onEnter() override;
    void onExit() override;
    std::string getDescription() const override;

protected:
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void supplyTheLayoutParameterLackedByChild(Widget* child);
    void addBackGroundImage();
    void setStencilClippingSize(const CCSize& size);
    void stencilClippingVisit();
    void scissorClippingVisit();
    void doLinearVertical();
    void doLinearHorizontal();
    void doRelative();

    bool m_bClippingEnabled;
    bool m_bBackGroundScale9Enabled;
    CCNode* m_pBackGroundImage;
    std::string m_strBackGroundImageFileName;
    CCRect m_backGroundImageCapInsets;
    LayoutBackGroundColorType m_colorType;
    TextureResType m_eBGImageTexType;
    CCLayerColor* m_pColorRender;
    CCLayerGradient* m_pGradientRender;
    ccColor3B m_cColor;
    ccColor3B m_gStartColor;
    ccColor3B m_gEndColor;
    CCPoint m_AlongVector;
    int m_nCOpacity;
    CCSize m_backGroundImageTextureSize;
    LayoutType m_eLayoutType;
    LayoutClippingType m_eClippingType;
    CCDrawNode* m_pClippingStencil;
    bool m_bHandleScissor;
    CCRect m_clippingRect;
    Layout* m_pClippingParent;
    bool m_bDoLayoutDirty;
    bool m_bRelativeCycleLogged;
};

} // namespace gui
} // namespace engine
