/*
 * Builds a node tree from a scene file. createNodeWithSceneFile reads the JSON document, and
 * createObject walks its game objects depth first, making, attaching and configuring one node per
 * object and adding components made through the object factory. A depth counter and a shared flag
 * stop the walk once objects nest too deep. A successful load retains the root through setRoot and
 * passes the document to the trigger manager. getNodeByTag and nodeByTag search the remembered
 * tree.
 */
#include "extensions/studio/Reader/SceneReader.h"

#include "engine/base/CCArray.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCCommon.h"
#include "engine/support/component/CCComponent.h"
#include "extensions/studio/Components/CCComAttribute.h"
#include "extensions/studio/Components/CCComAudio.h"
#include "extensions/studio/Components/CCComController.h"
#include "extensions/studio/Components/CCComRender.h"
#include "extensions/studio/Json/DictionaryHelper.h"
#include "extensions/studio/Trigger/ObjectFactory.h"
#include "extensions/studio/Trigger/TriggerMng.h"

namespace engine {
namespace extension {

SceneReader* SceneReader::s_sharedReader = nullptr;

SceneReader::SceneReader() : _pNode(nullptr)
{
    ObjectFactory* factory = ObjectFactory::getInstance();
    factory->registerType(ObjectFactory::TInfo("CCComAttribute", &CCComAttribute::createInstance));
    factory->registerType(ObjectFactory::TInfo("CCComRender", &CCComRender::createInstance));
    factory->registerType(ObjectFactory::TInfo("CCComAudio", &CCComAudio::createInstance));
    factory->registerType(ObjectFactory::TInfo("CCComController", &CCComController::createInstance));
}

SceneReader::~SceneReader()
{
    // Releases the remembered root, so purging the reader does not keep the last scene alive.
    setRoot(nullptr);
}

SceneReader* SceneReader::sharedSceneReader()
{
    if (!s_sharedReader) {
        s_sharedReader = new SceneReader();
    }
    return s_sharedReader;
}

void SceneReader::purge()
{
    DictionaryHelper::purgeDictionaryHelper();
    TriggerMng::destroyInstance();
    delete s_sharedReader;
    s_sharedReader = nullptr;
}

const char* SceneReader::sceneReaderVersion()
{
    return "1.2.0.0";
}

void SceneReader::setRoot(CCNode* root)
{
    // The new root is retained before the old one is released, so passing the node already
    // remembered never drops its count to zero in between.
    if (root) {
        root->retain();
    }
    if (_pNode) {
        _pNode->release();
    }
    _pNode = root;
}

CCNode* SceneReader::createNodeWithSceneFile(const char* pszFileName, CCSize& canvasSize)
{
    // A null file name is replaced, so readJson and the log lines never get a null pointer.
    const char* name = pszFileName ? pszFileName : "";
    rapidjson::Document doc;
    if (!CCComRender::readJson(name, doc)) {
        return nullptr; // logged by the reader
    }
    bool tooDeep = false;
    CCNode* root = createObject(doc, nullptr, 0, &tooDeep);
    // The flag is checked first because a too-deep walk still returns a partial root, which must
    // not be remembered or returned.
    if (tooDeep) {
        // The part built so far is autoreleased and goes with the pool.
        CCLog("scene file %s nests its objects deeper than %d levels; no scene is built", name, kMaxDepth);
        return nullptr;
    }
    if (!root) {
        CCLog("scene file %s has no \"CCNode\" at its root; no scene is built", name);
        return nullptr;
    }
    // This is reached only after both checks pass, so a failed load leaves the previous root and
    // canvasSize unchanged.
    setRoot(root);
    TriggerMng::getInstance()->parse(doc);
    DictionaryHelper* helper = DictionaryHelper::shareHelper();
    const JsonValue& canvas = helper->getSubDictionary_json(doc, "CanvasSize");
    // The dimensions are read as integers and widened, so a "_width" of 960 becomes 960.0f.
    canvasSize.width = static_cast<float>(helper->getIntValue_json(canvas, "_width"));
    canvasSize.height = static_cast<float>(helper->getIntValue_json(canvas, "_height"));
    return _pNode;
}

CCNode* SceneReader::createObject(const rapidjson::Value& root, CCNode* parent, int depth, bool* tooDeep)
{
    // The root is depth 0, so depths 0 to 199 are built and the first object at depth 200 fails
    // the whole load.
    if (depth >= kMaxDepth) {
        *tooDeep = true;
        return nullptr;
    }
    DictionaryHelper* helper = DictionaryHelper::shareHelper();
    const char* className = helper->getStringValue_json(root, "classname");
    if (!className || std::string(className) != "CCNode") {
        return nullptr;
    }
    CCNode* node = CCNode::create();
    // The node joins its parent before its children are read, so a walk that stops early still
    // leaves the partial subtree under the root.
    if (parent) {
        parent->addChild(node);
    }
    node->setPosition(CCPoint(helper->getFloatValue_json(root, "x"), helper->getFloatValue_json(root, "y")));
    node->setVisible(helper->getIntValue_json(root, "visible", 1) != 0);
    node->setTag(helper->getIntValue_json(root, "objecttag", -1));
    node->setZOrder(helper->getIntValue_json(root, "zorder"));
    node->setScaleX(helper->getFloatValue_json(root, "scalex", 1.0f));
    node->setScaleY(helper->getFloatValue_json(root, "scaley", 1.0f));
    node->setRotation(helper->getFloatValue_json(root, "rotation"));

    ObjectFactory* factory = ObjectFactory::getInstance();
    const int components = helper->getArrayCount_json(root, "components");
    for (int i = 0; i < components; ++i) {
        const JsonValue& entry = helper->getSubDictionary_json(root, "components", i);
        // The first entry that is not an object ends the list. An unknown component class skips
        // only its own entry.
        if (!helper->checkObjectExist_json(entry)) {
            break;
        }
        const char* kind = helper->getStringValue_json(entry, "classname");
        CCComponent* component = factory->createComponent(kind ? kind : "");
        if (!component) {
            continue;
        }
        // The retain keeps the component alive through serialize; the release drops that hold
        // whether or not it was added.
        component->retain();
        if (component->serialize(const_cast<JsonValue*>(&entry))) {
            node->addComponent(component);
        }
        component->release();
    }

    const int children = helper->getArrayCount_json(root, "gameobjects");
    for (int i = 0; i < children; ++i) {
        const JsonValue& entry = helper->getSubDictionary_json(root, "gameobjects", i);
        if (!helper->checkObjectExist_json(entry)) {
            break;
        }
        // A child whose classname is not "CCNode" yields null and is left out, and its siblings
        // are still read.
        createObject(entry, node, depth + 1, tooDeep);
        if (*tooDeep) {
            break;
        }
    }
    return node;
}

CCNode* SceneReader::getNodeByTag(int nTag)
{
    if (!_pNode) {
        return nullptr;
    }
    if (_pNode->getTag() == nTag) {
        return _pNode;
    }
    return nodeByTag(_pNode, nTag);
}

CCNode* SceneReader::nodeByTag(CCNode* pParent, int nTag)
{
    if (!pParent) {
        return nullptr;
    }
    CCObject* object = nullptr;
    CCARRAY_FOREACH(pParent->getChildren(), object)
    {
        // Each child is tested before its subtree. With children A then B, a grandchild under A
        // tagged 5 is found before B tagged 5.
        CCNode* child = dynamic_cast<CCNode*>(object);
        if (!child) {
            continue;
        }
        if (child->getTag() == nTag) {
            return child;
        }
        if (CCNode* found = nodeByTag(child, nTag)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace extension
} // namespace engine
