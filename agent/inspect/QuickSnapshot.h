#pragma once
// What a person sees of a Qt Quick window or item, for the snapshot and
// /find: role, name, value and states from Qt Quick's accessibility, which
// Qt Quick Controls fill, with the widget fallbacks where it says nothing.
// Main thread only.

#include "Element.h"

namespace Dorvik {

// The first use switches the accessibility layer on: Qt Quick Controls
// give their items roles and names only while it is active.
TElementInfo DescribeQuickElement(QObject* AElement);

} // namespace Dorvik
