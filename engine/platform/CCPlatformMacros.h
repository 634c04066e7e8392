#pragma once

// Small macros shared by the whole engine: ownership helpers, checked
// assertions and property boilerplate.

#include <cstdlib>
#include <cstring>

#include "engine/platform/CCCommon.h"

namespace engine {
// Offers a failed assertion's message to the installed script engine; true
// when the scripts handled it (defined with the script-engine manager).
bool cc_assert_script_compatible(const char* msg);
} // namespace engine

// Deletes / frees / releases a pointer when it is not null and sets it to
// null, so a second call does nothing.
#define CC_SAFE_DELETE(p)        do { delete (p); (p) = nullptr; } while (0)
#define CC_SAFE_DELETE_ARRAY(p)  do { delete[] (p); (p) = nullptr; } while (0)
#define CC_SAFE_FREE(p)          do { if (p) { std::free(p); (p) = nullptr; } } while (0)
#define CC_SAFE_RELEASE(p)       do { if (p) { (p)->release(); } } while (0)
#define CC_SAFE_RELEASE_NULL(p)  do { if (p) { (p)->release(); (p) = nullptr; } } while (0)
#define CC_SAFE_RETAIN(p)        do { if (p) { (p)->retain(); } } while (0)
#define CC_BREAK_IF(cond)        if (cond) break
#define CC_UNUSED_PARAM(unusedparam) (void)(unusedparam)

// A failed check is first offered to the script engine; when the scripts do
// not handle it, "Assert failed: <msg>" is logged. Either way the process
// stops: the condition guards an invariant the code after it relies on.
#define CCAssert(cond, msg)                                                   \
    do {                                                                      \
        if (!(cond)) {                                                        \
            const char* cc_assert_msg_ = (msg);                               \
            if (!engine::cc_assert_script_compatible(cc_assert_msg_) &&       \
                cc_assert_msg_ && std::strlen(cc_assert_msg_) > 0) {          \
                engine::CCLog("Assert failed: %s", cc_assert_msg_);          \
            }                                                                 \
            std::abort();                                                     \
        }                                                                     \
    } while (0)

// Member variable with a getter and a setter (plain value).
#define CC_SYNTHESIZE(varType, varName, funName)                              \
protected:                                                                    \
    varType varName;                                                          \
public:                                                                       \
    virtual varType get##funName(void) const { return varName; }              \
    virtual void set##funName(varType var) { varName = var; }

// Member variable with a getter only.
#define CC_SYNTHESIZE_READONLY(varType, varName, funName)                     \
protected:                                                                    \
    varType varName;                                                          \
public:                                                                       \
    virtual varType get##funName(void) const { return varName; }

// Member variable passed by const reference.
#define CC_SYNTHESIZE_PASS_BY_REF(varType, varName, funName)                  \
protected:                                                                    \
    varType varName;                                                          \
public:                                                                       \
    virtual const varType& get##funName(void) const { return varName; }       \
    virtual void set##funName(const varType& var) { varName = var; }

// Reference-counted member: the setter retains the new object before it
// releases the old one, so setting the same object again is safe.
#define CC_SYNTHESIZE_RETAIN(varType, varName, funName)                       \
private:                                                                      \
    varType varName;                                                          \
public:                                                                       \
    virtual varType get##funName(void) const { return varName; }              \
    virtual void set##funName(varType var)                                    \
    {                                                                         \
        if (varName != var) {                                                 \
            CC_SAFE_RETAIN(var);                                              \
            CC_SAFE_RELEASE(varName);                                         \
            varName = var;                                                    \
        }                                                                     \
    }

// Defines Class::setName for a reference-counted member declared by the
// class: retains the new object before it releases the old one.
#define CC_RETAINING_SETTER(Class, Name, Type, member)                        \
    void Class::set##Name(Type value)                                         \
    {                                                                         \
        if (member != value) {                                                \
            CC_SAFE_RETAIN(value);                                            \
            CC_SAFE_RELEASE(member);                                          \
            member = value;                                                   \
        }                                                                     \
    }

// Declares a member with virtual accessors that the class defines itself.
#define CC_PROPERTY(varType, varName, funName)                                \
protected:                                                                    \
    varType varName;                                                          \
public:                                                                       \
    virtual varType get##funName(void);                                       \
    virtual void set##funName(varType var);

#define CC_PROPERTY_READONLY(varType, varName, funName)                       \
protected:                                                                    \
    varType varName;                                                          \
public:                                                                       \
    virtual varType get##funName(void);
