#pragma once

// The equipment workshop popups in the running main scene: they are opened
// on the HUD through their entry functions, pressed by widget, and fed item
// and property changes as status syncs from the fake server. flush() makes
// sure that everything the client sent before it has reached the server,
// so that a test can also tell that something was not sent.
#include <initializer_list>
#include <string>

#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "tests/support/MainSceneHarness.h"

namespace workshoptest {

namespace pgs = protocol::game_server;

class WorkshopTest : public mainscenetest::MainSceneTest {
protected:
    UILayerEx* owner() { return sceneMain() ? sceneMain()->GetLayerRoot() : nullptr; }

    template <class P>
    P* top()
    {
        return owner() ? dynamic_cast<P*>(owner()->GetPopupStack()) : nullptr;
    }

    static engine::gui::Widget* in(UILayerEx::UIPopupLayer* popup, const char* path)
    {
        return popup ? popup->seekWidgetByName(path).get() : nullptr;
    }

    static std::string textOf(engine::gui::Widget* w)
    {
        if (auto* l = dynamic_cast<engine::gui::Label*>(w)) return l->getStringValue();
        if (auto* r = dynamic_cast<UIStaticRichText*>(w)) return r->getStringValue();
        ADD_FAILURE() << (w ? w->getName() : "null") << " is not a label";
        return std::string();
    }

    static bool visible(engine::gui::Widget* w)
    {
        if (!w) return false;
        for (engine::CCNode* n = w; n; n = n->getParent())
            if (!n->isVisible()) return false;
        return true;
    }

    // The message box on top of the overlay, or null.
    static PopupMessageBox* messageBox()
    {
        UILayerEx* layer = UIHelperOverlayer::sharedLayerEx();
        return layer ? dynamic_cast<PopupMessageBox*>(layer->GetPopupStack()) : nullptr;
    }
    static std::string messageText(PopupMessageBox* box)
    {
        engine::gui::Widget* panel = box ? box->seekWidgetByName("pnl_message").get() : nullptr;
        engine::CCObject* child = panel ? panel->getChildren()->lastObject() : nullptr;
        if (auto* scroll = dynamic_cast<engine::gui::ScrollView*>(child))
            child = scroll->getInnerContainer()->getChildren()->lastObject();
        auto* text = dynamic_cast<UIStaticRichText*>(child);
        return text ? text->getStringValue() : std::string();
    }

    // Sends a marker and waits for it: every message the client sent
    // before has then arrived.
    void flush()
    {
        pgs::C2S_GMMsg marker;
        marker.command = "/flush" + std::to_string(++m_flushes);
        g_SendMsg(&marker);
        pgs::C2S_GMMsg got;
        while (toServer(got))
            if (got.command == marker.command) return;
        ADD_FAILURE() << "the marker " << marker.command << " did not arrive";
    }

    // The attribute refresh requests with unique id 0 sent so far.
    size_t heroRefreshes()
    {
        size_t n = 0;
        for (const testsupport::ClientFrame& f : server->received()) {
            pgs::C2S_RefreshEquipProperty m;
            if (testsupport::decodeClientFrame(f.bytes, m).empty() && m.uniqueId == 0) ++n;
        }
        return n;
    }

    // How many JSON requests with exactly this text were sent so far.
    size_t jsonSent(const std::string& text)
    {
        size_t n = 0;
        for (const testsupport::ClientFrame& f : server->received()) {
            pgs::C2S_JsonMsg m;
            if (testsupport::decodeClientFrame(f.bytes, m).empty() && m.json == text) ++n;
        }
        return n;
    }

    // A status sync carrying one item change (a null item removes it).
    static pgs::S2C_SyncPlayerStatus itemSync(uint32_t package, uint64_t uid, pgs::ItemPtr item)
    {
        pgs::S2C_SyncPlayerStatus sync;
        pgs::ItemModify m;
        m.packageType = package;
        m.uniqueId = uid;
        m.item = item;
        sync.items.push_back(m);
        return sync;
    }
    static pgs::S2C_SyncPlayerStatus propSync(pgs::SYNC_PROP_TYPE type, int64_t value)
    {
        pgs::S2C_SyncPlayerStatus sync;
        pgs::PropModify p;
        p.propType = type;
        p.value = value;
        sync.props.push_back(p);
        return sync;
    }

    // An item detail written into a popup's panel of that room (size): the
    // panel keeps its room, clear of the popup's other widgets, and the text
    // lies in it whole or, when taller, scrolls in a clipping view of the
    // panel's box whose content holds it with a margin of 8, starting at
    // its first line. Whether it scrolls goes to *scrolls.
    static void expectDetailInPanel(UILayerEx::UIPopupLayer* popup, engine::gui::Widget* panel,
                                    const engine::CCSize& room, std::initializer_list<const char*> around,
                                    bool* scrolls)
    {
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->getSize().equals(room)) << panel->getSize().width << "x" << panel->getSize().height;
        const engine::CCRect panelBox = screenBox(panel);
        for (const char* name : around) {
            engine::gui::Widget* w = in(popup, name);
            ASSERT_NE(w, nullptr) << name;
            EXPECT_FALSE(panelBox.intersectsRect(screenBox(w)))
                << name << " " << boxText(screenBox(w)) << " under the panel " << boxText(panelBox);
        }
        ASSERT_EQ(panel->getChildren()->count(), 1u);
        auto* scroll = dynamic_cast<engine::gui::ScrollView*>(panel->getChildren()->lastObject());
        *scrolls = scroll != nullptr;
        engine::CCObject* child =
            scroll ? scroll->getInnerContainer()->getChildren()->lastObject() : panel->getChildren()->lastObject();
        auto* text = dynamic_cast<UIStaticRichText*>(child);
        ASSERT_NE(text, nullptr);
        const engine::CCRect textBox = screenBox(text);
        if (!scroll) {
            EXPECT_TRUE(inside(textBox, panelBox)) << boxText(textBox) << " outside " << boxText(panelBox);
            return;
        }
        const engine::CCRect content = screenBox(scroll->getInnerContainer());
        EXPECT_TRUE(scroll->isClippingEnabled());
        EXPECT_TRUE(screenBox(scroll).equals(panelBox)) << boxText(screenBox(scroll));
        EXPECT_TRUE(inside(textBox, content)) << boxText(textBox) << " outside " << boxText(content);
        EXPECT_FLOAT_EQ(content.size.height, textBox.size.height + 16);
        EXPECT_FLOAT_EQ(textBox.getMaxY(), panelBox.getMaxY() - 8);
    }

private:
    int m_flushes = 0;
};

} // namespace workshoptest
