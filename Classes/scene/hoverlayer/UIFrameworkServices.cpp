/*
 * Fills the function slots of the network services and the game data services with lambdas that
 * call the message boxes, the widget classes, animation creation and UICFunCounter, so those
 * modules reach the UI only through these slots. Each call to InstallUIFrameworkServices assigns
 * every slot it touches anew. The retry box hands its two functions to a RetryBoxTarget, which the
 * message box calls back by selector when a button is pressed.
 */
#include "Classes/scene/hoverlayer/UIFrameworkServices.h"

#include <functional>
#include <utility>

#include "Classes/CPSprite.h"
#include "Classes/GameDataServices.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/network/NetServices.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/UICFunCounter.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"

using namespace engine;

namespace {

// The target of a retry box: runs the function that belongs to the button.
class RetryBoxTarget : public CCObject {
public:
    // Either function may be empty; the matching button then does nothing.
    RetryBoxTarget(std::function<void()> sure, std::function<void()> cancel)
        : m_sure(std::move(sure)), m_cancel(std::move(cancel))
    {
    }
    void onSure()
    {
        if (m_sure) m_sure();
    }
    void onCancel()
    {
        if (m_cancel) m_cancel();
    }

private:
    std::function<void()> m_sure, m_cancel;
};

} // namespace

void InstallUIFrameworkServices()
{
    NetServices& net = netServices();
    net.showMessage = [](const std::string& text) { ShowMessage(text.c_str()); };
    net.showRetryBox = [](const std::string& text, std::function<void()> sure, std::function<void()> cancel) {
        // Autoreleased right away: the target outlives this frame only if the message box takes
        // its own reference to it.
        RetryBoxTarget* target = new RetryBoxTarget(std::move(sure), std::move(cancel));
        target->autorelease();
        // onSure goes with the OK button and onCancel with the cancel button of the MBT_OKCANCEL
        // box.
        ShowMessage(text.c_str(), target, static_cast<SEL_CallFunc>(&RetryBoxTarget::onSure), MBT_OKCANCEL,
                    static_cast<SEL_CallFunc>(&RetryBoxTarget::onCancel));
    };

    GameDataServices& data = gameDataServices();
    data.showMessage = [](const char* title, const char* text, CCObject* target) {
        // With both selectors null the box has a single OK button and calls nothing back on the
        // target.
        ShowMessage(title, text, target, static_cast<SEL_CallFunc>(nullptr), MBT_OK,
                    static_cast<SEL_CallFunc>(nullptr));
    };
    data.widgetName = [](CCNode* node) -> std::string {
        // A node that is no gui::Widget gets an empty name here, and kind -1 below.
        gui::Widget* widget = dynamic_cast<gui::Widget*>(node);
        return widget ? widget->getName() : "";
    };
    data.widgetType = [](CCNode* node) {
        gui::Widget* widget = dynamic_cast<gui::Widget*>(node);
        return widget ? widget->getWidgetType() : -1;
    };
    // True for gui::Button and any class derived from it, since the test is a dynamic_cast.
    data.isButton = [](CCNode* node) { return dynamic_cast<gui::Button*>(node) != nullptr; };
    data.seekWidgetByName = [](CCNode* root, const char* name) -> CCNode* {
        // A root that is no widget is passed on as a null widget.
        return UIHelperOverlayer::seekWidgetByName(dynamic_cast<gui::Widget*>(root), name).get();
    };
    data.createAnimation = [](const char* framePattern, const char* sheet, float delay, int frames) -> CCNode* {
        return CreateAnimation(framePattern, sheet, delay, frames);
    };
    data.updateCount = [](int type, int value) { UICFunCounter::UpdateCount(type, value); };
    data.getCount = [](int type) { return UICFunCounter::GetCount(type); };
}
