/*
 * Makes a new table cell at the invalid index, initialised as a node and autoreleased for its
 * caller.
 */
#include "extensions/GUI/CCScrollView/CCTableViewCell.h"

namespace engine {
namespace extension {

CCTableViewCell* CCTableViewCell::create()
{
    CCTableViewCell* cell = new CCTableViewCell();
    cell->init();
    cell->autorelease();
    return cell;
}

} // namespace extension
} // namespace engine
