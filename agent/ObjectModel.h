#pragma once
// The application's windows as the agent sees them: which widgets are forms,
// the forms in a stable first-seen order, and the main form.

#include <QList>
#include <QWidget>

class TDorvikAgent;

namespace Dorvik {

// A window that is not a popup, tool tip, menu, combo drop-down or splash.
bool IsForm(const QWidget* AWidget);
// Numbers AForm now, if it is a form not yet seen (main thread).
void NoteForm(QWidget* AForm);
// Every existing form, in the order first seen (main thread).
QList<QWidget*> Forms();
// The form the agent sits on, else the first form; null without forms.
QWidget* MainForm(const QObject* AAgent);

} // namespace Dorvik
