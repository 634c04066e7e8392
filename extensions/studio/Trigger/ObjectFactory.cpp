/*
 * Keeps one process-wide map from class name to a creator function and builds objects through it.
 * Constructing a TInfo with a name registers a copy of it, so a static TInfo fills the map before
 * any scene is read. createObject looks the name up and calls its creator. createComponent first
 * turns a scene kind into the name of the class that reads it, then casts the created object to a
 * component.
 */
#include "extensions/studio/Trigger/ObjectFactory.h"

#include "engine/support/component/CCComponent.h"

namespace engine {
namespace extension {

ObjectFactory* ObjectFactory::_sharedFactory = nullptr;

// An unnamed TInfo, or one that is copied or assigned, does not register; only the
// name-and-creator constructor does.
ObjectFactory::TInfo::TInfo() : _fun(nullptr) {}

ObjectFactory::TInfo::TInfo(const std::string& type, Instance ins) : _class(type), _fun(ins)
{
    // The first static registration is what creates the factory, through getInstance. registerType
    // then stores a copy of this TInfo in the map.
    ObjectFactory::getInstance()->registerType(*this);
}

// A copy does not register, so the copy that registerType inserts into the map does not call
// registerType again.
ObjectFactory::TInfo::TInfo(const TInfo& t) : _class(t._class), _fun(t._fun) {}

ObjectFactory::TInfo::~TInfo()
{
    _class.clear();
    _fun = nullptr;
}

ObjectFactory::TInfo& ObjectFactory::TInfo::operator=(const TInfo& t)
{
    _class = t._class;
    _fun = t._fun;
    return *this;
}

ObjectFactory::~ObjectFactory()
{
    _typeMap.clear();
}

ObjectFactory* ObjectFactory::getInstance()
{
    if (!_sharedFactory) {
        _sharedFactory = new ObjectFactory();
    }
    return _sharedFactory;
}

void ObjectFactory::destroyInstance()
{
    delete _sharedFactory;
    _sharedFactory = nullptr;
}

void ObjectFactory::registerType(const TInfo& t)
{
    // The first registration of a name wins, and later ones are ignored even when their creator
    // differs. A name registered with a null creator still takes its place and blocks later
    // registrations.
    if (_typeMap.find(t._class) == _typeMap.end()) {
        _typeMap.insert(std::make_pair(t._class, t));
    }
}

CCObject* ObjectFactory::createObject(std::string name)
{
    // An unknown name leaves no entry behind, so it can still be registered
    // later.
    FactoryMap::iterator it = _typeMap.find(name);
    // Both an unknown name and a name registered without a creator give null.
    if (it == _typeMap.end() || it->second._fun == nullptr) {
        return nullptr;
    }
    return it->second._fun();
}

CCComponent* ObjectFactory::createComponent(std::string name)
{
    std::string type;
    if (name == "CCSprite" || name == "CCTMXTiledMap" || name == "CCParticleSystemQuad" || name == "CCArmature" ||
        name == "GUIComponent") {
        type = "CCComRender";
    } else if (name == "CCComAudio" || name == "CCBackgroundAudio") {
        type = "CCComAudio";
    } else if (name == "CCComController") {
        type = "CCComController";
    } else if (name == "CCComAttribute") {
        type = "CCComAttribute";
    } else {
        type = name;
    }
    // For example, "CCSprite" is created as "CCComRender", and an unlisted name such as "Foo" is
    // looked up unchanged. The dynamic_cast gives null when the created object is not a
    // CCComponent.
    return dynamic_cast<CCComponent*>(createObject(type));
}

} // namespace extension
} // namespace engine
