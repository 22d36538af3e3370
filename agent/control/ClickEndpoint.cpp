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

#include <functional>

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

// The answer of a click: refused with AReason, left to the later queue, or
// done by AClick after the path and class were read (the click may free
// what it clicks).
TDorvikResponse ClickAnswer(const QString& AName, const QString& AReason, bool AAsync, const QString& APath,
                            const QString& AClass, const std::function<void()>& AClick) {
    if (!AReason.isEmpty())
        return ConflictResponse(QStringLiteral("Control"), AName, AReason);
    if (AAsync)
        return TDorvikResponse();
    TJson Data = TJson::object();
    Data["path"] = Utf8(APath);
    Data["class"] = Utf8(AClass);
    AClick();
    Data["clicked"] = true;
    return OkResponse(Data, 200);
}

} // namespace

TDorvikResponse HandleClick(const TDorvikParams& AParams) {
    const QString Name = AParams.Value(QStringLiteral("name"));
    const bool Async = ParamFlag(&AParams, QStringLiteral("async"));
    const auto Check = [&Name, Async]() -> TDorvikResponse {
        QObject* Component = FindComponentByPath(Name);
        // A Qt Quick item: the same refusals and answer as a control's.
        if (QQuickItem* Item = AsQuickItem(Component))
            return ClickAnswer(Name, QuickRefusal(Item), Async, QuickPath(Item, true), QmlTypeName(Item),
                               [Item] { ClickQuickItem(Item); });
        QWidget* Control = AsControl(Component);
        if (!Control)
            return NotFoundResponse(QStringLiteral("control"), Name);
        return ClickAnswer(Name, Refusal(Control), Async, ParentPath(Control), ClassNameOf(Control),
                           [Control, &Name] { ClickElement(Control, ChildNamed(Name)); });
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
