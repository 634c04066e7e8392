// Scene files made by the scene tool: the node tree with its attributes and
// skipped parts, components made by class name through the object factory
// (render, attribute, audio, controller), triggers handed to the scripts or
// built natively, the canvas size, and the remembered root that
// getNodeByTag walks (kept alive while it is remembered).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"
#include "engine/touch_dispatcher/CCTouchHandler.h"
#include "extensions/studio/Components/CCComAttribute.h"
#include "extensions/studio/Components/CCComAudio.h"
#include "extensions/studio/Components/CCComController.h"
#include "extensions/studio/Components/CCComRender.h"
#include "extensions/studio/GUI/System/UITouchGroup.h"
#include "extensions/studio/Reader/SceneReader.h"
#include "extensions/studio/Trigger/ObjectFactory.h"
#include "extensions/studio/Trigger/TriggerMng.h"
#include "extensions/studio/Trigger/TriggerObj.h"
#include "extensions/studio/armature/CCArmature.h"
#include "extensions/studio/armature/animation/CCArmatureAnimation.h"
#include "extensions/studio/armature/utils/CCArmatureDataManager.h"
#include "engine/particle_nodes/CCParticleSystemQuad.h"
#include "engine/tilemap_parallax_nodes/CCTMXTiledMap.h"
#include "tests/engine/particle_nodes/ParticleTestSupport.h"
#include "tests/extensions/GUI/ControlTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingScriptEngine.h"
#include "tests/support/TemporaryFolders.h"
#include "tools/scene/SceneFileWriter.h"

namespace scene_reader_test {

using namespace engine;
using namespace engine::extension;

namespace {

// Answers the bytes of the file at path, read in binary mode so that copies of images and sheets
// keep every byte.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets its own temporary folder, added to the file search path, so the bare names in a
// scene file, such as hero.png or values.json, resolve to the copies written here. The reader, the
// object factory and the armature data are shared across tests, so TearDown purges them before the
// folder is removed.
class SceneReaderTest : public controltest::ControlSceneTest {
protected:
    void SetUp() override
    {
        ControlSceneTest::SetUp();
        dir = testsupport::makeTemporaryFolder("tableview-scene-");
        // A failed assertion in SetUp ends the test before the copies are made, so nothing below
        // runs without a folder.
        ASSERT_FALSE(dir.empty());
        // Resources the components name, beside the scene files.
        copy(std::string(TEST_FIXTURES_DIR) + "/images/rgba_8x8.png", "hero.png");
        copy(std::string(TEST_FIXTURES_DIR) + "/images/rgb_16x16.jpg", "hero.jpg");
        // The sheet is stored under a ".plist.bak" name beside sheet.png; the frame component
        // later shows that such a sheet is read with the .png texture.
        copy(std::string(TEST_FIXTURES_DIR) + "/armature/hero0.plist", "sheet.plist.bak");
        copy(std::string(TEST_FIXTURES_DIR) + "/armature/hero0.png", "sheet.png");
        // The armature export keeps its own file names, with its sheet and texture beside it, for
        // the armature component.
        for (const char* f : {"hero.ExportJson", "hero0.plist", "hero0.png"}) {
            copy(std::string(TEST_FIXTURES_DIR) + "/armature/" + f, f);
        }
        // The newer layout fixture serves as the file of the GUIComponent entry.
        copy(std::string(TEST_FIXTURES_DIR) + "/layouts/newer_forms.json", "panel.json");
        // A particle file with at most three particles, textured with the copied hero.png, for the
        // particle component.
        write("fx.plist", particletest::plistText({{"maxParticles", "3"}, {"textureFileName", "hero.png"}}));
        // A two-tile orthogonal map whose tileset image is the copied hero.png, so it loads from
        // the same folder.
        write("land.tmx", R"(<?xml version="1.0"?>
<map version="1.0" orientation="orthogonal" width="2" height="1" tilewidth="8" tileheight="8">
 <tileset firstgid="1" name="t" tilewidth="8" tileheight="8"><image source="hero.png" width="8" height="8"/></tileset>
 <layer name="ground" width="2" height="1"><data encoding="base64">AQAAAAEAAAA=</data></layer>
</map>
)");
        // One member of each kind the attribute component reads; "odd" is a string that is later
        // read as an int.
        write("values.json", R"({"hp": 12, "speed": 2.5, "name": "oak", "alive": true, "odd": "x"})");
        CCFileUtils::sharedFileUtils()->addSearchPath(dir.c_str());
    }
    void TearDown() override
    {
        SceneReader::purge();
        ObjectFactory::destroyInstance();
        CCArmatureDataManager::purge();
        ControlSceneTest::TearDown();
        // The folder path is quoted for the shell, so the whole temporary folder goes in one
        // command.
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    void copy(const std::string& from, const std::string& to) { write(to, slurp(from)); }
    void write(const std::string& name, const std::string& text)
    {
        // Opening with the default mode truncates, so a name written again, such as deeper.json,
        // replaces the earlier text.
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out << text;
    }
    // Writes the scene of the description and loads it.
    CCNode* load(const std::string& description, CCSize& canvas, const char* name = "scene.json")
    {
        // The canvas is an out parameter that the reader fills from the file's canvas entry.
        write(name, scenegen::writeScene(description));
        return SceneReader::sharedSceneReader()->createNodeWithSceneFile((dir + "/" + name).c_str(), canvas);
    }

    std::string dir;
};

TEST_F(SceneReaderTest, AFileBuildsItsNodeTreeWithDefaultsAndSkipsWhatIsNotANode)
{
    // A non-zero start shows that a file without a canvas entry still writes the canvas, here to
    // width 0.
    CCSize canvas(7, 7);
    CCNode* root = load(R"(
        node root
        node a parent=root x=10 y=-4.5 visible=0 tag=5 z=3 sx=2 sy=0.5 rot=90
        node a1 parent=a tag=7
        node sprite parent=root class=CCSprite tag=8
        node under parent=sprite tag=9
        node b parent=root visible=2 tag=7
        child root null
        node late parent=root tag=10
    )",
                        canvas);
    ASSERT_NE(nullptr, root);
    EXPECT_TRUE(root->isVisible());
    // A root with no tag of its own reads as -1; z order 0, scale 1 and rotation 0 are the other
    // defaults.
    EXPECT_EQ(-1, root->getTag());
    EXPECT_EQ(0, root->getZOrder());
    EXPECT_EQ(1, root->getScaleX());
    EXPECT_EQ(0, root->getRotation());
    EXPECT_EQ(0, canvas.width) << "no canvas in the file";
    EXPECT_EQ(nullptr, root->getParent());

    ASSERT_EQ(2u, root->getChildrenCount()) << "the sprite object is skipped, and so is all after a null entry";
    // getNodeByTag walks the tree of the root that the last successful load remembered.
    CCNode* a = SceneReader::sharedSceneReader()->getNodeByTag(5);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(root, a->getParent());
    EXPECT_EQ(10, a->getPositionX());
    EXPECT_EQ(-4.5f, a->getPositionY());
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(3, a->getZOrder());
    EXPECT_EQ(2, a->getScaleX());
    EXPECT_EQ(0.5f, a->getScaleY());
    EXPECT_EQ(90, a->getRotation());
    EXPECT_TRUE(SceneReader::sharedSceneReader()->getNodeByTag(7)->getParent() == a)
        << "pre-order: a's child before the later sibling with the same tag";
    // The skipped sprite object takes its child with it, so tag 9 is not found.
    EXPECT_EQ(nullptr, SceneReader::sharedSceneReader()->getNodeByTag(9));
    // The node after the null child entry is never read.
    EXPECT_EQ(nullptr, SceneReader::sharedSceneReader()->getNodeByTag(10));
    // The walk starts at the root itself, so the root's own tag finds it.
    EXPECT_EQ(root, SceneReader::sharedSceneReader()->getNodeByTag(-1));

    // The canvas size comes back; failures change nothing.
    load("canvas 960 640\nnode root tag=3", canvas, "canvas.json");
    EXPECT_EQ(960, canvas.width);
    EXPECT_EQ(640, canvas.height);
    // Captured from here, so only the lines of the three failed loads below are counted.
    testsupport::LogCapture log;
    EXPECT_EQ(nullptr, SceneReader::sharedSceneReader()->createNodeWithSceneFile("nowhere.json", canvas));
    write("broken.json", "{\"classname\": \"CCNode\",");
    EXPECT_EQ(nullptr, SceneReader::sharedSceneReader()->createNodeWithSceneFile("broken.json", canvas));
    // A root whose class is CCSprite is refused as a whole file.
    EXPECT_EQ(nullptr, load("node root class=CCSprite tag=4", canvas, "sprite.json"));
    EXPECT_EQ(1, log.count("missing file: \"nowhere.json\""));
    EXPECT_EQ(4u, log.lines().size()) << "one line per failed file, and the engine's of the missing one";
    // The earlier load set 960 by 640; none of the failed loads touched it.
    EXPECT_EQ(960, canvas.width);
    EXPECT_EQ(3, SceneReader::sharedSceneReader()->getNodeByTag(3)->getTag()) << "the last good root stays";
}

TEST_F(SceneReaderTest, ObjectsNestedPastTheDepthLimitRefuseTheWholeFile)
{
    // Each object holds the next as its one game object.
    auto nested = [](int depth) {
        // Each level opens one object whose "gameobjects" array holds the next, with tags 0 to
        // depth-1 from outside in; the closing brackets follow.
        std::string text;
        for (int i = 0; i < depth; ++i) {
            text += "{\"classname\": \"CCNode\", \"objecttag\": " + std::to_string(i) + ", \"gameobjects\": [";
        }
        for (int i = 0; i < depth; ++i) {
            text += "]}";
        }
        return text;
    };
    CCSize canvas;
    // Exactly 200 levels are still read.
    write("deep.json", nested(200));
    CCNode* deep = SceneReader::sharedSceneReader()->createNodeWithSceneFile((dir + "/deep.json").c_str(), canvas);
    ASSERT_NE(nullptr, deep);
    // The innermost object, with tag 199, is in the tree.
    EXPECT_NE(nullptr, SceneReader::sharedSceneReader()->getNodeByTag(199));

    testsupport::LogCapture log;
    // 201 is one past the reader's own bound; 100000 goes past the JSON parser's nesting limit
    // first.
    for (int depth : {201, 100000}) {
        SCOPED_TRACE(depth);
        write("deeper.json", nested(depth));
        EXPECT_EQ(nullptr,
                  SceneReader::sharedSceneReader()->createNodeWithSceneFile((dir + "/deeper.json").c_str(), canvas));
        // The tree of depth 200 is still the remembered root, so its outermost tag 0 is still
        // found.
        EXPECT_EQ(deep, SceneReader::sharedSceneReader()->getNodeByTag(0)) << "the last good root stays";
    }
    // The reader's bound holds the first; the second nests its text past
    // what the JSON reader takes at all.
    EXPECT_EQ(1, log.count("nests its objects deeper than 200 levels"));
    EXPECT_EQ(1, log.count("nests deeper than 512 levels"));
    EXPECT_EQ(2u, log.lines().size());
}

TEST_F(SceneReaderTest, TheRememberedRootStaysAliveUntilTheNextLoadOrThePurge)
{
    CCSize canvas;
    CCNode* root = load("node root tag=4\nnode kid parent=root tag=6", canvas);
    ASSERT_NE(nullptr, root);
    // Nobody else holds the scene once the frame's pool drains.
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(1u, root->retainCount()) << "held by the reader alone";
    CCNode* again = SceneReader::sharedSceneReader()->getNodeByTag(4);
    EXPECT_EQ(root, again);
    EXPECT_EQ(6, SceneReader::sharedSceneReader()->getNodeByTag(6)->getTag());

    // Purge drops the reader and with it the remembered root; the next call creates a fresh
    // reader.
    SceneReader::purge();
    EXPECT_EQ(nullptr, SceneReader::sharedSceneReader()->getNodeByTag(4)) << "a new reader knows no scene";
}

TEST_F(SceneReaderTest, ComponentsAreMadeByClassNameAndReadTheirEntries)
{
    CCSize canvas;
    testsupport::LogCapture log;
    CCNode* root = load(R"(
        node root
        component root CCComAttribute path=values.json type=0
        component root CCBackgroundAudio name=music path=song.mp3 type=0 loop=2
        component root CCComAudio name=click path=click.wav type=0
        component root CCComController name=ignored
        node hero parent=root tag=1
        component hero CCSprite name=body path=hero.png type=0
        component hero CCSprite name=body path=hero.png type=0
        component hero CCSprite name=photo path=hero.jpg type=0
        component hero CCSprite name=frame path=body.png plist=sheet.plist.bak type=1
        component hero CCArmature name=skeleton path=hero.ExportJson type=0 action=attack
        component hero GUIComponent name=panel path=panel.json type=0
        component hero CCTMXTiledMap name=map path=land.tmx type=0
        component hero CCTMXTiledMap name=notmap path=hero.png type=0
        component hero CCParticleSystemQuad name=fx path=fx.plist type=0
        component hero CCParticleSystemQuad name=nofx path=missing.plist type=0
        component hero CCScene name=scene
        component hero Unknown name=nothing
        node quiet parent=root tag=2
        component quiet CCComAttribute path=values.json type=0
        component quiet null
        component quiet CCComAudio path=x.wav type=0
    )",
                        canvas);
    ASSERT_NE(nullptr, root);
    // On stage, so that the nodes the components schedule are cleaned up
    // with the scene.
    scene->addChild(root);

    // A component with no name in the file is found by its class name.
    CCComAttribute* values = dynamic_cast<CCComAttribute*>(root->getComponent("CCComAttribute"));
    ASSERT_NE(nullptr, values);
    EXPECT_EQ(12, values->getInt("hp"));
    EXPECT_EQ(2.5f, values->getFloat("speed"));
    EXPECT_STREQ("oak", values->getCString("name"));
    EXPECT_TRUE(values->getBool("alive"));
    // "odd" is a string in the file, so getInt gives 0 and not the default of 9.
    EXPECT_EQ(0, values->getInt("odd", 9)) << "a file member of another type reads as 0";
    EXPECT_EQ(9, values->getInt("missing", 9));
    // Storing a float under "hp" replaces the int read from the file.
    values->setFloat("hp", 1.5f);
    EXPECT_EQ(-1, values->getInt("hp", -1)) << "a stored value of another type gives the default";
    EXPECT_EQ(1.5f, values->getFloat("hp"));

    // A named component is found under its name; loop=2 reads as looping.
    CCComAudio* music = dynamic_cast<CCComAudio*>(root->getComponent("music"));
    ASSERT_NE(nullptr, music);
    EXPECT_TRUE(music->isLoop());
    EXPECT_NE(std::string::npos, std::string(music->getFile()).find("song.mp3"));
    CCComAudio* click = dynamic_cast<CCComAudio*>(root->getComponent("click"));
    ASSERT_NE(nullptr, click);
    // With no loop entry the audio does not loop.
    EXPECT_FALSE(click->isLoop());
    EXPECT_NE(nullptr, dynamic_cast<CCComController*>(root->getComponent("CCComController")))
        << "a controller keeps its own name";

    CCNode* hero = SceneReader::sharedSceneReader()->getNodeByTag(1);
    // Both render components hang under the hero node with tag 1.
    CCComRender* body = dynamic_cast<CCComRender*>(hero->getComponent("body"));
    ASSERT_NE(nullptr, body);
    EXPECT_NE(nullptr, dynamic_cast<CCSprite*>(body->getNode()));
    EXPECT_EQ(hero, body->getNode()->getParent()) << "the render node joins the owner";
    // The jpg copy exists, yet the sprite component is not made from it.
    EXPECT_EQ(nullptr, hero->getComponent("photo")) << "a sprite needs a png";
    CCComRender* frame = dynamic_cast<CCComRender*>(hero->getComponent("frame"));
    ASSERT_NE(nullptr, frame) << "a sheet ending .plist.bak is read with the .png texture";
    // Loading the frame component put the sheet's frames into the shared cache, so body.png is
    // found there.
    EXPECT_NE(nullptr, CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("body.png"));
    CCComRender* skeleton = dynamic_cast<CCComRender*>(hero->getComponent("skeleton"));
    ASSERT_NE(nullptr, skeleton);
    CCArmature* armature = dynamic_cast<CCArmature*>(skeleton->getNode());
    ASSERT_NE(nullptr, armature);
    EXPECT_STREQ("hero", armature->getName().c_str());
    // The action entry starts that movement on the armature at once.
    EXPECT_EQ("attack", armature->getAnimation()->getCurrentMovementID());
    CCComRender* panel = dynamic_cast<CCComRender*>(hero->getComponent("panel"));
    ASSERT_NE(nullptr, panel);
    // A GUIComponent is rendered through a touch group that holds the layout.
    EXPECT_NE(nullptr, dynamic_cast<gui::TouchGroup*>(panel->getNode()));
    CCComRender* map = dynamic_cast<CCComRender*>(hero->getComponent("map"));
    ASSERT_NE(nullptr, map);
    EXPECT_NE(nullptr, dynamic_cast<CCTMXTiledMap*>(map->getNode()));
    EXPECT_EQ(nullptr, hero->getComponent("notmap")) << "a map needs a .tmx file";
    CCComRender* fx = dynamic_cast<CCComRender*>(hero->getComponent("fx"));
    ASSERT_NE(nullptr, fx);
    ASSERT_NE(nullptr, dynamic_cast<CCParticleSystemQuad*>(fx->getNode()));
    // The particle node sits at the origin of its owner.
    EXPECT_EQ(0, fx->getNode()->getPositionX());
    EXPECT_EQ(nullptr, hero->getComponent("nofx")) << "a missing particle file";
    EXPECT_EQ(nullptr, hero->getComponent("scene"));
    EXPECT_EQ(nullptr, hero->getComponent("nothing"));
    // Sprite, frame, armature, layout, map and particle nodes; the second
    // "body" was refused.
    EXPECT_EQ(6u, hero->getChildrenCount());

    CCNode* quiet = SceneReader::sharedSceneReader()->getNodeByTag(2);
    // The attribute entry before the null one is still read.
    EXPECT_NE(nullptr, quiet->getComponent("CCComAttribute"));
    EXPECT_EQ(nullptr, quiet->getComponent("CCComAudio")) << "nothing after a null component entry";
}

TEST_F(SceneReaderTest, TheFactoryKeepsTheFirstRegistrationOfAName)
{
    // Probe objects are autoreleased, as the factory's creators return them, and n tells which
    // creator made each.
    struct Probe : CCObject {
        static CCObject* first() { return make(1); }
        static CCObject* second() { return make(2); }
        static CCObject* make(int n)
        {
            Probe* p = new Probe();
            p->n = n;
            p->autorelease();
            return p;
        }
        int n = 0;
    };
    ObjectFactory* factory = ObjectFactory::getInstance();
    // Creating an unknown name answers null.
    EXPECT_EQ(nullptr, factory->createObject("Probe")) << "asking first registers nothing";
    factory->registerType(ObjectFactory::TInfo("Probe", &Probe::first));
    // The second creator for the same name is ignored, so objects still come from the first.
    factory->registerType(ObjectFactory::TInfo("Probe", &Probe::second));
    EXPECT_EQ(1, static_cast<Probe*>(factory->createObject("Probe"))->n);

    // Component kinds of the file and the class that reads each.
    SceneReader::sharedSceneReader();
    const struct {
        const char* kind;
        const char* component;
    } kinds[] = {
        {"CCSprite", "CCComRender"},         {"CCTMXTiledMap", "CCComRender"}, {"CCParticleSystemQuad", "CCComRender"},
        {"CCArmature", "CCComRender"},       {"GUIComponent", "CCComRender"},  {"CCComRender", "CCComRender"},
        {"CCBackgroundAudio", "CCComAudio"}, {"CCComAudio", "CCComAudio"},     {"CCComController", "CCComController"},
        {"CCComAttribute", "CCComAttribute"}, {"CCScene", nullptr},            {"Probe", nullptr},
    };
    for (const auto& k : kinds) {
        CCComponent* component = factory->createComponent(k.kind);
        // CCScene and Probe give no component: CCScene has no entry, and Probe makes an object
        // that is not a component.
        if (!k.component) {
            EXPECT_EQ(nullptr, component) << k.kind;
        } else {
            ASSERT_NE(nullptr, component) << k.kind;
            EXPECT_STREQ(k.component, component->getName()) << k.kind;
        }
    }

    // After the factory goes, a new reader registers the components again.
    SceneReader::purge();
    ObjectFactory::destroyInstance();
    SceneReader::sharedSceneReader();
    EXPECT_NE(nullptr, ObjectFactory::getInstance()->createComponent("CCSprite"));
}

TEST_F(SceneReaderTest, AControllerRegistersItsTouchesAsItsModeSays)
{
    CCComController* controller = CCComController::create();
    CCTouchDispatcher* dispatcher = director->getTouchDispatcher();
    // One-by-one mode registers a targeted handler that swallows touches.
    controller->setTouchMode(kCCTouchesOneByOne);
    controller->setTouchPriority(-10);
    controller->setTouchEnabled(true);
    CCTargetedTouchHandler* targeted = dynamic_cast<CCTargetedTouchHandler*>(dispatcher->findHandler(controller));
    ASSERT_NE(nullptr, targeted);
    EXPECT_EQ(-10, targeted->getPriority());
    EXPECT_TRUE(targeted->isSwallowsTouches());
    // A new priority takes effect at once, without switching touches off and on.
    controller->setTouchPriority(-20);
    EXPECT_EQ(-20, dispatcher->findHandler(controller)->getPriority()) << "registered again at once";

    // Switching the mode while enabled moves the controller to a standard handler.
    controller->setTouchMode(kCCTouchesAllAtOnce);
    CCTouchHandler* standard = dispatcher->findHandler(controller);
    ASSERT_NE(nullptr, standard);
    EXPECT_EQ(nullptr, dynamic_cast<CCTargetedTouchHandler*>(standard));
    EXPECT_EQ(0, standard->getPriority()) << "all at once always at priority 0";
    // Disabling removes the handler altogether.
    controller->setTouchEnabled(false);
    EXPECT_EQ(nullptr, dispatcher->findHandler(controller));

    // A controller on a node that takes it off, or that goes itself, leaves
    // the dispatcher: it swallows no more touches and is not kept alive.
    for (bool nodeGoes : {false, true}) {
        SCOPED_TRACE(nodeGoes ? "the node goes" : "taken off its node");
        // The node starts with one reference, held by the test.
        CCNode* node = new CCNode();
        node->init();
        CCComController* owned = CCComController::create();
        // The test's own retain lets it check the controller after the node has let it go.
        owned->retain();
        ASSERT_TRUE(node->addComponent(owned));
        owned->setTouchMode(kCCTouchesOneByOne);
        owned->setTouchEnabled(true);
        ASSERT_NE(nullptr, dispatcher->findHandler(owned));
        if (nodeGoes) {
            // The node leaves its parent, cleaned up, and nothing else holds it.
            CCNode* parent = CCNode::create();
            parent->addChild(node);
            // After this release the parent holds the only reference, so removing it with cleanup
            // frees the node.
            node->release();
            parent->removeChild(node, true);
        } else {
            // Taking the component off by its class name, the name a controller keeps.
            node->removeComponent("CCComController");
        }
        EXPECT_EQ(nullptr, dispatcher->findHandler(owned));
        EXPECT_FALSE(owned->isTouchEnabled());
        // The pool still held the autorelease of create; after draining it only the test's retain
        // is left.
        CCPoolManager::sharedPoolManager()->pop();
        EXPECT_EQ(1u, owned->retainCount()) << "only the test holds it";
        owned->release();
        // In the other branch the node was already freed by its removal.
        if (!nodeGoes) node->release();
    }
}

TEST_F(SceneReaderTest, TriggersGoToTheScriptsOrAreBuiltNatively)
{
    // Trigger 4 lists event 3 twice and event -1, one registered condition, and one registered and
    // one unregistered action; trigger 5 has an event and nothing else.
    const char* scene = R"(
        node root
        trigger 4 events=3,-1,3 conditions=Near actions=Open,Missing
        trigger 5 events=1
    )";
    // With a script engine: one configuration call with the array as text.
    {
        // Installing a recording engine makes the reader hand the triggers to the scripts.
        std::shared_ptr<testsupport::ScriptRecord> record = testsupport::RecordingScriptEngine::install();
        CCSize canvas;
        ASSERT_NE(nullptr, load(scene, canvas));
        const std::vector<testsupport::ScriptCall> configs = record->callsOf("config");
        ASSERT_EQ(1u, configs.size());
        EXPECT_EQ(kConfigTypeSceneEditor, configs[0].event);
        rapidjson::Document doc;
        // The call's name carries the whole trigger array as JSON text.
        doc.Parse(configs[0].name.c_str());
        ASSERT_TRUE(doc.IsArray());
        EXPECT_EQ(2u, doc.Size());
        // The triggers stay in file order, so the second is id 5.
        EXPECT_EQ(5, doc[1]["id"].GetInt());
        EXPECT_EQ(nullptr, TriggerMng::getInstance()->getTriggerObj(4)) << "nothing is built natively";
        // Purging the script engine makes the next load build the triggers natively.
        CCScriptEngineManager::purgeSharedManager();
    }

    // Without one: native triggers with factory-made conditions and actions.
    struct Near : BaseTriggerCondition {
        static CCObject* make()
        {
            Near* n = new Near();
            n->autorelease();
            return n;
        }
        // The condition answers whatever holds is set to, so the test can turn it off.
        bool detect() override { return holds; }
        bool holds = true;
    };
    struct Open : BaseTriggerAction {
        static CCObject* make()
        {
            Open* o = new Open();
            o->autorelease();
            return o;
        }
        // Each done call on the action counts once.
        void done() override { ++opened; }
        int opened = 0;
    };
    // Registered before the load so that the reader finds both names in the factory.
    ObjectFactory::getInstance()->registerType(ObjectFactory::TInfo("Near", &Near::make));
    ObjectFactory::getInstance()->registerType(ObjectFactory::TInfo("Open", &Open::make));
    testsupport::LogCapture log;
    CCSize canvas;
    ASSERT_NE(nullptr, load(scene, canvas, "native.json"));
    EXPECT_EQ(1, log.count("\"Missing\"")) << "an unregistered action is left out with a line";
    TriggerMng* triggers = TriggerMng::getInstance();
    TriggerObj* four = triggers->getTriggerObj(4);
    ASSERT_NE(nullptr, four);
    CCArray* onThree = dynamic_cast<CCArray*>(triggers->triggersOfEvent(3));
    ASSERT_NE(nullptr, onThree);
    // Listing event 3 twice files trigger 4 only once under it.
    EXPECT_EQ(1u, onThree->count()) << "filed once under event 3";
    // The negative event is not filed.
    EXPECT_EQ(nullptr, triggers->triggersOfEvent(static_cast<unsigned int>(-1)));
    // Only Open is kept; Missing was left out.
    EXPECT_EQ(1u, four->getActions()->count());

    Near* near = static_cast<Near*>(four->getConditions()->objectAtIndex(0));
    Open* open = static_cast<Open*>(four->getActions()->objectAtIndex(0));
    EXPECT_TRUE(four->detect());
    near->holds = false;
    // The trigger's detect follows its one condition.
    EXPECT_FALSE(four->detect());
    four->done();
    EXPECT_EQ(1, open->opened);
    four->setEnabled(false);
    // A disabled trigger does not consult its conditions.
    EXPECT_TRUE(four->detect()) << "a disabled trigger detects true";
    four->done();
    EXPECT_EQ(1, open->opened) << "and does nothing";
    // Trigger 5 has no conditions, so it detects true.
    EXPECT_TRUE(triggers->getTriggerObj(5)->detect()) << "no conditions";
}

} // namespace

} // namespace scene_reader_test
