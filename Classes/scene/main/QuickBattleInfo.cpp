/*
 * Builds the quick-battle report and the purchase wait popup. The report's init sets the title: a
 * known title appears as an image and any other as text. It then lays out the message through
 * layoutMessage, which reports how far the box grew, wires the buttons, and grows the outer frame
 * and lifts the close button by that same height. Each of the three choices closes the report and
 * then switches the main scene's state. The wait popup is a single rich-text line, which
 * _showChargeWaitPopup opens, rewrites or closes depending on what sits at the head of the popup
 * stack.
 */
#include "Classes/scene/main/QuickBattleInfo.h"

#include <cmath>

#include "Classes/CPSprite.h"
#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/scene/items/BagPopups.h"
#include "Classes/scene/items/EquipmentEntryPoints.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"

using engine::CCPoint;
using engine::CCSize;
using engine::gui::Widget;

namespace {

// The tallest the report grows; a longer message scrolls inside it.
const float kMostGrowth = 600;

// Returns the raw widget pointer found by name in the popup's tree; a name that is absent gives
// null.
Widget* seek(UILayerEx::UIPopupLayer* popup, const char* name)
{
    return popup->seekWidgetByName(name).get();
}

// Does nothing when there is no main scene.
void changeState(int state)
{
    if (SceneMain* scene = SceneMain::sharedSceneMain()) scene->ChangeState(state);
}

} // namespace

// --- Quick-battle report -----------------------------------------------------------------

void QuickBattleInfo::Show(UILayerEx* owner, const char* title, const char* message)
{
    auto* report = new QuickBattleInfo();
    if (!report->init(title, message)) {
        delete report;
        return;
    }
    report->doModle(owner);
    report->release();
}

bool QuickBattleInfo::init(const char* title, const char* message)
{
    if (!UIPopupLayer::init() || !initRootWidget("alert-yesnook-quickbattle.json", true)) return false;
    // A null or empty title hides the title bar and leaves both the label and the image as the
    // layout made them.
    const bool hasTitle = title && *title;
    if (Widget* bar = seek(this, "Image_4")) bar->setEnabled(hasTitle);
    auto* label = dynamic_cast<engine::gui::Label*>(seek(this, "lbl_title"));
    if (hasTitle && label) {
        auto* image = dynamic_cast<engine::gui::ImageView*>(seek(this, "img_title"));
        const char* frame = nullptr;
        // The title is compared with the string-table texts. A match swaps the text for its image
        // frame; an unmatched title, or a layout without the image widget, falls back to the
        // label.
        if (std::string(title) == StringTableText("SD_QUICKBATTLE_TITLE")) frame = "icon_txt2_quickbattle.png";
        else if (std::string(title) == StringTableText("SD_OFFLINE_TITLE")) frame = "icon_txt2_lxzdbg.png";
        if (image && frame) {
            label->setVisible(false);
            image->setVisible(true);
            image->loadTexture(frame, engine::gui::UI_TEX_TYPE_PLIST);
        } else {
            if (image) image->setVisible(false);
            label->setVisible(true);
            label->setText(title);
        }
    }

    // Both deltas start at 0, so a layout without the message panel leaves every size unchanged.
    float dw = 0, dh = 0;
    // A null message is laid out as an empty one.
    layoutMessage(message ? message : "", &dw, &dh);

    // Only the buttons take touches: a touch beside them closes nothing.
    if (GetRootWidget()) GetRootWidget()->setTouchEnabled(false);
    setTouchEnabled(true);
    if (Widget* close = seek(this, "btn_close_0"))
        close->addTouchEventListener(this, toucheventselector(QuickBattleInfo::Onbtn_Close));
    addButtonHandler("btn_cancel", static_cast<SEL_WidgetHandler>(&QuickBattleInfo::Onbtnmczb));
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&QuickBattleInfo::Onbtnghzb));
    addButtonHandler("btn_yes", static_cast<SEL_WidgetHandler>(&QuickBattleInfo::Onbtnqwrl));

    // This button leads to changing equipment. It is enabled only when the player data reports
    // better equipment, and only then does it carry the marker sprite.
    if (Widget* change = seek(this, "btn_close")) {
        const bool better = DPlayerData::GetInstance()->IsNeedChangePlayerEquips();
        change->setEnabled(better);
        if (better)
            if (CPSprite* mark = CPSprite::createWithSpriteFrameName("icon_img_N.png")) {
                mark->setPosition(CCPoint(60, 25));
                change->addNode(mark);
            }
    }
    // The frame and the close button follow the height that layoutMessage settled on, which is
    // never more than kMostGrowth.
    if (Widget* frame = seek(this, "Image_15")) {
        frame->ignoreContentAdaptWithSize(false);
        frame->setSize(CCSize(frame->getSize().width, frame->getSize().height + dh));
    }
    if (Widget* close = seek(this, "btn_close_0")) close->setPositionY(close->getPositionY() + dh);
    return true;
}

void QuickBattleInfo::layoutMessage(const char* message, float* dw, float* dh)
{
    Widget* panel = seek(this, "pnl_message");
    if (!panel) return;
    CCSize p = panel->getSize();
    // The rich text wraps at the panel's width. Its measured size decides how much the panel must
    // grow, rounded down to whole points.
    UIStaticRichText* text = UIStaticRichText::createWithString(message, static_cast<unsigned int>(p.width), 3);
    if (!text) return;
    const CCSize t = text->getStaticRichText() ? text->getStaticRichText()->getContentSize() : text->getSize();
    *dw = t.width > p.width ? std::floor(t.width - p.width) : 0;
    *dh = t.height > p.height ? std::floor(t.height - p.height) : 0;
    // For example, a 300 by 100 panel holding text that measures 300 by 250.4 gives dw 0 and dh
    // 150, so the panel becomes 300 by 250.
    p.width += *dw;
    p.height += *dh;
    text->setPosition(CCPoint(p.width / 2, p.height / 2));
    // With dh at 750 the panel first grows by 750. The scroll view is set 150 shorter than that,
    // and the panel is then cut by the same 150. Both end 600 taller than the original panel, and
    // the callers receive a dh of 600.
    if (*dh > kMostGrowth) {
        // The box grows by its most; the rest of the message scrolls.
        engine::gui::ScrollView* scroll = engine::gui::ScrollView::create();
        if (scroll) {
            scroll->setSize(CCSize(p.width, p.height - (*dh - kMostGrowth)));
            scroll->addChild(text);
            scroll->setInnerContainerSize(text->getSize());
            // Inside the scroll view the text is centered on its own size, so the inner container
            // holds the whole message.
            text->setPosition(CCPoint(text->getSize().width / 2, text->getSize().height / 2));
            scroll->setTouchEnabled(true);
            scroll->setInertiaScrollEnabled(true);
            panel->addChild(scroll);
        }
        p.height -= *dh - kMostGrowth;
        *dh = kMostGrowth;
    } else {
        panel->addChild(text);
    }
    panel->setSize(p);
    // Every widget ancestor up to the popup grows by the same amounts, so the enclosing boxes
    // still fit the panel. Nodes in between that are not widgets are passed over.
    for (engine::CCNode* n = panel->getParent(); n && n != this; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        if (!w) continue;
        w->setSize(CCSize(w->getSize().width + *dw, w->getSize().height + *dh));
    }
    // The title bar rises by the growth so that it stays on the grown box's top edge.
    if (Widget* bar = seek(this, "Image_4")) bar->setPositionY(bar->getPositionY() + *dh);
    // The root moves back by half of each growth, so the box grows evenly on both sides instead of
    // only up and to the right.
    if (Widget* root = GetRootWidget()) root->setPosition(root->getPosition() - CCPoint(*dw, *dh) / 2);
}

void QuickBattleInfo::Onbtn_Close(engine::CCObject*, engine::gui::TouchEventType)
{
    // Any touch of the button closes, already when it begins.
    close(false, false);
}

// The bag screen is entered first, so the multi-sell popup opens on the bag's layer.
void QuickBattleInfo::Onbtnmczb(Widget*)
{
    close(false, false);
    changeState(MSS_BAG);
    if (SceneMain* scene = SceneMain::sharedSceneMain()) SellMulti::Show(scene->GetCurrentLayer());
}

void QuickBattleInfo::Onbtnghzb(Widget*)
{
    close(false, false);
    changeState(MSS_EQUIP);
}

// After the switch to the root screen, the smelting screen opens on that layer.
void QuickBattleInfo::Onbtnqwrl(Widget*)
{
    close(false, false);
    changeState(MSS_ROOT);
    if (SceneMain* scene = SceneMain::sharedSceneMain()) ShowRemakeEquipment(scene->GetCurrentLayer());
}

// --- Purchase wait -----------------------------------------------------------------------

void ChargeWaitPopup::Show(const std::string& text)
{
    // With no layer to host the popup, the text only goes to the log.
    SceneMain* scene = SceneMain::sharedSceneMain();
    if (!scene || !scene->GetCurrentLayer()) {
        engine::CCLog("charge: %s", text.c_str());
        return;
    }
    auto* popup = new ChargeWaitPopup();
    if (!popup->init(text)) {
        delete popup;
        return;
    }
    popup->doModle(scene->GetCurrentLayer());
    popup->release();
}

bool ChargeWaitPopup::init(const std::string& text)
{
    if (!UIPopupLayer::init()) return false;
    m_text = CCStaticRichText::createWithString(text, "simhei", 25);
    if (!m_text) return false;
    // The text is added as a child of the popup; updateInfo later rewrites this same node.
    addNode(m_text, 1, -1);
    return true;
}

void ChargeWaitPopup::updateInfo(const char* text)
{
    if (m_text && text) m_text->setString(text);
}

// Only the head of the current layer's popup stack is checked. If a wait popup is there, a null
// text closes it and any other text rewrites it. Otherwise a non-null text opens a new wait popup
// and a null text does nothing. A wait popup lying under another popup is not found, so a second
// one opens above.
extern "C" void _showChargeWaitPopup(const char* text)
{
    SceneMain* scene = SceneMain::sharedSceneMain();
    UILayerEx* layer = scene ? scene->GetCurrentLayer() : nullptr;
    UILayerEx::UIPopupLayer* head = layer ? layer->GetPopupStack() : nullptr;
    if (auto* wait = dynamic_cast<ChargeWaitPopup*>(head)) {
        if (!text) wait->close(false, false);
        else wait->updateInfo(text);
        return;
    }
    if (text) ChargeWaitPopup::Show(text);
}
