#pragma once

// An invisible touch area laid over an inline image of a rich text. It
// carries a command "key=value"; a tap runs it. The one key acted on is
// "voiceid", which plays that chat voice message.
//
// The creator sets the content size (the area), the touch priority, one by
// one touch mode, touch enabled, and the command. Main thread only.
#include <string>

#include "engine/layers_scenes_transitions_nodes/CCLayer.h"

class CCTouchImg : public engine::CCLayer {
public:
    CCTouchImg();
    ~CCTouchImg() override;

    // A new autoreleased area; null when the layer fails to initialise.
    static CCTouchImg* create();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // Claims the touch when it lies inside the area (edges included), unless
    // the area or an ancestor is hidden or a disabled widget.
    bool ccTouchBegan(engine::CCTouch* touch, engine::CCEvent* event) override;
    // Runs the command, wherever the touch ended.
    void ccTouchEnded(engine::CCTouch* touch, engine::CCEvent* event) override;

    void setCommand(const std::string& command) { m_command = command; }
    const std::string& getCommand() const { return m_command; }

private:
    std::string m_command;
};
