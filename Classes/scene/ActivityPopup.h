#pragma once

// What the activity dialogs built on the JSON side channel share: opening
// over an owner (a failed init deletes the dialog), the id-99 handler that
// lives from onEnter to onExit and hands each reply's "ptype" with its
// "data" to the dialog, closing, and the jump that closes the dialog
// before another opens on the same owner. Every open dialog sees every
// reply and picks the ones it owns; none marks a message handled.
//
// Beside it, the small pieces those dialogs use: reading reply members with
// a fallback for absent or mistyped values, string-table texts filled
// through the safe formatter, label texts and request sending.
//
// Main thread only.
#include <initializer_list>
#include <string>

#include <rapidjson/document.h>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "Classes/utility/TextFormat.h"

class ActivityPopup : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    // Runs init on a newly made dialog; opens it over the owner when init
    // succeeds, deletes it otherwise.
    template <class D, class... A>
    static void Open(D* dialog, UILayerEx* owner, A&&... args)
    {
        if (!dialog->init(static_cast<A&&>(args)...)) {
            delete dialog;
            return;
        }
        dialog->doModle(owner);
        dialog->release();
    }

    void onEnter() override;
    void onExit() override;
    void onShow() override {}
    void onClose() override {}

    // The id-99 handler: parses the text and hands its "ptype" and "data"
    // (a null value when absent) to OnActivityReply. Texts that are not a
    // JSON object with a text "ptype" are not this dialog's business (the
    // scene's own handler reports them).
    void OnRecvMsgJsonMsg(MsgData& msg);
    void Onbtn_close(engine::gui::Widget* button);

protected:
    // A reply: the dialog looks at the ptypes it owns and ignores the rest.
    virtual void OnActivityReply(const std::string& ptype, const rapidjson::Value& data) = 0;
    // Closes this dialog, then opens another on the same owner.
    void JumpTo(void (*show)(UILayerEx* owner));
};

namespace activityui {

// Members of a reply's "data" (an object; anything else reads as empty),
// with the fallback for an absent or mistyped member. Integers are held to
// the 32-bit range.
int jsonInt(const rapidjson::Value& object, const char* name, int fallback = 0);
bool jsonBool(const rapidjson::Value& object, const char* name);
std::string jsonString(const rapidjson::Value& object, const char* name);
// Whether the object holds a text member of that name.
bool hasString(const rapidjson::Value& object, const char* name);
// The array member, or null.
const rapidjson::Value* jsonArray(const rapidjson::Value& object, const char* name);

// The string-table text of the key filled with the arguments by the safe
// formatter: a text asking for more or other values shows blanks.
std::string tableText(const char* key, std::initializer_list<FmtArg> args = {});

// Sends the text as a C2S_JsonMsg.
void sendJson(const std::string& text);

// Sets the text of a label, a bitmap-font label or a rich-text widget;
// anything else, or null, is left alone.
void setText(engine::gui::Widget* widget, const std::string& text);

// The widget at the path under the root, without the loader's log line
// (for widgets a layout may lack); null for a null root.
engine::gui::Widget* findQuiet(engine::gui::Widget* root, const char* path);

} // namespace activityui
