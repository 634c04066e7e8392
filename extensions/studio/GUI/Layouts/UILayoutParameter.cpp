/*
 * Factories for the three layout parameter kinds: each builds one with its default constructor and
 * returns it autoreleased.
 */
#include "extensions/studio/GUI/Layouts/UILayoutParameter.h"

namespace engine {
namespace gui {

namespace {

// There is no init step and no failure path, so a caller gets either an object or an exception
// from new.
template <class T>
T* createAutoreleased()
{
    T* parameter = new T();
    parameter->autorelease();
    return parameter;
}

} // namespace

LayoutParameter* LayoutParameter::create()
{
    return createAutoreleased<LayoutParameter>();
}

LinearLayoutParameter* LinearLayoutParameter::create()
{
    return createAutoreleased<LinearLayoutParameter>();
}

RelativeLayoutParameter* RelativeLayoutParameter::create()
{
    return createAutoreleased<RelativeLayoutParameter>();
}

} // namespace gui
} // namespace engine
