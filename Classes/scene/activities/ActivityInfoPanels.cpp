/*
 * Implements the description panels. Each subclass's init calls initPanel with its layout, a fixed
 * request text and the reply ptype it waits for, then binds its own button. initPanel checks the
 * layout before sending anything, so a panel that cannot show never sends a request. OnJsonReply
 * passes the "data" of a matching reply to GenList. The general panel overrides GenList to add its
 * end-time line and title picture after the base has refilled the list. Buttons lead elsewhere
 * either through JumpTo or, for the arena, by closing and changing the main scene's state.
 */
#include "Classes/scene/activities/ActivityInfoPanels.h"

#include "Classes/scene/JsonMessageSend.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/ActivityHooks.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;

namespace {

// The JSON text of a string (quotes and control characters escaped), for
// a request that carries a key.
std::string jsonQuoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

bool ActivityInfoPanel::initPanel(const char* layout, const std::string& request, const char* replyType)
{
    // Each step returns false on failure, and ShowDialog then deletes the panel.
    if (!UIPopupLayer::init() || !initRootWidget(layout, true)) return false;
    // The list view is checked before the request goes out, so a layout without it sends nothing
    // and opens nothing.
    if (!dynamic_cast<gui::ListView*>(activityui::findQuiet(GetRootWidget(), "listitem"))) {
        CCLog("%s: the layout has no list view \"listitem\" for the description; the panel is not shown", layout);
        return false;
    }
    // Stored before the request so that OnJsonReply can tell this panel's reply from other ptypes.
    m_replyType = replyType;
    sendJsonMessage(request);
    OutClickClose();
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&ActivityInfoPanel::Onbtn_close));
    return true;
}

void ActivityInfoPanel::OnJsonReply(const std::string& ptype, const rapidjson::Document& reply)
{
    // A reply without an object "data" yields a null value; GenList then finds no "info" and
    // leaves the list empty.
    const rapidjson::Value& data = DataOf(reply);
    if (ptype == m_replyType) GenList(data);
}

void ActivityInfoPanel::GenList(const rapidjson::Value& data)
{
    auto* list = dynamic_cast<gui::ListView*>(activityui::findQuiet(GetRootWidget(), "listitem"));
    if (!list) return;
    // Cleared first, so a second reply replaces the description instead of adding to it.
    list->removeAllItems();
    if (!activityui::hasString(data, "info")) return;
    const CCSize size = list->getSize();
    // The text wraps 20 units narrower than the list; for example, a 300-wide list wraps at 280,
    // and a list 20 or narrower gives 0.
    const float wrap = size.width > 20 ? size.width - 20 : 0;
    UIStaticRichText* text =
        UIStaticRichText::createWithString(StringMember(data, "info").c_str(), static_cast<unsigned int>(wrap), 3);
    if (!text) return;
    // Centred in the list's own size.
    text->setPosition(CCPoint(size.width / 2, size.height / 2));
    list->pushBackCustomItem(text);
}

void FirstChargeActivityInfo::Show(UILayerEx* owner)
{
    ShowDialog<FirstChargeActivityInfo>(owner);
}

bool FirstChargeActivityInfo::init()
{
    if (!initPanel("activity_firstcharge.json", "{\"ptype\":\"FirstChargeActivityInfo_Ask\"}",
                   "FirstChargeActivityInfo_Result"))
        return false;
    addButtonHandler("btn_charge", static_cast<SEL_WidgetHandler>(&FirstChargeActivityInfo::Onbtn_charge));
    return true;
}

void FirstChargeActivityInfo::Onbtn_charge(gui::Widget*)
{
    // Closes this panel and opens the recharge dialog on the same owner.
    JumpTo(&ShowCharge);
}

void LoginDiamondActivityInfo::Show(UILayerEx* owner)
{
    ShowDialog<LoginDiamondActivityInfo>(owner);
}

bool LoginDiamondActivityInfo::init()
{
    if (!initPanel("activity_login.json", "{\"ptype\":\"LoginDiamondActivityInfo_Ask\"}",
                   "LoginDiamondActivityInfo_Result"))
        return false;
    addButtonHandler("btn_gift", static_cast<SEL_WidgetHandler>(&LoginDiamondActivityInfo::Onbtn_gift));
    return true;
}

void LoginDiamondActivityInfo::Onbtn_gift(gui::Widget*)
{
    JumpTo(&ShowDlgGift);
}

void ArenaActivityInfo::Show(UILayerEx* owner)
{
    ShowDialog<ArenaActivityInfo>(owner);
}

bool ArenaActivityInfo::init()
{
    if (!initPanel("activity_pk.json", "{\"ptype\":\"ArenaActivityInfo_Ask\"}", "ArenaActivityInfo_Result"))
        return false;
    addButtonHandler("btn_pk", static_cast<SEL_WidgetHandler>(&ArenaActivityInfo::Onbtn_pk));
    return true;
}

void ArenaActivityInfo::Onbtn_pk(gui::Widget*)
{
    // The panel closes first; without a main scene, only the close happens.
    close(false, false);
    if (SceneMain* scene = SceneMain::sharedSceneMain()) scene->ChangeState(MSS_ARENA);
}

void TimesActivityInfo::Show(UILayerEx* owner)
{
    ShowDialog<TimesActivityInfo>(owner);
}

bool TimesActivityInfo::init()
{
    // Has no button of its own beyond "btn_close".
    return initPanel("activity_seven.json", "{\"ptype\":\"TimesActivityInfo_Ask\"}", "TimesActivityInfo_Result");
}

void VIPPrivilegeGiftInfo::Show(UILayerEx* owner)
{
    ShowDialog<VIPPrivilegeGiftInfo>(owner);
}

bool VIPPrivilegeGiftInfo::init()
{
    if (!initPanel("activity_package.json", "{\"ptype\":\"VIPPrivilegeGiftInfo_Ask\"}",
                   "VIPPrivilegeGiftInfo_Result"))
        return false;
    // Binds the layout's button named "btn_pk" to the VIP detail jump.
    addButtonHandler("btn_pk", static_cast<SEL_WidgetHandler>(&VIPPrivilegeGiftInfo::Onbtn_pk));
    return true;
}

void VIPPrivilegeGiftInfo::Onbtn_pk(gui::Widget*)
{
    JumpTo(&ShowVipDetail);
}

void ActivityInfo_general::Show(UILayerEx* owner, std::string key)
{
    ShowDialog<ActivityInfo_general>(owner, std::move(key));
}

bool ActivityInfo_general::init(std::string key)
{
    // Stored before initPanel because the request carries the key and GenList picks the title
    // picture by it.
    m_key = std::move(key);
    // A key missing from this map keeps the layout's own title picture.
    m_titleImages = {{"ActivityGeneral_money", "jinbi.png"},           {"ActivityGeneral_exp", "jingyanduobei.png"},
                     {"ActivityGeneral_remark", "shenqi.png"},         {"ActivityGeneral_fight", "kuaisuzhandou.png"},
                     {"ActivityGeneral_drop", "diaoluofanbei.png"},   {"ActivityGeneral_mall", "shopshuaxin.png"}};
    // For the key ActivityGeneral_exp, the request is
    // {"ptype":"activity_general","asktype":"ActivityGeneral_exp"}. The reply is matched on the
    // same ptype "activity_general".
    return initPanel("activity_general.json",
                     "{\"ptype\":\"activity_general\",\"asktype\":" + jsonQuoted(m_key) + "}", "activity_general");
}

void ActivityInfo_general::GenList(const rapidjson::Value& data)
{
    // The base refills the description first; the extras below do not depend on it.
    ActivityInfoPanel::GenList(data);
    gui::Widget* root = GetRootWidget();
    // Without a string "title", the end-time label keeps whatever text it had.
    if (activityui::hasString(data, "title"))
        activityui::setText(activityui::findQuiet(root, "lab_endTime"),
                            activityui::tableText("SD_ACTIVITY_PRI", {StringMember(data, "title")}));
    auto* image = dynamic_cast<gui::ImageView*>(activityui::findQuiet(root, "img_nameTitle"));
    auto picture = m_titleImages.find(m_key);
    // The picture is loaded as a sprite-sheet frame; a missing image view or an unlisted key
    // changes nothing.
    if (image && picture != m_titleImages.end()) image->loadTexture(picture->second.c_str(), gui::UI_TEX_TYPE_PLIST);
}
