#include "ClickEndpoint.h"

#include "ClickControl.h"
#include "ComponentPaths.h"
#include "ControlState.h"
#include "ElementRefs.h"
#include "LaterQueue.h"
#include "ObjectModel.h"
#include "QuickInput.h"
#include "QuickItems.h"

#include <QQuickItem>

namespace Dorvik {

namespace {

// Why the control cannot be clicked now; empty when it can.
QString Refusal(const QWidget* AControl) {
    if (!OwnEnabled(AControl))
        return QStringLiteral("is disabled");
    if (!OwnVisible(AControl))
        return QStringLiteral("is not visible");
    return BlockingReason(AControl);
}

// A Qt Quick item: the same refusals and answer as a control's.
TDorvikResponse ClickQuick(QQuickItem* AItem, const QString& AName, bool AAsync) {
    const QString Reason = QuickRefusal(AItem);
    if (!Reason.isEmpty())
        return ConflictResponse(QStringLiteral("Control"), AName, Reason);
    if (AAsync)
        return TDorvikResponse();
    TJson Data = TJson::object();
    Data["path"] = Utf8(QuickPath(AItem, true));
    Data["class"] = Utf8(QmlTypeName(AItem));
    ClickQuickItem(AItem);
    Data["clicked"] = true;
    return OkResponse(Data, 200);
}

} // namespace

TDorvikResponse HandleClick(const TDorvikParams& AParams) {
    const QString Name = AParams.Value(QStringLiteral("name"));
    const bool Async = ParamFlag(&AParams, QStringLiteral("async"));
    const auto Check = [&Name, Async]() -> TDorvikResponse {
        QObject* Component = FindComponentByPath(Name);
        if (QQuickItem* Item = AsQuickItem(Component))
            return ClickQuick(Item, Name, Async);
        QWidget* Control = AsControl(Component);
        if (!Control)
            return NotFoundResponse(QStringLiteral("control"), Name);
        const QString Reason = Refusal(Control);
        if (!Reason.isEmpty())
            return ConflictResponse(QStringLiteral("Control"), Name, Reason);
        if (Async)
            return TDorvikResponse();
        // Read before the click, which may free the control.
        TJson Data = TJson::object();
        Data["path"] = Utf8(ParentPath(Control));
        Data["class"] = Utf8(ClassNameOf(Control));
        ClickElement(Control, ChildNamed(Name));
        Data["clicked"] = true;
        return OkResponse(Data, 200);
    };
    const auto Later = [Name] {
        QObject* Component = FindComponentByPath(Name);
        if (QQuickItem* Item = AsQuickItem(Component); Item && QuickRefusal(Item).isEmpty())
            ClickQuickItem(Item);
        QWidget* Control = AsControl(Component);
        if (Control && Refusal(Control).isEmpty())
            ClickElement(Control, ChildNamed(Name));
    };
    return RunNowOrLater(Name, Check, Later);
}

} // namespace Dorvik
