#pragma once

// Scalar helpers of the matrix library.

typedef float kmScalar;

// 0.017453 exactly as the engine has always used it (not pi / 180):
// kmDegreesToRadians(180) is 3.14154.
#define kmPIOver180 0.017453f

kmScalar kmSQR(kmScalar s);
kmScalar kmDegreesToRadians(kmScalar degrees);

// A failed engine assertion: offered to the script engine, logged as
// "Assert failed: <message>" when the scripts do not handle it, and then the
// process stops. Reached only by programming errors in the use of the
// matrix library.
[[noreturn]] void kmFatal(const char* message);
