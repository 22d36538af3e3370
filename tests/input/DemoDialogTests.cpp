// The about box of Stock Manager answered by the dialog watcher: a standing
// answer, then an asynchronous click on About, and no second request.

#include "DemoAbout.h"
#include "DemoData.h"
#include "DemoMain.h"
#include "DialogWatcher.h"
#include "DorvikAgent.h"

#include "TestSupport.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class DemoDialogs : public ::testing::Test {
protected:
    TStockData Data;
    std::unique_ptr<TMainForm> Form;

    void SetUp() override {
        TMainFormOptions Options;
        Options.AgentPort = 0;
        Form = std::make_unique<TMainForm>(&Data, Options);
        Form->show();
        // About sits in the log section.
        Call(rmPost, QStringLiteral("/click?name=btnLog"), 200);
    }

    TJson Call(TDorvikMethod AMethod, const QString& AUrl, int AExpectedStatus) {
        int Status = 0;
        QString Text;
        EXPECT_TRUE(Form->Agent->Execute(AMethod, AUrl, QString(), Status, Text));
        EXPECT_EQ(Status, AExpectedStatus) << qPrintable(AUrl) << " " << qPrintable(Text);
        return TJson::parse(Text.toStdString(), nullptr, false);
    }
};

TEST_F(DemoDialogs, TheAboutBoxIsAnsweredWithoutASecondRequest) {
    Call(rmPost, QStringLiteral("/dialogs?answer=ok&name=AboutForm"), 200);
    const TJson Queued = Call(rmPost, QStringLiteral("/click?name=btnAbout&async=1"), 202);
    EXPECT_EQ(Queued["data"]["queued"], true);

    ASSERT_TRUE(TestSupport::ServeUntil(
        [&] { return Call(rmGet, QStringLiteral("/dialogs"), 200)["data"]["count"] == 1; }));
    EXPECT_TRUE(TestSupport::ServeUntil([] { return AboutForm == nullptr; })) << "the box has closed";

    const TJson Log = Call(rmGet, QStringLiteral("/dialogs"), 200)["data"];
    EXPECT_EQ(Log["filter"], "AboutForm");
    EXPECT_EQ(Log["watching"], true);
    const TJson& Entry = Log["caught"][0];
    EXPECT_EQ(Entry["formClass"], "TAboutForm");
    EXPECT_EQ(Entry["caption"], "About Stock Manager");
    EXPECT_EQ(Entry["answer"], "ok");
    EXPECT_TRUE(Entry["text"].get<std::string>().starts_with("Stock Manager Demo, built on "));
    EXPECT_TRUE(Entry["text"].get<std::string>().ends_with("without anybody here touching the mouse."));
}

TEST_F(DemoDialogs, TheDefaultFilterLeavesTheAboutBoxAlone) {
    EXPECT_EQ(Form->Agent->DialogFormFilter(), QStringLiteral("QMessageBox"));
    Call(rmPost, QStringLiteral("/dialogs?answer=ok&times=1"), 200);
    Call(rmPost, QStringLiteral("/click?name=btnAbout&async=1"), 202);
    // Looked at from inside the box's own loop, a few ticks later, then
    // closed the way a client would close it.
    int CountWhileOpen = -1;
    bool WasOpen = false;
    QTimer::singleShot(3 * TDorvikDialogWatcher::TickMs, Form.get(), [&] {
        WasOpen = AboutForm != nullptr && AboutForm->isVisible();
        CountWhileOpen = Call(rmGet, QStringLiteral("/dialogs"), 200)["data"]["count"].get<int>();
        Call(rmPost, QStringLiteral("/click?name=btnClose"), 200);
    });
    ASSERT_TRUE(TestSupport::ServeUntil([&] { return CountWhileOpen != -1 && AboutForm == nullptr; }));
    EXPECT_TRUE(WasOpen);
    EXPECT_EQ(CountWhileOpen, 0);
    EXPECT_EQ(Call(rmGet, QStringLiteral("/dialogs"), 200)["data"]["remaining"], 1);
}

} // namespace
