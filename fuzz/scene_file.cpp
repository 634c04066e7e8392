// Scene files: a JSON tree of game objects with components (sprites, audio,
// attributes, controllers) and triggers. Whatever the file holds, the reader
// builds a tree or refuses it with a log line; a refusal leaves the canvas
// size and the remembered root as they were, and a built tree answers tag
// look-ups.
// fuzz-max-len: 65536
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/Reader/SceneReader.h"
#include "extensions/studio/Trigger/TriggerMng.h"
#include "fuzz/UIFuzzSupport.h"

using namespace engine;

namespace {

void quietLog(const char*) {}

const std::string& scenePath()
{
    static const std::string path = "/tmp/fuzz-scene-file-" + std::to_string(getpid()) + ".json";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    uifuzz::setUpOnce();
    CCLogSetHook(quietLog);
    FILE* file = std::fopen(scenePath().c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    uifuzz::runInput([] {
        extension::SceneReader* reader = extension::SceneReader::sharedSceneReader();
        CCSize canvas(-1, -2);
        CCNode* root = reader->createNodeWithSceneFile(scenePath().c_str(), canvas);
        if (root == nullptr) {
            if (canvas.width != -1 || canvas.height != -2)
                __builtin_trap();
        } else {
            if (reader->getNodeByTag(root->getTag()) != root)
                __builtin_trap();
            (void)reader->getNodeByTag(-1);
        }
        // The reader, its helper and the trigger manager go, as on leaving
        // the scene, so that nothing one file made is seen by the next.
        extension::SceneReader::purge();
    });
    return 0;
}
