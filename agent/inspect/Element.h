#pragma once
// One thing a person sees on the screen or uses: a widget, or one of its
// accessible children that has no object of its own (a tab of a tab bar, an
// entry of a menu bar), or a Qt Quick window or item.
// Its role, name, value and states come from Qt's accessibility layer, which
// every standard widget fills; names fall back to the buddy label, the
// widget's text and its object name. Main thread only.

#include <QPoint>
#include <QString>
#include <QWidget>

class QAccessibleInterface;

namespace Dorvik {

struct TElement {
    QWidget* Widget = nullptr;
    int Child = -1;           // the index of an accessible child of Widget; -1: the widget itself
    QObject* Quick = nullptr; // a Qt Quick window or item, with Widget null
    QObject* Object() const { return Widget ? static_cast<QObject*>(Widget) : Quick; }
};

struct TElementInfo {
    QString Role; // "button", "textbox", ...; "" where the accessibility layer says nothing
    QString Name;
    QString Value;
    QString Extra; // rows=20 columns=9, items=4
    bool HasValue = false;
    bool Checked = false;
    bool Mixed = false;
    bool Selected = false;
    bool Disabled = false;
    bool ReadOnly = false;
    bool Modal = false;
    bool Focused = false;
};

TElementInfo DescribeElement(const TElement& AElement);
// Role, name, value and states as the accessibility layer gives them.
void ReadAccessible(QAccessibleInterface* AFace, TElementInfo& AInfo);

// How many accessible children a widget shows as elements of their own
// (tabs, menu bar entries); 0 for the others.
int ChildElementCount(QWidget* AWidget);

// Where a person would click it, in its widget's coordinates.
QPoint ClickPoint(const TElement& AElement);

// Roles a person acts on or reads, and roles of containers that only head
// what they group.
bool IsInteractiveRole(const QString& ARole);
bool IsHeadingRole(const QString& ARole);
// Roles whose widget's inner widgets are its own business (a spin box's
// line edit, a table's viewport).
bool IsLeafRole(const QString& ARole);

} // namespace Dorvik
