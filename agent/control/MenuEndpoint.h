#pragma once
// POST /menu: chooses a menu entry by its path of captions, on a form's
// menu bar or on the open context menu, as a person choosing it would.

#include "Core.h"

namespace Dorvik {

TDorvikResponse HandleMenu(const TDorvikParams& AParams);

} // namespace Dorvik
