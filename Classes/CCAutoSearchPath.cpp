/*
 * Ties one file search path to one object's lifetime.
 */
#include "Classes/CCAutoSearchPath.h"

#include "engine/platform/CCFileUtils.h"

// Only the pointer is kept, so the string must outlive the object for the destructor to remove the
// same path.
CCAutoSearchPath::CCAutoSearchPath(const char* path) : m_path(path)
{
    engine::CCFileUtils::sharedFileUtils()->addSearchPath(m_path);
}

CCAutoSearchPath::~CCAutoSearchPath()
{
    engine::CCFileUtils::sharedFileUtils()->removeSearchPath(m_path);
}
