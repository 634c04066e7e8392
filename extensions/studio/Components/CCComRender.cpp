/*
 * Builds and holds a display node for a scene-file component, and provides readJson, which other
 * components share for loading JSON. serialize picks a builder from classname and the fileData
 * resourceType. onEnter adds the held node to the owner when the node has no parent. onExit and
 * the destructor drop it through setNode(nullptr). setNode retains, so the component holds one
 * reference while it keeps the node, and the owner's child list holds another once the node is
 * attached.
 */
#include "extensions/studio/Components/CCComRender.h"

#include <cstring>
#include <string>

#include "engine/base_nodes/CCNode.h"
#include "engine/particle_nodes/CCParticleSystemQuad.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/tilemap_parallax_nodes/CCTMXTiledMap.h"
#include "extensions/studio/Components/ComponentEntry.h"
#include "extensions/studio/GUI/System/UITouchGroup.h"
#include "extensions/studio/Json/DictionaryHelper.h"
#include "extensions/studio/Reader/GUIReader.h"
#include "extensions/studio/armature/CCArmature.h"
#include "extensions/studio/armature/animation/CCArmatureAnimation.h"
#include "extensions/studio/armature/utils/CCArmatureDataManager.h"
#include "extensions/studio/Json/JsonTextParser.h"

namespace engine {
namespace extension {

// Pairs the name "CCComRender" with createInstance in a static type record for ObjectFactory.
ObjectFactory::TInfo CCComRender::Type("CCComRender", &CCComRender::createInstance);

namespace {

bool contains(const std::string& text, const char* part)
{
    // A substring test, not a suffix test: "a.png.bak" passes as ".png".
    return text.find(part) != std::string::npos;
}

} // namespace

CCComRender::CCComRender() : m_pRender(nullptr)
{
    m_strName = "CCComRender";
}

CCComRender::CCComRender(CCNode* node, const char* comName) : m_pRender(nullptr)
{
    m_strName = comName ? comName : "";
    // setNode retains, so an autoreleased node passed in survives the current pool.
    setNode(node);
}

CCComRender::~CCComRender()
{
    setNode(nullptr);
}

CCComRender* CCComRender::create()
{
    CCComRender* render = new CCComRender();
    // m_pRender stays null until serialize or setNode supplies a node.
    render->autorelease();
    return render;
}

CCComRender* CCComRender::create(CCNode* pNode, const char* comName)
{
    CCComRender* render = new CCComRender(pNode, comName);
    render->autorelease();
    return render;
}

CCObject* CCComRender::createInstance()
{
    return create();
}

void CCComRender::onEnter()
{
    // The parent check stops a second add when the component enters again, and skips a node
    // already placed under another parent.
    if (m_pOwner && m_pRender && !m_pRender->getParent()) {
        m_pOwner->addChild(m_pRender);
    }
}

void CCComRender::onExit()
{
    // Only the component's reference goes; the node stays the owner's child, and a later onEnter
    // has nothing to add.
    setNode(nullptr);
}

CCNode* CCComRender::getNode()
{
    return m_pRender;
}

void CCComRender::setNode(CCNode* pNode)
{
    if (pNode) {
        // Retaining before releasing keeps the node alive when the same node is set again.
        pNode->retain();
    }
    if (m_pRender) {
        m_pRender->release();
    }
    m_pRender = pNode;
}

bool CCComRender::readJson(const char* fileName, rapidjson::Document& doc)
{
    // A null or empty name returns false with no log.
    if (!fileName || !*fileName) {
        return false;
    }
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string fullPath = files->fullPathForFilename(fileName);
    unsigned long size = 0;
    // The buffer from getFileData is owned here and freed with delete[] on every later path.
    unsigned char* bytes = files->getFileData(fullPath.c_str(), "r", &size);
    if (!bytes) {
        // Only a missing file is logged; a file that exists but can not be read returns false
        // silently.
        if (!files->isFileExist(fullPath)) {
            CCLog("JSON file %s is missing; it is not read", fileName);
        }
        return false;
    }
    // A leading NUL byte counts as empty, just like a zero size.
    if (size == 0 || bytes[0] == '\0') {
        delete[] bytes;
        CCLog("JSON file %s is empty; it is not read", fileName);
        return false;
    }
    rapidjson::Document parsed;
    // Parsing into a local document leaves the caller's doc untouched when parsing fails.
    const JsonParseResult result = parseJsonText(parsed, reinterpret_cast<const char*>(bytes), size, fileName);
    delete[] bytes;
    if (!result) {
        // A too-deep result returns false with no message at this point.
        if (!result.tooDeep) {
            CCLog("JSON file %s is no valid JSON (%s); it is not read", fileName, result.describe().c_str());
        }
        return false;
    }
    // Swap hands doc the parsed tree in constant time; the old contents are destroyed with parsed.
    doc.Swap(parsed);
    return true;
}

bool CCComRender::serialize(void* r)
{
    if (!r) {
        return false;
    }
    const JsonValue& entry = *static_cast<const JsonValue*>(r);
    DictionaryHelper* helper = DictionaryHelper::shareHelper();
    const char* className = readComponentClass(this, entry);
    if (!className) {
        CCLog("scene file: a render component without \"classname\" is left out");
        return false;
    }
    const JsonValue& fileData = helper->getSubDictionary_json(entry, "fileData");
    const char* file = helper->getStringValue_json(fileData, "path");
    const char* plist = helper->getStringValue_json(fileData, "plistFile");
    // The entry needs a fileData object and at least one of "path" and "plistFile"; "plistFile"
    // alone passes this check for the sprite-sheet case.
    if (!helper->checkObjectExist_json(fileData) || (!file && !plist)) {
        CCLog("scene file: the %s component \"%s\" names no file; it is left out", className, getName());
        return false;
    }
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    // A missing name becomes an empty path, which then fails every extension test.
    const std::string filePath = file ? files->fullPathForFilename(file) : std::string();
    const std::string plistPath = plist ? files->fullPathForFilename(plist) : std::string();
    // The default -1 means an entry without a resourceType matches neither branch and ends in the
    // failure log.
    const int resType = helper->getIntValue_json(fileData, "resourceType", -1);
    const std::string kind = className;

    CCNode* node = nullptr;
    if (resType == 0) {
        if (kind == "CCSprite" && contains(filePath, ".png")) {
            node = CCSprite::create(filePath.c_str());
        } else if (kind == "CCTMXTiledMap" && contains(filePath, ".tmx")) {
            node = CCTMXTiledMap::create(filePath.c_str());
        } else if (kind == "CCParticleSystemQuad" && contains(filePath, ".plist")) {
            CCParticleSystemQuad* particles = CCParticleSystemQuad::create(filePath.c_str());
            if (particles) {
                // Placed at the owner's origin whatever the file sets.
                particles->setPosition(CCPoint(0, 0));
            }
            node = particles;
        } else if (kind == "CCArmature") {
            rapidjson::Document doc;
            // readJson logs its own reason, so this path adds no second message.
            if (!readJson(filePath.c_str(), doc)) {
                return false;
            }
            // Takes element 0 of "armature_data", the first armature in the file.
            const JsonValue& armatureData = helper->getSubDictionary_json(doc, "armature_data", 0);
            const char* name = helper->getStringValue_json(armatureData, "name");
            if (!name) {
                CCLog("scene file: the armature file %s names no armature; the component is left out",
                      filePath.c_str());
                return false;
            }
            // The file's data must be registered before CCArmature::create can find the armature
            // by name.
            CCArmatureDataManager::sharedArmatureDataManager()->addArmatureFileInfo(filePath.c_str());
            CCArmature* armature = CCArmature::create(name);
            const char* action = helper->getStringValue_json(entry, "selectedactionname");
            // The selected action plays only when the entry names one and the armature has an
            // animation.
            if (armature && action && armature->getAnimation()) {
                armature->getAnimation()->play(action);
            }
            node = armature;
        } else if (kind == "GUIComponent") {
            // A null widget leaves node null, so the component ends in the failure log.
            gui::Widget* widget = GUIReader::shareReader()->widgetFromJsonFile(filePath.c_str());
            if (widget) {
                gui::TouchGroup* group = gui::TouchGroup::create();
                group->addWidget(widget);
                node = group;
            }
        }
    } else if (resType == 1 && kind == "CCSprite") {
        // The texture name replaces ".plist" and everything after it with ".png": "ui/sheet.plist"
        // becomes "ui/sheet.png".
        const size_t dot = plistPath.find(".plist");
        if (dot != std::string::npos) {
            const std::string texture = plistPath.substr(0, dot) + ".png";
            CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(plistPath.c_str(),
                                                                                texture.c_str());
            // The frame is looked up by the resolved full path of "path", so it must match the
            // name the sheet registers.
            node = CCSprite::createWithSpriteFrameName(filePath.c_str());
        }
    }
    if (!node) {
        CCLog("scene file: the %s component \"%s\" could not be made from %s (resource type %d); it is left out",
              className, getName(), file ? file : (plist ? plist : ""), resType);
        return false;
    }
    // Replaces and releases any node set earlier.
    setNode(node);
    return true;
}

} // namespace extension
} // namespace engine
