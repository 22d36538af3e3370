#include "MouseEndpoint.h"

#include "ComponentPaths.h"
#include "ControlState.h"
#include "MainThread.h"
#include "ObjectModel.h"
#include "PointerInput.h"
#include "PointerParams.h"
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
};

// A form's centre counts its frame; a control's is the centre of its area.
QPoint CentreOnScreen(const QWidget* AControl) {
    if (IsForm(AControl)) {
        const QRect Frame = AControl->frameGeometry();
        return {Frame.left() + Frame.width() / 2, Frame.top() + Frame.height() / 2};
    }
    return AControl->mapToGlobal(QPoint(AControl->width() / 2, AControl->height() / 2));
}

TDorvikResponse MoveAndClick(const TMouseRequest& R) {
    QPoint Target;
    if (!R.ControlName.isEmpty()) {
        QWidget* Control = FindControlByPath(R.ControlName);
        if (!Control)
            return NotFoundResponse(QStringLiteral("control"), R.ControlName);
        const QString Kind = QStringLiteral("Control");
        if (!IsControlShowing(Control))
            return ConflictResponse(Kind, R.ControlName, QStringLiteral("is not on the screen"));
        if (!OwnEnabled(Control))
            return ConflictResponse(Kind, R.ControlName, QStringLiteral("is disabled"));
        if (const QString Reason = BlockingReason(Control); !Reason.isEmpty())
            return ConflictResponse(Kind, R.ControlName, Reason);
        Target = CentreOnScreen(Control);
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
    if (!R.ClickKind.isEmpty() && !ReadButtonName(R.ClickKind, R.Button))
        return ErrorResponse(QStringLiteral("Unknown click: ") + R.ClickKind +
                                 QStringLiteral(" (allowed: left, right, middle)"),
                             400);
    return RunSyncResponse([&] { return MoveAndClick(R); });
}

} // namespace Dorvik
