/*
 * Defines the single state block that every g_appState access reaches.
 */
#include "Classes/AppState.h"

gdefine<U::UTEST> g_appState;
