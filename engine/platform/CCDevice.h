#pragma once

#include <string>

namespace engine {

class CCDevice {
public:
    // Screen density in dots per inch: the screen's scale factor times the
    // device class's base density, computed on the first call and kept.
    static int getDPI();
    // Opens the address in the desktop's browser when there is a display to
    // show it on; otherwise (or when that fails) only logs it. True when
    // the browser was asked. Only http and https addresses are opened;
    // any other is refused with a log line.
    static bool openURL(const char* url);
    // The text on the desktop's clipboard; empty when it holds none (or
    // there is no video to reach it through).
    static std::string getClipboardText();
};

} // namespace engine
