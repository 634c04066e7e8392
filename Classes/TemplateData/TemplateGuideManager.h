#pragma once

// The tutorial guides of "guide.txt". A guide of type 1 shows its text once,
// the first time a strong enough player clicks the button it is named
// after. A guide of type 2 leads through a sequence of buttons inside one
// panel with a pointing hand. Shown messages and done steps are remembered
// in the user defaults; a guide's state (needact) lives only in memory.
#include <map>
#include <string>
#include <vector>

#include "Classes/utility/TFReader.h"
#include "engine/base/CCGeometry.h"

namespace engine {
class CCNode;
}

struct TemplateGuideData {
    unsigned int index = 0;  // row position in the file, from 1
    unsigned int type = 0;   // 1 one-time message, 2 step sequence
    unsigned int level = 0;
    unsigned int fight = 0;
    unsigned int needact = 0;  // 0 steps marked when shown, 1 finished, 2 active
    TFReader::const_ref_string nextactname;
    unsigned int bora = 0;  // 0 react before the button's handler, 1 after
    TFReader::const_ref_string name;
    TFReader::const_ref_string describe;
    std::vector<engine::CCPoint> positions;
    std::vector<std::string> buttons;
};

class TemplateGuideManager {
public:
    // The tag of the hand node added to a guided button.
    static constexpr int kHandTag = -9875;

    bool LoadFromFile(const char* path);

    const TemplateGuideData* GetGuideData(const char* name) const;
    bool IsAtcitveGuide(const char* name, unsigned int state) const;
    // Sets the guide's state; finishing it (1) activates its next guide.
    // False for an unknown guide or one already in that state.
    bool AtciveGuide(const char* name, unsigned int state);
    int GetBtnTag(const char* button) const;
    // The button of the step after button in the guide; "" when none.
    std::string GetBtnStep(const char* guide, const char* button) const;
    // Whether button is the guide's pending step.
    bool IsBtnStep(const char* guide, const char* button) const;
    void SetBtnStep(const std::string& guide, const std::string& button);

    // Puts the hand on the guide's step button (the widget given).
    void OnGuideShow(const char* guide, engine::CCNode* button);
    // A widget whose touch handler was registered.
    void OnCreate(engine::CCNode* widget);
    // A click on a widget named name, before (when 0) or after (1) its own
    // handler: a type-1 guide of that name shows its message once.
    void OnGuideClicked(const char* name, engine::CCNode* target, unsigned int when);
    // A click on a guided button: the hand moves to the next step.
    void OnGuideClickedChange(engine::CCNode* widget, unsigned int when);

    // The user-default key of a step.
    static std::string StepKey(const std::string& guide, const std::string& button);

private:
    TemplateGuideData* find(const char* name);
    bool stepDone(const std::string& guide, const std::string& button) const;

    std::map<std::string, TemplateGuideData> m_guides;
    std::map<std::string, std::string> m_buttonGuides;
    std::map<std::string, int> m_buttonTags;
};
