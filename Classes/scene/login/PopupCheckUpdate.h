#pragma once

// The dialogs of the version check: "checking" while the version reply is
// awaited (with retry and give-up once it fails), and the download prompt
// for an application older than the reply's minimum.
#include <string>

#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class SceneLogin;
class UISRTButton;
class UIStaticRichText;

class PopupCheckUpdate : public UILayerEx::UIPopupLayer {
public:
    static void Show(SceneLogin* login);
    bool init(SceneLogin* login);
    void onShow() override {}
    void onClose() override;

    static void CheckVersion(engine::CCObject* target);
    void OnbtnRetry(engine::CCObject* sender, engine::gui::TouchEventType type);
    void OnbtnGiveup(engine::CCObject* sender, engine::gui::TouchEventType type);
    void CheckVersionFailed();
    bool failedShown() const { return m_failed; }

private:
    using UILayerEx::UIPopupLayer::init;
    void setState(bool failed);
    UISRTButton* m_retry = nullptr;
    UISRTButton* m_giveup = nullptr;
    UIStaticRichText* m_text = nullptr;
    bool m_failed = false;
};

class PopupApkDownloader : public UILayerEx::UIPopupLayer {
public:
    static void Show(int version, const std::string& updateUrl, const std::string& addr, SceneLogin* login);
    bool init(int version, const std::string& updateUrl, const std::string& addr);
    void onShow() override {}
    void onClose() override {}
    void OnbtnRetry(engine::CCObject* sender, engine::gui::TouchEventType type);
    void OnbtnGiveup(engine::CCObject* sender, engine::gui::TouchEventType type);
    // The application package's address for this platform.
    std::string packageUrl() const;

private:
    using UILayerEx::UIPopupLayer::init;
    int m_version = 0;
    std::string m_updateUrl;
    std::string m_addr;
};

void ShowPopupCheckUpdate(SceneLogin* login);
// Tells a version-check dialog that its request failed; anything else
// (null too) is left alone.
void CheckVersionFailed(UILayerEx::UIPopupLayer* dialog);
void ShowPopupApkDownloader(int version, const std::string& updateUrl, const std::string& addr, SceneLogin* login);
