#pragma once

// A cell of a table view: a node numbered by its index, which is also its
// object ID in the table's sorted arrays.

#include "engine/base_nodes/CCNode.h"
#include "extensions/GUI/CCScrollView/CCSorting.h"

namespace engine {
namespace extension {

class CCTableViewCell : public CCNode, public CCSortableObject {
public:
    CCTableViewCell() : m_uIdx(0xFFFFFFFFu) {}

    // Autoreleased, at the invalid index.
    static CCTableViewCell* create();

    unsigned int getIdx() { return m_uIdx; }
    void setIdx(unsigned int uIdx) { m_uIdx = uIdx; }
    // Back to the invalid index (0xFFFFFFFF), as a cell waiting for reuse.
    void reset() { m_uIdx = 0xFFFFFFFFu; }

    void setObjectID(unsigned int uIdx) override { m_uIdx = uIdx; }
    unsigned int getObjectID() override { return m_uIdx; }

private:
    unsigned int m_uIdx;
};

} // namespace extension
} // namespace engine
