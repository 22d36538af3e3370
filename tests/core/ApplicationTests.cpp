/*
 * Tests that exceptions escaping a Qt event handler, and those passed to
 * TDorvikContext::ExceptionResponse, reach the handler installed with Dorvik::SetExceptionHandler.
 * The fixture installs a handler in SetUp that records the sender, class name, message and a
 * running count in Caught. TearDown removes it again. Each test therefore starts with Count at
 * zero and leaves no handler behind.
 */
#include "Core.h"
#include "DorvikApplication.h"

#include <QEvent>

#include <gtest/gtest.h>

namespace {

// It is declared in the anonymous namespace, so the reported class name carries the "(anonymous
// namespace)::" prefix that is checked below.
class EStockError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TThrowingObject : public QObject {
protected:
    // Only QEvent::User throws; every other event goes to the base class, so the object otherwise
    // behaves as a plain QObject.
    bool event(QEvent* AEvent) override {
        if (AEvent->type() == QEvent::User)
            throw EStockError("thrown in an event handler");
        return QObject::event(AEvent);
    }
};

struct TCaught {
    QObject* Sender = nullptr;
    QString ClassName;
    QString Message;
    int Count = 0;
};

class Application : public ::testing::Test {
protected:
    TCaught Caught;
    void SetUp() override {
        // Each call overwrites the fields with the latest exception and increments Count. Tests
        // can therefore check both how many exceptions arrived and which one came last.
        Dorvik::SetExceptionHandler([this](QObject* ASender, std::exception_ptr E) {
            Caught.Sender = ASender;
            Caught.ClassName = Dorvik::ExceptionClassName(E);
            Caught.Message = Dorvik::ExceptionMessage(E);
            ++Caught.Count;
        });
    }
    // Passing nullptr uninstalls the handler, so the lambda that captures this cannot be called
    // after the fixture is gone.
    void TearDown() override { Dorvik::SetExceptionHandler(nullptr); }
};

} // namespace

TEST_F(Application, ExceptionsLeavingEventHandlersReachTheHandler) {
    ASSERT_TRUE(Dorvik::ExceptionsHooked());
    TThrowingObject Object;
    QEvent Event(QEvent::User);
    // sendEvent delivers synchronously. The exception is expected to be caught before it reaches
    // this caller and handed to the handler with the receiving object as sender.
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&Object, &Event));
    EXPECT_EQ(Caught.Count, 1);
    EXPECT_EQ(Caught.Sender, &Object);
    EXPECT_EQ(Caught.ClassName, QStringLiteral("(anonymous namespace)::EStockError"));
    EXPECT_EQ(Caught.Message, QStringLiteral("thrown in an event handler"));
}

TEST_F(Application, ExceptionResponseRaisesOnlyWhenAskedAndAllowed) {
    std::exception_ptr E;
    try {
        throw EStockError("post failed");
    } catch (...) {
        E = std::current_exception();
    }
    QObject Sender;
    TDorvikContext C;
    C.Sender = &Sender;
    TDorvikParams Raise;
    // The value has spaces and upper case, so the option value is expected to be trimmed and
    // compared without case.
    Raise.Add(QStringLiteral("onError"), QStringLiteral(" RAISE "));

    // The three calls separate the two conditions: the handler runs only when AMayReraise is true
    // and the params ask to raise.
    C.ExceptionResponse(E, QStringLiteral("Post"), 500, &Raise, false);
    EXPECT_EQ(Caught.Count, 0) << "not without AMayReraise";
    C.ExceptionResponse(E, QStringLiteral("Post"), 500, nullptr, true);
    EXPECT_EQ(Caught.Count, 0) << "not without onerror=raise";
    const TDorvikResponse R = C.ExceptionResponse(E, QStringLiteral("Post"), 422, &Raise, true);
    EXPECT_EQ(Caught.Count, 1);
    EXPECT_EQ(Caught.Sender, &Sender);
    EXPECT_EQ(Caught.Message, QStringLiteral("post failed"));
    EXPECT_EQ(R.StatusCode, 422) << "the answer is the same either way";
}
