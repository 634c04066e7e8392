#pragma once

// The root view's orientation control and the in-app web page. The view
// never rotates by itself; the launch orientation stays until an
// orientation lock turns the window. The web page opens in the desktop's
// browser.

class RootViewController {
public:
    // Stores the flag and forgets any orientation lock.
    static void setAutorotate(bool enabled);
    // Stores the index and asks for the orientation it names: 1 and 3
    // landscape, anything else portrait. With a window open the window turns
    // to it (the game hears it as a device turn); without one the request
    // is only recorded.
    static void lockScreenOrientation(int index);
    // The device turned to an interface orientation (1 portrait, 2 portrait
    // upside down, 3 landscape right, 4 landscape left): the game hears its
    // orientation code.
    static void willRotateToInterfaceOrientation(int interfaceOrientation);
    static void showURL(const char* url);

    static bool canAutoRotate();
    static int dirLockState();
    // The device orientation the last lock asked for (1 portrait, 3 and 4
    // landscape), 0 before any.
    static int requestedDeviceOrientation();
    static void reset();
};
