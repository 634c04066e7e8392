/*
 * Builds the two login-time dialogs. PopupCheckUpdate shows "checking" text and asks for the
 * version through the global CheckVersion. Its buttons stay greyed out until CheckVersionFailed
 * switches it to the failed state, where retry restarts the request and give-up shows the exit
 * view. PopupApkDownloader offers two links, the platform's package URL and a given address, each
 * opened with showUrl. Both Show functions create the dialog with new, delete it if init fails,
 * and otherwise call doModle and then drop their own reference with release().
 */
#include "Classes/scene/login/PopupCheckUpdate.h"

#include <cstdio>

#include "Classes/TemplateData.h"
#include "Classes/scene/login/SceneLogin.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/ui_custom/UISRTButton.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/platform/CCFileUtils.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "proj.linux/PlatformBridge.h"

using engine::CCPoint;
using engine::CCSize;
using engine::gui::Widget;

namespace {

// The panel is centred on the dialog's origin by its middle anchor at (0, 0).
engine::gui::Layout* makePanel(UILayerEx::UIPopupLayer* dialog, float width, float height)
{
    engine::gui::Layout* panel = engine::gui::Layout::create();
    panel->setSize(CCSize(width, height));
    panel->setAnchorPoint(CCPoint(0.5f, 0.5f));
    panel->setPosition(CCPoint(0, 0));
    dialog->addChild(panel);
    return panel;
}

// The two buttons: the first with its centre 20 points in from the left,
// the second mirrored on the right, both lifted by lift.
void placeButtons(engine::gui::Layout* panel, UISRTButton* first, UISRTButton* second, float lift)
{
    // Both buttons are placed from the first one's size. With a 400-wide panel and 100-wide
    // buttons, the centres fall at x = 70 and x = 330.
    const CCSize size = first->getSize();
    first->setPosition(CCPoint(size.width / 2 + 20, size.height / 2 + lift));
    second->setPosition(CCPoint(panel->getSize().width - (size.width / 2 + 20), size.height / 2 + lift));
    panel->addChild(first);
    panel->addChild(second);
}

UISRTButton* makeButton(const char* key, const char* name)
{
    UISRTButton* button = UISRTButton::createWithString(StringTableText(key));
    if (!button) return nullptr;
    button->setName(name);
    button->setMargin(CCSize(30, 10));
    button->setTouchEnabled(true);
    return button;
}

} // namespace

// --- Version check ---------------------------------------------------------------------

void ShowPopupCheckUpdate(SceneLogin* login)
{
    PopupCheckUpdate::Show(login);
}

void CheckVersionFailed(UILayerEx::UIPopupLayer* dialog)
{
    // dynamic_cast turns null and any other dialog type into a no-op.
    if (auto* check = dynamic_cast<PopupCheckUpdate*>(dialog)) check->CheckVersionFailed();
}

void PopupCheckUpdate::Show(SceneLogin* login)
{
    if (!login) return;
    // With no version server URL there is nothing to ask, so no dialog is shown.
    if (getGDefaultUrl().empty()) {
        engine::CCLog("version check: no version server is configured (platform.txt); nothing to check");
        return;
    }
    // Walking the popup stack from the top stops a second check dialog from being opened over an
    // existing one.
    for (UIPopupLayer* p = login->GetPopupStack(); p; p = p->GetParent())
        if (dynamic_cast<PopupCheckUpdate*>(p)) return;
    auto* dialog = new PopupCheckUpdate();
    if (!dialog->init(login)) {
        delete dialog;
        return;
    }
    dialog->doModle(login);
    dialog->release();
}

bool PopupCheckUpdate::init(SceneLogin* login)
{
    if (!UIPopupLayer::init()) return false;
    engine::gui::Layout* panel = makePanel(this, 400, 200);
    // The plate image is set only when the file exists, so a missing asset leaves the panel
    // without a background instead of a failed load.
    if (engine::CCFileUtils::sharedFileUtils()->isFileExist(
            engine::CCFileUtils::sharedFileUtils()->fullPathForFilename("imgs/img_plate_13.jpg")))
        panel->setBackGroundImage("imgs/img_plate_13.jpg");
    m_retry = makeButton("SD_BtnRecheck", "btnRetry");
    m_giveup = makeButton("SD_BtnGiveup", "btnGiveup");
    m_text = UIStaticRichText::createWithString(StringTableText("SD_CheckingUpgrade"), 0, 0);
    // On any failed widget, init fails and Show deletes the dialog. The panel has already been
    // added as its child by then.
    if (!m_retry || !m_giveup || !m_text) return false;
    placeButtons(panel, m_retry, m_giveup, 0);
    // The text sits 25 points above the panel's centre, at (200, 125) for the 400 by 200 panel,
    // and the frames below are centred on the same point.
    const CCPoint at(panel->getSize().width / 2, panel->getSize().height / 2 + 25);
    m_text->setPosition(at);
    m_text->setZOrder(11);
    panel->addChild(m_text);
    // The text's frame, from the shared widget sheet when it is there. The
    // frame cache reads a sheet once; asking it for the frame first would
    // log the frame as missing before its sheet is loaded.
    engine::CCSpriteFrameCache* frames = engine::CCSpriteFrameCache::sharedSpriteFrameCache();
    if (engine::CCFileUtils::sharedFileUtils()->isFileExist(
            engine::CCFileUtils::sharedFileUtils()->fullPathForFilename("widgets/widgets.plist")))
        frames->addSpriteFramesWithFile("widgets/widgets.plist");
    const CCSize textSize = m_text->getContentSize();
    // The inner frame is 10% larger than the text plus 80 points of height. Text of 200 by 40
    // gives 220 by 124, and the outer frame 240 by 144.
    const CCSize inner(textSize.width * 1.1f, textSize.height * 1.1f + 80);
    auto* innerFrame = engine::extension::CCScale9Sprite::createWithSpriteFrameName(
        "f9_img_02.png", engine::CCRect(7, 7, 1, 1));
    auto* outerFrame = engine::extension::CCScale9Sprite::createWithSpriteFrameName(
        "f9_img_03.png", engine::CCRect(15, 15, 1, 1));
    // Either frame missing from the cache skips both, leaving the text unframed.
    if (innerFrame && outerFrame) {
        innerFrame->setPreferredSize(inner);
        outerFrame->setPreferredSize(CCSize(inner.width + 20, inner.height + 20));
        outerFrame->addChild(innerFrame);
        innerFrame->setPosition(CCPoint(outerFrame->getContentSize().width / 2, outerFrame->getContentSize().height / 2));
        outerFrame->setPosition(at);
        // Z order 10 keeps the frames under the text's 11.
        panel->addNode(outerFrame, 10, -11);
    }
    FuncAssemble* hub = FuncAssemble::singleton();
    hub->RegTouchEvent(m_retry, this, static_cast<FuncAssemble::SEL_Touch>(&PopupCheckUpdate::OnbtnRetry));
    hub->RegTouchEvent(m_giveup, this, static_cast<FuncAssemble::SEL_Touch>(&PopupCheckUpdate::OnbtnGiveup));
    // The checking state is set before the request goes out, so retry and give-up are inert until
    // a failure is reported.
    setState(false);
    CheckVersion(login);
    return true;
}

// The static member shares the global's name, so the call is qualified with :: to reach the global
// one.
void PopupCheckUpdate::CheckVersion(engine::CCObject* target)
{
    ::CheckVersion(target);
}

void PopupCheckUpdate::setState(bool failed)
{
    m_failed = failed;
    m_text->setText(StringTableText(failed ? "SD_CHECK_VERSION_FAILED" : "SD_CheckingUpgrade"));
    // Touch and brightness change together, so the buttons look disabled exactly while they ignore
    // touches.
    for (UISRTButton* b : {m_retry, m_giveup}) {
        b->setTouchEnabled(failed);
        b->setBright(failed);
    }
}

void PopupCheckUpdate::OnbtnRetry(engine::CCObject*, engine::gui::TouchEventType type)
{
    if (type != engine::gui::TOUCH_EVENT_ENDED) return;
    setState(false);
    // The state goes back to checking before the new request, so a second failure can switch it
    // again.
    CheckVersion(GetRootLayer());
}

void PopupCheckUpdate::OnbtnGiveup(engine::CCObject*, engine::gui::TouchEventType type)
{
    if (type == engine::gui::TOUCH_EVENT_ENDED) showExitView();
}

void PopupCheckUpdate::CheckVersionFailed()
{
    setState(true);
}

void PopupCheckUpdate::onClose()
{
    // Rotation is switched back on when the dialog closes.
    setScreenRotationEnabled(true);
}

// --- Application download ----------------------------------------------------------------

void ShowPopupApkDownloader(int version, const std::string& updateUrl, const std::string& addr, SceneLogin* login)
{
    PopupApkDownloader::Show(version, updateUrl, addr, login);
}

void PopupApkDownloader::Show(int version, const std::string& updateUrl, const std::string& addr, SceneLogin* login)
{
    auto* dialog = new PopupApkDownloader();
    if (!dialog->init(version, updateUrl, addr)) {
        delete dialog;
        return;
    }
    dialog->doModle(login);
    dialog->release();
}

bool PopupApkDownloader::init(int version, const std::string& updateUrl, const std::string& addr)
{
    if (!UIPopupLayer::init()) return false;
    m_version = version;
    m_updateUrl = updateUrl;
    m_addr = addr;
    engine::CCFileUtils* files = engine::CCFileUtils::sharedFileUtils();
    // Only sheets that exist are loaded, before the background frame is looked up by name.
    for (const char* sheet : {"global.plist", "globalx1.plist", "globalx2.plist"})
        if (files->isFileExist(files->fullPathForFilename(sheet)))
            engine::CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
    engine::gui::Layout* panel = makePanel(this, 500, 200);
    // The nine-slice background is used only when its frame was found in a loaded sheet; otherwise
    // the panel stays plain.
    if (engine::CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("global_btn0.png")) {
        panel->setBackGroundImageScale9Enabled(true);
        panel->setBackGroundImage("global_btn0.png", engine::gui::UI_TEX_TYPE_PLIST);
        panel->setBackGroundImageCapInsets(engine::CCRect(31, 31, 2, 2));
    }
    UISRTButton* retry = makeButton("SD_BtnBeginUpdate", "btnRetry");
    UISRTButton* giveup = makeButton("SD_BtnCheckUrl", "btnGiveup");
    UIStaticRichText* note = UIStaticRichText::createWithString(StringTableText("SD_NeedDownloadApk"), 0, 0);
    if (!retry || !giveup || !note) return false;
    // A lift of 20 raises these buttons above the panel's bottom edge, unlike the check dialog's
    // 0.
    placeButtons(panel, retry, giveup, 20);
    // (250, 125) is the 500 by 200 panel's horizontal centre, 25 points above its middle.
    note->setPosition(CCPoint(250, 125));
    panel->addChild(note);
    FuncAssemble* hub = FuncAssemble::singleton();
    hub->RegTouchEvent(retry, this, static_cast<FuncAssemble::SEL_Touch>(&PopupApkDownloader::OnbtnRetry));
    hub->RegTouchEvent(giveup, this, static_cast<FuncAssemble::SEL_Touch>(&PopupApkDownloader::OnbtnGiveup));
    return true;
}

std::string PopupApkDownloader::packageUrl() const
{
    char url[1024];
    // The version is zero-padded to six digits, so version 42 gives
    // "<updateUrl>/apk/000042_<platform>.apk". A URL longer than the 1023-character buffer is
    // truncated by snprintf.
    std::snprintf(url, sizeof url, "%s/apk/%06d_%s.apk", m_updateUrl.c_str(), m_version, getGPlatformStr().c_str());
    return url;
}

void PopupApkDownloader::OnbtnRetry(engine::CCObject*, engine::gui::TouchEventType type)
{
    // Despite its name, this button opens the package address.
    if (type == engine::gui::TOUCH_EVENT_ENDED) showUrl(packageUrl().c_str());
}

void PopupApkDownloader::OnbtnGiveup(engine::CCObject*, engine::gui::TouchEventType type)
{
    // The second button opens the address given to Show.
    if (type == engine::gui::TOUCH_EVENT_ENDED) showUrl(m_addr.c_str());
}
