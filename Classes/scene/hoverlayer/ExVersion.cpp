#include "Classes/scene/hoverlayer/ExVersion.h"

#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/ImplHelperOverlayer.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"

// ---- SyncCallback -----------------------------------------------------------------

SyncCallback::SyncCallback()
{
    overlayGlobals().syncRegistry[this] = 0;
}

SyncCallback::SyncCallback(const SyncCallback&) : SyncCallback() {}

SyncCallback::~SyncCallback()
{
    // At exit the block may be gone already; it is not made again for this.
    if (OverlayGlobals* g = existingOverlayGlobals()) g->syncRegistry.erase(this);
}

void SyncCallback::OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE, long long, long long) {}
void SyncCallback::OnItemUpdate(SYNC_UPDATE_EVENT_TYPE, protocol::game_server::PACKAGE_TYPE, unsigned long long,
                                boost::shared_ptr<protocol::game_server::ItemBase>&,
                                boost::shared_ptr<protocol::game_server::ItemBase>&)
{
}
void SyncCallback::OnRelatUpdate(SYNC_UPDATE_EVENT_TYPE, unsigned long long, protocol::game_server::RELATION_TYPE, int)
{
}
void SyncCallback::OnAbilityUpdate(protocol::game_server::ABILITY_TYPE, unsigned int, unsigned int) {}
void SyncCallback::OnSyncComplete(unsigned int, unsigned int, unsigned int, unsigned int) {}

void SyncCallback::TraverseAllSync(TraverseFunctor& functor)
{
    std::map<SyncCallback*, unsigned>& registry = overlayGlobals().syncRegistry;
    // Step by key, not by iterator: a notice may destroy screens (and so
    // erase entries) or create new ones.
    SyncCallback* last = nullptr;
    for (auto it = registry.begin(); it != registry.end(); it = registry.upper_bound(last)) {
        last = it->first;
        functor(static_cast<engine::CCCopying*>(last));
    }
}

size_t SyncCallback::RegisteredCount()
{
    return overlayGlobals().syncRegistry.size();
}

// ---- ExVersion helpers ------------------------------------------------------------

namespace exversion {

ScreenOrientation currentOrientation()
{
    UIHelperOverlayer* overlay = UIHelperOverlayer::sharedOverlayer();
    return overlay ? overlay->GetCurDeviceOrientation() : overlayGlobals().currentOrientation;
}

void notifyActive(engine::CCNode* node, bool active)
{
    // Only an overlay that exists hears of it: a screen leaving the stage
    // while the overlay itself goes must not bring up a new one.
    if (ImplHelperOverlayer* overlay = ImplHelperOverlayer::sharedImplOverlayer()) overlay->OnUIActiveNotify(node, active);
}

void unbindAll(engine::CCObject* target)
{
    // At shutdown the hub may already be gone: then nothing is bound.
    if (FuncAssemble* hub = FuncAssemble::existing()) hub->UnRegAllEvent(target);
}

void warnNotReady(const char* typeName, bool initialised, bool entered)
{
    ShowMessage(formater<256>("%s init = %d enter = %d", typeName, initialised ? 1 : 0, entered ? 1 : 0), nullptr,
                nullptr, MBT_OK, nullptr);
}

} // namespace exversion
