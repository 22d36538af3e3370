#pragma once
// A small program for the event tests: a spin box and a label to watch, a
// calculator object with slots, invokable methods, an enumeration and
// overloads, a second form to show and hide, and the agent on the main form.

#include "AgentCalls.h"

#include <QLabel>
#include <QObject>
#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

class TCalculator : public QObject {
    Q_OBJECT
public:
    enum TMode { mdSlow, mdFast };
    Q_ENUM(TMode)
    using QObject::QObject;

    Q_INVOKABLE int Add(int A, int B) const { return A + B; }
    Q_INVOKABLE QString Greet(const QString& AName) const { return QStringLiteral("Hello ") + AName; }
    Q_INVOKABLE QString Describe(TMode AMode) const {
        return AMode == mdFast ? QStringLiteral("fast") : QStringLiteral("slow");
    }
    // Two overloads the same number fits equally well.
    Q_INVOKABLE int Pick(int AValue) const { return AValue; }
    Q_INVOKABLE qint64 Pick(qint64 AValue) const { return AValue; }
    // One overload a text fits better than the other.
    Q_INVOKABLE QString Mark(int AValue) const { return QStringLiteral("number %1").arg(AValue); }
    Q_INVOKABLE QString Mark(const QString& AValue) const { return QStringLiteral("text ") + AValue; }

    int Limit = 0;

public slots:
    void SetLimit(int AValue) {
        Limit = AValue;
        emit LimitChanged(AValue, QStringLiteral("limit"));
    }

signals:
    void LimitChanged(int AValue, const QString& AWhat);
};

class TEventApp {
public:
    TEventApp();
    ~TEventApp();

    QWidget* Main = nullptr;
    QSpinBox* spnCount = nullptr;
    QLabel* lblNote = nullptr;
    TCalculator* Calculator = nullptr;
    QWidget* Second = nullptr;
    TDorvikAgent* Agent = nullptr;
};

class EventTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TAgentAnswer Call(TDorvikMethod AMethod, const QString& AUrl, const QString& ABody = QString());
    TAgentAnswer Get(const QString& AUrl) { return Call(rmGet, AUrl); }
    TAgentAnswer Post(const QString& AUrl, const QString& ABody = QString()) {
        return Call(rmPost, AUrl, ABody);
    }
    // From a worker thread while the main thread serves events (for waits).
    TAgentAnswer GetAside(const QString& AUrl);
    // The serial of the newest event now.
    quint64 LastSerial();
    // The events after ASince of one kind.
    std::vector<TJson> EventsSince(quint64 ASince, const std::string& AKind);

    std::unique_ptr<TEventApp> App;
};
