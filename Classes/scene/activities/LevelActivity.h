#pragma once

// The level reward activity ("activity_level.json", key "LevelActivity"):
// one row per level tier with up to three awards (gold, crystals, then the
// items and the equipment of its comma-separated lists) and a claim button
// that works while the tier is reached and unclaimed and the event runs.
// The server answers a claim with a fresh list.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/scene/activities/ActivityDialog.h"
#include "Classes/scene/activities/ActivityRows.h"

class LevelActivity : public ActivityDialog {
public:
    static void Show(UILayerEx* owner);
    bool init() override;

    // Rebuilds every row from a list reply ("lv_act").
    void GenList(const rapidjson::Value& data);
    void Onbtn_receive(engine::CCObject* sender, engine::gui::TouchEventType type);
    // Shows the event's explanation.
    void Onbtn_explain(engine::gui::Widget* button);

    // The numbers of a comma-separated list, appended to out: every piece,
    // the last and empty ones included, read as atoi does (an empty piece
    // gives 0); an empty text adds nothing.
    static void GenItemList(const std::string& text, std::vector<uint32_t>& out);

protected:
    void OnJsonReply(const std::string& ptype, const rapidjson::Document& reply) override;

private:
    friend class ActivityDialog;
    LevelActivity() = default;

    int m_explanation = 0;
};
