#pragma once
// The application's objects as the agent sees them, in one place so that
// every endpoint asks the same code: forms and their stable order, data
// modules, owners and owned components, controls with their parents and
// children, windowed versus graphic controls. Main thread only.

#include <QList>
#include <QObject>
#include <QWidget>

#include <functional>

class TDorvikAgent;

namespace Dorvik {

// A window that is not a popup, tool tip, menu, combo drop-down or splash;
// an open context menu is one too.
bool IsForm(const QWidget* AWidget);
// A popup menu on the screen that no menu bar or menu opened (a context
// menu): a form while it is open.
bool IsOpenContextMenu(const QWidget* AWidget);
// The same, open or not.
bool IsContextMenu(const QWidget* AWidget);
bool IsFormObject(const QObject* AObject);
// Numbers AForm now, if it is a form not yet seen (main thread).
void NoteForm(QWidget* AForm);
// Every existing form, in the order first seen; forms met for the first
// time are numbered in the order they were created.
QList<QWidget*> Forms();
// The form the agent sits on, else the first form; null without forms.
QWidget* MainForm(const QObject* AAgent);
// The form that has the focus now; null when none does.
QWidget* ActiveForm();
// A visible form that blocks input to other windows.
bool IsShownModally(const QWidget* AForm);

// The live data modules in creation order (empty when the data layer is not
// linked in).
QList<QObject*> DataModules();
bool IsDataModule(const QObject* AObject);
// A form or a data module: the containers that own components.
bool IsContainer(const QObject* AObject);

// The application object; it owns forms, data modules and its own children.
QObject* ApplicationObject();
// The application object's own components: its children that are neither
// forms nor data modules, in child order.
QList<QObject*> ApplicationComponents();

// The owner of a component: the nearest form or data module above it; the
// application object for forms, data modules and its own children; null for
// everything else.
QObject* OwnerOf(const QObject* AObject);
// The components AOwner owns, in owned order. For a form or data module its
// descendants in pre-order, nested containers included but not their
// subtrees; for the application object its forms, data modules and own
// components; nothing for any other object.
QList<QObject*> OwnedComponents(const QObject* AOwner);
// Calls AVisit for each component AOwner owns and, right after a nested
// container, for what that owns, in pre-order; AOwnerOfItem is the container
// the item belongs to. Stops when AVisit returns false; false then.
bool ForEachOwned(const QObject* AOwner,
                  const std::function<bool(QObject* AItem, const QObject* AOwnerOfItem)>& AVisit);

// Controls are widgets.
bool IsControl(const QObject* AObject);
QWidget* AsControl(QObject* AObject);
// The parent control; null for a window.
QWidget* ParentOf(const QWidget* AControl);
// The child controls in child order; windows parented to it are forms of
// their own and not among them.
QList<QWidget*> ChildControls(const QWidget* AControl);
bool HasChildControls(const QWidget* AControl);
// A control with a window of its own: a window, one that takes the focus or
// hands it on, or one that holds other controls.
bool IsWindowedControl(const QWidget* AControl);

// The class name and whether it or an ancestor class is named AClassName
// (ASCII case ignored).
QString ClassNameOf(const QObject* AObject);
bool InheritsClassName(const QMetaObject* AMeta, const QString& AClassName);

} // namespace Dorvik
