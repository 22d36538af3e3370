/*
 * Serves screenshot requests. HandleScreenshot validates the parameters and checks any target
 * file, then runs TakePicture through RunSync and hands the result to Deliver. TShotRequest
 * carries the inputs for the painting step, and TShot carries what it produced. The answer is JSON
 * with the picture's size plus either file details or base64 PNG, or else a raw PNG response.
 */
#include "Screenshot.h"

#include "ComponentPaths.h"
#include "FileRoot.h"
#include "MainThread.h"
#include "ObjectModel.h"
#include "Pictures.h"
#include "QuickCapture.h"
#include "QuickItems.h"
#include "ValueRendering.h"
#include "WindowCapture.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickWindow>

namespace Dorvik {

namespace {

// What the main-thread work needs to know.
struct TShotRequest {
    QString Name;
    bool WantActive = false;
    // The resolved target path, filled in by CheckTargetFile.
    QString FullName; // empty: no file
    // Applied to the encoded PNG only when writing a file; 0 means no limit.
    long long MaxBytes = 0;
    bool AsRaw = false;
};

// The picture of the subject, or the refusal.
struct TShot {
    QImage Picture;
    // True when the picture was cut out of a larger window picture; From then names that window.
    bool Clipped = false;
    QString From;
};

// For active=1, takes the active widget form, or failing that the focused Quick window when it is
// a Quick form. For a name, Quick items and forms go through CaptureQuick, and windowed widgets
// are captured whole. Other widgets are cut out of their parent window's picture. A false return
// leaves the answer in ARefusal.
bool TakePicture(const TShotRequest& ARequest, TShot& AShot, TDorvikResponse& ARefusal) {
    if (ARequest.WantActive) {
        QWidget* Active = ActiveForm();
        // The Quick window is tried only when no widget form is active.
        if (!Active)
            if (auto* Quick = qobject_cast<QQuickWindow*>(QGuiApplication::focusWindow());
                Quick && IsQuickForm(Quick)) {
                AShot.Picture = Quick->grabWindow();
                return true;
            }
        if (!Active) {
            ARefusal = ErrorResponse(QStringLiteral("No form is active."), 404);
            return false;
        }
        AShot.Picture = CaptureWindow(Active);
        return true;
    }
    QObject* Component = FindComponentByPath(ARequest.Name);
    if (IsQuickItem(Component) || IsQuickForm(Component)) {
        QString Reason;
        AShot.Picture = CaptureQuick(Component, AShot.Clipped, AShot.From, Reason);
        // Any reason from CaptureQuick becomes a conflict response on the element's name.
        if (!Reason.isEmpty())
            ARefusal = ConflictResponse(QStringLiteral("Element"), ARequest.Name, Reason);
        return Reason.isEmpty();
    }
    QWidget* Element = AsControl(Component);
    if (!Element) {
        ARefusal = NotFoundResponse(QStringLiteral("form or element"), ARequest.Name);
        return false;
    }
    if (IsWindowedControl(Element)) {
        AShot.Picture = CaptureWindow(Element);
        return true;
    }
    const QString Kind = QStringLiteral("Element");
    QWidget* Parent = ParentOf(Element);
    if (!Parent) {
        ARefusal =
            ConflictResponse(Kind, ARequest.Name, QStringLiteral("sits in no window and cannot be pictured"));
        return false;
    }
    if (!IsControlShowing(Element)) {
        ARefusal =
            ConflictResponse(Kind, ARequest.Name,
                             QStringLiteral("is not on the screen at the moment - a tab sheet that is not in "
                                            "front, or Visible false; there would be nothing of it in the "
                                            "picture"));
        return false;
    }
    if (Element->width() <= 0 || Element->height() <= 0) {
        ARefusal = ConflictResponse(Kind, ARequest.Name, QStringLiteral("has no size"));
        return false;
    }
    // Only the part its scrolling or clipping parents leave visible.
    const QRect R = VisibleRectOnScreen(Element);
    // Both rectangles are in screen coordinates, so the visible part can be located inside the
    // parent's picture.
    AShot.Picture = CutOut(CaptureWindow(Parent), WindowRectOnScreen(Parent), R);
    // A null or zero-sized cut means the element's visible rectangle missed the drawn window.
    if (AShot.Picture.isNull() || AShot.Picture.width() == 0 || AShot.Picture.height() == 0) {
        ARefusal = ConflictResponse(
            QStringLiteral("Control"), ARequest.Name,
            QStringLiteral("lies outside the part of its window that is drawn - scrolled out "
                           "of view"));
        return false;
    }
    AShot.Clipped = true;
    AShot.From = OwnerPath(Parent);
    return true;
}

// The directory part of a client's path, as the client would know it.
QString DirectoryPart(const QString& APath) {
    QString Path = APath;
    // Backslashes are turned into slashes first. "out\shots\a.png" gives "out/shots", and "a.png"
    // gives "" because the -1 from lastIndexOf is raised to 0.
    Path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return Path.left(qMax(0, Path.lastIndexOf(QLatin1Char('/'))));
}

// The file checks: access, the path below FileRoot, a directory that exists
// to hold the file. Nothing is created here.
bool CheckTargetFile(const TDorvikContext& C, const QString& APath, QString& AFull,
                     TDorvikResponse& ARefusal) {
    // Denied access gives 403, read-only access gives 405, and only full access goes on.
    switch (C.EffectiveAccess(arFiles)) {
    case acDenied:
        ARefusal = ErrorResponse(QStringLiteral("Writing a screenshot to a file needs FileAccess."), 403);
        return false;
    case acReadOnly:
        ARefusal = ErrorResponse(
            QStringLiteral("Information only: writing a screenshot to a file changes something."), 405);
        return false;
    case acFull:
        break;
    }
    if (!ResolveFilePath(C, APath, AFull, ARefusal))
        return false;
    const QFileInfo Target(AFull);
    // An existing directory is refused. The parent directory must already exist, because nothing
    // is created.
    if (Target.isDir()) {
        ARefusal =
            ConflictResponse(QStringLiteral("Path"), APath, QStringLiteral("is a directory, not a file"));
        return false;
    }
    if (!QFileInfo(Target.path()).isDir()) {
        ARefusal = NotFoundResponse(QStringLiteral("target directory"), DirectoryPart(APath));
        return false;
    }
    return true;
}

// The answer from the picture, off the main thread: the encoding (in
// slices side by side), the file and the text need no widget.
TDorvikResponse Deliver(const TDorvikContext& C, const TShotRequest& ARequest, const TShot& AShot) {
    const QByteArray Bytes = GraphicToPngBytes(AShot.Picture);
    TJson Data = TJson::object();
    Data["width"] = AShot.Picture.width();
    Data["height"] = AShot.Picture.height();
    Data["clipped"] = AShot.Clipped;
    if (AShot.Clipped)
        Data["from"] = Utf8(AShot.From);
    if (!ARequest.FullName.isEmpty()) {
        const long long Size = Bytes.size();
        // The limit is checked on the encoded size before writing: with a limit of 1,000,000, a
        // 1,200,000-byte PNG gives 413.
        if (ARequest.MaxBytes > 0 && Size > ARequest.MaxBytes)
            return ErrorResponse(
                Format(QStringLiteral("The picture is %d bytes, the limit is %d."), Size, ARequest.MaxBytes),
                413);
        QString Error;
        if (!WriteFileBelowRoot(C, ARequest.FullName, Bytes, Error))
            return ErrorResponse(Error, 500);
        Data["file"] = Utf8(ARequest.FullName);
        Data["bytes"] = Size;
        return OkResponse(Data);
    }
    // A raw PNG is sent only when no file was asked for, since the file branch returns first.
    if (ARequest.AsRaw)
        return TDorvikResponse::Png(Bytes);
    Data["pngBase64"] = Utf8(BytesToBase64(Bytes));
    return OkResponse(Data);
}

} // namespace

// Checks run in order: path= needs POST (405), name and active exclude each other (400), and one
// of them is required (400). The file target is checked before any painting, so a refused file
// costs no capture.
TDorvikResponse HandleScreenshot(const TDorvikContext& C, TDorvikMethod AMethod,
                                 const TDorvikParams& AParams) {
    TShotRequest Request;
    Request.Name = TrimText(AParams.Value(QStringLiteral("name")));
    Request.WantActive = ParamFlag(&AParams, QStringLiteral("active"));
    const QString Path = TrimText(AParams.Value(QStringLiteral("path")));
    Request.AsRaw = ParamFlag(&AParams, QStringLiteral("raw"));
    if (!Path.isEmpty() && AMethod != rmPost)
        return ErrorResponse(QStringLiteral("path= writes a file, and writing is POST /screenshot."), 405);
    if (!Request.Name.isEmpty() && Request.WantActive)
        return ErrorResponse(QStringLiteral("Say one of name and active, not both."), 400);
    if (Request.Name.isEmpty() && !Request.WantActive)
        return ErrorResponse(
            QStringLiteral("Say what to picture: name for a form or element, or active=1 for the "
                           "form in front."),
            400);
    if (!Path.isEmpty()) {
        TDorvikResponse Refusal;
        if (!CheckTargetFile(C, Path, Request.FullName, Refusal))
            return Refusal;
    }
    Request.MaxBytes = C.MaxFileBytes;
    // Only the painting needs the main thread.
    TShot Shot;
    TDorvikResponse Refusal;
    bool Taken = false;
    // Taken, Shot and Refusal are captured by reference and read after RunSync returns.
    RunSync([&] { Taken = TakePicture(Request, Shot, Refusal); });
    if (!Taken)
        return Refusal;
    return Deliver(C, Request, Shot);
}

} // namespace Dorvik
