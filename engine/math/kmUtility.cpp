#include "engine/math/kmUtility.h"

#include <cstdlib>

#include "engine/platform/CCCommon.h"

kmScalar kmSQR(kmScalar s) { return s * s; }

kmScalar kmDegreesToRadians(kmScalar degrees) { return degrees * kmPIOver180; }

void kmFatal(const char* message)
{
    engine::CCLog("Assert failed: %s", message);
    std::abort();
}
