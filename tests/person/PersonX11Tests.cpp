// Real input on X11 (under Xvfb): a drag that moves an item from one list
// to the other through Qt's drag and drop, and a right click of the real
// pointer whose context menu is then chosen from by its path.

#include "PersonFixture.h"

#include "TestSupport.h"

#include <QGuiApplication>

namespace {

using TestSupport::ServeUntil;

using PersonX11 = PersonTest;

TEST_F(PersonX11, ADragMovesAnItemToTheOtherList) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const std::string From = ScreenPoint(Form->lstLeft, RowCentre(Form->lstLeft, 1));
    const std::string To = ScreenPoint(Form->lstRight, Form->lstRight->rect().center());
    const TAgentAnswer A = Http("POST", "/mouse?op=drag&from=" + From + "&to=" + To);
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_TRUE(ServeUntil([&] { return Texts(Form->lstRight) == QStringList{"Banana"}; }))
        << qPrintable(Texts(Form->lstRight).join(u','));
    EXPECT_TRUE(ServeUntil([&] {
        return Texts(Form->lstLeft) == QStringList({"Apple", "Cherry", "Date"});
    })) << qPrintable(Texts(Form->lstLeft).join(u','));
}

TEST_F(PersonX11, ARealRightClickOpensTheContextMenuAndAnEntryIsChosen) {
    const QPoint Date = Form->lstLeft->mapToGlobal(RowCentre(Form->lstLeft, 3));
    TAgentAnswer Clicked, Listed, Chosen;
    TestSupport::RunWhileServing([&] {
        Clicked = Send("POST",
                       "/mouse?click=right&x=" + std::to_string(Date.x()) + "&y=" + std::to_string(Date.y()));
        Listed = AskForContextMenu(true);
        Chosen = Send("POST", "/menu?path=remove");
    });
    ASSERT_EQ(Clicked.Status, 200) << qPrintable(Clicked.Text);
    EXPECT_EQ(Listed.Data()["contextMenu"]["name"], "mnuList") << qPrintable(Listed.Text);
    EXPECT_EQ(Chosen.Status, 200) << qPrintable(Chosen.Text);
    EXPECT_TRUE(ServeUntil([&] {
        return Texts(Form->lstLeft) == QStringList({"Apple", "Banana", "Cherry"});
    })) << qPrintable(Texts(Form->lstLeft).join(u','));
}

} // namespace
