/*
 * Decides which top-level widgets count as forms and keeps them in one list, in the order they
 * were first noted. The list holds QPointers, so deleted windows drop out. Forms notes every
 * current top-level widget before reading the list, so new windows join at the end while older
 * ones keep their places. MainForm prefers the window of the agent's nearest widget ancestor. The
 * list is a function-local static shared by every call.
 */
#include "ObjectModel.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QSplashScreen>

namespace Dorvik {

namespace {
QList<QPointer<QWidget>>& SeenForms() {
    static QList<QPointer<QWidget>> List;
    return List;
}

bool InsideComboBox(const QWidget* AWidget) {
    for (const QObject* P = AWidget->parent(); P; P = P->parent())
        if (qobject_cast<const QComboBox*>(P))
            return true;
    return false;
}
} // namespace

bool IsForm(const QWidget* AWidget) {
    if (!AWidget || !AWidget->isWindow())
        return false;
    const Qt::WindowType Type = AWidget->windowType();
    if (Type == Qt::Popup || Type == Qt::ToolTip || Type == Qt::SplashScreen)
        return false;
    if (qobject_cast<const QMenu*>(AWidget) || qobject_cast<const QSplashScreen*>(AWidget))
        return false;
    return !InsideComboBox(AWidget);
}

void NoteForm(QWidget* AForm) {
    if (!IsForm(AForm))
        return;
    QList<QPointer<QWidget>>& Seen = SeenForms();
    // Dead pointers are pruned before the duplicate search, so the list does not grow with closed
    // windows.
    Seen.removeIf([](const QPointer<QWidget>& P) { return P.isNull(); });
    for (const QPointer<QWidget>& P : Seen)
        if (P == AForm)
            return;
    Seen.append(AForm);
}

QList<QWidget*> Forms() {
    if (qApp)
        for (QWidget* W : QApplication::topLevelWidgets())
            NoteForm(W);
    QList<QWidget*> Result;
    for (const QPointer<QWidget>& P : SeenForms())
        if (P && IsForm(P))
            Result.append(P);
    return Result;
}

QWidget* MainForm(const QObject* AAgent) {
    // Only the first widget ancestor is tried. If its window is not a form, the loop stops and the
    // first form is used instead.
    for (const QObject* P = AAgent ? AAgent->parent() : nullptr; P; P = P->parent())
        if (P->isWidgetType()) {
            QWidget* Window = static_cast<const QWidget*>(P)->window();
            if (IsForm(Window))
                return Window;
            break;
        }
    const QList<QWidget*> All = Forms();
    return All.isEmpty() ? nullptr : All.front();
}

} // namespace Dorvik
