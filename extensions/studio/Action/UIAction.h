#pragma once

// One named UI animation timeline: action nodes that each drive a widget,
// a unit time (seconds per frame index) and a loop flag. Playing seeks
// every widget to time 0, runs every node's actions and checks once a
// frame, on the engine scheduler, whether all have finished, to start again
// when the timeline loops. A finished timeline that does not loop stays
// scheduled, doing nothing, until it is stopped.

#include <string>

#include <rapidjson/document.h>

#include "engine/base/CCObject.h"

namespace engine {

class CCArray;
class CCScheduler;

namespace extension {

class ActionNode;

class ActionObject : public CCObject {
public:
    // Takes the director's scheduler.
    ActionObject();
    ~ActionObject() override;

    // Reads "name", "loop", "unittime" and the nodes of "actionnodelist",
    // whose widgets are found under root.
    void initWithDictionary(const rapidjson::Value& dic, CCObject* root);

    void setName(const char* name) { m_name = name ? name : ""; }
    const char* getName() const { return m_name.c_str(); }
    void setLoop(bool loop) { m_loop = loop; }
    bool getLoop() const { return m_loop; }
    // Also the unit time of every node.
    void setUnitTime(float fTime);
    float getUnitTime() const { return m_fUnitTime; }
    void setCurrentTime(float fTime) { m_fCurrentTime = fTime; }
    float getCurrentTime() const { return m_fCurrentTime; }
    // From play() until stop(), or until a timeline that does not loop has
    // run to its end.
    bool isPlaying() const { return m_playing; }

    // Null is ignored; the node takes this timeline's unit time.
    void addActionNode(ActionNode* node);
    void removeActionNode(ActionNode* node);

    void play();
    // Marks the timeline paused (nothing reads the mark).
    void pause();
    // Stops the widgets' actions and the per-frame check.
    void stop();
    // Seeks every node to time t.
    void updateToFrameByTime(float fTime);
    // The per-frame check.
    void simulationActionUpdate(float dt);

    // Ends the per-frame check and leaves the widgets' actions running: a
    // timeline that is dropped stops starting over.
    void unscheduleCheck();

protected:
    CCArray* m_ActionNodeList;
    std::string m_name;
    bool m_loop;
    bool m_bPause;
    bool m_playing;
    float m_fUnitTime;
    float m_fCurrentTime;
    CCScheduler* m_pScheduler;
};

} // namespace extension
} // namespace engine
