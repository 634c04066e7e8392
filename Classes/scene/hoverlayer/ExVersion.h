#pragma once

// The two protocols every screen of the game mixes in, and the class
// template that adds them to an engine class:
//
// - SyncCallback: notices of changes of the player's data (properties,
//   items, relations, abilities, sync steps). Every live SyncCallback sits in
//   one registry, so that the player data can hand a change to each screen.
// - RotatableProtocol: notices of device rotations.
// - ExVersion<T>: T with both protocols; reports itself to the overlay when
//   it enters and leaves the stage, catches up on a rotation that happened
//   while it was off stage, drops its touch bindings when it dies, and warns
//   once when it is drawn without having been initialised or entered.
//
// Main thread only.
#include <string>
#include <typeinfo>

#include <boost/shared_ptr.hpp>

#include "Classes/protocol/ProtocolEnums.h"
#include "engine/base/CCObject.h"
#include "engine/support/ccTypeInfo.h"

class TraverseFunctor;

namespace protocol::game_server {
class ItemBase;
}

// Device orientation: odd values are landscape, values above 1 upside down.
enum ScreenOrientation {
    SCREENT_INIT = -1,
    SCREEN_PORTRAITOP = 0,
    SCREEN_TWITTERLATORLEFT = 1,
    SCREEN_PORTRAIDOWN = 2,
    SCREEN_TWITTERLATORRIGHT = 3,
};

class SyncCallback : public engine::CCCopying {
public:
    // What happened to an item or a relation.
    enum SYNC_UPDATE_EVENT_TYPE {
        SUET_ADD = 0,
        SUET_REMOVE = 1,
        SUET_UPDATE = 2,
    };

    // Joins the registry.
    SyncCallback();
    SyncCallback(const SyncCallback&);
    SyncCallback& operator=(const SyncCallback&) = default;

    virtual void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE type, long long oldValue, long long newValue);
    virtual void OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, protocol::game_server::PACKAGE_TYPE package,
                              unsigned long long uid, boost::shared_ptr<protocol::game_server::ItemBase>& first,
                              boost::shared_ptr<protocol::game_server::ItemBase>& second);
    virtual void OnRelatUpdate(SYNC_UPDATE_EVENT_TYPE event, unsigned long long playerId,
                               protocol::game_server::RELATION_TYPE relation, int value);
    virtual void OnAbilityUpdate(protocol::game_server::ABILITY_TYPE type, unsigned int oldValue,
                                 unsigned int newValue);
    virtual void OnSyncComplete(unsigned int, unsigned int, unsigned int, unsigned int);
    // Leaves the registry.
    ~SyncCallback() override;

    // Applies the functor to every registered object, in ascending order of
    // their addresses. An object that leaves the registry during the walk
    // (a screen destroyed by a notice) is not visited afterwards.
    static void TraverseAllSync(TraverseFunctor& functor);
    // How many objects are registered.
    static size_t RegisteredCount();
};

class RotatableProtocol {
public:
    virtual ~RotatableProtocol() = default;
    virtual void OnChangeDeviceOrientation(ScreenOrientation) {}
};

// What ExVersion<T> needs of the overlay and the hub, kept out of the
// template so that this header stays light.
namespace exversion {
// The overlay's current orientation; -1 when there is no overlay.
ScreenOrientation currentOrientation();
// Tells the overlay that node became active or inactive.
void notifyActive(engine::CCNode* node, bool active);
// Removes every touch and page-view binding whose target is target.
void unbindAll(engine::CCObject* target);
// The one-time warning of an object drawn before init or outside the stage.
void warnNotReady(const char* typeName, bool initialised, bool entered);
}

template <class T>
class ExVersion : public T, public SyncCallback, public RotatableProtocol {
public:
    ExVersion() = default;
    ~ExVersion() override { exversion::unbindAll(this); }

    bool init() override
    {
        const bool ok = T::init();
        if (ok) m_bInitialized = true;
        return ok;
    }

    void onEnter() override
    {
        m_bEntered = true;
        const ScreenOrientation now = exversion::currentOrientation();
        if (now != m_lastOrientation) {
            OnChangeDeviceOrientation(now);
            m_lastOrientation = now;
        }
        exversion::notifyActive(this, true);
        T::onEnter();
    }

    void onExit() override
    {
        exversion::notifyActive(this, false);
        T::onExit();
        m_bEntered = false;
    }

    void visit() override
    {
        if (!m_bReported) {
            m_bReported = true;
            if (!m_bInitialized || !m_bEntered)
                exversion::warnNotReady(engine::readableTypeName(typeid(*this)).c_str(), m_bInitialized, m_bEntered);
        }
        T::visit();
    }

    virtual void OnGuideEnter() {}
    virtual void OnGuideExit() {}

    bool isEntered() const { return m_bEntered; }
    bool isInitialized() const { return m_bInitialized; }
    ScreenOrientation getLastOrientation() const { return m_lastOrientation; }
    void setLastOrientation(ScreenOrientation orientation) { m_lastOrientation = orientation; }

protected:
    void setInitialized() { m_bInitialized = true; }

private:
    bool m_bEntered = false;
    ScreenOrientation m_lastOrientation = SCREENT_INIT;
    bool m_bInitialized = false;
    bool m_bReported = false;
};
