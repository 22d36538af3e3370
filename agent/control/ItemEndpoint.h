#pragma once
// POST /item: one item of an item view operated as a person would - clicked
// (real input where the pointer is real), selected, checked, expanded,
// edited through the view's own editor, scrolled into view.

#include "Core.h"

namespace Dorvik {

TDorvikResponse HandleItem(const TDorvikParams& AParams);

} // namespace Dorvik
