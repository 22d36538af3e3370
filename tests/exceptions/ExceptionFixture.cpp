/*
 * Builds the test application for exception handling and the helpers around it. TExceptionForm
 * lays out three buttons whose click handlers throw, and it keeps every agent log line in
 * LogLines. ClickButton delivers a synthetic press and release to a button through the application
 * object. TErrorBoxWatcher polls for a modal message box, notes its text and closes it.
 * TNotifyReceiver listens on a free loopback port in its own thread, collects one HTTP request at
 * a time, and either answers 204 or stays silent; WaitForRequest hands a finished request to the
 * test, and Call sends raw requests to a port.
 */
#include "ExceptionFixture.h"

#include "AgentCalls.h"
#include "DorvikAgent.h"
#include "ExceptionMonitor.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <boost/asio.hpp>

#include <gtest/gtest.h>

#include <chrono>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

TExceptionForm::TExceptionForm() {
    setObjectName(QStringLiteral("frmExceptions"));
    auto* Layout = new QVBoxLayout(this);
    FailButton = new QPushButton(QStringLiteral("Fail"), this);
    FailButton->setObjectName(QStringLiteral("btnFail"));
    OddButton = new QPushButton(QStringLiteral("Odd"), this);
    OddButton->setObjectName(QStringLiteral("btnOdd"));
    ReportedButton = new QPushButton(QStringLiteral("Reported"), this);
    ReportedButton->setObjectName(QStringLiteral("btnReported"));
    for (QPushButton* Button : {FailButton, OddButton, ReportedButton})
        Layout->addWidget(Button);
    Agent = new TDorvikAgent(this);
    // Every log line of the agent is kept, so a test can look for the line an exception produced.
    Agent->SetOnLog([this](QObject*, const QString& ALine) { LogLines << ALine; });

    QObject::connect(FailButton, &QPushButton::clicked, this,
                     [] { throw EStockError("Article 4711 is out of stock"); });
    // Throws a value that is no std exception, for the case where the monitor has no class to
    // name.
    QObject::connect(OddButton, &QPushButton::clicked, this, [] { throw 42; });
    QObject::connect(ReportedButton, &QPushButton::clicked, this, [this] {
        try {
            throw EStockError("Reported and thrown on");
        } catch (...) {
            // Reports the exception first and then rethrows the same object, so it also takes the
            // unhandled path; the monitor tests expect it to be listed once.
            Agent->ReportException(std::current_exception());
            throw;
        }
    });
    resize(240, 160);
    show();
}

// A press and then a release at the button's centre, each sent synchronously, so that clicked is
// emitted inside this call.
void ClickButton(QPushButton* AButton) {
    const QPointF Centre = QRectF(AButton->rect()).center();
    const QPointF Global = AButton->mapToGlobal(Centre);
    QMouseEvent Press(QEvent::MouseButtonPress, Centre, Global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(AButton, &Press);
    QMouseEvent Release(QEvent::MouseButtonRelease, Centre, Global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(AButton, &Release);
}

// The timer has no parent and lives only as long as the watcher. It fires only while an event loop
// runs, such as the modal loop of a message box, and each 10 ms tick looks at the active modal
// widget.
TErrorBoxWatcher::TErrorBoxWatcher(TDorvikAgent* AAgent) : FTimer(new QTimer) {
    FTimer->setInterval(10);
    QObject::connect(FTimer, &QTimer::timeout, [this, AAgent] {
        auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!Box || !Box->isVisible())
            return;
        Texts << Box->text();
        // Once set to true, ShownDuringHold stays true for the rest of the watcher's life.
        ShownDuringHold = ShownDuringHold || AAgent->ExceptionMonitor()->Holding();
        // A closed box is no longer visible, so each box is noted only once.
        Box->close();
    });
    FTimer->start();
}

TErrorBoxWatcher::~TErrorBoxWatcher() {
    delete FTimer;
}

struct TNotifyReceiver::TImpl {
    asio::io_context Context;
    tcp::acceptor Acceptor{Context};
};

// Binding to port 0 lets the system pick a free port, which is read back into FPort before the
// thread starts. The acceptor is non-blocking, so the serving loop can poll FStop instead of
// waiting in accept.
TNotifyReceiver::TNotifyReceiver(bool AAnswers) : FImpl(std::make_unique<TImpl>()) {
    tcp::acceptor& Acceptor = FImpl->Acceptor;
    const tcp::endpoint Local(asio::ip::make_address("127.0.0.1"), 0);
    Acceptor.open(Local.protocol());
    Acceptor.bind(Local);
    Acceptor.listen();
    Acceptor.non_blocking(true);
    FPort = Acceptor.local_endpoint().port();
    FThread = std::thread([this, AAnswers] { Serve(AAnswers); });
}

// Every loop in Serve checks FStop at least every few milliseconds, so the join returns soon
// after.
TNotifyReceiver::~TNotifyReceiver() {
    FStop = true;
    FThread.join();
}

// Handles one connection at a time: accept it, read until the request is whole, publish the
// request under FLock, then answer or hold the connection.
void TNotifyReceiver::Serve(bool AAnswers) {
    using namespace std::chrono_literals;
    while (!FStop) {
        boost::system::error_code Error;
        tcp::socket Socket(FImpl->Context);
        FImpl->Acceptor.accept(Socket, Error);
        if (Error) {
            std::this_thread::sleep_for(5ms);
            continue;
        }
        Socket.non_blocking(true);
        std::string Raw;
        bool Complete = false;
        while (!FStop) {
            char Buffer[4096];
            const std::size_t N = Socket.read_some(asio::buffer(Buffer), Error);
            if (Error == asio::error::would_block) {
                std::this_thread::sleep_for(2ms);
                continue;
            }
            if (Error)
                break;
            Raw.append(Buffer, N);
            // The request is whole once the blank line ending the head and Content-Length bytes of
            // body have arrived. For a head ending at offset 100 with Content-Length: 20, that is
            // 100+4+20 = 124 bytes. The header is found only in this exact spelling and only
            // inside the head; without it the body counts as empty.
            const std::size_t HeadEnd = Raw.find("\r\n\r\n");
            if (HeadEnd == std::string::npos)
                continue;
            std::size_t Length = 0;
            const std::size_t LengthAt = Raw.find("Content-Length: ");
            if (LengthAt != std::string::npos && LengthAt < HeadEnd)
                Length = std::stoul(Raw.substr(LengthAt + 16));
            if (Raw.size() >= HeadEnd + 4 + Length) {
                Complete = true;
                break;
            }
        }
        {
            // The request is published even when incomplete, but WaitForRequest hands it out only
            // once FComplete is set. Each new connection overwrites the previous request.
            std::lock_guard Lock(FLock);
            FRequest = Raw;
            FComplete = Complete;
        }
        if (AAnswers && Complete) {
            // The socket goes back to blocking so that asio::write sends the whole answer in one
            // call; the socket closes when it leaves scope.
            Socket.non_blocking(false);
            asio::write(Socket,
                        asio::buffer(std::string("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n")),
                        Error);
        } else {
            // A silent receiver, or one whose request never completed, stays on this connection
            // until destruction and accepts no further connection.
            while (!FStop) // holds the connection open without a word
                std::this_thread::sleep_for(5ms);
        }
    }
}

// Polls every 5 ms until the deadline and copies the request out under the lock only once it is
// marked complete.
bool TNotifyReceiver::WaitForRequest(std::string& ARequest, int ATimeoutMs) const {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ATimeoutMs);
    while (std::chrono::steady_clock::now() < Deadline) {
        {
            std::lock_guard Lock(FLock);
            if (FComplete) {
                ARequest = FRequest;
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Sends a request with no body, a Host header for the same port, and Connection: close.
TestSupport::THttpAnswer Call(int APort, const std::string& AMethod, const std::string& ATarget) {
    return TestSupport::SendRaw("127.0.0.1", APort,
                                AMethod + " " + ATarget +
                                    " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(APort) +
                                    "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

// The expected keys are compared as an ordered list, so both the set of members and their order
// are checked. The info member is compared as re-serialised JSON text.
void ExpectNotificationBody(const TJson& ABody, int AHoldIdleTimeout, const char* AExpectedInfo) {
    std::vector<std::string> Expected{"application", "exceptionClass", "exceptionMessage", "time",
                                      "holdIdleTimeout"};
    if (AExpectedInfo)
        Expected.push_back("info");
    EXPECT_EQ(KeysOf(ABody), Expected);
    EXPECT_EQ(ABody["exceptionClass"], "EStockError");
    EXPECT_EQ(ABody["holdIdleTimeout"], AHoldIdleTimeout);
    if (AExpectedInfo) {
        EXPECT_EQ(Dorvik::JsonText(ABody["info"]), AExpectedInfo);
    }
}
