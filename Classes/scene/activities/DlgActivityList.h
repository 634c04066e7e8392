#pragma once

// The event centre ("activitylist.json"): asks the server which activities
// are running ({"ptype":"actlist"}), shows one row per activity (row layout
// "activity_list.json", captions as rich text, backgrounds cycling through
// three pictures) and opens an activity's dialog when its row is tapped,
// over the HUD. A key that no dialog of the client answers goes to the
// script global ShowActivity(key).
//
// Main thread only.
#include "Classes/scene/activities/ActivityDialog.h"

namespace engine::gui {
class ImageView;
}

class DlgActivityList : public ActivityDialog {
public:
    // Row captions are placed here, centred.
    static constexpr float kCaptionX = 278, kCaptionY = 75;
    static constexpr int kCaptionTag = 9527;
    static const char* const kBackgrounds[3];

    static void Show(UILayerEx* owner);
    bool init() override;
    void onClose() override;
    void OnJsonReply(const std::string& ptype, const rapidjson::Document& reply) override;

    // Rebuilds the rows from an "actlist" reply.
    void GenList(const rapidjson::Document& reply);
    // Gives a row its background from the cycle.
    void SetBackground(engine::gui::ImageView* image);
    // A row's touch: opens the activity of the row's key on touch end.
    void Onbtn_click(engine::CCObject* sender, engine::gui::TouchEventType event);

    // Opens the dialog of an activity key over the HUD, or hands the key to
    // the script global ShowActivity when the client has no dialog for it.
    static void OpenByKey(const std::string& key);

private:
    friend class ActivityDialog;
    DlgActivityList() = default;

    int m_background = 0;
};
