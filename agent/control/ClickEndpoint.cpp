#include "ClickEndpoint.h"

#include "ClickControl.h"
#include "ComponentPaths.h"
#include "ControlState.h"
#include "Element.h"
#include "ElementRefs.h"
#include "LaterQueue.h"
#include "ObjectModel.h"
#include "PointerParams.h"
#include "QuickInput.h"
#include "QuickItems.h"
#include "Settle.h"

#include <QQuickItem>

#include <functional>

namespace Dorvik {

namespace {

struct TClickRequest {
    QString Name;
    bool Async = false;
    TPointerPress Press;
    QPoint Point;
    bool HasPoint = false;
    // A click as a person's at a point, with the button, count and
    // modifiers given, rather than what a click does to that kind of control.
    bool ByPointer = false;
};

// Why the control cannot be clicked now; empty when it can.
QString Refusal(const QWidget* AControl) {
    if (!OwnEnabled(AControl))
        return QStringLiteral("is disabled");
    if (!OwnVisible(AControl))
        return QStringLiteral("is not visible");
    return BlockingReason(AControl);
}

void Click(QWidget* AControl, const TClickRequest& R) {
    const int Child = ChildNamed(R.Name);
    if (!R.ByPointer)
        ClickElement(AControl, Child);
    else if (R.HasPoint)
        ClickAt(AControl, R.Point, R.Press);
    else
        ClickAt(AControl,
                Child < 0 ? QPoint(AControl->width() / 2, AControl->height() / 2)
                          : ClickPoint(TElement{AControl, Child}),
                R.Press);
}

void ClickItem(QQuickItem* AItem, const TClickRequest& R) {
    ClickQuickItem(AItem, R.Press, R.HasPoint ? std::optional<QPointF>(QPointF(R.Point)) : std::nullopt);
}

// The answer of a click on what is AWidth x AHeight: refused with AReason
// or for a point outside, left to the later queue, or done by AClick after
// the path and class were read (the click may free what it clicks).
TDorvikResponse ClickAnswer(const TClickRequest& R, const QString& AReason, int AWidth, int AHeight,
                            const QString& APath, const QString& AClass,
                            const std::function<void()>& AClick) {
    if (!AReason.isEmpty())
        return ConflictResponse(QStringLiteral("Control"), R.Name, AReason);
    if (R.HasPoint && !QRect(0, 0, AWidth, AHeight).contains(R.Point))
        return ErrorResponse(QStringLiteral("The point %1,%2 lies outside %3, which is %4 wide and %5 high.")
                                 .arg(R.Point.x())
                                 .arg(R.Point.y())
                                 .arg(RefText(R.Name))
                                 .arg(AWidth)
                                 .arg(AHeight),
                             400);
    if (R.Async)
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
    TClickRequest R;
    R.Name = AParams.Value(QStringLiteral("name"));
    R.Async = ParamFlag(&AParams, QStringLiteral("async"));
    int SettleMs = 0;
    QString Error = ReadPointerPress(AParams, R.Press);
    if (Error.isEmpty())
        Error = ReadPoint(AParams, R.Point, R.HasPoint);
    if (Error.isEmpty())
        Error = ReadSettle(AParams, SettleMs);
    if (!Error.isEmpty())
        return ErrorResponse(Error, 400);
    R.ByPointer = R.HasPoint || R.Press.Button != Qt::LeftButton || R.Press.Double ||
                  R.Press.Modifiers != Qt::NoModifier;
    const auto Check = [&R]() -> TDorvikResponse {
        QObject* Component = FindComponentByPath(R.Name);
        // A Qt Quick item: the same refusals and answer as a control's.
        if (QQuickItem* Item = AsQuickItem(Component))
            return ClickAnswer(R, QuickRefusal(Item), int(Item->width()), int(Item->height()),
                               QuickPath(Item, true), QmlTypeName(Item), [Item, &R] { ClickItem(Item, R); });
        QWidget* Control = AsControl(Component);
        if (!Control)
            return NotFoundResponse(QStringLiteral("control"), R.Name);
        return ClickAnswer(R, Refusal(Control), Control->width(), Control->height(), ParentPath(Control),
                           ClassNameOf(Control), [Control, &R] { Click(Control, R); });
    };
    const auto Later = [R] {
        QObject* Component = FindComponentByPath(R.Name);
        if (QQuickItem* Item = AsQuickItem(Component); Item && QuickRefusal(Item).isEmpty())
            ClickItem(Item, R);
        QWidget* Control = AsControl(Component);
        if (Control && Refusal(Control).isEmpty())
            Click(Control, R);
    };
    return Settled(SettleMs, [&] { return RunNowOrLater(R.Name, Check, Later); });
}

} // namespace Dorvik
