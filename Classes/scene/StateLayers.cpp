/*
 * Gives the placeholder screens their shared init and their log line on entering. The create macro
 * builds each screen through createLayer, which autoreleases the layer on success and deletes it
 * when init fails.
 */
#include "Classes/scene/StateLayers.h"

#include "engine/platform/CCCommon.h"

bool PlaceholderStateLayer::init()
{
    return UILayerEx::init();
}

void PlaceholderStateLayer::onEnter()
{
    UILayerEx::onEnter();
    engine::CCLog("%s: this screen has no content yet", screenName());
}

namespace {
template <class T>
T* createLayer()
{
    T* layer = new T();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}
} // namespace

#define MAINSCENE_PLACEHOLDER_CREATE(NAME) \
    NAME* NAME::create() { return createLayer<NAME>(); }

