#pragma once
// Menus as a person names them: a form's menu bar and the open context
// menu, their entries by caption (without the mnemonic "&"), and paths
// such as File/Open... that walk them. Main thread only.

#include "Json.h"

#include <QList>
#include <QStringList>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace Dorvik {

// The caption a person reads: the mnemonic "&" gone ("&&" is a plain "&"),
// and no shortcut text after a tab.
QString MenuCaption(const QAction* AEntry);
// The entries a person sees in a menu or menu bar: visible, no separators.
QList<QAction*> ShownEntries(const QWidget* AMenu);
// The open context menu (the first level of its popups), or null.
QMenu* OpenContextMenu();
// AForm's own menu bar, or null.
QMenuBar* MenuBarOf(const QWidget* AForm);
// The form whose menu bar a request means: the form named (a name, class,
// path or ref); with none named the active form when it has a menu bar,
// else the first form that has one. Null when there is none.
QWidget* MenuForm(const QString& AName);

// A menu or menu bar's entries as a tree: caption, shortcut, enabled,
// checkable, checked, and the entries of a submenu.
TJson MenuEntriesJson(const QWidget* AMenu);

// A path split at "/" ("\/" stands for a slash inside a caption).
QStringList SplitMenuPath(const QString& APath);
// Whether a step names an entry: captions compared without case, a
// trailing "..." on either side optional.
bool StepMatches(const QString& AStep, const QAction* AEntry);

// Walks ASteps from a menu or menu bar. On success Chain holds one entry a
// step; else Chain holds the entries found and Captions what the level
// that did not match offers.
struct TMenuWalk {
    QList<QAction*> Chain;
    QStringList Captions;
    bool Found() const { return Chain.size() == Steps; }
    qsizetype Steps = 0;
};
TMenuWalk WalkMenuPath(const QWidget* ARoot, const QStringList& ASteps);
// Captions joined as a path, a slash inside one written "\/".
QString MenuPathText(const QList<QAction*>& AChain);

} // namespace Dorvik
