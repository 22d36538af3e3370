/*
 * Routes C++ exceptions that escape event delivery to one process-wide handler. TDorvikApplication
 * catches them in notify, and HandleException gives them to the handler from SetExceptionHandler,
 * or shows a critical message box when none is set. ExceptionsHooked tells whether the running
 * application is this subclass.
 */
#include "DorvikApplication.h"

#include "Core.h"

#include <QMessageBox>

namespace {
TDorvikExceptionHandler& InstalledHandler() {
    static TDorvikExceptionHandler Handler;
    return Handler;
}
} // namespace

TDorvikApplication::TDorvikApplication(int& AArgc, char** AArgv) : QApplication(AArgc, AArgv) {}

bool TDorvikApplication::notify(QObject* AReceiver, QEvent* AEvent) {
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (...) {
        Dorvik::HandleException(AReceiver, std::current_exception());
        // The exception stops here, and returning false reports the event as unhandled.
        return false;
    }
}

namespace Dorvik {

void SetExceptionHandler(TDorvikExceptionHandler AHandler) {
    InstalledHandler() = std::move(AHandler);
}

TDorvikExceptionHandler ExceptionHandler() {
    return InstalledHandler();
}

void ShowException(std::exception_ptr E) {
    QString Message = ExceptionMessage(E);
    if (Message.isEmpty())
        Message = ExceptionClassName(E);
    QMessageBox::critical(nullptr, QCoreApplication::applicationName(), Message);
}

void HandleException(QObject* ASender, std::exception_ptr E) {
    // The handler is copied before the call, so a handler that replaces itself through
    // SetExceptionHandler keeps running on its own copy.
    const TDorvikExceptionHandler Handler = InstalledHandler();
    if (Handler)
        Handler(ASender, E);
    else
        ShowException(E);
}

bool ExceptionsHooked() {
    return qobject_cast<TDorvikApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace Dorvik
