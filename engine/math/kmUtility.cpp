#include "engine/math/kmUtility.h"

#include <cstdlib>

#include "engine/platform/CCPlatformMacros.h"

kmScalar kmSQR(kmScalar s) { return s * s; }

kmScalar kmDegreesToRadians(kmScalar degrees) { return degrees * kmPIOver180; }

void kmFatal(const char* message)
{
    // The engine's assertion: offered to the scripts, else logged, then stop.
    CCAssert(false, message);
    std::abort();
}
