#pragma once
// A ref ("e12") passed where a component name is read: the lookups take it
// through the same text, so every endpoint that reads a name takes a ref.
// A marker keeps it apart from a name that happens to read "e12";
// messages show the ref without it.

#include <QString>

namespace Dorvik {

QString RefAsName(const QString& ARef);
bool IsRefName(const QString& AName);
// The ref inside a name made by RefAsName; any other text unchanged.
QString RefText(const QString& AName);

} // namespace Dorvik
