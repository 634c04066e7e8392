#pragma once

// The functors that hand a change of the player's data to SyncCallback
// objects: the main scene applies the three update functors to every
// registered object (SyncCallback::TraverseAllSync) and the completion
// functor to the nodes under the scene (TraverseAll). Objects that are not
// SyncCallbacks are passed over.
//
// Main thread only.
#include <utility>

#include <boost/shared_ptr.hpp>

#include "Classes/item/ItemBase.h"
#include "Classes/protocol/ProtocolEnums.h"
#include "Classes/scene/hoverlayer/ExVersion.h"
#include "Classes/scene/hoverlayer/UIUtility.h"

// The end of one status message, with how many changes of each kind it
// carried.
class SyncCompleteFunctor : public TraverseFunctor {
public:
    SyncCompleteFunctor(unsigned int props, unsigned int items, unsigned int relations, unsigned int abilities)
        : m_props(props), m_items(items), m_relations(relations), m_abilities(abilities)
    {
    }
    void operator()(engine::CCCopying* node) override
    {
        if (SyncCallback* cb = dynamic_cast<SyncCallback*>(node)) cb->OnSyncComplete(m_props, m_items, m_relations, m_abilities);
    }

private:
    unsigned int m_props, m_items, m_relations, m_abilities;
};

// Base of the update functors: each object that is a SyncCallback gets
// OnSyncCallback.
class TraverseUpdateFunctor : public TraverseFunctor {
public:
    void operator()(engine::CCCopying* node) override
    {
        if (SyncCallback* cb = dynamic_cast<SyncCallback*>(node)) OnSyncCallback(cb);
    }
    virtual void OnSyncCallback(SyncCallback* cb) = 0;
};

class PropUpdateFunctor : public TraverseUpdateFunctor {
public:
    PropUpdateFunctor(protocol::game_server::SYNC_PROP_TYPE type, long long oldValue, long long newValue)
        : m_type(type), m_old(oldValue), m_new(newValue)
    {
    }
    void OnSyncCallback(SyncCallback* cb) override { cb->OnPropUpdate(m_type, m_old, m_new); }

private:
    protocol::game_server::SYNC_PROP_TYPE m_type;
    long long m_old, m_new;
};

class AbilityUpdateFunctor : public TraverseUpdateFunctor {
public:
    AbilityUpdateFunctor(protocol::game_server::ABILITY_TYPE type, unsigned long long oldValue,
                         unsigned long long newValue)
        : m_type(type), m_old(oldValue), m_new(newValue)
    {
    }
    void OnSyncCallback(SyncCallback* cb) override
    {
        cb->OnAbilityUpdate(m_type, static_cast<unsigned int>(m_old), static_cast<unsigned int>(m_new));
    }

private:
    protocol::game_server::ABILITY_TYPE m_type;
    unsigned long long m_old, m_new;
};

// One item change. Each object gets its own copies of the two pointers, so
// a callback that resets the ones it was handed does not take them from the
// objects after it.
class ItemUpdateFunctor : public TraverseUpdateFunctor {
public:
    ItemUpdateFunctor(SyncCallback::SYNC_UPDATE_EVENT_TYPE event, protocol::game_server::PACKAGE_TYPE package,
                      unsigned long long uid, protocol::game_server::ItemPtr newItem,
                      protocol::game_server::ItemPtr oldItem)
        : m_event(event), m_package(package), m_uid(uid), m_new(std::move(newItem)), m_old(std::move(oldItem))
    {
    }
    void OnSyncCallback(SyncCallback* cb) override
    {
        protocol::game_server::ItemPtr first = m_new, second = m_old;
        cb->OnItemUpdate(m_event, m_package, m_uid, first, second);
    }

private:
    SyncCallback::SYNC_UPDATE_EVENT_TYPE m_event;
    protocol::game_server::PACKAGE_TYPE m_package;
    unsigned long long m_uid;
    protocol::game_server::ItemPtr m_new, m_old;
};
