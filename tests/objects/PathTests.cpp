// Names and paths of components and their lookup.

#include "ComponentPaths.h"
#include "ObjectFixture.h"
#include "ObjectModel.h"

#include "DataModule.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <vector>

using namespace Dorvik;

// Expects Forms() to list top-level widgets in the order they were created, with the fixture's
// three forms first, and DataModules() to hold only the fixture's data module.
TEST_F(InspectionTest, FormsKeepTheOrderTheyWereMadeIn) {
    EXPECT_EQ(Forms(), (QList<QWidget*>{App->Main, App->Second, App->Later}));
    // Many forms met at once are numbered in the order they were made.
    std::vector<std::unique_ptr<QWidget>> Extra;
    // Expected starts from the current list, so the thirty parentless widgets made below must
    // follow the fixture's forms in the order they were created.
    QList<QWidget*> Expected = Forms();
    for (int I = 0; I < 30; ++I) {
        Extra.push_back(std::make_unique<QWidget>());
        Expected.append(Extra.back().get());
    }
    EXPECT_EQ(Forms(), Expected);
    // Clearing the vector destroys the thirty widgets, and Forms() must then be back to three, so
    // a destroyed widget leaves the list.
    Extra.clear();
    EXPECT_EQ(Forms().size(), 3);
    // A form noted first stays first.
    EXPECT_EQ(MainForm(nullptr), App->Main);
    EXPECT_EQ(DataModules(), (QList<QObject*>{App->Store}));
}

TEST_F(InspectionTest, OwnersAndOwnedComponents) {
    // Forms and the data module are owned by the application object, a button by its form and a
    // dataset by the data module; a QObject with no parent has no owner, hence nullptr.
    EXPECT_EQ(OwnerOf(App->Main), ApplicationObject());
    EXPECT_EQ(OwnerOf(App->Store), ApplicationObject());
    EXPECT_EQ(OwnerOf(App->btnSave), App->Main);
    EXPECT_EQ(OwnerOf(App->tblItems), App->Store);
    QObject Loose;
    EXPECT_EQ(OwnerOf(&Loose), nullptr);
    // Only relative positions are checked: pnlLeft first, btnSave ahead of Label0, and Label1
    // ahead of pnlRight.
    const QList<QObject*> Owned = OwnedComponents(App->Main);
    EXPECT_EQ(Owned.first(), App->pnlLeft);
    EXPECT_LT(Owned.indexOf(App->btnSave), Owned.indexOf(App->Label0));
    EXPECT_LT(Owned.indexOf(App->Label1), Owned.indexOf(App->pnlRight));
}

TEST_F(InspectionTest, WindowedAndGraphicControls) {
    EXPECT_TRUE(IsWindowedControl(App->Main));
    EXPECT_TRUE(IsWindowedControl(App->btnSave)); // takes the focus
    EXPECT_TRUE(IsWindowedControl(App->pnlLeft)); // holds controls
    EXPECT_FALSE(IsWindowedControl(App->Label0));
    // A form has an owner but no parent control, and btnSave's parent is pnlLeft while its owner
    // is the form; these two trees are why OwnerPath and ParentPath differ in the next test.
    EXPECT_EQ(ParentOf(App->Main), nullptr);
    EXPECT_EQ(ParentOf(App->btnSave), App->pnlLeft);
}

TEST_F(InspectionTest, StepNamesAndPaths) {
    // A named component's step is its object name; an unnamed one is written (Class)[n], with n
    // counting the components of that class under the same owner, so the two labels come out as
    // [0] and [1].
    EXPECT_EQ(StepName(App->btnSave), QStringLiteral("btnSave"));
    EXPECT_EQ(StepName(App->Label0), QStringLiteral("(QLabel)[0]"));
    EXPECT_EQ(StepName(App->Label1), QStringLiteral("(QLabel)[1]"));
    EXPECT_EQ(OwnerPath(App->Main), QStringLiteral("frmMain"));
    // OwnerPath skips the panels between a control and its form, and ParentPath keeps them:
    // btnSave gives frmMain.btnSave against frmMain.pnlLeft.btnSave, and edtInner goes through two
    // panels. A null component gives an empty string.
    EXPECT_EQ(OwnerPath(App->btnSave), QStringLiteral("frmMain.btnSave"));
    EXPECT_EQ(ParentPath(App->btnSave), QStringLiteral("frmMain.pnlLeft.btnSave"));
    EXPECT_EQ(ParentPath(App->Label1), QStringLiteral("frmMain.pnlLeft.(QLabel)[1]"));
    EXPECT_EQ(ParentPath(App->edtInner), QStringLiteral("frmMain.pnlRight.pnlHidden.edtInner"));
    EXPECT_EQ(OwnerPath(App->tblItems), QStringLiteral("dmStore.tblItems"));
    EXPECT_EQ(OwnerPath(nullptr), QString());

    // An unnamed non-control is counted among its owner's components.
    auto* First = new QTimer(App->pnlLeft);
    // First has pnlLeft as its QObject parent, yet both timers take their step from frmMain;
    // First, made earlier, is [0] even though Second is asked about first, so the index doesn't
    // depend on the order of the queries.
    auto* Second = new QTimer(App->Main);
    EXPECT_EQ(OwnerPath(Second), QStringLiteral("frmMain.(QTimer)[1]"));
    EXPECT_EQ(OwnerPath(First), QStringLiteral("frmMain.(QTimer)[0]"));

    // Remembered names give the same answers.
    TPathCacheScope Cache;
    // While Cache lives, up to the end of the test, the same paths and steps must come out as they
    // did without it.
    EXPECT_EQ(OwnerPath(Second), QStringLiteral("frmMain.(QTimer)[1]"));
    EXPECT_EQ(ParentPath(App->Label1), QStringLiteral("frmMain.pnlLeft.(QLabel)[1]"));
    EXPECT_EQ(StepName(App->Label0), QStringLiteral("(QLabel)[0]"));
}

TEST_F(InspectionTest, FindComponentByPathFollowsTheRules) {
    // Helper is a named child of qApp rather than a form or a control, and is still found by its
    // bare name.
    auto* Helper = new QObject(qApp);
    Helper->setObjectName(QStringLiteral("appHelper"));
    // Names are matched without trimming and regardless of case: blank input, or a name with a
    // leading or trailing space, finds nothing, while FRMMAIN finds frmMain. A path may begin at a
    // form or at a control inside one, but not at part of a name (Left); an unnamed step such as
    // (QLabel)[1] resolves after its form or parent, never on its own.
    const struct {
        const char* Name;
        QObject* Expected;
    } Cases[] = {
        {"", nullptr},
        {"   ", nullptr},
        {" btnSave", nullptr},
        {"btnSave ", nullptr},
        {"frmMain", App->Main},
        {"FRMMAIN", App->Main},
        {"btnSave", App->btnSave}, // the form that comes first wins
        {"frmSecond.btnSave", App->btnSaveSecond},
        {"frmMain.btnSave", App->btnSave},
        {"pnlLeft.btnSave", App->btnSave},
        {"frmMain.pnlLeft.btnSave", App->btnSave},
        {"Left.btnSave", nullptr},
        {"frmMain.pnlLeft.(QLabel)[1]", App->Label1},
        {"pnlLeft.(QLabel)[1]", App->Label1},
        {"frmMain.(QLabel)[1]", App->Label1},
        {"(QLabel)[0]", nullptr},
        {"tblItems", App->tblItems},
        {"dmStore.tblItems", App->tblItems},
        {"DMSTORE", App->Store},
        {"btnLater", App->LaterChild},
        {"edtInner", App->edtInner},
        {"appHelper", Helper},
        {"nothing", nullptr},
    };
    // Controls on a form not yet shown (btnLater) and inside a hidden panel (edtInner) are still
    // found, and the name is printed when a case fails.
    for (const auto& C : Cases)
        EXPECT_EQ(FindComponentByPath(QString::fromLatin1(C.Name)), C.Expected) << C.Name;
    // Helper is deleted here because qApp outlives the test; otherwise it would remain among
    // qApp's children for the tests that follow.
    delete Helper;
}

TEST_F(InspectionTest, AnUnnamedFormByItsWholePath) {
    QDialog Unnamed;
    Unnamed.show();
    auto* Inner = new QLabel(&Unnamed);
    // Only the prefix (QDialog)[ is checked, and the index is left open; the whole step is
    // accepted as a form name by each lookup and by FormMatches, and a child's step can follow it,
    // so Path.(QLabel)[0] reaches Inner.
    const QString Path = OwnerPath(&Unnamed);
    ASSERT_TRUE(Path.startsWith(QStringLiteral("(QDialog)["))) << qPrintable(Path);
    EXPECT_EQ(FindComponentByPath(Path), &Unnamed);
    EXPECT_EQ(FindControlByPath(Path), &Unnamed);
    EXPECT_TRUE(FormMatches(&Unnamed, Path));
    EXPECT_EQ(FindComponentByPath(Path + QStringLiteral(".(QLabel)[0]")), Inner);
    // The same step as the end of a longer path still names nothing alone.
    EXPECT_EQ(FindComponentByPath(QStringLiteral("(QLabel)[0]")), nullptr);
}

TEST_F(InspectionTest, TheTwoPassesOfTheLookup) {
    // FindByOwnerPath follows owners only, so the parent path pnlLeft.btnSave fails there.
    // FindInControlTree follows parents, so it finds the button but not tblItems, a non-control in
    // the data module; FindControlByPath gives the same two answers.
    EXPECT_EQ(FindByOwnerPath(QStringLiteral("pnlLeft.btnSave")), nullptr);
    EXPECT_EQ(FindInControlTree(QStringLiteral("pnlLeft.btnSave")), App->btnSave);
    EXPECT_EQ(FindInControlTree(QStringLiteral("tblItems")), nullptr);
    EXPECT_EQ(FindControlByPath(QStringLiteral("tblItems")), nullptr);
    EXPECT_EQ(FindControlByPath(QStringLiteral("pnlLeft.btnSave")), App->btnSave);

    // A non-control found first ends the search for a control.
    auto* Ghost = new QObject(App->Main);
    // Ghost, a plain QObject on frmMain, and Button on frmSecond share a name. frmMain comes
    // first, so the bare name reaches Ghost, and only a path that names frmSecond lets the control
    // lookup reach Button.
    Ghost->setObjectName(QStringLiteral("btnGhost"));
    auto* Button = new QPushButton(App->Second);
    Button->setObjectName(QStringLiteral("btnGhost"));
    EXPECT_EQ(FindComponentByPath(QStringLiteral("btnGhost")), Ghost);
    EXPECT_EQ(FindControlByPath(QStringLiteral("btnGhost")), nullptr);
    EXPECT_EQ(FindControlByPath(QStringLiteral("frmSecond.btnGhost")), Button);
}

TEST_F(InspectionTest, MatchesClassAndFormMatches) {
    const struct {
        QObject* Component;
        const char* Filter;
        bool Derived;
        bool Expected;
    } Cases[] = {
        {App->btnSave, "QPushButton", false, true},
        {App->btnSave, "qpushbutton", false, true},
        {App->btnSave, "QAbstractButton", false, false},
        {App->btnSave, "QAbstractButton", true, true},
        {App->btnSave, "QObject", true, true},
        {App->btnSave, "QLabel", true, false},
        {App->btnSave, "  ", false, true},
        {nullptr, "QPushButton", true, false},
        {nullptr, "", false, true},
    };
    // MatchesClass compares class names regardless of case. With Derived false it needs the exact
    // class; with true it also accepts base classes such as QAbstractButton and QObject, but not
    // an unrelated QLabel. A blank filter matches anything, null included, while a real filter
    // does not match null.
    for (const auto& C : Cases)
        EXPECT_EQ(MatchesClass(C.Component, QString::fromLatin1(C.Filter), C.Derived), C.Expected)
            << C.Filter;

    // FormMatches accepts the form's object name or its class name in any case, but not a base
    // class (QWidget), a dotted path or another form's name.
    EXPECT_TRUE(FormMatches(App->Main, QStringLiteral("frmMain")));
    EXPECT_TRUE(FormMatches(App->Main, QStringLiteral("tfixtureform")));
    EXPECT_FALSE(FormMatches(App->Main, QStringLiteral("QWidget")));
    EXPECT_FALSE(FormMatches(App->Main, QStringLiteral("x.frmMain")));
    EXPECT_FALSE(FormMatches(App->Main, QStringLiteral("frmSecond")));
}
