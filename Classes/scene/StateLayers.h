#pragma once

// The screens the main scene shows for its states 2 to 13 that have no
// content of their own in this client yet: each is an empty full-screen
// layer with the create function the main scene calls, so that switching
// states builds and destroys a layer of the right class. Each class is
// replaced by its real screen when that screen is written.
//
// Main thread only.
#include "Classes/scene/LayerMall.h"
#include "Classes/scene/LayerMallBuyCoin.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"

// A screen that is not written yet: an empty UILayerEx that logs its name
// when it opens, so a run shows which screen would be there.
class PlaceholderStateLayer : public UILayerEx {
public:
    bool init() override;
    void onEnter() override;
    // The screen's class name, as the log shows it.
    virtual const char* screenName() const = 0;
};

#define MAINSCENE_PLACEHOLDER_LAYER(NAME)                                                                      \
    class NAME : public PlaceholderStateLayer {                                                               \
    public:                                                                                                    \
        static NAME* create();                                                                                 \
        const char* screenName() const override { return #NAME; }                                             \
    };

#undef MAINSCENE_PLACEHOLDER_LAYER
