#pragma once

// The interface of objects that receive the back and menu keys from the
// keypad dispatcher. Both operations do nothing by default. A delegate is
// also a CCObject: its registration keeps it alive.

namespace engine {

class CCKeypadDelegate {
public:
    virtual ~CCKeypadDelegate() {}

    // The back key (Escape on a desktop).
    virtual void keyBackClicked() {}
    // The menu key (F1 on a desktop).
    virtual void keyMenuClicked() {}
};

} // namespace engine
