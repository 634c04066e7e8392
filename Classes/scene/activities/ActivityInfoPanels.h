#pragma once

// The activities whose dialog only shows the server's description: one
// block of rich text in "listitem", asked for once when the panel opens,
// with at most one button that leads elsewhere. Five fixed panels, and the
// general panel that serves the bonus events whose keys begin
// "ActivityGeneral_" and adds an end-time line and a title picture chosen
// by the key. A panel whose layout lacks "listitem" does not open.
//
// Main thread only.
#include <map>
#include <string>

#include "Classes/scene/activities/ActivityDialog.h"
#include "Classes/scene/activities/ActivityRows.h"

// What every panel does; the subclasses give the layout, the request and
// the reply's ptype, and bind their own button.
class ActivityInfoPanel : public ActivityDialog {
public:
    // Shows a reply: the description replaces the list's content.
    virtual void GenList(const rapidjson::Value& data);

protected:
    // Popup base, layout (a clone), "listitem" check, the request, the
    // outside-tap close and "btn_close"; false when any step fails.
    bool initPanel(const char* layout, const std::string& request, const char* replyType);
    void OnJsonReply(const std::string& ptype, const rapidjson::Document& reply) override;

private:
    std::string m_replyType;
};

class FirstChargeActivityInfo : public ActivityInfoPanel {
public:
    static void Show(UILayerEx* owner);
    bool init() override;
    // Jumps to the recharge dialog.
    void Onbtn_charge(engine::gui::Widget* button);

private:
    friend class ActivityDialog;
    FirstChargeActivityInfo() = default;
};

class LoginDiamondActivityInfo : public ActivityInfoPanel {
public:
    static void Show(UILayerEx* owner);
    bool init() override;
    // Jumps to the gift dialog.
    void Onbtn_gift(engine::gui::Widget* button);

private:
    friend class ActivityDialog;
    LoginDiamondActivityInfo() = default;
};

class ArenaActivityInfo : public ActivityInfoPanel {
public:
    static void Show(UILayerEx* owner);
    bool init() override;
    // Closes the panel and shows the arena screen.
    void Onbtn_pk(engine::gui::Widget* button);

private:
    friend class ActivityDialog;
    ArenaActivityInfo() = default;
};

class TimesActivityInfo : public ActivityInfoPanel {
public:
    static void Show(UILayerEx* owner);
    bool init() override;

private:
    friend class ActivityDialog;
    TimesActivityInfo() = default;
};

class VIPPrivilegeGiftInfo : public ActivityInfoPanel {
public:
    static void Show(UILayerEx* owner);
    bool init() override;
    // Jumps to the VIP detail dialog.
    void Onbtn_pk(engine::gui::Widget* button);

private:
    friend class ActivityDialog;
    VIPPrivilegeGiftInfo() = default;
};

class ActivityInfo_general : public ActivityInfoPanel {
public:
    // Opens the panel of the activity key over the owner.
    static void Show(UILayerEx* owner, std::string key);
    bool init(std::string key);
    // Adds the end-time line and the key's title picture to the base's.
    void GenList(const rapidjson::Value& data) override;

    const std::string& key() const { return m_key; }

private:
    friend class ActivityDialog;
    ActivityInfo_general() = default;
    using ActivityInfoPanel::init;

    std::string m_key;
    std::map<std::string, std::string> m_titleImages;
};
