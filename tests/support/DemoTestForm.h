#pragma once
// A main form on its data module for the demo tests; the agent listens on
// a free port unless a test asks for another. Calls go through the agent's
// in-process entry.

#include "AgentCalls.h"
#include "DemoData.h"
#include "DemoMain.h"
#include "TestSupport.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

class DemoFormTest : public ::testing::Test {
protected:
    TStockData Data;
    std::unique_ptr<TMainForm> Form;

    void SetUp() override { Form = std::make_unique<TMainForm>(&Data, Options()); }

    // The form shown and active, as a user finds it.
    void ShowActive() {
        Form->show();
        Form->activateWindow();
        ASSERT_TRUE(TestSupport::ServeUntil([this] { return Form->isActiveWindow(); }));
    }

    TAgentAnswer Call(TDorvikMethod AMethod, const QString& AUrl, const QString& ABody = QString()) {
        return CallAgent(*Form->Agent, AMethod, AUrl, ABody);
    }
    TAgentAnswer Get(const QString& AUrl) { return Call(rmGet, AUrl); }
    TAgentAnswer Post(const QString& AUrl) { return Call(rmPost, AUrl); }

    virtual TMainFormOptions Options() const {
        TMainFormOptions O;
        O.AgentPort = 0;
        return O;
    }

    QStringList LogLines() const {
        QStringList Lines;
        for (QTextBlock B = Form->memLog->document()->firstBlock(); B.isValid(); B = B.next())
            Lines << B.text();
        return Lines;
    }
    int LogLineCount() const { return Form->memLog->document()->blockCount(); }
    // A log line without its time stamp; fails when the stamp is not there.
    static QString Unstamped(const QString& ALine);
};

inline QString DemoFormTest::Unstamped(const QString& ALine) {
    const bool Stamped =
        ALine.size() > 10 && ALine[2] == u':' && ALine[5] == u':' && ALine.mid(8, 2) == u"  ";
    EXPECT_TRUE(Stamped) << qPrintable(ALine);
    return Stamped ? ALine.mid(10) : ALine;
}
