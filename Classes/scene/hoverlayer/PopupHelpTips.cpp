/*
 * Builds and shows the help popup for a key. init reads the help-tip record and lays out either a
 * whole layout (kind 0) or a picture with wrapped rich text over it (kind 1). ShowHelpTips creates
 * the popup and falls back to a plain message box whenever init fails. Otherwise it hands the
 * popup to the overlay, and onShow then binds the popup's own touch so that a finished touch
 * closes it.
 */
#include "Classes/scene/hoverlayer/PopupHelpTips.h"

#include "Classes/CPSprite.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/TemplateData/PlayerAndSceneTables.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"

using namespace engine;

void PopupHelpTips::ShowHelpTips(const std::string& key)
{
    PopupHelpTips* popup = new PopupHelpTips();
    // Any failure shows the key itself as a message: a missing record, an unknown kind, or a
    // sprite or text that could not be made.
    if (!popup->init(key)) {
        ShowMessage(key.c_str());
        delete popup;
        return;
    }
    // The help opens on the overlay, above everything else there.
    if (UILayerEx* owner = UIHelperOverlayer::sharedLayerEx()) {
        popup->doModle(owner);
        popup->setZOrder(5000);
    } else {
        CCLog("help tip %s not shown (no overlay)", key.c_str());
    }
    // Drops the reference taken by new in both branches; without an overlay this frees the popup.
    popup->release();
}

bool PopupHelpTips::init(const std::string& key)
{
    // Cleared first, so a failed init leaves no stale pointers behind.
    m_pPicture = nullptr;
    m_pText = nullptr;
    if (!UIPopupLayer::init()) return false;
    const HelpTips* tips = TemplateHelpTips::GetData(key.c_str());
    if (!tips) return false;
    if (tips->kind == 1) {
        m_pPicture = CreateSprite(tips->path);
        if (!m_pPicture) return false;
        addNode(m_pPicture, -1);
        m_pText = CCStaticRichText::createWithString("", "simhei", 25);
        if (!m_pText) return false;
        // The text wraps 32 units inside each side of the picture: a 400 wide picture gives lines
        // of 336.
        m_pText->setMaxLineWidth(m_pPicture->getContentSize().width - 64);
        m_pText->setString(tips->text);
        addNode(m_pText, 1);
        return true;
    }
    if (tips->kind == 0) return initRootWidget(tips->path.c_str(), false);
    return false;
}

void PopupHelpTips::onShow()
{
    FuncAssemble::singleton()->RegTouchEvent(this, this,
                                             static_cast<FuncAssemble::SEL_Touch>(&PopupHelpTips::OnTouchOutSide));
}

void PopupHelpTips::OnTouchOutSide(CCObject*, gui::TouchEventType event)
{
    if (event == gui::TOUCH_EVENT_ENDED) close(false, false);
}
