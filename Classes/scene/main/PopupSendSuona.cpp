/*
 * Implements the loudspeaker popup. init loads the layout, binds the three kind buttons and the
 * close button, and writes each kind's free-use count into its label. A kind button first goes
 * through checkPrice, which passes when the player has enough diamonds or a free use of that kind,
 * and otherwise shows the price and closes the popup. OnbtnSend then turns down text that is too
 * long or holds a forbidden word, and otherwise sends the line behind a leading kind byte and
 * closes.
 */
#include "Classes/scene/main/PopupSendSuona.h"

#include <cstdio>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/main/ChatWidget.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "Classes/utility/TextFormat.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

const char kSuonaLayoutFile[] = "UILiaotianlaba.json";

// One row per loudspeaker kind, indexed by the CHAT_TYPE value: the diamond price, the player-data
// counter of free uses (read through a member pointer), and the name of the label that shows that
// counter.
struct KindInfo {
    unsigned int price;
    uint32_t DPlayerData::*freeUses;
    const char* label;
};
const KindInfo kKinds[] = {
    {10, &DPlayerData::m_labaMan, "labMfree"},
    {20, &DPlayerData::m_labaHero, "labHfree"},
    {50, &DPlayerData::m_labaCity, "labCfree"},
};

typedef UILayerEx::UIPopupLayer::SEL_WidgetHandler Handler;

} // namespace

unsigned int PopupSendSuona::Price(int kind)
{
    // A bounds-checked lookup: Price(1) is 20, while Price(3) and Price(-1) are 0.
    return kind >= 0 && kind < 3 ? kKinds[kind].price : 0;
}

void PopupSendSuona::Show(const std::string& text)
{
    SceneMain* scene = SceneMain::sharedSceneMain();
    UILayerEx* owner = scene ? scene->GetCurrentLayer() : nullptr;
    if (!owner) {
        CCLog("PopupSendSuona: no main-scene screen to open the loudspeaker on");
        return;
    }
    // If init fails the popup is deleted at once. On success doModle hands it to the owner, and
    // the local reference is then released.
    PopupSendSuona* popup = new PopupSendSuona(text);
    if (!popup->init()) {
        delete popup;
        return;
    }
    popup->doModle(owner);
    popup->release();
}

bool PopupSendSuona::init()
{
    if (!UIPopupLayer::init() || !initRootWidget(kSuonaLayoutFile, true)) {
        CCLog("PopupSendSuona: the layout \"%s\" is missing; the loudspeaker does not open", kSuonaLayoutFile);
        return false;
    }
    addButtonHandler("btn1_l1", static_cast<Handler>(&PopupSendSuona::Onbtn1_l1));
    addButtonHandler("btn1_l2", static_cast<Handler>(&PopupSendSuona::Onbtn1_l2));
    addButtonHandler("btn1_l3", static_cast<Handler>(&PopupSendSuona::Onbtn1_l3));
    addButtonHandler("btnClose", static_cast<Handler>(&PopupSendSuona::OnbtnClose));
    DPlayerData* p = DPlayerData::GetInstance();
    for (const KindInfo& k : kKinds) {
        if (gui::Label* label = dynamic_cast<gui::Label*>(seekWidgetByName(k.label).get())) {
            // The free-use count fills the string table's format. A label missing from the layout
            // is skipped.
            label->setText(safeFormat(StringTableText("SD_LABA_FREE_TIEM"), {p->*k.freeUses}));
        }
    }
    return true;
}

bool PopupSendSuona::checkPrice(int kind)
{
    const KindInfo& k = kKinds[kind];
    DPlayerData* p = DPlayerData::GetInstance();
    // Either condition is enough. With 5 diamonds and one free use of kind 0 the send goes ahead;
    // with 5 diamonds and no free use it fails, because the price is 10.
    if (p->GetCristal() >= k.price || p->*k.freeUses != 0) return true;
    ShowMessage(safeFormat(StringTableText("CRISTAL_NOT"), {k.price}).c_str());
    close(false, false);
    return false;
}

void PopupSendSuona::Onbtn1_l1(gui::Widget*)
{
    if (checkPrice(CHAT_TYPE_MAN)) OnbtnSend(CHAT_TYPE_MAN);
}

void PopupSendSuona::Onbtn1_l2(gui::Widget*)
{
    if (checkPrice(CHAT_TYPE_HERO)) OnbtnSend(CHAT_TYPE_HERO);
}

void PopupSendSuona::Onbtn1_l3(gui::Widget*)
{
    if (checkPrice(CHAT_TYPE_CITY)) OnbtnSend(CHAT_TYPE_CITY);
}

void PopupSendSuona::OnbtnClose(gui::Widget*)
{
    close(false, false);
}

void PopupSendSuona::OnbtnSend(int kind)
{
    if (kind < 0 || kind > 2) return;
    // The length is counted in bytes, not characters, against the chat widget's limit.
    if (m_text.size() >= Chat_Widget::kMaxSentBytes) {
        ShowKeyMessage("SD_CHAT_TOO_LONG");
        return;
    }
    if (!TemplateData::Instance()->checkBadWords(m_text, true)) {
        ShowKeyMessage("SD_INVALID_NAME");
        return;
    }
    pgs::C2S_Chat chat;
    // The first byte is the kind plus one, so the three kinds go out as 1 to 3; the voice popup
    // sends its recordings with 4.
    chat.content = std::string(1, static_cast<char>(kind + 1)) + m_text;
    g_SendMsg(&chat);
    close(false, false);
}
