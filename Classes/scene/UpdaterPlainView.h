#pragma once

// The updater's dialog drawn with plain engine nodes: a dark panel, a
// system-font label for the status text (colour tags are dropped) and a bar
// made of two colour layers. It stands in until the dialog can load its
// layout with the rich text and the loading-bar widget.
#include <string>

#include "Classes/scene/PopupGameUpdater.h"

namespace engine {
class CCLabelTTF;
class CCLayerColor;
class CCNode;
} // namespace engine

class UpdaterPlainView : public UpdaterView {
public:
    // Builds its nodes as children of the dialog (not retained: the dialog
    // owns this view).
    explicit UpdaterPlainView(engine::CCNode* dialog);

    void setStatusText(const std::string& text) override;
    void setPercent(int percent) override;
    void showLoadingBackground() override;
    void raiseForQuestion(bool raised) override;
    void close() override;

    // The status text as shown, without colour tags (tests).
    static std::string plainText(const std::string& text);

    engine::CCNode* root() const { return m_root; }
    engine::CCLabelTTF* label() const { return m_label; }
    engine::CCLayerColor* barFill() const { return m_fill; }
    engine::CCLayerColor* barBackground() const { return m_track; }

private:
    engine::CCNode* m_dialog;
    engine::CCLayerColor* m_root = nullptr;
    engine::CCLabelTTF* m_label = nullptr;
    engine::CCLayerColor* m_track = nullptr;
    engine::CCLayerColor* m_fill = nullptr;
    float m_rootY = 0;
    int m_percent = -1;
};
