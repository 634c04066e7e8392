#pragma once

namespace engine {

class CCDevice {
public:
    // Screen density in dots per inch: the screen's scale factor times the
    // device class's base density, computed on the first call and kept.
    static int getDPI();
};

} // namespace engine
