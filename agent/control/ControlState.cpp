#include "ControlState.h"

#include "ComponentPaths.h"
#include "Core.h"
#include "ObjectModel.h"

#include <QApplication>

namespace Dorvik {

namespace {

// AWindow or a window above it in the parent chain is AModal: a dialog's own
// child windows are not blocked by it.
bool InsideWindow(const QWidget* AWindow, const QWidget* AModal) {
    for (const QWidget* W = AWindow; W; W = W->parentWidget())
        if (W == AModal)
            return true;
    return false;
}

// A window modal dialog blocks the windows of its parent chain only.
bool AboveInParentChain(const QWidget* AForm, const QWidget* AModal) {
    for (const QWidget* P = AModal->parentWidget(); P; P = P->parentWidget())
        if (P->window() == AForm)
            return true;
    return false;
}

bool Blocks(const QWidget* AModal, const QWidget* AForm) {
    if (AModal == AForm || !IsShownModally(AModal) || InsideWindow(AForm, AModal))
        return false;
    if (AModal->windowModality() == Qt::ApplicationModal)
        return true;
    return AboveInParentChain(AForm, AModal);
}

} // namespace

bool OwnEnabled(const QWidget* AControl) {
    return AControl && !AControl->testAttribute(Qt::WA_ForceDisabled);
}

bool OwnVisible(const QWidget* AControl) {
    if (!AControl)
        return false;
    return AControl->isWindow() ? AControl->isVisible() : !AControl->isHidden();
}

bool BlockedByModal(const QWidget* AForm) {
    if (!AForm || !QCoreApplication::instance())
        return false;
    // The newest modal dialog is the one a user can answer.
    const QWidget* Newest = QApplication::activeModalWidget();
    if (Newest && InsideWindow(AForm, Newest))
        return false;
    for (const QWidget* Window : QApplication::topLevelWidgets())
        if (Blocks(Window, AForm))
            return true;
    return false;
}

QString BlockingReason(const QWidget* AControl) {
    if (!AControl)
        return QString();
    for (const QWidget* P = ParentOf(AControl); P; P = ParentOf(P))
        if (!OwnEnabled(P))
            return Format(QStringLiteral("sits in %s, which is disabled"), ParentPath(P));
    const QWidget* Form = AControl->window();
    if (!IsForm(Form) || !Form->testAttribute(Qt::WA_WState_Created) || !BlockedByModal(Form))
        return QString();
    QString Reason = QStringLiteral("is behind a modal dialog");
    if (const QWidget* Active = ActiveForm(); Active && Active != Form)
        Reason += QStringLiteral(" (") + ParentPath(Active) + u')';
    return Reason + QStringLiteral(" - answer that first");
}

} // namespace Dorvik
