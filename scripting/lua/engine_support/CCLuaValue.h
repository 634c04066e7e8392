/*
 * A tagged value that CCLuaStack::pushCCLuaValue turns into a script value. Each static factory
 * sets the tag and fills the one matching field, and the getters read that field back. Every value
 * carries all fields, so a dictionary or array nests whole CCLuaValue copies. The getters never
 * check the tag: reading a field other than the tagged one gives its default of 0, false, an empty
 * string or container, or null.
 */
#pragma once

// A tagged script value for CCLuaStack::pushCCLuaValue: integer, float,
// boolean, string, dictionary (string keys in order), array, or an engine
// object with the script type it is pushed as.

#include <map>
#include <string>
#include <vector>

namespace engine {

class CCObject;
class CCLuaValue;

// A std::map, so a dictionary is walked by ascending key order, not by insertion order; a key can
// appear only once.
typedef std::map<std::string, CCLuaValue> CCLuaValueDict;
typedef std::vector<CCLuaValue> CCLuaValueArray;

enum CCLuaValueType {
    CCLuaValueTypeInt = 0,
    CCLuaValueTypeFloat,
    CCLuaValueTypeBoolean,
    CCLuaValueTypeString,
    CCLuaValueTypeDict,
    CCLuaValueTypeArray,
    CCLuaValueTypeCCObject
};

class CCLuaValue {
public:
    static CCLuaValue intValue(int value)
    {
        CCLuaValue v(CCLuaValueTypeInt);
        v.m_int = value;
        return v;
    }
    static CCLuaValue floatValue(float value)
    {
        CCLuaValue v(CCLuaValueTypeFloat);
        v.m_float = value;
        return v;
    }
    static CCLuaValue booleanValue(bool value)
    {
        CCLuaValue v(CCLuaValueTypeBoolean);
        v.m_boolean = value;
        return v;
    }
    static CCLuaValue stringValue(const std::string& value)
    {
        CCLuaValue v(CCLuaValueTypeString);
        v.m_string = value;
        return v;
    }
    static CCLuaValue dictValue(const CCLuaValueDict& value)
    {
        CCLuaValue v(CCLuaValueTypeDict);
        v.m_dict = value;
        return v;
    }
    static CCLuaValue arrayValue(const CCLuaValueArray& value)
    {
        CCLuaValue v(CCLuaValueTypeArray);
        v.m_array = value;
        return v;
    }
    static CCLuaValue ccobjectValue(CCObject* object, const std::string& typeName)
    {
        CCLuaValue v(CCLuaValueTypeCCObject);
        v.m_object = object;
        v.m_objectTypename = typeName;
        return v;
    }

    // A default-constructed value is the integer 0, which lets containers create and resize
    // entries without a factory.
    CCLuaValue() : m_type(CCLuaValueTypeInt) {}

    CCLuaValueType getType() const { return m_type; }
    int intValue() const { return m_int; }
    float floatValue() const { return m_float; }
    bool booleanValue() const { return m_boolean; }
    const std::string& stringValue() const { return m_string; }
    const CCLuaValueDict& dictValue() const { return m_dict; }
    const CCLuaValueArray& arrayValue() const { return m_array; }
    CCObject* ccobjectValue() const { return m_object; }
    const std::string& getObjectTypename() const { return m_objectTypename; }

private:
    // Private, so outside code can only build values through the factories, and the tag always
    // matches the field that was filled.
    explicit CCLuaValue(CCLuaValueType type) : m_type(type) {}

    CCLuaValueType m_type;
    int m_int = 0;
    float m_float = 0.0f;
    bool m_boolean = false;
    std::string m_string;
    CCLuaValueDict m_dict;
    CCLuaValueArray m_array;
    // A raw pointer: nothing in this class retains or releases the object, so the caller must keep
    // it alive until the value is pushed.
    CCObject* m_object = nullptr;
    std::string m_objectTypename;
};

} // namespace engine
