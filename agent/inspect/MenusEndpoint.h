#pragma once
// GET /menus: a form's menu bar and the open context menu as trees of
// their entries.

#include "Core.h"

namespace Dorvik {

TDorvikResponse HandleMenus(const TDorvikParams& AParams);

} // namespace Dorvik
