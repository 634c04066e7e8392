/*
 * Fills the activity list popup from the server's "actlist" reply. init sends the request, and
 * OnJsonReply routes the reply to GenList, which empties the list and clones one row per valid
 * item from "activity_list.json". Each row carries its activity key as its widget name and its
 * item index as its tag. A tap hands that name to OpenByKey, which tries the client's own activity
 * dialogs first and then a Lua global. m_background is the only state: it cycles the row
 * backgrounds, is reset in init but not per reply, so a later reply continues the cycle.
 */
#include "Classes/scene/activities/DlgActivityList.h"

#include "Classes/scene/JsonMessageSend.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"

using namespace engine;

const char* const DlgActivityList::kBackgrounds[3] = {"imgs/img_hd_frame01.jpg", "imgs/img_hd_frame02.jpg",
                                                      "imgs/img_hd_frame03.jpg"};

void DlgActivityList::Show(UILayerEx* owner)
{
    ShowDialog<DlgActivityList>(owner);
}

bool DlgActivityList::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("activitylist.json", true)) return false;
    // The background cycle starts at the first picture for each new dialog.
    m_background = 0;
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgActivityList::Onbtn_close));
    // The list stays empty until the reply arrives; rows are built only in GenList.
    sendJsonMessage("{\"ptype\":\"actlist\"}");
    OutClickClose();
    return true;
}

void DlgActivityList::onClose()
{
    // The rows are removed when the dialog closes, as well as at the start of each GenList.
    EmptyList(dynamic_cast<gui::ListView*>(gui::UIHelper::seekWidgetByName(GetRootWidget(), "listitem")));
}

void DlgActivityList::OnJsonReply(const std::string& ptype, const rapidjson::Document& reply)
{
    if (ptype == "actlist") GenList(reply);
}

void DlgActivityList::GenList(const rapidjson::Document& reply)
{
    // When "data" is missing, lookups read from this empty static value instead of dereferencing a
    // null pointer.
    static const rapidjson::Value kNone;
    const rapidjson::Value* found = Member(reply, "data");
    const rapidjson::Value& data = found ? *found : kNone;
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("listitem").get());
    if (!list) {
        CCLog("DlgActivityList: the layout has no list view \"listitem\"; no activities are shown");
        return;
    }
    // The list is emptied before the checks below, so an empty or malformed reply clears earlier
    // rows rather than leaving them.
    EmptyList(list);
    const rapidjson::Value* items = Member(data, "items");
    if (!items || !items->IsArray() || items->Empty()) return;
    gui::Widget* rowTemplate = FuncAssemble::singleton()->LoadWidgetFromJsonFile("activity_list.json");
    if (!rowTemplate) {
        CCLog("DlgActivityList: the row layout \"activity_list.json\" cannot be loaded; no activities are shown");
        return;
    }
    bool skipped = false;
    for (rapidjson::SizeType i = 0; i < items->Size(); ++i) {
        const rapidjson::Value& entry = (*items)[i];
        const rapidjson::Value* name = Member(entry, "Name");
        const rapidjson::Value* key = Member(entry, "Key");
        // Items lacking a string Name or Key are dropped, but the loop index still advances, so
        // row tags can have gaps (for example 0, 2, 3).
        if (!name || !name->IsString() || !key || !key->IsString()) {
            skipped = true;
            continue;
        }
        gui::Widget* row = rowTemplate->clone();
        if (!row) continue;
        row->setTag(static_cast<int>(i));
        // The key is stored as the row's name; Onbtn_click reads it back to choose which activity
        // opens.
        row->setName(key->GetString());
        const CCPoint captionAt(kCaptionX, kCaptionY);
        UIStaticRichText* caption =
            dynamic_cast<UIStaticRichText*>(gui::UIHelper::seekWidgetByName(row, "sr_item_name"));
        // The layout's own rich-text caption is reused when it exists. Otherwise a new caption is
        // created and added with z-order 999 and kCaptionTag, at the same centred position.
        if (caption) {
            caption->setAnchorPoint(CCPoint(0.5f, 0.5f));
            caption->setPosition(captionAt);
            caption->setText(name->GetString());
        } else if ((caption = UIStaticRichText::createWithString(name->GetString(), 0, 0))) {
            caption->setAnchorPoint(CCPoint(0.5f, 0.5f));
            caption->setPosition(captionAt);
            row->addChild(caption, 999, kCaptionTag);
        }
        // Each row takes the next picture in the cycle, in row order.
        SetBackground(dynamic_cast<gui::ImageView*>(gui::UIHelper::seekWidgetByName(row, "img_bg")));
        FuncAssemble::singleton()->RegTouchEvent(row, this,
                                                 static_cast<FuncAssemble::SEL_Touch>(&DlgActivityList::Onbtn_click));
        list->pushBackCustomItem(row);
    }
    if (skipped) CCLog("DlgActivityList: activities without a text \"Name\" and \"Key\" were left out");
}

void DlgActivityList::SetBackground(gui::ImageView* image)
{
    if (!image) return;
    image->loadTexture(kBackgrounds[m_background]);
    // The index steps 0, 1, 2 and back to 0. A null image returns before this line, so it does not
    // use up a picture.
    m_background = m_background >= 2 ? 0 : m_background + 1;
}

void DlgActivityList::Onbtn_click(CCObject* sender, gui::TouchEventType event)
{
    // Only a finished touch opens an activity; the began, moved and cancelled events are ignored.
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* row = dynamic_cast<gui::Widget*>(sender);
    if (!row) return;
    OpenByKey(row->getName());
}

void DlgActivityList::OpenByKey(const std::string& key)
{
    // openActivity's result decides the path: when it reports success, the script is not called.
    if (openActivity(key, LayerRoot::sharedLayerRoot())) return;
    // Scripts may know activities the client has no dialog for; without a
    // function "ShowActivity" the script engine logs the failed call.
    CCLuaStack* stack = CCLuaEngine::defaultEngine()->getLuaStack();
    // The key is pushed as the single argument; executeFunction(1) calls ShowActivity(key), and
    // clean resets the stack afterwards.
    stack->pushGlobal("ShowActivity");
    stack->pushString(key.c_str(), static_cast<int>(key.size()));
    stack->executeFunction(1);
    stack->clean();
}
