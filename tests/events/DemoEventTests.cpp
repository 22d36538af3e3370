// Stock Manager: a wait on the record's description after actNew and on the
// status line's progress, a batch that adds an article and writes and reads
// a field in one request and one that stops at a refused click, and a
// subscription to the stock field's editor seen in /events when an
// article's stock changes.

#include "DemoTestForm.h"

namespace {

class DemoEvents : public DemoFormTest {
protected:
    void SetUp() override {
        DemoFormTest::SetUp();
        ShowActive();
    }
    TAgentAnswer GetAside(const QString& AUrl) {
        TAgentAnswer A;
        TestSupport::RunWhileServing([&] { A = Get(AUrl); });
        return A;
    }
};

TEST_F(DemoEvents, WaitsOnTheNewRecordAndTheStatusLine) {
    QTimer::singleShot(100, Form.get(), [this] { Form->actNew->trigger(); });
    const TAgentAnswer New =
        GetAside(QStringLiteral("/wait?name=edtDescription&prop=text&value=New%20article&timeout=10000"));
    EXPECT_EQ(New.Status, 200) << qPrintable(New.Text);
    // The status line's progress comes from the program's own timer.
    const TAgentAnswer Sync = GetAside(
        QStringLiteral("/wait?name=lblStatus&prop=text&value=sync%20[0-9]&match=regex&timeout=10000"));
    EXPECT_EQ(Sync.Status, 200) << qPrintable(Sync.Text);
    const TAgentAnswer Never =
        GetAside(QStringLiteral("/wait?name=edtDescription&prop=text&value=Never&timeout=100"));
    EXPECT_EQ(Never.Status, 408);
    EXPECT_EQ(Never.Data()["last"], "New article");
}

TEST_F(DemoEvents, ABatchAddsAnArticleAndReadsItBack) {
    const int Before = Data.cdsArticle->RecordCount();
    const TAgentAnswer A = Call(rmPost, QStringLiteral("/batch"), QStringLiteral(R"([
        {"method":"POST","path":"/click","params":{"name":"btnNew"}},
        {"method":"POST","path":"/property","params":{"name":"edtDescription","prop":"text","value":"Batch gauge"}},
        {"path":"/property","params":{"name":"edtDescription","prop":"text"}}])"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(Column(A.Data()["steps"], "status"), (std::vector<TJson>{200, 200, 200}));
    EXPECT_EQ(A.Data()["steps"][2]["data"]["value"], "Batch gauge");
    EXPECT_EQ(Data.cdsArticle->RecordCount(), Before + 1);

    Form->actDelete->setEnabled(false);
    const TAgentAnswer Refused = Call(rmPost, QStringLiteral("/batch"), QStringLiteral(R"([
        {"method":"POST","path":"/action","params":{"name":"actDelete"}},
        {"method":"POST","path":"/click","params":{"name":"btnNew"}}])"));
    EXPECT_EQ(Column(Refused.Data()["steps"], "status"), (std::vector<TJson>{409}));
    EXPECT_EQ(Refused.Data()["stopped"], true);
    EXPECT_EQ(Data.cdsArticle->RecordCount(), Before + 1);
}

TEST_F(DemoEvents, TheStockFieldsEditorSignalsAChangedStock) {
    const TAgentAnswer Sub = Post(QStringLiteral("/subscriptions?name=edtStock&signal=textChanged"));
    ASSERT_EQ(Sub.Status, 200) << qPrintable(Sub.Text);
    const quint64 Start = Get(QStringLiteral("/subscriptions")).Data()["lastSerial"];
    const TAgentAnswer Edit =
        Call(rmPost, QStringLiteral("/dataset?name=cdsArticle&op=edit"), QStringLiteral(R"({"Stock":77})"));
    ASSERT_EQ(Edit.Status, 200) << qPrintable(Edit.Text);
    const TAgentAnswer Events = Get(QStringLiteral("/events?since=") + QString::number(Start));
    std::vector<TJson> Stock;
    for (const TJson& E : Events.Data()["events"])
        if (E["kind"] == "signal")
            Stock.push_back(E["args"][0]);
    ASSERT_FALSE(Stock.empty()) << qPrintable(Events.Text);
    EXPECT_EQ(Stock.back(), "77");
}

} // namespace
