/*
 * Draws the updater's status with plain engine nodes. The constructor puts a panel on the dialog
 * holding the label and a hidden progress track with a zero-width fill. The UpdaterView calls then
 * update these nodes: showLoadingBackground reveals the track, setPercent widens the fill,
 * raiseForQuestion slides the panel and close takes the dialog off its parent.
 */
#include "Classes/scene/UpdaterPlainView.h"

#include "engine/actions/CCActionTransform.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"

using namespace engine;

namespace {
const float kPanelWidth = 440;
const float kPanelHeight = 260;
const float kBarWidth = 386;
const float kBarHeight = 18;
} // namespace

UpdaterPlainView::UpdaterPlainView(CCNode* dialog) : m_dialog(dialog)
{
    // Centred on the 960 x 640 design area; the text sits at (320, 540)
    // of a 640-wide dialog, that is near the panel's top.
    m_root = CCLayerColor::create(ccc4(20, 24, 32, 220), kPanelWidth, kPanelHeight);
    // With a 260-high panel, the resting y is 190 and x is 260.
    m_rootY = (640 - kPanelHeight) / 2;
    m_root->setPosition(CCPoint((960 - kPanelWidth) / 2, m_rootY));
    dialog->addChild(m_root);

    m_label = CCLabelTTF::create("", "simhei", 25, CCSize(kBarWidth, 160), kCCTextAlignmentCenter);
    m_label->setPosition(CCPoint(kPanelWidth / 2, kPanelHeight - 90));
    m_root->addChild(m_label, 10);

    m_track = CCLayerColor::create(ccc4(70, 70, 70, 255), kBarWidth, kBarHeight);
    m_track->setPosition(CCPoint((kPanelWidth - kBarWidth) / 2, 30));
    m_track->setVisible(false);
    m_root->addChild(m_track);
    m_fill = CCLayerColor::create(ccc4(90, 200, 90, 255), 0, kBarHeight);
    m_track->addChild(m_fill);
}

std::string UpdaterPlainView::plainText(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Each "<c=" up to the next ">" is dropped, so "<c=1>Hi" becomes "Hi"; a "<c=" with no
        // later ">" stays as text.
        if (text.compare(i, 3, "<c=") == 0) {
            const size_t end = text.find('>', i);
            if (end != std::string::npos) {
                i = end;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

void UpdaterPlainView::setStatusText(const std::string& text)
{
    m_label->setString(plainText(text).c_str());
}

void UpdaterPlainView::setPercent(int percent)
{
    // m_percent starts at -1, so the first call always sizes the fill; 50 gives a width of 193.
    if (percent == m_percent) return;
    m_percent = percent;
    m_fill->setContentSize(CCSize(kBarWidth * percent / 100.0f, kBarHeight));
}

void UpdaterPlainView::showLoadingBackground()
{
    m_track->setVisible(true);
}

void UpdaterPlainView::raiseForQuestion(bool raised)
{
    // Stopping the running move first lets a new call take over; raised puts the panel at y 370.
    m_root->stopAllActions();
    const float y = m_rootY + (raised ? 180 : 0);
    m_root->runAction(CCMoveTo::create(0.5f, CCPoint(m_root->getPositionX(), y)));
}

void UpdaterPlainView::close()
{
    // The dialog may be in the middle of one of its own calls: it goes away
    // with the frame's autorelease pool, not here.
    m_dialog->retain();
    m_dialog->autorelease();
    m_dialog->unscheduleUpdate();
    m_dialog->removeFromParentAndCleanup(true);
}
