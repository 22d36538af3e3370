// /actions on Stock Manager: the main form's action list with its owner,
// the dataset action that needs no handler among the ones that have one.

#include "DemoTestForm.h"

namespace {

class DemoActions : public DemoFormTest {};

} // namespace

TEST_F(DemoActions, TheMainFormsActionListWithOwnersAndHandlers) {
    TAgentAnswer A = Get(QStringLiteral("/actions"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    std::vector<std::string> Names;
    for (const TJson& E : A.Data()["actions"]) {
        Names.push_back(E["name"]);
        EXPECT_EQ(E["owner"], "MainForm") << E.dump();
        EXPECT_EQ(E["path"], "MainForm." + E["name"].get<std::string>()) << E.dump();
        // Every action of the form has an execute handler but the dataset
        // action, which carries itself out.
        EXPECT_EQ(E["handler"], E["name"] != "actNextArticle") << E.dump();
    }
    EXPECT_EQ(Names, (std::vector<std::string>{"actNew", "actDelete", "actSave", "actBlock", "actAbout",
                                               "actClear", "actArticles", "actMovements", "actSettings",
                                               "actLog", "actApply", "actNextArticle"}));
    EXPECT_EQ(A.Data()["count"], 12);
    const TJson& Next = A.Data()["actions"][11];
    EXPECT_EQ(Next["class"], "TDataSetNextAction");
    EXPECT_EQ(Next["caption"], "Next article");
}
