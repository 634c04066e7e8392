#pragma once

// Builds node trees from scene files: a JSON tree of game objects, each a
// plain node with its position, visibility, tag, z-order, scale and rotation,
// carrying components made by class name through the object factory and
// child game objects. The file's triggers go to the trigger manager, and the
// size of the canvas it was designed on back to the caller.
//
// The reader keeps the root of its last load (retained until the next load
// or the purge) for getNodeByTag.
//
// Main thread only.

#include <string>

#include <rapidjson/document.h>

#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"

namespace engine {

class CCNode;

namespace extension {

class SceneReader {
public:
    virtual ~SceneReader();

    // The reader, made on first use; making it registers the four component
    // classes with the object factory (again, after a purge of both).
    static SceneReader* sharedSceneReader();
    // Purges the JSON helper and the trigger manager and deletes the reader.
    static void purge();
    static const char* sceneReaderVersion();

    // The scene's root node (autoreleased, not added anywhere), with the
    // canvas size written into canvasSize; null (logged) for a missing,
    // empty or malformed file, a root that is not a "CCNode" or objects
    // nested deeper than kMaxDepth, the
    // remembered root and canvasSize then unchanged.
    CCNode* createNodeWithSceneFile(const char* pszFileName, CCSize& canvasSize);
    // The remembered root when its tag matches, else the first node with the
    // tag below it (depth first, each node before its children); null when
    // none.
    CCNode* getNodeByTag(int nTag);
    // The same walk under any node.
    CCNode* nodeByTag(CCNode* pParent, int nTag);

private:
    SceneReader();

    // Game objects nest no deeper than this; a file with deeper ones builds
    // no scene.
    static const int kMaxDepth = 200;

    // The node of a game object and its subtree; null when its "classname"
    // is not "CCNode". An object at kMaxDepth sets *tooDeep and ends the
    // walk.
    CCNode* createObject(const rapidjson::Value& root, CCNode* parent, int depth, bool* tooDeep);
    // Keeps the root of the last load alive while it is remembered.
    void setRoot(CCNode* root);

    CCNode* _pNode;
    static SceneReader* s_sharedReader;
};

} // namespace extension
} // namespace engine
