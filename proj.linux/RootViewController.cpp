#include "proj.linux/RootViewController.h"

#include "Classes/AppDelegate.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCDevice.h"
#include "engine/platform/linux/CCGLWindow.h"

namespace {

bool s_canAutoRotate = true;
int s_dirLockState = -1;
int s_requested = 0;

} // namespace

void RootViewController::setAutorotate(bool enabled)
{
    s_canAutoRotate = enabled;
    s_dirLockState = -1;
}

void RootViewController::lockScreenOrientation(int index)
{
    s_dirLockState = index;
    s_canAutoRotate = true;
    int orientation = 1; // portrait
    if (index == 1)
        orientation = 3; // landscape left
    else if (index == 3)
        orientation = 4; // landscape right
    s_requested = orientation;
    // The window stands in for the device: with one open it turns to the
    // orientation asked for, as a device answering the request would, and
    // the game hears of it as of any turn. Without a window the request is
    // only recorded.
    if (!engine::CCGLWindow::sharedGLWindow())
        return;
    willRotateToInterfaceOrientation(orientation);
    engine::CCLog("############# setOrientation %d", orientation);
}

void RootViewController::willRotateToInterfaceOrientation(int interfaceOrientation)
{
    int code = 0;
    if (interfaceOrientation == 3)
        code = 1;
    else if (interfaceOrientation == 4)
        code = 3;
    AppDelegate::OnConfigurationChanged(code);
}

void RootViewController::showURL(const char* url)
{
    engine::CCLog("showURL: %s", url ? url : "");
    engine::CCDevice::openURL(url);
}

bool RootViewController::canAutoRotate()
{
    return s_canAutoRotate;
}

int RootViewController::dirLockState()
{
    return s_dirLockState;
}

int RootViewController::requestedDeviceOrientation()
{
    return s_requested;
}

void RootViewController::reset()
{
    s_canAutoRotate = true;
    s_dirLockState = -1;
    s_requested = 0;
}
