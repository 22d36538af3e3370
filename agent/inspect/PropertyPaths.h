#pragma once
// Paths below a component: sub-objects (font, Items[2].Title) and the
// property at their end, with the sentences that say why a path leads
// nowhere. Main thread only.

#include "Core.h"
#include "PropertyAdaptors.h"

namespace Dorvik {

// One step of a sub path: a property name and an index in brackets at the
// end (-1 for none). False with AError when the step is malformed.
bool ParsePathStep(const QString& AStep, QString& AName, int& AIndex, QString& AError);
// Element AIndex of an object with numbered elements; a null instance and
// AError when there is none.
TDorvikInstance ElementAt(const TDorvikInstance& AObject, int AIndex, QString& AError);
// Walks a dotted sub path from AObject; the empty path gives AObject.
TDorvikInstance ResolveSubObject(const TDorvikInstance& AObject, const QString& APath, QString& AError);

// The component named by AName and the object ASub leads to (the component
// itself without ASub); false with the 404 answer otherwise.
bool ResolveTarget(const QString& AName, const QString& ASub, QObject*& AComponent, TDorvikInstance& ATarget,
                   TDorvikResponse& AError);
// The same and the property AProp of the target.
bool ResolveProperty(const QString& AName, const QString& ASub, const QString& AProp, QObject*& AComponent,
                     TDorvikInstance& ATarget, TDorvikProperty& AProperty, TDorvikResponse& AError);

} // namespace Dorvik
