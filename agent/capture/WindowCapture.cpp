#include "WindowCapture.h"

#include "ObjectModel.h"
#include "PixelSurface.h"

#include <QOpenGLWidget>
#include <QOpenGLWindow>
#include <QPainter>
#include <QWindow>

namespace Dorvik {

namespace {

// An embedded window of a QWidget::createWindowContainer: Qt keeps it as a
// child of the container's native window, or of the form's where the
// container has none, at the container's place.
QOpenGLWindow* EmbeddedOpenGLWindow(QWidget* AContainer) {
    if (qstrcmp(AContainer->metaObject()->className(), "QWindowContainer") != 0)
        return nullptr;
    const QWidget* Form = AContainer->window();
    const struct {
        QWindow* Parent;
        QRect Place;
    } Candidates[] = {
        {AContainer->windowHandle(), QRect(QPoint(0, 0), AContainer->size())},
        {Form->windowHandle(), QRect(AContainer->mapTo(Form, QPoint(0, 0)), AContainer->size())},
    };
    for (const auto& C : Candidates) {
        if (!C.Parent)
            continue;
        for (QObject* Child : C.Parent->children())
            if (auto* Embedded = qobject_cast<QOpenGLWindow*>(Child);
                Embedded && Embedded->geometry() == C.Place)
                return Embedded;
    }
    return nullptr;
}

// Widgets whose own grab can show more than ordinary painting.
bool PaintsItself(QWidget* AControl) {
    return qobject_cast<QOpenGLWidget*>(AControl) ||
           qstrcmp(AControl->metaObject()->className(), "QWindowContainer") == 0;
}

// The widgets of AControl's tree that paint themselves, AControl included.
QList<QWidget*> SelfPainted(QWidget* AControl) {
    QList<QWidget*> Found;
    if (PaintsItself(AControl))
        Found.append(AControl);
    for (QWidget* W : AControl->findChildren<QWidget*>())
        if (!W->isWindow() && PaintsItself(W))
            Found.append(W);
    return Found;
}

// A widget's rectangle in the coordinates of a picture that shows AOrigin.
QRect InPicture(const QWidget* AControl, const QRect& AOrigin) {
    return QRect(AControl->mapToGlobal(QPoint(0, 0)) - AOrigin.topLeft(), AControl->size());
}

// The second pass over one window: each widget that paints itself is
// grabbed and its grab compared with the first painting. Only the branches
// that lead to such widgets are walked.
class TRepairPass {
public:
    TRepairPass(QImage& APicture, const QRect& AOrigin, QList<QWidget*> ATargets)
        : FPicture(APicture), FOrigin(AOrigin), FTargets(std::move(ATargets)) {}

    // AHoles: what lies above (picture coordinates); AClip: where painting
    // is allowed.
    void RepairControl(QWidget* AControl, const QList<QRect>& AHoles, const QRect& AClip) {
        const QRect CR = InPicture(AControl, FOrigin);
        TDorvikSurface Surface;
        Surface.Area = CR & AClip;
        // Children never reach outside their parent: nothing below shows.
        if (Surface.Area.isEmpty())
            return;
        if (const QImage Grabbed = OwnPainting(AControl); !Grabbed.isNull()) {
            QList<QRect> Holes = AHoles;
            for (QWidget* Child : ChildControls(AControl))
                if (Child->isVisibleTo(AControl))
                    Holes.append(Child->geometry().translated(CR.topLeft()));
            Surface.BuildMask(Holes);
            Surface.OwnOrigin = Surface.Area.topLeft() - CR.topLeft();
            // What the grab leaves transparent keeps the first painting.
            QImage Own = FPicture.copy(CR);
            {
                QPainter Painter(&Own);
                Painter.drawImage(QPoint(0, 0), Grabbed);
            }
            Surface.Picture = TDorvikPixels::Of(FPicture);
            Surface.Own = TDorvikPixels::Of(Own);
            if (Surface.OwnIsBetter())
                Surface.TakeOwn();
        }
        RepairChildren(AControl, AHoles, Surface.Area);
    }

    void RepairChildren(QWidget* AControl, const QList<QRect>& AHoles, const QRect& AClip) {
        const QList<QWidget*> Children = ChildControls(AControl);
        for (int I = 0; I < Children.size(); ++I) {
            QWidget* Child = Children[I];
            if (!Child->isVisibleTo(AControl) || !LeadsToTarget(Child))
                continue;
            // Later siblings lie above it.
            QList<QRect> Holes = AHoles;
            for (int J = I + 1; J < Children.size(); ++J)
                if (Children[J]->isVisibleTo(AControl))
                    if (const QRect Above = InPicture(Children[J], FOrigin); Above.intersects(AClip))
                        Holes.append(Above);
            RepairControl(Child, Holes, AClip);
        }
    }

private:
    QImage& FPicture;
    const QRect FOrigin;
    const QList<QWidget*> FTargets;

    bool LeadsToTarget(const QWidget* AControl) const {
        for (const QWidget* T : FTargets)
            if (T == AControl || AControl->isAncestorOf(T))
                return true;
        return false;
    }
};

} // namespace

QRect WindowRectOnScreen(const QWidget* AControl) {
    if (AControl->isWindow())
        return AControl->frameGeometry();
    return QRect(AControl->mapToGlobal(QPoint(0, 0)), AControl->size());
}

QRect VisibleRectOnScreen(const QWidget* AControl) {
    QRect Visible = AControl->rect();
    QPoint Offset(0, 0); // AControl's origin in the coordinates of the ancestor at hand
    for (const QWidget* W = AControl; !W->isWindow() && W->parentWidget(); W = W->parentWidget()) {
        Offset += W->pos();
        Visible &= W->parentWidget()->rect().translated(-Offset);
    }
    return Visible.translated(AControl->mapToGlobal(QPoint(0, 0)));
}

QImage CaptureWindow(QWidget* AWindow) {
    if (!AWindow)
        throw EDorvikCaptureError("That window does not belong to this application.");
    QImage Picture;
    PaintWindow(AWindow, Picture);
    return Picture;
}

QImage CutOut(const QImage& APicture, const QRect& AWindowRect, const QRect& AElementRect) {
    const QRect R = AElementRect.translated(-AWindowRect.topLeft()) & APicture.rect();
    return R.isEmpty() ? QImage() : APicture.copy(R);
}

void PaintWindow(QWidget* AControl, QImage& APicture) {
    const QRect W = WindowRectOnScreen(AControl);
    APicture = QImage(W.size(), QImage::Format_RGB32);
    if (APicture.isNull())
        throw EDorvikCaptureError("There is no memory for a picture of that size.");
    APicture.fill(AControl->palette().color(QPalette::Button));
    const QPoint ClientOffset = AControl->mapToGlobal(QPoint(0, 0)) - W.topLeft();
    AControl->render(&APicture, ClientOffset, QRegion(AControl->rect()),
                     QWidget::DrawWindowBackground | QWidget::DrawChildren);
    QList<QWidget*> Targets = SelfPainted(AControl);
    if (Targets.isEmpty())
        return;
    TRepairPass(APicture, W, std::move(Targets))
        .RepairControl(AControl, {}, QRect(ClientOffset, AControl->size()) & APicture.rect());
}

QImage OwnPainting(QWidget* AControl) {
    QImage Own;
    if (auto* Gl = qobject_cast<QOpenGLWidget*>(AControl)) {
        // Only a widget that has its context already: making one here could
        // fail loudly on platforms without OpenGL.
        if (Gl->isValid())
            Own = Gl->grabFramebuffer();
    } else if (QOpenGLWindow* Embedded = EmbeddedOpenGLWindow(AControl)) {
        if (Embedded->isValid())
            Own = Embedded->grabFramebuffer();
    }
    if (!Own.isNull() && Own.size() != AControl->size())
        Own = Own.scaled(AControl->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return Own;
}

} // namespace Dorvik
