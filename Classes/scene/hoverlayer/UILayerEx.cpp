/*
 * Creates UILayerEx and tears it down: both its destructor and onExit close the whole popup chain
 * at once through its head before the layer goes.
 */
#include "Classes/scene/hoverlayer/UILayerEx.h"

#include "Classes/scene/hoverlayer/UIPopupLayer.h"

UILayerEx* UILayerEx::create()
{
    UILayerEx* layer = new UILayerEx();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

UILayerEx::~UILayerEx()
{
    ClearPopup();
}

void UILayerEx::ClearPopup()
{
    if (m_pPopupStack) m_pPopupStack->close(true, false);
}

void UILayerEx::onExit()
{
    // The chain is closed before the base onExit, so the dialogs are removed while the layer is
    // still on the stage.
    ClearPopup();
    ExVersion<engine::gui::TouchGroup>::onExit();
}
