#include "Classes/gdefine.h"

#include "engine/platform/CCCommon.h"

std::list<gdefine_base*>* gdefine_base::gdList = nullptr;

const char gdefine_base::kStartMarker[17] = "0123456789abcdef";
const char gdefine_base::kEndMarker[17] = "fedcba9876543210";

void gdefine_base::registerBlock(gdefine_base* block)
{
    if (!gdList) gdList = new std::list<gdefine_base*>;
    gdList->push_back(block);
}

void gdefine_base::destoryAll()
{
    const int count = gdList ? static_cast<int>(gdList->size()) : -1;
    engine::CCLog("gdefine_base::destoryAll %d", count);
    if (!gdList) return;
    while (!gdList->empty()) {
        // Unlink before destroying: a destructor that touches an already
        // destroyed block creates it again and appends it, and the loop then
        // takes that new entry next.
        gdefine_base* block = gdList->back();
        gdList->pop_back();
        block->destroy();
    }
}
