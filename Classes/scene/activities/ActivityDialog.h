#pragma once

// What every activity dialog shares: a popup on its owner's chain that
// talks to the server over the JSON side channel (requests are C2S_JsonMsg
// texts, replies S2C_JsonMsg objects whose "ptype" names the operation).
//
//   * Show: construct, init (layout, buttons, first request), open modally
//     on the owner; a failed init deletes the dialog and nothing shows.
//   * Replies are received from onEnter to onExit (id 99, appended after
//     earlier handlers, never marked handled); each is parsed once and
//     handed to OnJsonReply with its "ptype". A text that is not a JSON
//     object with a string "ptype" is ignored.
//   * A jump button closes this dialog and opens another on the same owner.
//
// The key registry below decides which dialog an activity key opens: the
// activity list and the HUD's login notice both go through it. A dialog
// makes itself reachable by a line in registerActivityDialogs()
// (ActivityDialog.cpp), or at run time with registerActivity.
//
// Main thread only.
#include <functional>
#include <string>

#include <rapidjson/document.h>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

namespace engine::gui {
class ListView;
}

class ActivityDialog : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    ~ActivityDialog() override = default;

    void onEnter() override;
    void onExit() override;
    void onShow() override {}

    // The id 99 handler: parses the text and calls OnJsonReply.
    void OnRecvMsgJsonMsg(MsgData& msg);
    // One reply; the dialog ignores the ptypes it does not own.
    virtual void OnJsonReply(const std::string& ptype, const rapidjson::Document& reply) = 0;

    // Closes the dialog with its fade-out.
    void Onbtn_close(engine::gui::Widget* button);

    // Removes a list view's items from the last (a null list is ignored).
    static void EmptyList(engine::gui::ListView* list);

    // Members of a reply object read with defaults: a missing member or one
    // of another JSON type gives the default. Integers are clamped to the
    // range of int.
    static const rapidjson::Value* Member(const rapidjson::Value& object, const char* name);
    static int IntMember(const rapidjson::Value& object, const char* name, int fallback = 0);
    static bool BoolMember(const rapidjson::Value& object, const char* name, bool fallback = false);
    static std::string StringMember(const rapidjson::Value& object, const char* name);

protected:
    ActivityDialog() = default;

    // The reply's object "data", or a null value when it has none.
    static const rapidjson::Value& DataOf(const rapidjson::Value& reply);

    // Creates a D, runs init with the arguments and opens it on the owner
    // (or deletes it).
    template <class D, class... A>
    static D* ShowDialog(UILayerEx* owner, A&&... args)
    {
        D* dialog = new D();
        if (!dialog->init(static_cast<A&&>(args)...)) {
            delete dialog;
            return nullptr;
        }
        dialog->doModle(owner);
        dialog->release();
        return dialog;
    }

    // Closes this dialog and opens another with the owner it was opened on.
    void JumpTo(const std::function<void(UILayerEx*)>& show);
};

// ---- Activity keys ---------------------------------------------------------------

typedef std::function<void(UILayerEx* owner)> ActivityOpener;

// Sets the dialog a key opens (replacing an earlier one).
void registerActivity(const std::string& key, ActivityOpener opener);
// Opens the dialog of the key over the owner; false (nothing opened) when
// no dialog is registered for the key.
bool openActivity(const std::string& key, UILayerEx* owner);
// Whether a dialog is registered for the key.
bool hasActivity(const std::string& key);
// Forgets every registration (the built-in ones come back on the next use).
void resetActivityRegistry();
