#include "ClickEndpoint.h"

#include "ClickControl.h"
#include "ComponentPaths.h"
#include "ControlState.h"
#include "Element.h"
#include "ElementRefs.h"
#include "LaterQueue.h"
#include "ObjectModel.h"
#include "PointerParams.h"
#include "Settle.h"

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
        QWidget* Control = FindControlByPath(R.Name);
        if (!Control)
            return NotFoundResponse(QStringLiteral("control"), R.Name);
        const QString Reason = Refusal(Control);
        if (!Reason.isEmpty())
            return ConflictResponse(QStringLiteral("Control"), R.Name, Reason);
        if (R.HasPoint && !Control->rect().contains(R.Point))
            return ErrorResponse(
                QStringLiteral("The point %1,%2 lies outside %3, which is %4 wide and %5 high.")
                    .arg(R.Point.x())
                    .arg(R.Point.y())
                    .arg(RefText(R.Name))
                    .arg(Control->width())
                    .arg(Control->height()),
                400);
        if (R.Async)
            return TDorvikResponse();
        // Read before the click, which may free the control.
        TJson Data = TJson::object();
        Data["path"] = Utf8(ParentPath(Control));
        Data["class"] = Utf8(ClassNameOf(Control));
        Click(Control, R);
        Data["clicked"] = true;
        return OkResponse(Data, 200);
    };
    const auto Later = [R] {
        QWidget* Control = FindControlByPath(R.Name);
        if (Control && Refusal(Control).isEmpty())
            Click(Control, R);
    };
    return Settled(SettleMs, [&] { return RunNowOrLater(R.Name, Check, Later); });
}

} // namespace Dorvik
