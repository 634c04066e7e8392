#pragma once

// The mail box: the dialog in which the player reads the mails the server
// keeps for the character, takes their attachments (gold, crystals, honour,
// credit points, one kind of item) and deletes mails without attachments.
// The client keeps no mail store: the rows of an open box are the only copy
// of the list, which the server sends as the JSON notice "jsonmail".
//
// Each row is a clone of the row layout "mail-item" and carries the mail's
// id as its tag, as does its reward or delete button. A mail with an
// attachment cannot be deleted: taking the attachment removes it.
//
// Main thread only.
#include <rapidjson/document.h>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class DlgMailBox : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    // Opens an empty box on the parent and asks the server for the list.
    static void Show(UILayerEx* parent);
    // Opens a box showing the list, without asking the server.
    static void Show(UILayerEx* parent, const rapidjson::Value& list);

    bool init() override;
    bool init(const rapidjson::Value& list);
    void onEnter() override;
    void onExit() override;
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;

    // Replaces every row by the mails of the list, in its order. A value
    // that is not an array, and elements that are not objects, give no rows
    // (logged once).
    void OnRecvMsgMailList(const rapidjson::Value& list);
    // Removes the first row of that mail; nothing when there is none.
    void DeleteMailWidget(unsigned int mailId);

    void OnClickAward(engine::CCObject* button, engine::gui::TouchEventType event);
    void OnClickDel(engine::CCObject* button, engine::gui::TouchEventType event);
    void OnRecvMsgFetchAttachment(MsgData& msg);
    void OnRecvMsgDeleteMail(MsgData& msg);
    void Onbtn_close(engine::gui::Widget* widget);

    // The text a mail's row shows: the mail's own text whole, then the
    // reward lines that fit within 1023 characters in all (a line that
    // would not fit is left out whole). Exposed for its tests.
    static std::string RowMarkup(const rapidjson::Value& mail);

private:
    bool initCommon();
    engine::gui::Widget* buildRow(engine::gui::Widget* rowTemplate, const rapidjson::Value& mail);
};
