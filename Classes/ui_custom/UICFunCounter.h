#pragma once

// A badge that shows a count, for instance of new mails on a button. Badges
// sit in a registry indexed by counter type, so that data code can set a
// count without knowing the screens. The badge shows its count in a
// character-map label and hides itself while the count is 0.
//
// Main thread only.
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace engine {
namespace gui {
class LabelAtlas;
}
}

// The kinds of counters, 0 to kFunCounterTypeCount - 1.
typedef int CFunCounterType;
const int kFunCounterTypeCount = 105;

class UICFunCounter : public engine::gui::Widget {
public:
    UICFunCounter();
    // A registered badge leaves the registry when it is destroyed.
    ~UICFunCounter() override;

    // A new autoreleased badge showing its count in the label, which becomes
    // its child (a label that already has a parent stays where it is); the
    // badge starts hidden with a count of 0. Null when the widget fails to
    // initialise.
    static UICFunCounter* create(engine::gui::LabelAtlas* digits);

    // Shows the count: hidden at 0 (negative counts are 0), otherwise
    // visible with the count in decimal.
    void UpdateCount(int count);
    int getCount() const { return m_count; }
    engine::gui::LabelAtlas* getDigits() const { return m_digits; }

    // The registry. Register puts the badge in the type's slot (null empties
    // it); a type out of range is logged and ignored.
    static void Register(CFunCounterType type, UICFunCounter* badge);
    static void UpdateCount(CFunCounterType type, int count);
    // 0 when the type has no badge.
    static int GetCount(CFunCounterType type);
    // Reloads the textures of every registered badge and its subtree.
    static void RestoreAll();

private:
    engine::gui::LabelAtlas* m_digits = nullptr; // retained
    int m_count = 0;
};
