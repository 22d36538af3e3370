// /click with a button, a double click, modifiers and a point: selection in
// a list as by hand, an item's editor on a double click, the context menu
// of a right click, and the refusals of the new parameters.

#include "PersonFixture.h"

#include "TestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>

namespace {

using TestSupport::ServeUntil;

using PersonClick = PersonTest;

// The point is the row's centre in the list's own coordinates, as /click expects with name=.
// AExtra is appended unchanged, so each non-empty extra starts with '&'.
QString ClickAt(const QListWidget* AList, int ARow, const char* AExtra) {
    const QPoint At = PersonTest::RowCentre(AList, ARow);
    return QStringLiteral("/click?name=%1&x=%2&y=%3%4")
        .arg(AList->objectName())
        .arg(At.x())
        .arg(At.y())
        .arg(QString::fromLatin1(AExtra));
}

// The steps build on each other's selection, which ExtendedSelection makes behave as by hand. A
// plain click selects Apple; Shift on Cherry extends from Apple through Banana; Ctrl on Date adds
// it; Ctrl on Banana toggles it off; a plain left click replaces everything with Banana. Modifier
// names pass in any case, so "Ctrl" and "ctrl" both work.
TEST_F(PersonClick, ModifiersSelectInAListAsByHand) {
    const struct {
        int Row;
        const char* Extra;
        QStringList Selected;
    } Steps[] = {
        {0, "", {"Apple"}},
        {2, "&modifiers=shift", {"Apple", "Banana", "Cherry"}},
        {3, "&modifiers=Ctrl&button=left", {"Apple", "Banana", "Cherry", "Date"}},
        {1, "&modifiers=ctrl", {"Apple", "Cherry", "Date"}},
        {1, "&button=left", {"Banana"}},
    };
    for (const auto& Step : Steps) {
        const QString Url = ClickAt(Form->lstLeft, Step.Row, Step.Extra);
        const TAgentAnswer A = Post(Url);
        ASSERT_EQ(A.Status, 200) << qPrintable(Url) << qPrintable(A.Text);
        // The answer names the list by its full object path and class, not by the point that was
        // clicked.
        EXPECT_EQ(
            A.Data(),
            TJson({{"path", "frmPerson.pnlCentral.lstLeft"}, {"class", "QListWidget"}, {"clicked", true}}));
        EXPECT_EQ(Selected(Form->lstLeft), Step.Selected) << qPrintable(Url);
    }
    EXPECT_EQ(QApplication::focusWidget(), Form->lstLeft) << "a click gives the list the focus";
}

TEST_F(PersonClick, ADoubleClickOpensTheItemsEditor) {
    // The first click selects Banana. Because the only edit trigger is DoubleClicked, no editor
    // may appear in the viewport yet.
    ASSERT_EQ(Post(ClickAt(Form->lstLeft, 1, "")).Status, 200);
    EXPECT_EQ(Form->lstLeft->viewport()->findChild<QLineEdit*>(), nullptr);
    const TAgentAnswer A = Post(ClickAt(Form->lstLeft, 1, "&double=true"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    // The item's editor takes the focus when it opens, so it is reached through the focus widget
    // rather than by a search.
    auto* Editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(Editor, nullptr);
    EXPECT_TRUE(Form->lstLeft->isAncestorOf(Editor));
    EXPECT_EQ(Editor->text(), QStringLiteral("Banana"));
}

TEST_F(PersonClick, ARightClickOpensTheContextMenu) {
    // The menu runs its own loop; a timer inside it reads and closes it.
    QStringList Entries;
    // The timer is polled every 5 ms. Timers keep firing inside QMenu::exec's nested loop, which
    // is how the lambda sees the open menu.
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
        if (auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (const QAction* Action : Menu->actions())
                Entries.append(Action->text());
            Menu->close();
        }
    });
    Watch.start(5);
    const TAgentAnswer A = Post(ClickAt(Form->lstLeft, 2, "&button=right"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_TRUE(Entries.isEmpty()) << "the menu opens after the answer";
    // Serving events lets the deferred right press open the menu and lets the timer read and close
    // it.
    ASSERT_TRUE(ServeUntil([&] { return !Entries.isEmpty(); }));
    // QAction::text keeps the mnemonic ampersand, hence "&Remove". "Rename..." is the disabled
    // entry the fixture adds.
    EXPECT_EQ(Entries, QStringList({"&Remove", "Rename..."}));
    EXPECT_EQ(Selected(Form->lstLeft), QStringList{"Cherry"}) << "the right press selects, as by hand";
}

TEST_F(PersonClick, AClickWithoutTheNewParametersStaysAsItWas) {
    // A plain click on a button is its click(), not a press at a point.
    int Clicks = 0;
    QObject::connect(Form->btnTip, &QPushButton::clicked, [&] { ++Clicks; });
    Form->btnTip->setEnabled(true);
    const TAgentAnswer A = Post(QStringLiteral("/click?name=btnTip"));
    // The whole answer text is compared, so the field order and the absence of any extra field are
    // both pinned down.
    EXPECT_EQ(
        A.Text,
        QStringLiteral(
            R"({"ok":true,"data":{"path":"frmPerson.pnlCentral.btnTip","class":"QPushButton","clicked":true}})"));
    EXPECT_EQ(Clicks, 1);
    // With a point it is a press and release there, which clicks a push button too.
    ASSERT_EQ(Post(QStringLiteral("/click?name=btnTip&x=3&y=3")).Status, 200);
    EXPECT_EQ(Clicks, 2);
    // The middle button does not click it.
    ASSERT_EQ(Post(QStringLiteral("/click?name=btnTip&button=middle")).Status, 200);
    EXPECT_EQ(Clicks, 2);
}

// Each case shows a different check. The button name is lowered in the message ("Double" becomes
// "double"). In a comma list, the first unknown modifier is named. x needs y, and both must be
// integers. A point outside is refused with btnTip's size. An unknown control gives 404 even when
// the button is valid.
TEST_F(PersonClick, Refusals) {
    const struct {
        const char* Query;
        int Status;
        const char* Error;
    } Cases[] = {
        {"name=lstLeft&button=Double", 400, "Unknown button: double (allowed: left, right, middle)"},
        {"name=lstLeft&modifiers=ctrl,super", 400,
         "Unknown modifier: super (allowed: ctrl, shift, alt, meta)"},
        {"name=lstLeft&x=3", 400, "x and y go together, and both are whole numbers - got x=3, y=."},
        {"name=lstLeft&x=3&y=a", 400, "x and y go together, and both are whole numbers - got x=3, y=a."},
        {"name=btnTip&x=-1&y=2", 400, "The point -1,2 lies outside btnTip, which is %1 wide and %2 high."},
        {"name=btnTip&x=2&y=4000", 400,
         "The point 2,4000 lies outside btnTip, which is %1 wide and %2 high."},
        {"name=nosuch&button=right", 404, "No such control: nosuch"},
    };
    for (const auto& Case : Cases) {
        const TAgentAnswer A = Post(QStringLiteral("/click?") + QString::fromLatin1(Case.Query));
        EXPECT_EQ(A.Status, Case.Status) << Case.Query;
        QString Expected = QString::fromLatin1(Case.Error);
        // Only the two outside-point messages hold placeholders. They are filled with btnTip's
        // width and then its height, as measured at run time.
        if (Expected.contains(u'%'))
            Expected = Expected.arg(Form->btnTip->width()).arg(Form->btnTip->height());
        EXPECT_EQ(QString::fromStdString(A.Error()), Expected) << Case.Query;
    }
    // None of the refused requests may have touched the list's selection.
    EXPECT_TRUE(Selected(Form->lstLeft).isEmpty());
}

// The ref comes from /find over HTTP: the first match's line holds "ref=e<digits>", and that ref
// replaces name= in the click.
TEST_F(PersonClick, OverHttpWithARef) {
    const TAgentAnswer Found = Http("GET", "/find?text=lstLeft");
    ASSERT_EQ(Found.Status, 200) << qPrintable(Found.Text);
    ASSERT_FALSE(Found.Data()["matches"].empty()) << qPrintable(Found.Text);
    const QString Line = QString::fromStdString(Found.Data()["matches"][0]["line"].get<std::string>());
    const std::string Ref =
        QRegularExpression(QStringLiteral("ref=(e\\d+)")).match(Line).captured(1).toStdString();
    ASSERT_FALSE(Ref.empty()) << qPrintable(Line);
    const QPoint At = RowCentre(Form->lstLeft, 3);
    const TAgentAnswer A = Http("POST", "/click?ref=" + Ref + "&x=" + std::to_string(At.x()) +
                                            "&y=" + std::to_string(At.y()) + "&modifiers=ctrl");
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    // Ctrl on Date, with nothing selected before, selects Date alone.
    EXPECT_EQ(Selected(Form->lstLeft), QStringList{"Date"});
}

} // namespace
