/*
 * Stores typed values by key in a retained CCDictionary and answers lookups first from that store,
 * then from a JSON document loaded from the component's scene-file entry. serialize reads the
 * class and local file through the shared component-entry helpers, and parse then fills m_doc
 * through CCComRender::readJson. init must run before any setter or getter, since they use m_pDict
 * without a null check; create does this. Getters check the stored type with dynamic_cast, so a
 * key stored as a float and read with getInt gives the default rather than a converted value.
 */
#include "extensions/studio/Components/CCComAttribute.h"

#include "engine/base/CCBool.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCFloat.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCFileUtils.h"
#include "extensions/studio/Components/CCComRender.h"
#include "extensions/studio/Components/ComponentEntry.h"
#include "extensions/studio/Json/DictionaryHelper.h"

namespace engine {
namespace extension {

// Pairs the name "CCComAttribute" with createInstance in a static type record for ObjectFactory.
ObjectFactory::TInfo CCComAttribute::Type("CCComAttribute", &CCComAttribute::createInstance);

CCComAttribute::CCComAttribute() : m_pDict(nullptr)
{
    m_strName = "CCComAttribute";
}

CCComAttribute::~CCComAttribute()
{
    if (m_pDict) {
        // Balances the new CCDictionary in init, which is the only reference this component holds.
        m_pDict->release();
    }
}

CCComAttribute* CCComAttribute::create()
{
    CCComAttribute* attribute = new CCComAttribute();
    // Without init m_pDict stays null and every setter and getter would dereference it.
    attribute->init();
    attribute->autorelease();
    return attribute;
}

CCObject* CCComAttribute::createInstance()
{
    return create();
}

bool CCComAttribute::init()
{
    // init may run again: the earlier store is released, so every value set before is lost.
    if (m_pDict) {
        m_pDict->release();
    }
    m_pDict = new CCDictionary();
    return true;
}

bool CCComAttribute::serialize(void* r)
{
    if (!r) {
        return false;
    }
    const JsonValue& entry = *static_cast<const JsonValue*>(r);
    std::string fullPath;
    // Short-circuits, so the local file is read only after the class reads successfully;
    // readComponentLocalFile fills fullPath.
    if (!readComponentClass(this, entry) || !readComponentLocalFile(entry, fullPath)) {
        return false;
    }
    // The result is ignored; a failed read leaves m_doc as it was, so members of an earlier file
    // still answer.
    parse(fullPath);
    return true;
}

void CCComAttribute::setInt(const char* key, int value)
{
    if (key) {
        // A null key is skipped without notice; setObject under an existing key replaces its
        // value.
        m_pDict->setObject(CCInteger::create(value), key);
    }
}

void CCComAttribute::setFloat(const char* key, float value)
{
    if (key) {
        m_pDict->setObject(CCFloat::create(value), key);
    }
}

void CCComAttribute::setBool(const char* key, bool value)
{
    if (key) {
        m_pDict->setObject(CCBool::create(value), key);
    }
}

void CCComAttribute::setCString(const char* key, const char* value)
{
    // A null value is not stored, so getCString keeps returning whatever the key held before.
    if (key && value) {
        m_pDict->setObject(CCString::create(value), key);
    }
}

const rapidjson::Value* CCComAttribute::fileMember(const char* key) const
{
    // Before any successful parse, m_doc is a default Document of null type, so IsObject fails and
    // every file lookup misses.
    if (!key || !m_doc.IsObject()) {
        return nullptr;
    }
    rapidjson::Value::ConstMemberIterator it = m_doc.FindMember(key);
    return it == m_doc.MemberEnd() ? nullptr : &it->value;
}

int CCComAttribute::getInt(const char* key, int def) const
{
    // A stored value of another type returns def and never falls through to the file: after
    // setFloat("hp", 2.5f), getInt("hp", 7) gives 7.
    if (key && m_pDict->objectForKey(key)) {
        CCInteger* value = dynamic_cast<CCInteger*>(m_pDict->objectForKey(key));
        return value ? value->getValue() : def;
    }
    // A null key also lands here, and fileMember returns null for it, so the result is def.
    if (const rapidjson::Value* member = fileMember(key)) {
        return member->IsInt() ? member->GetInt() : 0;
    }
    return def;
}

float CCComAttribute::getFloat(const char* key, float def) const
{
    if (key && m_pDict->objectForKey(key)) {
        CCFloat* value = dynamic_cast<CCFloat*>(m_pDict->objectForKey(key));
        return value ? value->getValue() : def;
    }
    if (const rapidjson::Value* member = fileMember(key)) {
        // IsNumber also accepts integer members, and GetDouble converts them: a member 3 reads as
        // 3.0f.
        return member->IsNumber() ? static_cast<float>(member->GetDouble()) : 0.0f;
    }
    return def;
}

bool CCComAttribute::getBool(const char* key, bool def) const
{
    if (key && m_pDict->objectForKey(key)) {
        CCBool* value = dynamic_cast<CCBool*>(m_pDict->objectForKey(key));
        return value ? value->getValue() : def;
    }
    if (const rapidjson::Value* member = fileMember(key)) {
        return member->IsBool() ? member->GetBool() : false;
    }
    return def;
}

const char* CCComAttribute::getCString(const char* key, const char* def) const
{
    if (key && m_pDict->objectForKey(key)) {
        CCString* value = dynamic_cast<CCString*>(m_pDict->objectForKey(key));
        return value ? value->getCString() : def;
    }
    if (const rapidjson::Value* member = fileMember(key)) {
        // The returned pointer points into m_doc; a later successful parse swaps the document and
        // frees the old strings.
        return member->IsString() ? member->GetString() : nullptr;
    }
    return def;
}

bool CCComAttribute::parse(const std::string& jsonPath)
{
    // Uses the same file reading and parse rules as the render component.
    return CCComRender::readJson(jsonPath.c_str(), m_doc);
}

} // namespace extension
} // namespace engine
