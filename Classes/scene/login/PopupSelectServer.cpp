/*
 * Lets the player pick a server at login. The compact dialog shows the recommended server (the
 * first in the list) beside the one last entered. The full list is built on a clone of the login
 * layout's list template. Both dialogs change the shared default server with setDefaultServer. The
 * compact dialog's enter button stores that server's name under "server" in user defaults and
 * hands over to the login scene's login button. While the dialog is shown, its frame update keeps
 * the enter button disabled during a connection.
 */
#include "Classes/scene/login/PopupSelectServer.h"

#include "Classes/TemplateData.h"
#include "Classes/scene/login/SceneLogin.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UIUtility.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "engine/support/user_default/CCUserDefault.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"

using engine::CCLog;
using engine::gui::Widget;

namespace {

// Only a Label gets the text; a null widget or any other kind is passed over without a word, since
// dynamic_cast of either yields null.
void setServerLabel(Widget* label, const std::string& value)
{
    if (auto* l = dynamic_cast<engine::gui::Label*>(label)) l->setText(value.c_str());
}

// The state image of a server; a state without an image leaves the image
// as it is.
void setStatusImage(Widget* image, const ServerInfo& server)
{
    auto* view = dynamic_cast<engine::gui::ImageView*>(image);
    if (!view) return;
    // serverStatusImage gives null for a state without a frame, and the image then keeps its
    // current texture.
    const char* frame = serverStatusImage(server.status);
    if (!frame) {
        CCLog("server %s has the state %u, which has no image", server.name.c_str(), server.status);
        return;
    }
    view->loadTexture(frame, engine::gui::UI_TEX_TYPE_PLIST);
}

// The level is stored per account and server; a pair never stored reads as "--".
std::string rememberedLevel(const std::string& server)
{
    return engine::CCUserDefault::sharedUserDefault()->getStringForKey(
        playerLevelKey(getGlobalAccount(), server).c_str(), "--");
}

} // namespace

std::string getRaceName(const char* serverName)
{
    // A null server name is looked up as the empty name, not dereferenced.
    const std::string key = playerRaceKey(getGlobalAccount(), serverName ? serverName : "");
    const int race = engine::CCUserDefault::sharedUserDefault()->getIntegerForKey(key.c_str(), -1);
    CCLog("%d %s", race, key.c_str());
    // Only the stored races 0, 1 and 2 have a name; the default -1 for an unstored key, and any
    // other value, show "--".
    static const char* const keys[] = {"SD_Warrior", "SD_Mage", "SD_Priest"};
    return race >= 0 && race <= 2 ? StringTableText(keys[race]) : "--";
}

void ShowPopupSelectServer(UILayerEx* owner, const std::string& text)
{
    PopupSelectServer::Show(owner, text);
}

void ShowPopupSelectServer(UILayerEx* owner, Widget* listTemplate)
{
    PopupSelectServerEx::Show(owner, listTemplate);
}

// Shows the notice of the default server, found by its notice key in the notice map; nothing
// appears without a default server or without that notice. The owner is not used.
void ShowPopupServerNotice(UILayerEx*)
{
    const ServerInfo* server = getDefaultServer();
    if (!server) return;
    auto it = getNoticeMap().find(server->notice);
    if (it == getNoticeMap().end()) return;
    ShowMessage(StringTableText("SD_NEWS_TITLE"), it->second.c_str(), nullptr,
                static_cast<engine::SEL_CallFunc>(nullptr), MBT_OK, static_cast<engine::SEL_CallFunc>(nullptr));
}

// --- The compact choice ----------------------------------------------------------------

void PopupSelectServer::Show(UILayerEx* owner, const std::string& text)
{
    // A dialog whose init fails is deleted at once; otherwise it opens modally and release drops
    // the reference taken by new.
    auto* dialog = new PopupSelectServer();
    if (!dialog->init(text)) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

bool PopupSelectServer::init(const std::string&)
{
    // With an empty server list the layout shows as loaded, with no labels filled and no button
    // handlers attached.
    if (!UIPopupLayer::init() || !initRootWidget("UIserverTjfwq.json", false)) return false;
    std::list<ServerInfo>& list = getServerList();
    if (list.empty()) return true;
    const ServerInfo& first = list.front();
    // The two highlights mark the recommended row (Liang1) and the last-entered row (Liang2); the
    // last-entered row is lit unless the saved server is not found below.
    if (Widget* w = seekWidgetByName("imgBGLiang1").get()) w->setEnabled(false);
    if (Widget* w = seekWidgetByName("imgBGLiang2").get()) w->setEnabled(true);
    setServerLabel(seekWidgetByName("labTjfwq").get(), first.name);
    setStatusImage(seekWidgetByName("imgZt1").get(), first);
    setServerLabel(seekWidgetByName("lab5_0").get(), rememberedLevel(first.name));
    setServerLabel(seekWidgetByName("lab7_0").get(), getRaceName(first.name.c_str()));
    setServerLabel(seekWidgetByName("lab5").get(), "--");
    setServerLabel(seekWidgetByName("lab7").get(), "--");

    // The name that OnbtnJryx saved the last time the player entered.
    const std::string saved = engine::CCUserDefault::sharedUserDefault()->getStringForKey("server");
    const ServerInfo* found = saved.empty() ? nullptr : FindServer(saved);
    std::string shownFor = first.name;
    // No saved name, or one no longer listed: the first server becomes the default and its row is
    // lit. An unlisted saved name still shows, in red, and the level and race are read for it. For
    // example, a saved "S9" missing from the list shows "S9" in red with S9's stored level.
    if (!found) {
        setDefaultServer(&first);
        setStatusImage(seekWidgetByName("imgZt2").get(), first);
        setServerLabel(seekWidgetByName("labScdl").get(), saved.empty() ? "--" : saved);
        if (!saved.empty())
            if (Widget* l = seekWidgetByName("labScdl").get()) l->setColor(engine::ccc3(255, 0, 0));
        setServerLabel(seekWidgetByName("labDqfwq2").get(), first.name);
        if (Widget* w = seekWidgetByName("imgBGLiang1").get()) w->setEnabled(true);
        if (Widget* w = seekWidgetByName("imgBGLiang2").get()) w->setEnabled(false);
        if (!saved.empty()) shownFor = saved;
    } else {
        // A default already chosen, for instance in the full list, takes precedence over the saved
        // name.
        const ServerInfo* selected = getDefaultServer() ? getDefaultServer() : found;
        setStatusImage(seekWidgetByName("imgZt2").get(), *selected);
        setServerLabel(seekWidgetByName("labScdl").get(), selected->name);
        setServerLabel(seekWidgetByName("labDqfwq2").get(), selected->name);
        if (Widget* w = seekWidgetByName("imgBGAn2").get()) w->setTouchEnabled(true);
        shownFor = selected->name;
    }
    setServerLabel(seekWidgetByName("lab5").get(), rememberedLevel(shownFor));
    setServerLabel(seekWidgetByName("lab7").get(), getRaceName(shownFor.c_str()));

    // The last-entered row takes touches and gets its handler only when the saved server is
    // listed.
    if (found) addButtonHandler("imgBGAn2", static_cast<SEL_WidgetHandler>(&PopupSelectServer::OnimgBGAn2));
    addButtonHandler("imgBGAn1", static_cast<SEL_WidgetHandler>(&PopupSelectServer::OnimgBGAn1));
    addButtonHandler("btnXzqtf", static_cast<SEL_WidgetHandler>(&PopupSelectServer::OnbtnXzqtf));
    addButtonHandler("btnJryx", static_cast<SEL_WidgetHandler>(&PopupSelectServer::OnbtnJryx));
    return true;
}

void PopupSelectServer::onShow()
{
    scheduleUpdate();
}

void PopupSelectServer::onClose()
{
    unscheduleUpdate();
}

// getIsConnecting is polled on each frame between onShow and onClose, so the enter button follows
// the connection state without an event.
void PopupSelectServer::update(float)
{
    if (Widget* enter = seekWidgetByName("btnJryx").get()) {
        const bool connecting = getIsConnecting();
        enter->setTouchEnabled(!connecting);
        enter->setBright(!connecting);
    }
}

void PopupSelectServer::OnimgBGAn1(Widget*)
{
    if (Widget* w = seekWidgetByName("imgBGLiang1").get()) w->setEnabled(true);
    if (Widget* w = seekWidgetByName("imgBGLiang2").get()) w->setEnabled(false);
    auto* label = dynamic_cast<engine::gui::Label*>(seekWidgetByName("labTjfwq").get());
    // The server is found by the label's text, so the label must hold the exact listed name; with
    // no match the default stays as it was.
    if (ServerInfo* s = label ? FindServer(label->getStringValue()) : nullptr) {
        setDefaultServer(s);
        setServerLabel(seekWidgetByName("labDqfwq2").get(), s->name);
    }
}

void PopupSelectServer::OnimgBGAn2(Widget*)
{
    if (Widget* w = seekWidgetByName("imgBGLiang1").get()) w->setEnabled(false);
    if (Widget* w = seekWidgetByName("imgBGLiang2").get()) w->setEnabled(true);
    auto* label = dynamic_cast<engine::gui::Label*>(seekWidgetByName("labScdl").get());
    if (ServerInfo* s = label ? FindServer(label->getStringValue()) : nullptr) {
        setDefaultServer(s);
        setServerLabel(seekWidgetByName("labDqfwq2").get(), s->name);
    }
}

void PopupSelectServer::OnbtnXzqtf(Widget*)
{
    // The full list is built on the login layout's list template, as the
    // login screen's own button builds it.
    SceneLogin* login = SceneLogin::sharedSceneLogin();
    Widget* listTemplate =
        login && login->rootWidget() ? UIHelperOverlayer::seekWidgetByName(login->rootWidget(), "img_select").get()
                                     : nullptr;
    if (!listTemplate) {
        CCLog("server list: the login layout has no \"img_select\" to build the list on; the list is not shown");
        return;
    }
    PopupSelectServerEx::Show(GetRootLayer(), listTemplate);
}

void PopupSelectServer::OnbtnJryx(Widget*)
{
    // The name is stored before logging in, so the next opening shows it as the last server
    // entered.
    const ServerInfo* server = getDefaultServer();
    SceneLogin* login = SceneLogin::sharedSceneLogin();
    if (!server || !login) return;
    engine::CCUserDefault::sharedUserDefault()->setStringForKey("server", server->name);
    login->OnLoginButtonClick(nullptr, engine::gui::TOUCH_EVENT_ENDED);
}

// --- The full list ------------------------------------------------------------------------

void PopupSelectServerEx::Show(UILayerEx* owner, Widget* listTemplate)
{
    auto* dialog = new PopupSelectServerEx();
    if (!dialog->init(listTemplate)) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

bool PopupSelectServerEx::init(Widget* listTemplate)
{
    if (!UIPopupLayer::init()) return false;
    // Without a template init fails, and Show deletes the dialog.
    if (!listTemplate) {
        CCLog("server list: no template widget to build the list on");
        return false;
    }
    Widget* root = listTemplate->clone();
    if (!root) return false;
    root->setAnchorPoint(engine::CCPoint(0.5f, 0.5f));
    root->setPosition(engine::CCPoint(0, 0));
    root->setEnabled(true);
    root->setVisible(true);
    addChild(root);
    auto* list = dynamic_cast<engine::gui::ListView*>(UIHelperOverlayer::seekWidgetByName(root, "server_list").get());
    Widget* model = FuncAssemble::singleton()->LoadWidgetFromJsonFile("login-serverlist_item.json");
    // Returning true still shows the cloned template, but with an empty list that ignores
    // selection.
    if (!list || !model) {
        CCLog("server list: the template has no list view \"server_list\" or the cell layout "
              "login-serverlist_item.json is missing; the list shows as loaded");
        return true;
    }
    list->setItemsMargin(3);
    const ServerInfo* selected = getDefaultServer();
    int count = 0;
    for (const ServerInfo& server : getServerList()) {
        Widget* cell = model->clone();
        if (!cell) continue;
        // The plain label is hidden; the rich text named "srt" carries the name and is read back
        // by OnListViewEvent.
        if (Widget* label = UIHelperOverlayer::seekWidgetByName(cell, "server_name").get()) label->setVisible(false);
        if (UIStaticRichText* srt = UIStaticRichText::createWithString(server.name.c_str(), 0, 0)) {
            srt->setName("srt");
            const engine::CCSize size = cell->getSize();
            srt->setPosition(engine::CCPoint(size.width / 2, size.height / 2));
            cell->addChild(srt);
        }
        cell->setTouchEnabled(true);
        // The cell of the current default server is tinted yellow and kept in m_selectedCell.
        if (selected && selected->name == server.name) {
            m_selectedCell = cell;
            cell->setColor(engine::ccc3(255, 255, 0));
        }
        list->pushBackCustomItem(cell);
        ++count;
    }
    // The list shrinks to fit its cells and moves up to stay centred. For example, 4 cells 40 high
    // give t = 163; a list 300 high becomes 163 high and rises by (300 - 163) / 2 = 68.5.
    const float h = model->getSize().height;
    const float t = static_cast<float>(static_cast<int>(count * h + 3));
    const engine::CCSize size = list->getSize();
    if (t < size.height) {
        list->setPositionY(list->getPositionY() + (size.height - t) / 2);
        list->setSize(engine::CCSize(size.width, t));
    }
    list->addEventListenerListView(this, listvieweventselector(PopupSelectServerEx::OnListViewEvent));
    return true;
}

void PopupSelectServerEx::onShow()
{
    scheduleUpdate();
}

void PopupSelectServerEx::onClose()
{
    unscheduleUpdate();
}

void PopupSelectServerEx::OnListViewEvent(engine::CCObject* sender, engine::gui::ListViewEventType type)
{
    // Only item selections are handled, and only while a root layer exists.
    if (!GetRootLayer() || type != engine::gui::LISTVIEW_ONSELECTEDITEM) return;
    auto* list = dynamic_cast<engine::gui::ListView*>(sender);
    // A selection is ignored while CheckScrollViewIsPressed reports the list as pressed.
    if (!list || CheckScrollViewIsPressed(list)) return;
    Widget* item = list->getItem(static_cast<unsigned>(list->getCurSelectedIndex()));
    auto* srt = item ? dynamic_cast<UIStaticRichText*>(item->getChildByName("srt")) : nullptr;
    // The server is identified by the cell's "srt" text, which init set to the server's name.
    ServerInfo* server = srt && srt->getStringValue() ? FindServer(srt->getStringValue()) : nullptr;
    if (server) {
        setDefaultServer(server);
        SceneLogin* login = dynamic_cast<SceneLogin*>(GetRootLayer());
        // For a server whose status is not 0, its name is also put on the login layout's
        // "Image_5": the rich text "prevServerName" is reused when present, or made there once.
        if (server->status != 0 && login && login->rootWidget()) {
            Widget* image = UIHelperOverlayer::seekWidgetByName(login->rootWidget(), "Image_5").get();
            if (image) {
                if (auto* name = dynamic_cast<UIStaticRichText*>(image->getChildByName("prevServerName"))) {
                    name->setText(server->name.c_str());
                } else if (UIStaticRichText* made = UIStaticRichText::createWithString(server->name.c_str(), 0, 0)) {
                    made->setName("prevServerName");
                    image->addChild(made);
                }
            }
        }
    }
    // The list closes after any selection event that gets this far, whether or not a server was
    // found.
    close(false, false);
}
