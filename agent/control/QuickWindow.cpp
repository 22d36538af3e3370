#include "QuickWindow.h"

#include "ComponentPaths.h"
#include "Core.h"
#include "QuickItems.h"
#include "WindowEndpoint.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QThread>

namespace Dorvik {

namespace {

// How long the window system may take to report a change it was asked for.
constexpr int WindowSystemWaitMs = 1000;

template <class F> void AwaitWindowSystem(const QPointer<QQuickWindow>& AWindow, F ADone) {
    const QDeadlineTimer Deadline(WindowSystemWaitMs);
    while (AWindow && !ADone() && !Deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(10);
    }
}

} // namespace

QQuickWindow* QuickWindowNamed(const QString& AName) {
    const QList<QQuickWindow*> Forms = QuickForms();
    if (AName.isEmpty())
        return Forms.isEmpty() ? nullptr : Forms.front();
    const QObject* Found = FindQuickElement(AName);
    for (QQuickWindow* Window : Forms)
        if (Window == Found)
            return Window;
    return nullptr;
}

TJson QuickWindowInfo(const QQuickWindow* AWindow) {
    TJson Info = TJson::object();
    Info["form"] = Utf8(QuickName(AWindow));
    Info["class"] = Utf8(QmlTypeName(AWindow));
    Info["caption"] = Utf8(AWindow->title());
    Info["state"] = Utf8(WindowStateName(AWindow->windowStates()));
    Info["visible"] = AWindow->isVisible();
    Info["foreground"] = ApplicationInFront();
    // Reading the id of a window that does not exist yet would create it.
    if (AWindow->handle())
        Info["handle"] = static_cast<unsigned long long>(AWindow->winId());
    else
        Info["handle"] = nullptr;
    std::string Text;
    TJsonWriter Writer(Text);
    WriteQuickBounds(Writer, AWindow);
    TJson Bounds;
    ParseJson(Text, Bounds);
    Info["bounds"] = Bounds;
    return Info;
}

void SetQuickWindowState(QQuickWindow* AWindow, Qt::WindowState AState) {
    QPointer<QQuickWindow> Window(AWindow);
    if (!Window->isVisible()) {
        Window->setWindowState(AState);
        return;
    }
    switch (AState) {
    case Qt::WindowMinimized:
        Window->showMinimized();
        break;
    case Qt::WindowMaximized:
        Window->showMaximized();
        break;
    default:
        Window->showNormal();
        break;
    }
    if (AState != Qt::WindowMinimized)
        AwaitWindowSystem(Window, [&] { return Window->isExposed(); });
}

bool ForceQuickForeground(QQuickWindow* AWindow) {
    QPointer<QQuickWindow> Window(AWindow);
    if (!AWindow)
        return false;
    if (Window->windowStates() & Qt::WindowMinimized)
        Window->setWindowStates(Window->windowStates() & ~Qt::WindowMinimized);
    if (Window->isVisible()) {
        Window->raise();
        Window->requestActivate();
    }
    AwaitWindowSystem(Window,
                      [&] { return !Window->isVisible() || (Window->isActive() && Window->isExposed()); });
    return ApplicationInFront();
}

} // namespace Dorvik
