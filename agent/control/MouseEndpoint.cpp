#include "MouseEndpoint.h"

#include "ComponentPaths.h"
#include "ControlState.h"
#include "Element.h"
#include "ElementRefs.h"
#include "MainThread.h"
#include "ObjectModel.h"
#include "PointerInput.h"
#include "PointerParams.h"
#include "QuickInput.h"
#include "QuickItems.h"
#include "ValueRendering.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace Dorvik {

namespace {

struct TMouseRequest {
    QPoint Point;
    bool HasPoint = false;
    QString ClickKind; // lower case; empty: move only
    Qt::MouseButton Button = Qt::NoButton;
    QString ControlName;
    QString Op; // lower case; empty: move and click
    QString From, To;
    TPointerPress Press;
};

// A form's centre counts its frame; a control's is the centre of its area.
QPoint CentreOnScreen(const QWidget* AControl) {
    if (IsForm(AControl)) {
        const QRect Frame = AControl->frameGeometry();
        return {Frame.left() + Frame.width() / 2, Frame.top() + Frame.height() / 2};
    }
    return AControl->mapToGlobal(QPoint(AControl->width() / 2, AControl->height() / 2));
}

// Looks a control up for the pointer: null with the refusal when it is
// not there to be pointed at.
QWidget* PointableControl(const QString& AName, TDorvikResponse& ARefusal) {
    QWidget* Control = FindControlByPath(AName);
    const QString Kind = QStringLiteral("Control");
    if (!Control)
        ARefusal = NotFoundResponse(QStringLiteral("control"), AName);
    else if (!IsControlShowing(Control))
        ARefusal = ConflictResponse(Kind, AName, QStringLiteral("is not on the screen"));
    else if (!OwnEnabled(Control))
        ARefusal = ConflictResponse(Kind, AName, QStringLiteral("is disabled"));
    else if (const QString Reason = BlockingReason(Control); !Reason.isEmpty())
        ARefusal = ConflictResponse(Kind, AName, Reason);
    else
        return Control;
    return nullptr;
}

// A Qt Quick item named for the pointer: its centre on the screen, or the
// refusal of an item a person could not point at; false for no item.
bool QuickItemOnScreen(const QString& AName, QPoint& AGlobal, TDorvikResponse& ARefusal) {
    QQuickItem* Item = AsQuickItem(FindComponentByPath(AName));
    if (!Item)
        return false;
    if (const QString Reason = QuickRefusal(Item); !Reason.isEmpty())
        ARefusal = ConflictResponse(QStringLiteral("Control"), AName, Reason);
    else
        AGlobal = QuickCentreOnScreen(Item);
    return true;
}

// Where a gesture points at an element: its click point on the screen.
bool ElementOnScreen(const QString& AName, QPoint& AGlobal, TDorvikResponse& ARefusal) {
    if (QuickItemOnScreen(AName, AGlobal, ARefusal))
        return ARefusal.StatusCode == 0;
    QWidget* Control = PointableControl(AName, ARefusal);
    if (!Control)
        return false;
    const int Child = ChildNamed(AName);
    AGlobal = Child < 0 && IsForm(Control) ? CentreOnScreen(Control)
                                           : Control->mapToGlobal(ClickPoint(TElement{Control, Child}));
    return true;
}

// from= and to=: a screen point "x,y", a ref, or a control's name or path.
bool PlaceOnScreen(const QString& AText, QPoint& AGlobal, TDorvikResponse& ARefusal) {
    const QStringList Parts = AText.split(u',');
    if (Parts.size() == 2) {
        bool XOk = false, YOk = false;
        AGlobal = QPoint(TrimText(Parts[0]).toInt(&XOk, 10), TrimText(Parts[1]).toInt(&YOk, 10));
        if (XOk && YOk)
            return true;
    }
    return ElementOnScreen(IsRefText(AText) ? RefAsName(AText) : AText, AGlobal, ARefusal);
}

TDorvikResponse MoveAndClick(const TMouseRequest& R) {
    QPoint Target;
    if (!R.ControlName.isEmpty()) {
        TDorvikResponse Refusal;
        if (QuickItemOnScreen(R.ControlName, Target, Refusal)) {
            if (Refusal.StatusCode != 0)
                return Refusal;
        } else {
            const QWidget* Control = PointableControl(R.ControlName, Refusal);
            if (!Control)
                return Refusal;
            Target = CentreOnScreen(Control);
        }
    } else if (R.HasPoint)
        Target = R.Point;
    else
        Target = QCursor::pos();
    MovePointer(Target);
    if (R.Button != Qt::NoButton)
        ClickPointer(R.Button);
    TJson Data = TJson::object();
    Data["x"] = Target.x();
    Data["y"] = Target.y();
    Data["click"] = Utf8(R.ClickKind);
    return OkResponse(Data);
}

TJson PointJson(const QPoint& APoint) {
    return {{"x", APoint.x()}, {"y", APoint.y()}};
}

TDorvikResponse Drag(const TMouseRequest& R) {
    QPoint From, To;
    TDorvikResponse Refusal;
    if (!PlaceOnScreen(R.From, From, Refusal) || !PlaceOnScreen(R.To, To, Refusal))
        return Refusal;
    DragPointer(From, To, R.Press);
    TJson Data = TJson::object();
    Data["op"] = "drag";
    Data["from"] = PointJson(From);
    Data["to"] = PointJson(To);
    return OkResponse(Data);
}

TDorvikResponse Hover(const TMouseRequest& R) {
    QPoint Target = R.Point;
    TDorvikResponse Refusal;
    if (!R.ControlName.isEmpty() && !ElementOnScreen(R.ControlName, Target, Refusal))
        return Refusal;
    HoverPointer(Target);
    TJson Data = PointJson(Target);
    Data["op"] = "hover";
    return OkResponse(Data);
}

// op=drag and op=hover: what they need, checked before the main thread is asked.
QString ReadGesture(const TDorvikParams& AParams, TMouseRequest& R) {
    R.Op = TrimText(AParams.Value(QStringLiteral("op"))).toLower();
    if (R.Op != u"drag" && R.Op != u"hover")
        return QStringLiteral("Unknown op: ") + R.Op + QStringLiteral(" (allowed: drag, hover)");
    if (R.Op == u"hover") {
        if (R.ControlName.isEmpty() && !R.HasPoint)
            return QStringLiteral("op=hover needs name, ref or x and y.");
        return {};
    }
    R.From = TrimText(AParams.Value(QStringLiteral("from")));
    R.To = TrimText(AParams.Value(QStringLiteral("to")));
    if (R.From.isEmpty() || R.To.isEmpty())
        return QStringLiteral(
            "op=drag needs from and to: each a control's name, path or ref, or a screen point "
            "x,y.");
    return ReadPointerPress(AParams, R.Press);
}

} // namespace

TDorvikResponse HandleMouseGet() {
    return RunSyncResponse([] {
        const QPoint Where = QCursor::pos();
        TJson Data = TJson::object();
        Data["x"] = Where.x();
        Data["y"] = Where.y();
        if (const QWidget* Under = QApplication::widgetAt(Where)) {
            Data["control"] = Utf8(Under->objectName());
            Data["controlClass"] = Utf8(ClassNameOf(Under));
            Data["controlPath"] = Utf8(ParentPath(Under));
        }
        return OkResponse(Data);
    });
}

TDorvikResponse HandleMousePost(const TDorvikParams& AParams) {
    TMouseRequest R;
    R.ClickKind = TrimText(AParams.Value(QStringLiteral("click"))).toLower();
    R.ControlName = TrimText(AParams.Value(QStringLiteral("name")));
    if (R.ControlName.isEmpty())
        if (const QString Error = ReadPoint(AParams, R.Point, R.HasPoint); !Error.isEmpty())
            return ErrorResponse(Error, 400);
    if (!TrimText(AParams.Value(QStringLiteral("op"))).isEmpty()) {
        if (const QString Error = ReadGesture(AParams, R); !Error.isEmpty())
            return ErrorResponse(Error, 400);
        return RunSyncResponse([&] { return R.Op == u"drag" ? Drag(R) : Hover(R); });
    }
    if (!R.ClickKind.isEmpty() && !ReadButtonName(R.ClickKind, R.Button))
        return ErrorResponse(QStringLiteral("Unknown click: ") + R.ClickKind +
                                 QStringLiteral(" (allowed: left, right, middle)"),
                             400);
    return RunSyncResponse([&] { return MoveAndClick(R); });
}

} // namespace Dorvik
