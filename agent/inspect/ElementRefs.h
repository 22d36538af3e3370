#pragma once
// Short refs ("e12") for the things a snapshot lists: given to an element
// the first time it is listed, kept for the element's whole life, never
// given to another one in this process. An element is an object, or a child
// of one that has no object of its own (a tab of a tab bar). Main thread
// only, but for the text checks.

#include <QObject>
#include <QPointer>
#include <QString>

#include "RefName.h"

namespace Dorvik {

// "e" and a number above zero, nothing else.
bool IsRefText(const QString& AText);

// The ref of AObject (AChild -1) or of its accessible child AChild; given
// now when it has none yet.
QString RefOf(QObject* AObject, int AChild = -1);

struct TRefTarget {
    bool Known = false;       // this process gave the ref
    QPointer<QObject> Object; // null once the object is gone
    int Child = -1;
};
TRefTarget ResolveRef(const QString& ARef);

// The accessible child a name made of a ref stands for; -1 for a whole
// object or a plain name.
int ChildNamed(const QString& AName);

// The refusals of a ref that names nothing (404), empty when it names a
// live object.
QString RefRefusal(const QString& ARef, const TRefTarget& ATarget);

} // namespace Dorvik
