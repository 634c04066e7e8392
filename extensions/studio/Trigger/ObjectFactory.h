#pragma once

// Makes components and trigger parts from the class names written in scene
// files. A class registers a creator under its name (the first registration
// of a name stays); the scene reader and the trigger reader ask for objects
// by name.
//
// Main thread only.

#include <map>
#include <string>

#include "engine/base/CCObject.h"

namespace engine {

class CCComponent;

namespace extension {

class ObjectFactory {
public:
    typedef CCObject* (*Instance)(void);

    // A class name and its creator. Building one registers it with the
    // factory at once, so a static TInfo registers its class at start-up.
    struct TInfo {
        TInfo();
        TInfo(const std::string& type, Instance ins = nullptr);
        TInfo(const TInfo& t);
        ~TInfo();
        TInfo& operator=(const TInfo& t);
        std::string _class;
        Instance _fun;
    };
    typedef std::map<std::string, TInfo> FactoryMap;

    virtual ~ObjectFactory();

    // The factory, made on first use.
    static ObjectFactory* getInstance();
    // Deletes the factory with its map; the next getInstance() starts empty.
    static void destroyInstance();

    // Adds the name and its creator unless the name is registered already.
    void registerType(const TInfo& t);
    // A new autoreleased object of the registered class, or null when the
    // name has no creator.
    CCObject* createObject(std::string name);
    // The same, after turning a scene file's component kind into the class
    // that reads it (a sprite, map, particle, armature or layout kind is read
    // by "CCComRender", a background sound by "CCComAudio"); null for
    // anything that is not a component.
    CCComponent* createComponent(std::string name);

private:
    ObjectFactory() = default;

    FactoryMap _typeMap;
    static ObjectFactory* _sharedFactory;
};

} // namespace extension
} // namespace engine
