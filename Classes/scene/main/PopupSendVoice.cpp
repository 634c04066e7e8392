#include "Classes/scene/main/PopupSendVoice.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Classes/CPActions.h"
#include "Classes/CPSprite.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/utility/AudioPlayer.h"
#include "Classes/utility/G729Stream.h"
#include "engine/platform/CCCommon.h"
#include "proj.linux/PlatformBridge.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// The recording handed over by the callback. The callback writes buffer
// and length, then sets ready (release); the main thread reads them after
// it has seen ready (acquire), and clears them only while no recording can
// call back (before one starts, after it has ended).
struct VoiceBlock {
    std::atomic<bool> ready{false};
    std::vector<unsigned char> buffer;
    int length = 0;
};

VoiceBlock& block()
{
    static VoiceBlock b;
    return b;
}

void clearBlock()
{
    VoiceBlock& b = block();
    b.ready.store(false, std::memory_order_relaxed);
    std::vector<unsigned char>().swap(b.buffer);
    b.length = 0;
}

std::string secondsText(int seconds)
{
    char line[16];
    std::snprintf(line, sizeof line, "%d", seconds);
    return line;
}

} // namespace

unsigned int VoiceEncodedLength(unsigned int pcmBytes)
{
    return (pcmBytes + 159) / 160 * 10;
}

void AudioRecodeCallBack(unsigned char* pcm, unsigned int byteCount, int, int, unsigned int)
{
    VoiceBlock& b = block();
    if (byteCount != 0 && pcm) {
        const auto start = std::chrono::steady_clock::now();
        // The encoder completes a last partial frame with silence in a copy
        // of its own; nothing past byteCount is read.
        b.buffer = G729EncodeRecording(pcm, byteCount);
        b.length = static_cast<int>(b.buffer.size());
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        CCLog("encode rec track length = %.2fs pcmSize = %d, g729Size = %d, using time %.5fs", byteCount / 22050.0,
              static_cast<int>(byteCount), b.length, spent);
    }
    b.ready.store(true, std::memory_order_release);
}

PopupSendVoice::~PopupSendVoice() = default;

void PopupSendVoice::Show(bool, unsigned long long)
{
    SceneMain* scene = SceneMain::sharedSceneMain();
    UILayerEx* owner = scene ? scene->GetCurrentLayer() : nullptr;
    if (!owner) {
        CCLog("PopupSendVoice: no main-scene screen to record on");
        return;
    }
    PopupSendVoice* popup = new PopupSendVoice();
    if (!popup->init()) {
        delete popup;
        return;
    }
    popup->doModle(owner);
    popup->release();
}

bool PopupSendVoice::init()
{
    if (!UIPopupLayer::init()) return false;
    CPSprite* sprite = CreateSprite("2M_button:chat_img_yy.png");
    if (sprite) tagged::add(this, sprite, 1, 1);
    scheduleUpdate();
    m_stopped = false;
    m_finished = false;
    m_deadline = 0;
    m_secondsShown = kSeconds;
    m_label = UIStaticRichText::createWithString(secondsText(kSeconds).c_str(), 0, 0);
    if (m_label) {
        const CCSize size = sprite ? sprite->getContentSize() : CCSize(0, 0);
        m_label->setPosition(CCPoint(size.width / 2, size.height * 3 / 4));
        m_label->setScale(3.0f);
        if (sprite) sprite->addChild(m_label);
        else addChild(m_label);
    }
    return true;
}

void PopupSendVoice::onShow()
{
    UIHelperOverlayer::EnableRotation(false);
    clearBlock();
    m_stopped = false;
    regAudioRecodeCallback(&AudioRecodeCallBack);
    setGlobalAudioVolume(0);
    if (!beginAudioRecode(kSeconds)) {
        CCLog("PopupSendVoice: recording could not start; no voice message is sent");
        m_stopped = true;
    }
    m_deadline = UIHelperOverlayer::GetGameTime() + kSeconds;
}

void PopupSendVoice::Stop()
{
    if (m_stopped) return;
    // Joins the capture thread; whatever was recorded is handed over before
    // this returns.
    endAudioRecode();
    m_stopped = true;
}

void PopupSendVoice::update(float)
{
    if (m_finished) return;
    if (!m_stopped) {
        const int left = static_cast<int>(m_deadline - UIHelperOverlayer::GetGameTime());
        if (left != m_secondsShown) {
            m_secondsShown = left;
            if (left >= 0 && m_label) {
                m_label->setText(secondsText(left).c_str());
                m_label->runAction(CPSequence::create(CPScaleTo::create(0.2f, 3.6f), CPScaleTo::create(0.2f, 3.0f),
                                                      nullptr));
            }
        }
        if (m_secondsShown <= 0) Stop();
        if (!m_stopped) return;
    }
    // The recording has ended, so the block is final.
    m_finished = true;
    VoiceBlock& b = block();
    if (b.ready.load(std::memory_order_acquire) && b.length > 0) {
        pgs::C2S_Chat chat;
        chat.content.reserve(static_cast<size_t>(b.length) + 1);
        chat.content.push_back('\x04');
        chat.content.append(reinterpret_cast<const char*>(b.buffer.data()), static_cast<size_t>(b.length));
        g_SendMsg(&chat);
        CCLog("send voice %d", b.length);
    } else {
        CCLog("PopupSendVoice: nothing was recorded; no voice message is sent");
    }
    close(false, false);
}

void PopupSendVoice::onClose()
{
    UIHelperOverlayer::EnableRotation(true);
    // No callback after this: none is registered, and ending the recording
    // joins a capture thread that may still be inside one.
    regAudioRecodeCallback(nullptr);
    endAudioRecode();
    m_stopped = true;
    m_finished = true;
    clearBlock();
    setGlobalAudioVolume(100);
}

void SendVoice()
{
    SceneMain* scene = SceneMain::sharedSceneMain();
    UILayerEx* layer = scene ? scene->GetCurrentLayer() : nullptr;
    if (!layer) return;
    if (PopupSendVoice* popup = dynamic_cast<PopupSendVoice*>(layer->GetPopupStack())) {
        if (!popup->IsStopped()) popup->Stop();
    }
}
