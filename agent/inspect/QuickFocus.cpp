/*
 * Reports and moves keyboard focus in Qt Quick windows. AddQuickFocus fills the focus keys from
 * the focus window and its active focus item, and SetQuickFocus activates the item's window,
 * forces active focus onto the item and reports where focus actually landed.
 */
#include "QuickFocus.h"

#include "ComponentPaths.h"
#include "QuickItems.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

namespace Dorvik {

namespace {

// "name:Type" for each item above, from the direct parent up to the form.
TJson ParentsJson(const QObject* AItem) {
    TJson Parents = TJson::array();
    // The walk includes the host that QuickTreeParent gives for a top item, the form or the widget
    // showing it, and stops there because a host has no tree parent.
    for (const QObject* P = QuickTreeParent(AItem); P; P = QuickTreeParent(P))
        Parents.push_back(Utf8(QuickName(P) + u':' + QmlTypeName(P)));
    return Parents;
}

bool Within(const QQuickItem* AItem, const QQuickItem* AFocused) {
    // True when focus went to the item or anything below it, as when the item hands focus on to a
    // child.
    return AFocused && (AItem == AFocused || AItem->isAncestorOf(AFocused));
}

} // namespace

void AddQuickFocus(TJson& AData) {
    auto* Window = qobject_cast<QQuickWindow*>(QGuiApplication::focusWindow());
    // A focus window that is no Quick form, such as a widget form or a render-only window, adds
    // nothing.
    if (!Window || !IsQuickForm(Window))
        return;
    AData["activeForm"] = Utf8(QuickName(Window));
    AData["activeFormClass"] = Utf8(QmlTypeName(Window));
    AData["activeFormCaption"] = Utf8(Window->title());
    // Focus resting on the content item means no control has it, so the focused-control keys are
    // left out.
    if (const QQuickItem* Focused = Window->activeFocusItem(); Focused && Focused != Window->contentItem()) {
        AData["focusedControl"] = Utf8(QuickName(Focused));
        AData["focusedControlClass"] = Utf8(QmlTypeName(Focused));
        AData["focusedControlPath"] = Utf8(QuickPath(Focused, true));
        AData["parents"] = ParentsJson(Focused);
    }
}

TDorvikResponse SetQuickFocus(QQuickItem* AItem, const QString& AName) {
    if (!AItem->isVisible() || !AItem->isEnabled())
        return ConflictResponse(QStringLiteral("Control"), AName, QStringLiteral("is invisible or disabled"));
    // Only a form window is activated; an item shown inside a widget gets focus without this step.
    if (QQuickWindow* Window = AItem->window(); Window && IsQuickForm(Window))
        Window->requestActivate();
    AItem->forceActiveFocus(Qt::OtherFocusReason);
    const QQuickItem* Focused = AItem->window() ? AItem->window()->activeFocusItem() : nullptr;
    TJson Data = TJson::object();
    Data["control"] = Utf8(QuickPath(AItem, true));
    // focused requires the item itself; within also accepts a descendant, and actualControl names
    // whichever item holds focus.
    Data["focused"] = Focused == AItem;
    Data["actualControl"] = Focused ? TJson(Utf8(QuickPath(Focused, true))) : TJson();
    Data["within"] = Within(AItem, Focused);
    return OkResponse(Data);
}

} // namespace Dorvik
