#pragma once
// The application object that catches exceptions escaping event handlers and
// hands them to the application's handler for unhandled exceptions.

#include <QApplication>

#include <exception>
#include <functional>

using TDorvikExceptionHandler = std::function<void(QObject* Sender, std::exception_ptr E)>;

class TDorvikApplication : public QApplication {
    Q_OBJECT
public:
    TDorvikApplication(int& AArgc, char** AArgv);

    bool notify(QObject* AReceiver, QEvent* AEvent) override;
};

namespace Dorvik {

// The application's handler for unhandled exceptions: the installed one,
// else the standard error box. Main thread only.
void HandleException(QObject* ASender, std::exception_ptr E);
void SetExceptionHandler(TDorvikExceptionHandler AHandler);
TDorvikExceptionHandler ExceptionHandler();
// The standard error box: the message in a critical message box.
void ShowException(std::exception_ptr E);
// True when the application object catches exceptions of event handlers.
bool ExceptionsHooked();

} // namespace Dorvik
