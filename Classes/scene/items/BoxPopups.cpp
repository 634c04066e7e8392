/*
 * Builds the four item-action popups and routes the free entry points to them. Each Show allocates
 * a popup and runs its init, which loads a layout, places the message text and binds the buttons.
 * Only when init succeeds is the popup shown modally on the owner; otherwise it is deleted
 * unshown. Each button handler calls close before it switches the main scene's state or opens
 * another popup. The only server request is ContinueOpenBox's C2S_UseItem for a box still in the
 * warehouse.
 */
#include "Classes/scene/items/BoxPopups.h"

#include <cmath>

#include "Classes/DPlayerData.h"
#include "Classes/item/ItemManager.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/items/BagPopups.h"
#include "Classes/scene/items/BoxPopupEntryPoints.h"
#include "Classes/scene/items/EquipmentEntryPoints.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/platform/CCCommon.h"

using engine::CCPoint;
using engine::CCSize;
using engine::gui::Widget;
namespace pgs = protocol::game_server;

namespace {

// Line margin of the message text.
const unsigned int kLineMargin = 3;

// Returns the raw widget from the handle seekWidgetByName gives; every caller treats a null result
// as the widget being absent.
Widget* popupWidget(UILayerEx::UIPopupLayer* popup, const char* name)
{
    return popup->seekWidgetByName(name).get();
}

// Does nothing when sharedSceneMain returns null, so a handler can run with no main scene.
void changeMainState(int state)
{
    if (SceneMain* scene = SceneMain::sharedSceneMain()) scene->ChangeState(state);
}

// A null text becomes an empty string and a negative width becomes 0, because converting a
// negative float to unsigned is undefined; a width of 412.7 arrives here already floored to 412.
UIStaticRichText* messageText(const char* text, float width)
{
    return UIStaticRichText::createWithString(text ? text : "",
                                              static_cast<unsigned int>(width > 0 ? width : 0), kLineMargin);
}

CCSize textSize(UIStaticRichText* text)
{
    // Prefers the inner rich text's content size and falls back to the widget's own size when
    // there is no inner text.
    return text->getStaticRichText() ? text->getStaticRichText()->getContentSize() : text->getSize();
}

// The message in the middle of "pnl_message", and the frame "Image_15"
// made taller than the panel so that the buttons fit under the text. The
// panel keeps its size.
void showMessage(UILayerEx::UIPopupLayer* popup, const char* text)
{
    Widget* panel = popupWidget(popup, "pnl_message");
    if (!panel) return;
    const CCSize size = panel->getSize();
    // The text wraps at the panel's whole width and is centred in it; a 300.6-wide, 200-high panel
    // wraps at 300 and centres at (150.3, 100).
    if (UIStaticRichText* message = messageText(text, std::floor(size.width))) {
        message->setPosition(CCPoint(size.width / 2, size.height / 2));
        panel->addChild(message);
    }
    if (Widget* frame = popupWidget(popup, "Image_15")) {
        // Content adaptation is switched off so that the size set by hand takes effect; the frame
        // keeps its width and gets the panel's height plus 150, e.g. 200 → 350.
        frame->ignoreContentAdaptWithSize(false);
        frame->setSize(CCSize(frame->getSize().width, size.height + 150));
        frame->setScale(1.06f);
    }
}

// The result of init is evaluated before this runs. A failed popup is deleted without being shown;
// a shown one then drops the reference that new gave it.
template <class P>
void showPopup(P* popup, UILayerEx* owner, bool ok)
{
    if (!ok) {
        delete popup;
        return;
    }
    popup->doModle(owner);
    popup->release();
}

// Base init and the popup's layout (a clone: the popup may be open twice).
bool initLayout(UILayerEx::UIPopupLayer* popup, const char* layout)
{
    // The qualified call runs the base class's init itself, not a derived override reached through
    // virtual dispatch.
    if (!popup->UILayerEx::UIPopupLayer::init()) return false;
    if (!popup->initRootWidget(layout, true)) {
        engine::CCLog("popup not shown: the layout \"%s\" could not be loaded", layout);
        return false;
    }
    return true;
}

} // namespace

// --- Entry points --------------------------------------------------------------------------

void ShowBagFullTip(UILayerEx* owner, const char* text)
{
    BagFullTip::Show(owner, text);
}

void ShowCanNotOpenBox(UILayerEx* owner, const char* text)
{
    CanNotOpenBox::Show(owner, text);
}

void ShowLevelUpGemFailed(UILayerEx* owner, const char* text)
{
    LevelUpGemFailed::Show(owner, text);
}

void ShowContinueOpenBox(UILayerEx* owner, const char* text, unsigned int boxTemplateId)
{
    ContinueOpenBox::Show(owner, text, boxTemplateId);
}

// --- Full bag ------------------------------------------------------------------------------

void BagFullTip::Show(UILayerEx* owner, const char* text)
{
    auto* popup = new BagFullTip();
    showPopup(popup, owner, popup->init(text));
}

bool BagFullTip::init(const char* text)
{
    if (!initLayout(this, "alert-yesnook-bagfull.json")) return false;
    showMessage(this, text);
    // The dialog takes the touches beside its buttons and does nothing
    // with them: only a button closes the tip.
    if (GetRootWidget()) GetRootWidget()->setTouchEnabled(false);
    setTouchEnabled(true);
    // Unlike the other three popups, this one does not call OutClickClose.
    addButtonHandler("btn_jxkq", static_cast<SEL_WidgetHandler>(&BagFullTip::Onbtn_mczb));
    addButtonHandler("btn_qbkq", static_cast<SEL_WidgetHandler>(&BagFullTip::Onbtn_qwrl));
    // The close button gets a raw touch listener rather than a button handler, so Onbtn_Close runs
    // for every touch event type.
    if (Widget* close = popupWidget(this, "btn_close"))
        close->addTouchEventListener(this, toucheventselector(BagFullTip::Onbtn_Close));
    return true;
}

void BagFullTip::OnSelfClicked(engine::CCObject*, engine::gui::TouchEventType event)
{
    // Only the end of a touch closes; a touch that merely begins is ignored.
    if (event == engine::gui::TOUCH_EVENT_ENDED) close(false, false);
}

void BagFullTip::Onbtn_mczb(Widget*)
{
    close(false, false);
    // The state is changed before the current layer is asked for, so SellMulti opens on the layer
    // that is current after the change to MSS_BAG.
    changeMainState(MSS_BAG);
    if (SceneMain* scene = SceneMain::sharedSceneMain()) SellMulti::Show(scene->GetCurrentLayer());
}

void BagFullTip::Onbtn_qwrl(Widget*)
{
    close(false, false);
    // Same order as Onbtn_mczb: the scene switches to MSS_ROOT first, and the remake dialog opens
    // on the layer that is current afterwards.
    changeMainState(MSS_ROOT);
    if (SceneMain* scene = SceneMain::sharedSceneMain()) ShowRemakeEquipment(scene->GetCurrentLayer());
}

void BagFullTip::Onbtn_Close(engine::CCObject*, engine::gui::TouchEventType)
{
    close(false, false);
}

// --- Box that can not be opened ------------------------------------------------------------

void CanNotOpenBox::Show(UILayerEx* owner, const char* text)
{
    auto* popup = new CanNotOpenBox();
    showPopup(popup, owner, popup->init(text));
}

bool CanNotOpenBox::init(const char* text)
{
    if (!initLayout(this, "alert-yesnook-cannotopenbox.json")) return false;
    showMessage(this, text);
    addButtonHandler("btn_jxkq", static_cast<SEL_WidgetHandler>(&CanNotOpenBox::Onbtn_jxkq));
    addButtonHandler("btn_qbkq", static_cast<SEL_WidgetHandler>(&CanNotOpenBox::Onbtn_qbkq));
    OutClickClose();
    return true;
}

void CanNotOpenBox::OnSelfClicked(engine::CCObject*, engine::gui::TouchEventType event)
{
    if (event == engine::gui::TOUCH_EVENT_ENDED) close(false, false);
}

void CanNotOpenBox::Onbtn_jxkq(Widget*)
{
    close(false, false);
    changeMainState(MSS_ARENA);
}

void CanNotOpenBox::Onbtn_qbkq(Widget*)
{
    close(false, false);
    changeMainState(MSS_MALL);
}

// --- Failed gem level-up -------------------------------------------------------------------

void LevelUpGemFailed::Show(UILayerEx* owner, const char* text)
{
    auto* popup = new LevelUpGemFailed();
    showPopup(popup, owner, popup->init(text));
}

bool LevelUpGemFailed::init(const char* text)
{
    if (!initLayout(this, "alert-yesnook-levelupgemfailed.json")) return false;
    showMessage(this, text);
    addButtonHandler("btn_jxkq", static_cast<SEL_WidgetHandler>(&LevelUpGemFailed::Onbtn_jxkq));
    addButtonHandler("btn_qbkq", static_cast<SEL_WidgetHandler>(&LevelUpGemFailed::Onbtn_qbkq));
    addButtonHandler("btn_ghsd", static_cast<SEL_WidgetHandler>(&LevelUpGemFailed::Onbtn_ghsd));
    OutClickClose();
    return true;
}

void LevelUpGemFailed::OnSelfClicked(engine::CCObject*, engine::gui::TouchEventType event)
{
    if (event == engine::gui::TOUCH_EVENT_ENDED) close(false, false);
}

void LevelUpGemFailed::Onbtn_jxkq(Widget*)
{
    close(false, false);
    changeMainState(MSS_ARENA);
}

void LevelUpGemFailed::Onbtn_qbkq(Widget*)
{
    close(false, false);
    changeMainState(MSS_MALL);
}

void LevelUpGemFailed::Onbtn_ghsd(Widget*)
{
    close(false, false);
    // A nonzero factionId leads to MSS_FACTION. A factionId of 0, or no player data, leads to
    // MSS_FACTION_LIST.
    const bool member = DPlayerData::GetInstance() && DPlayerData::GetInstance()->m_PlayerData.factionId != 0;
    changeMainState(member ? MSS_FACTION : MSS_FACTION_LIST);
}

// --- After a box was opened ----------------------------------------------------------------

void ContinueOpenBox::Show(UILayerEx* owner, const char* text, unsigned int boxTemplateId)
{
    auto* popup = new ContinueOpenBox();
    showPopup(popup, owner, popup->init(text, boxTemplateId));
}

bool ContinueOpenBox::init(const char* text, unsigned int boxTemplateId)
{
    if (!initLayout(this, "alert-yesnook-afteropenbox.json")) return false;
    Widget* outer = popupWidget(this, "Panel_3_0");
    Widget* inner = popupWidget(this, "Panel_5");
    Widget* panel = popupWidget(this, "pnl_message");
    // The layout is adjusted, and the template id stored, only when all three panels exist;
    // otherwise m_boxTemplateId keeps its default 0.
    if (outer && inner && panel) {
        m_boxTemplateId = boxTemplateId;
        if (UIStaticRichText* message = messageText(text, std::floor(panel->getSize().width))) {
            // The three panels and the frame follow the text's height: a
            // long text makes them taller, a short one shorter. A panel
            // never gets a negative height.
            const float d = textSize(message).height - panel->getSize().height + 50;
            // Worked example: text 120 high in a 100-high panel gives d = 120 − 100 + 50 = 70, so
            // each panel grows by 70. Text 20 high gives d = −30, so each panel shrinks by 30,
            // clamped at 0.
            for (Widget* w : {outer, inner, panel}) {
                const CCSize s = w->getSize();
                w->setSize(CCSize(s.width, std::fmax(0.0f, s.height + d)));
            }
            const CCSize area = inner->getSize();
            // The text is centred using Panel_5's new size, although it is added as a child of
            // pnl_message; z-order 1000 draws it above the panel's other children.
            message->setPosition(CCPoint(area.width / 2, area.height / 2));
            panel->addChild(message, 1000);
            if (Widget* frame = popupWidget(this, "Image_15")) {
                frame->ignoreContentAdaptWithSize(false);
                const CCSize s = frame->getSize();
                frame->setSize(CCSize(s.width, std::fmax(0.0f, s.height + d)));
            }
        }
        Widget* again = popupWidget(this, "btn_qbkq");
        // With a template, btn_jxkq stands at x 165 beside an enabled btn_qbkq. With template 0,
        // btn_qbkq is disabled and btn_jxkq is centred, e.g. at 250 in a 500-wide Panel_3_0.
        if (Widget* close = popupWidget(this, "btn_jxkq"))
            close->setPositionX(m_boxTemplateId != 0 ? 165.0f : outer->getSize().width / 2);
        if (again) again->setEnabled(m_boxTemplateId != 0);
    }
    addButtonHandler("btn_jxkq", static_cast<SEL_WidgetHandler>(&ContinueOpenBox::Onbtn_jxkq));
    addButtonHandler("btn_qbkq", static_cast<SEL_WidgetHandler>(&ContinueOpenBox::Onbtn_qbkq));
    OutClickClose();
    return true;
}

void ContinueOpenBox::OnSelfClicked(engine::CCObject*, engine::gui::TouchEventType event)
{
    if (event == engine::gui::TOUCH_EVENT_ENDED) close(false, false);
}

void ContinueOpenBox::Onbtn_jxkq(Widget*)
{
    close(false, false);
}

void ContinueOpenBox::Onbtn_qbkq(Widget*)
{
    close(false, false);
    // After closing, the warehouse is searched for any box of the stored template. If none is
    // left, only a log line is written.
    pgs::ItemPtr box = ItemManager::GetInstance()->GetItemFromWarehouseByTemplateId(m_boxTemplateId);
    if (!box) {
        engine::CCLog("ContinueOpenBox: no box of template %u is left; nothing is opened", m_boxTemplateId);
        return;
    }
    pgs::C2S_UseItem use;
    use.uniqueId = box->uniqueId;
    // Only this one box is used, not every box of the template.
    use.useAll = false;
    g_SendMsg(&use);
}
