#pragma once

// Hands an item notice to every SyncCallback object, as the main scene's
// item hub does after it has applied a change to the item store, so that a
// screen's reaction to one notice can be tested on its own.
#include "Classes/item/ItemBase.h"
#include "Classes/scene/hoverlayer/ExVersion.h"
#include "Classes/scene/hoverlayer/UIUtility.h"

namespace itemnotice {

inline void send(SyncCallback::SYNC_UPDATE_EVENT_TYPE event, protocol::game_server::PACKAGE_TYPE package,
                 uint64_t uid, protocol::game_server::ItemPtr item,
                 protocol::game_server::ItemPtr old = protocol::game_server::ItemPtr())
{
    struct Fan : TraverseFunctor {
        SyncCallback::SYNC_UPDATE_EVENT_TYPE event;
        protocol::game_server::PACKAGE_TYPE package;
        uint64_t uid;
        protocol::game_server::ItemPtr item, old;
        void operator()(engine::CCCopying* node) override
        {
            if (SyncCallback* cb = dynamic_cast<SyncCallback*>(node)) cb->OnItemUpdate(event, package, uid, item, old);
        }
    } fan;
    fan.event = event;
    fan.package = package;
    fan.uid = uid;
    fan.item = item;
    fan.old = old;
    SyncCallback::TraverseAllSync(fan);
}

} // namespace itemnotice
