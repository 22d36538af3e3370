#pragma once
// GET /items: the rows of an item view, a page at a time, with their cell
// texts, where each cell is on the screen and the rows' states.
// GET /items/find: the rows whose cell text matches, through the whole
// tree when asked.

#include "Core.h"

namespace Dorvik {

TDorvikResponse HandleItems(const TDorvikParams& AParams);
TDorvikResponse HandleItemsFind(const TDorvikParams& AParams);

} // namespace Dorvik
