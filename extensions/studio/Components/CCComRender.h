#pragma once

// A component that shows a node under its owner: a sprite (from an image or
// a sprite-sheet frame), a tile map, a particle system, an armature or a UI
// layout, built from its scene-file entry. Joining the owner makes the node
// the owner's child; the node stays there when the component leaves. The
// component holds its node until it leaves its owner, so a component that
// never joins one lets its node go with it.

#include <rapidjson/document.h>

#include "engine/support/component/CCComponent.h"
#include "extensions/studio/Trigger/ObjectFactory.h"

namespace engine {
namespace extension {

class CCComRender : public CCComponent {
public:
    CCComRender();
    CCComRender(CCNode* node, const char* comName);
    // Lets the node go.
    ~CCComRender() override;

    static CCComRender* create();
    static CCComRender* create(CCNode* pNode, const char* comName);
    static CCObject* createInstance();

    void onEnter() override;
    void onExit() override;
    // Builds the node the entry describes; false (logged) when a key is
    // missing, the resource does not fit the kind, or the node can not be
    // made.
    bool serialize(void* r) override;

    virtual CCNode* getNode();
    virtual void setNode(CCNode* pNode);

    // Reads and parses a JSON file, as scene files are read: false for a
    // missing or empty file, malformed JSON or nesting too deep, logged once,
    // the document then unchanged.
    static bool readJson(const char* fileName, rapidjson::Document& doc);

    static ObjectFactory::TInfo Type;

private:
    CCNode* m_pRender;
};

} // namespace extension
} // namespace engine
