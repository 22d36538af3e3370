#pragma once
// A small application for the exception tests: a form whose buttons throw
// from their click handlers, a watcher that answers the error box, and a
// receiver of notifications on loopback.

#include "Json.h"
#include "TestSupport.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

class QPushButton;
class QTimer;
class TDorvikAgent;

class EStockError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// btnFail throws EStockError, btnOdd throws an int, btnReported reports its
// exception to the agent and throws it on.
class TExceptionForm : public QWidget {
public:
    TExceptionForm();
    TDorvikAgent* Agent = nullptr;
    QPushButton* FailButton = nullptr;
    QPushButton* OddButton = nullptr;
    QPushButton* ReportedButton = nullptr;
    QStringList LogLines;
};

// A click with the mouse, delivered through the application object, so an
// exception of the handler takes the road of every unhandled one.
void ClickButton(QPushButton* AButton);

// Closes every error box as soon as it shows, noting its text and whether
// the monitor still held the application at that moment.
class TErrorBoxWatcher {
public:
    explicit TErrorBoxWatcher(TDorvikAgent* AAgent);
    ~TErrorBoxWatcher();
    QStringList Texts;
    bool ShownDuringHold = false;

private:
    QTimer* FTimer;
};

// A receiver of notifications on loopback. It reads one request at a time;
// a silent receiver accepts and reads but never answers.
class TNotifyReceiver {
public:
    explicit TNotifyReceiver(bool AAnswers);
    ~TNotifyReceiver();
    int Port() const { return FPort; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(FPort) + "/hooks/crash?src=test"; }
    // The raw request (head and body) once it is complete.
    bool WaitForRequest(std::string& ARequest, int ATimeoutMs = 10000) const;

private:
    void Serve(bool AAnswers);
    int FPort = 0;
    std::atomic<bool> FStop{false};
    mutable std::mutex FLock;
    std::string FRequest;
    bool FComplete = false;
    std::thread FThread;
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Checks what every notification body holds: its members in order (info
// only when a text is expected), the exception's class, the idle timeout
// and the info text.
void ExpectNotificationBody(const TJson& ABody, int AHoldIdleTimeout, const char* AExpectedInfo);

// One request over loopback with Connection: close.
TestSupport::THttpAnswer Call(int APort, const std::string& AMethod, const std::string& ATarget);
