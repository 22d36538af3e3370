/*
 * Serves the focus requests on the main thread through RunSyncResponse. The GET side reports the
 * active form and the focused widget with its path and parent chain, and falls back to Qt Quick
 * focus when neither was found. The POST side finds a component by path and hands Qt Quick items
 * to SetQuickFocus. For a widget it checks that the widget has a window of its own and is visible
 * and enabled, scrolls the nearest scroll area to it, sets the focus and reports where the focus
 * actually landed. FocusWithin is shared so the answer can say whether the focus stayed inside the
 * control asked for.
 */
#include "FocusEndpoint.h"

#include "ComponentPaths.h"
#include "MainThread.h"
#include "ObjectModel.h"
#include "QuickFocus.h"
#include "QuickItems.h"
#include "ValueRendering.h"

#include <QApplication>
#include <QQuickItem>
#include <QScrollArea>

namespace Dorvik {

namespace {

// "name:Class" for each parent, from the direct parent up to the window.
TJson ParentsJson(const QWidget* AControl) {
    TJson Parents = TJson::array();
    // Walks ParentOf until it returns null, so the first entry is the direct parent and the last
    // the top window; a control without a parent gives an empty array.
    for (const QWidget* P = ParentOf(AControl); P; P = ParentOf(P))
        Parents.push_back(Utf8(P->objectName() + u':' + ClassNameOf(P)));
    return Parents;
}

// Only the nearest scroll area moves; a form itself does not scroll in Qt.
void ScrollIntoView(QWidget* AControl) {
    for (QWidget* P = ParentOf(AControl); P; P = ParentOf(P))
        if (auto* Area = qobject_cast<QScrollArea*>(P)) {
            Area->ensureWidgetVisible(AControl);
            return;
        }
}

} // namespace

bool FocusWithin(const QWidget* AControl) {
    const QWidget* Focused = QApplication::focusWidget();
    // A null control, or no focused widget at all, gives false; isAncestorOf also covers an inner
    // widget that a composite control passed the focus on to.
    return AControl && Focused && (Focused == AControl || AControl->isAncestorOf(Focused));
}

TDorvikResponse HandleFocus() {
    return RunSyncResponse([] {
        TJson Data = TJson::object();
        if (const QWidget* Form = ActiveForm()) {
            Data["activeForm"] = Utf8(Form->objectName());
            Data["activeFormClass"] = Utf8(ClassNameOf(Form));
            Data["activeFormCaption"] = Utf8(CaptionOf(Form));
        }
        if (const QWidget* Focused = QApplication::focusWidget()) {
            Data["focusedControl"] = Utf8(Focused->objectName());
            Data["focusedControlClass"] = Utf8(ClassNameOf(Focused));
            Data["focusedControlPath"] = Utf8(ParentPath(Focused));
            Data["parents"] = ParentsJson(Focused);
        }
        // Only when neither an active form nor a focused widget was found does the Qt Quick side
        // fill the answer, so widget focus and Quick focus never mix in one answer.
        if (Data.empty())
            AddQuickFocus(Data);
        return OkResponse(Data);
    });
}

TDorvikResponse HandleFocusSet(const TDorvikParams& AParams) {
    const QString Name = AParams.Value(QStringLiteral("name"));
    return RunSyncResponse([&Name] {
        QObject* Component = FindComponentByPath(Name);
        // A Qt Quick item goes to SetQuickFocus and never reaches the widget checks below.
        if (QQuickItem* Item = AsQuickItem(Component))
            return SetQuickFocus(Item, Name);
        QWidget* Control = AsControl(Component);
        if (!Control)
            return NotFoundResponse(QStringLiteral("control"), Name);
        const QString Kind = QStringLiteral("Control");
        if (!IsWindowedControl(Control))
            return ConflictResponse(Kind, Name,
                                    QStringLiteral("has no window of its own and cannot take the focus"));
        // Qt gives the focus to any visible and enabled widget, a container
        // without a focus policy too; the answer tells where it landed.
        if (!Control->isVisible() || !Control->isEnabled())
            return ConflictResponse(Kind, Name, QStringLiteral("is invisible or disabled"));
        // Scrolling comes before setFocus so the control is in view when it takes the focus; a
        // control outside any scroll area stays where it is.
        ScrollIntoView(Control);
        try {
            // An exception thrown while the focus changes becomes a conflict answer carrying its
            // message instead of leaving the request.
            Control->setFocus(Qt::OtherFocusReason);
        } catch (...) {
            return ConflictResponse(Kind, Name,
                                    QStringLiteral("refused the focus: ") +
                                        ExceptionMessage(std::current_exception()));
        }
        const QWidget* Focused = QApplication::focusWidget();
        TJson Data = TJson::object();
        Data["control"] = Utf8(ParentPath(Control));
        // focused holds only when the focus sits on the control itself; within also holds when an
        // inner widget took it, and actualControl names that widget, or is null when nothing has
        // the focus.
        Data["focused"] = Focused == Control;
        Data["actualControl"] = Focused ? TJson(Utf8(ParentPath(Focused))) : TJson();
        Data["within"] = FocusWithin(Control);
        return OkResponse(Data);
    });
}

} // namespace Dorvik
