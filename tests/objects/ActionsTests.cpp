// /actions on forms and data modules of their own: order, owners, filters,
// the cap, and which actions have something that carries them out.

#include "AgentCalls.h"
#include "DataModule.h"
#include "DataSetActions.h"

#include <QAction>

#include <memory>

namespace {

// Each test gets a fresh form, data module and agent. Form is declared before Agent and aclList,
// so Form.get() is already valid when they are built. Both are Qt children of Form and go with it,
// while the data module is owned here on its own.
class Actions : public ::testing::Test {
protected:
    // Four actions on a form (in an action list), one on a data module.
    std::unique_ptr<QWidget> Form = std::make_unique<QWidget>();
    std::unique_ptr<TDataModule> Module = std::make_unique<TDataModule>();
    TDorvikAgent* Agent = new TDorvikAgent(Form.get());
    QObject* aclList = new QObject(Form.get());

    // Five actions in all. actOne, actLast and actModule get an outside connection, actTwo is
    // disabled and hidden, and actNext has none, so each handler case of the tests is present.
    void SetUp() override {
        Form->setObjectName(QStringLiteral("frmActs"));
        Module->setObjectName(QStringLiteral("dmActs"));
        aclList->setObjectName(QStringLiteral("aclList"));
        Connected(Named(new QAction(QStringLiteral("One"), aclList), "actOne"));
        QAction* Two = Named(new QAction(QStringLiteral("Two"), aclList), "actTwo");
        Two->setEnabled(false);
        Two->setVisible(false);
        Named(new TDataSetNextAction(aclList), "actNext")->setText(QStringLiteral("Next"));
        Connected(Named(new TDataSetLastAction(aclList), "actLast"));
        Connected(Named(new QAction(QStringLiteral("Module"), Module.get()), "actModule"));
    }

    // Returns the same pointer with its own type so a call can chain on it, as setText on the
    // TDataSetNextAction does.
    template <class T> static T* Named(T* AAction, const char* AName) {
        AAction->setObjectName(QString::fromLatin1(AName));
        return AAction;
    }
    // An empty lambda on triggered, with Form as context, is enough to count as a handler.
    void Connected(QAction* AAction) {
        QObject::connect(AAction, &QAction::triggered, Form.get(), [] {});
    }

    // The query is appended as it is, so it must start with "?"; an empty one lists everything.
    TAgentAnswer List(const QString& AQuery = QString()) {
        return CallAgent(*Agent, rmGet, QStringLiteral("/actions") + AQuery);
    }

    // Strings are taken as they are and any other JSON value as its dump, so booleans come out as
    // "true" and "false".
    static std::vector<std::string> Column(const TJson& AEntries, const char* AKey) {
        std::vector<std::string> Values;
        for (const TJson& E : AEntries)
            Values.push_back(E[AKey].is_string() ? E[AKey].get<std::string>() : E[AKey].dump());
        return Values;
    }
};

using Strings = std::vector<std::string>;

TEST_F(Actions, FormsFirstThenDataModulesWithOwnersAndHandlers) {
    const TAgentAnswer A = List();
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    const TJson& Entries = A.Data()["actions"];
    // Exactly these three members, in this order.
    EXPECT_EQ(KeysOf(A.Data()), (Strings{"actions", "count", "truncated"}));
    EXPECT_EQ(Column(Entries, "name"), (Strings{"actOne", "actTwo", "actNext", "actLast", "actModule"}));
    EXPECT_EQ(Column(Entries, "owner"), (Strings{"frmActs", "frmActs", "frmActs", "frmActs", "dmActs"}));
    // The dataset actions carry themselves out; only an outside connection
    // counts as a handler.
    EXPECT_EQ(Column(Entries, "handler"), (Strings{"true", "false", "false", "true", "true"}));
    EXPECT_EQ(Column(Entries, "class"),
              (Strings{"QAction", "QAction", "TDataSetNextAction", "TDataSetLastAction", "QAction"}));
    EXPECT_EQ(A.Data()["count"], 5);
    EXPECT_EQ(A.Data()["truncated"], false);
    // The full entry pins the order of its members; path is the owner's name and the action's name
    // joined by a dot.
    EXPECT_EQ(Entries[1].dump(),
              R"({"name":"actTwo","caption":"Two","class":"QAction","path":"frmActs.actTwo",)"
              R"("enabled":false,"visible":false,"owner":"frmActs","handler":false})");
}

// count is the number of matches before the cap, and truncated is set when max cuts some off: with
// max=2, five match and two are listed. No action's class is exactly tdatasetaction, so that
// filter finds none. With derived, given as true or 1, subclasses match too, so QAction covers all
// five before max=4 drops actModule.
TEST_F(Actions, FiltersAndTheCap) {
    struct TCase {
        const char* Query;
        Strings Names;
        int Count;
        bool Truncated;
    };
    const TCase Cases[] = {
        {"?max=2", {"actOne", "actTwo"}, 5, true},
        {"?max=5", {"actOne", "actTwo", "actNext", "actLast", "actModule"}, 5, false},
        {"?class=QAction", {"actOne", "actTwo", "actModule"}, 3, false},
        {"?class=tdatasetaction", {}, 0, false},
        {"?class=TDataSetAction&derived=true", {"actNext", "actLast"}, 2, false},
        {"?class=QAction&derived=1&max=4", {"actOne", "actTwo", "actNext", "actLast"}, 5, true},
    };
    for (const TCase& Case : Cases) {
        const TAgentAnswer A = List(QString::fromLatin1(Case.Query));
        ASSERT_EQ(A.Status, 200) << Case.Query;
        EXPECT_EQ(Column(A.Data()["actions"], "name"), Case.Names) << Case.Query;
        EXPECT_EQ(A.Data()["count"], Case.Count) << Case.Query;
        EXPECT_EQ(A.Data()["truncated"], Case.Truncated) << Case.Query;
    }
}

// Inner has Qt::Window, so it is a form of its own though its parent is Form. Its action must
// appear only once, owned by frmInner rather than frmActs, raising the count from five to six.
TEST_F(Actions, AnActionOnANestedFormIsListedOnceUnderThatForm) {
    QWidget* Inner = new QWidget(Form.get(), Qt::Window);
    Inner->setObjectName(QStringLiteral("frmInner"));
    Named(new QAction(QStringLiteral("Inner"), Inner), "actInner");
    const TAgentAnswer A = List();
    const TJson& Entries = A.Data()["actions"];
    const Strings Names = Column(Entries, "name");
    ASSERT_EQ(std::count(Names.begin(), Names.end(), "actInner"), 1) << qPrintable(A.Text);
    for (const TJson& E : Entries) {
        if (E["name"] == "actInner") {
            EXPECT_EQ(E["owner"], "frmInner");
        }
    }
    EXPECT_EQ(A.Data()["count"], 6);
}

} // namespace
