#pragma once

// What the tests of the main scene's data-sync hub, item hub and JSON
// notices share: a SyncCallback that writes down every notice it hears, the
// message box on top of the overlay with its text, item records, and a way
// to wait until the scene has handled everything the server sent so far.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/DPlayerData.h"
#include "Classes/item/ItemManager.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "tests/support/MainSceneHarness.h"

namespace hubtest {

using namespace protocol::game_server;

// A node that hears the player data's notices and writes each down, with
// its own name first, into a list it shares with other recorders.
class Recorder : public engine::CCNode, public SyncCallback {
public:
    Recorder(const char* name, std::vector<std::string>* out) : m_name(name), m_out(out) {}

    void OnPropUpdate(SYNC_PROP_TYPE type, long long from, long long to) override
    {
        add("prop " + std::to_string(type) + " " + std::to_string(from) + " " + std::to_string(to));
    }
    void OnAbilityUpdate(ABILITY_TYPE type, unsigned int from, unsigned int to) override
    {
        add("ability " + std::to_string(type) + " " + std::to_string(from) + " " + std::to_string(to));
    }
    void OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, PACKAGE_TYPE package, unsigned long long uid, ItemPtr& first,
                      ItemPtr& second) override
    {
        static const char* const events[] = {"add", "remove", "update"};
        add(std::string("item ") + events[event] + " " + std::to_string(package) + " " + std::to_string(uid) +
            " new=" + templ(first) + " old=" + templ(second));
    }
    void OnSyncComplete(unsigned int props, unsigned int items, unsigned int relations, unsigned int abilities) override
    {
        add("complete " + std::to_string(props) + " " + std::to_string(items) + " " + std::to_string(relations) + " " +
            std::to_string(abilities) + " flags=" + std::to_string(SceneMain::getSyncFlags()));
        if (SceneMain* s = SceneMain::sharedSceneMain()) floats = s->GetFloatQueue();
    }

    // The floating texts queued when the last status message completed.
    std::vector<std::string> floats;

private:
    static std::string templ(const ItemPtr& item) { return item ? std::to_string(item->templateId) : "-"; }
    void add(const std::string& line) { m_out->push_back(m_name + " " + line); }

    std::string m_name;
    std::vector<std::string>* m_out;
};

inline ItemModify change(uint32_t package, uint64_t uid, ItemPtr item, uint32_t source = ITEM_SOURCE_NOT_CARE)
{
    ItemModify m;
    m.packageType = package;
    m.uniqueId = uid;
    m.item = std::move(item);
    m.source = source;
    return m;
}

inline PropModify prop(uint32_t type, int64_t value)
{
    PropModify p;
    p.propType = type;
    p.value = value;
    return p;
}

inline AbilityModify ability(uint32_t type, uint32_t value)
{
    AbilityModify a;
    a.abilityType = type;
    a.value = value;
    return a;
}

class HubTest : public mainscenetest::MainSceneTest {
protected:
    // The message box on top of the overlay, or null.
    static PopupMessageBox* topBox()
    {
        UILayerEx* overlay = UIHelperOverlayer::sharedLayerEx();
        return overlay ? dynamic_cast<PopupMessageBox*>(overlay->GetPopupStack()) : nullptr;
    }
    static std::string boxText(PopupMessageBox* box)
    {
        engine::gui::Widget* panel = box ? box->seekWidgetByName("pnl_message").get() : nullptr;
        engine::CCObject* child = panel ? panel->getChildren()->lastObject() : nullptr;
        if (auto* scroll = dynamic_cast<engine::gui::ScrollView*>(child))
            child = scroll->getInnerContainer()->getChildren()->lastObject();
        UIStaticRichText* text = dynamic_cast<UIStaticRichText*>(child);
        return text ? text->getStringValue() : "";
    }
    // Taps a button of the message box on top.
    void pressBox(const char* button)
    {
        PopupMessageBox* box = topBox();
        ASSERT_NE(box, nullptr);
        engine::gui::Widget* w = box->seekWidgetByName(button).get();
        ASSERT_NE(w, nullptr) << button;
        tap(UIHelperOverlayer::sharedLayerEx(), w);
    }

    // Waits until the scene has handled what the server sent before: the
    // server then sends a new self-introduction, which the scene stores.
    void settle()
    {
        S2C_UpdateSelfIntroduce mark;
        mark.text = "mark " + std::to_string(++marks);
        fromServer(mark);
        ASSERT_TRUE(waitUntil([&] { return selfIntroduce() == mark.text; })) << mark.text;
    }
    static const std::string& selfIntroduce()
    {
        return DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.selfIntroduce;
    }

    int marks = 0;
};

} // namespace hubtest
