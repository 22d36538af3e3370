// /menus and /menu: the menu bar as a tree, entries chosen by their path as
// a person would choose them (after the answer, so a modal dialog does not
// hold it), the refusals, and a context menu opened by a right click,
// listed, shown as a form and chosen from while its own loop runs.

#include "PersonFixture.h"

#include "TestSupport.h"

#include <QApplication>

namespace {

using TestSupport::ServeUntil;

using PersonMenu = PersonTest;

// The expected JSON of one entry: by default enabled and not checkable.
TJson Entry(const char* ACaption, const char* AShortcut = "", bool AEnabled = true, bool ACheckable = false,
            bool AChecked = false) {
    return {{"caption", ACaption},
            {"shortcut", AShortcut},
            {"enabled", AEnabled},
            {"checkable", ACheckable},
            {"checked", AChecked}};
}

// Attaches the expected sub-entries; only entries with a submenu carry an "entries" key.
TJson WithEntries(TJson AEntry, TJson AEntries) {
    AEntry["entries"] = std::move(AEntries);
    return AEntry;
}

// Captions lose their mnemonics, and shortcuts are in Qt's portable text. actChord is absent
// because it is on no menu. contextMenu is null while no context menu is open. With
// name=frmPerson, the answer is the same.
TEST_F(PersonMenu, ListsTheMenuBarAsATree) {
    const TAgentAnswer A = Get(QStringLiteral("/menus"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    const TJson Expected = {
        {"form", "frmPerson"},
        {"menuBar",
         {WithEntries(Entry("File"), {Entry("New...", "Ctrl+N"), Entry("Open..."), Entry("Save", "Ctrl+S"),
                                      WithEntries(Entry("Recent"), {Entry("Notes/2024")})}),
          WithEntries(Entry("Edit"),
                      {Entry("Undo", "Ctrl+Z", false), Entry("Word wrap", "", true, true, true),
                       Entry("Select all", "Ctrl+A")})}},
        {"contextMenu", nullptr}};
    EXPECT_EQ(A.Data(), Expected);
    EXPECT_EQ(Get(QStringLiteral("/menus?name=frmPerson")).Data(), Expected);
}

// The counters build up across the cases: Opens reaches 1 and then 2. Matching ignores case and a
// trailing "...": "file/OPEN" chooses "File/Open...", and "Edit/Word wrap..." chooses "Edit/Word
// wrap". A caption's slash is written "\/". The answer echoes the path as the captions spell it.
TEST_F(PersonMenu, ChoosesEntriesByTheirPathAfterTheAnswer) {
    const struct {
        const char* Path;
        const char* Chosen;
        std::function<bool(const TPersonForm&)> Done;
    } Cases[] = {
        {"File/Save", "File/Save", [](const TPersonForm& F) { return F.Saves == 1; }},
        {"file/OPEN", "File/Open...", [](const TPersonForm& F) { return F.Opens == 1; }},
        {"File/Open...", "File/Open...", [](const TPersonForm& F) { return F.Opens == 2; }},
        {"File/Recent/notes\\/2024", "File/Recent/Notes\\/2024",
         [](const TPersonForm& F) { return F.Recents == 1; }},
        {"Edit/Word wrap...", "Edit/Word wrap", [](const TPersonForm& F) { return !F.actWrap->isChecked(); }},
    };
    for (const auto& Case : Cases) {
        const TAgentAnswer A =
            Post(QStringLiteral("/menu?path=") + QString::fromLatin1(Case.Path).toUtf8().toPercentEncoding());
        ASSERT_EQ(A.Status, 200) << Case.Path << qPrintable(A.Text);
        EXPECT_EQ(
            A.Data(),
            TJson({{"path", Case.Chosen}, {"menu", "menubar"}, {"form", "frmPerson"}, {"chosen", true}}));
        EXPECT_FALSE(Case.Done(*Form)) << Case.Path << ": chosen after the answer";
        EXPECT_TRUE(ServeUntil([&] { return Case.Done(*Form); })) << Case.Path;
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << Case.Path << ": the menus closed again";
    }
    // 1 Save, plus 2 Opens, plus 1 Recent, plus 0 News makes 4.
    EXPECT_EQ(Form->Saves + Form->Opens + Form->Recents + Form->News, 4) << "every entry fired once";
}

// Where a step is not found, the captions of its siblings appear both in the message and in
// data.captions. A leaf used as a submenu gives an empty array. Other refusals give no captions. A
// disabled entry gives 409, and a path that stops at a submenu gives 400.
TEST_F(PersonMenu, Refusals) {
    const struct {
        const char* Query;
        int Status;
        const char* Error;
        TJson Captions;
    } Cases[] = {
        {"path=Fle",
         404,
         "No menu entry Fle in the menu bar of frmPerson - the entries there: File, Edit",
         {"File", "Edit"}},
        {"path=File/Nope",
         404,
         "No menu entry Nope in File - the entries there: New..., Open..., Save, Recent",
         {"New...", "Open...", "Save", "Recent"}},
        {"path=File/Recent/Notes",
         404,
         "No menu entry Notes in File/Recent - the entries there: Notes/2024",
         {"Notes/2024"}},
        {"path=File/Save/More", 404, "Menu entry File/Save has no submenu, so there is no More.",
         TJson::array()},
        {"path=Edit/Undo", 409, "Menu entry Edit/Undo is disabled", nullptr},
        {"path=File/Recent",
         400,
         "Menu entry File/Recent opens a submenu - name one of its entries: Notes/2024",
         {"Notes/2024"}},
        {"path=File//Save", 400, "Parameter path has an empty step: File//Save", nullptr},
        {"path=File&name=nosuch", 404, "No such form: nosuch", nullptr},
        {"name=frmPerson", 400, "Parameter path is required.", nullptr},
    };
    for (const auto& Case : Cases) {
        const TAgentAnswer A = Post(QStringLiteral("/menu?") + QString::fromLatin1(Case.Query));
        EXPECT_EQ(A.Status, Case.Status) << Case.Query;
        EXPECT_EQ(A.Error(), Case.Error) << Case.Query;
        // Some answers have no object as data; then captions count as null.
        const TJson Captions = A.Data().is_object() ? A.Data()["captions"] : TJson();
        EXPECT_EQ(Captions, Case.Captions) << Case.Query;
    }
    // Serves a little, so any entry wrongly chosen would have fired before the counts and the
    // check state are read.
    ServeUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(Form->Saves + Form->Opens + Form->Recents + Form->News, 0);
    EXPECT_TRUE(Form->actWrap->isChecked());
}

TEST_F(PersonMenu, AnEntryThatOpensAModalDialogDoesNotHoldTheRequest) {
    TAgentAnswer Chosen, Shown, Closed;
    TestSupport::RunWhileServing([&] {
        // "File/New" matches "New..." without its dots. /wait is asked again with a 100 ms timeout
        // until the dialog is visible.
        Chosen = Send("POST", "/menu?path=File/New");
        AskUntil([&] {
            Shown = Send("GET", "/wait?name=dlgNew&state=visible&timeout=100");
            return Shown.Status == 200;
        });
        Closed = Send("POST", "/key?name=dlgNew&key=Escape");
    });
    EXPECT_EQ(Chosen.Status, 200) << qPrintable(Chosen.Text);
    EXPECT_EQ(Shown.Status, 200) << qPrintable(Shown.Text);
    EXPECT_EQ(Closed.Status, 200) << qPrintable(Closed.Text);
    EXPECT_EQ(Form->News, 1);
}

TEST_F(PersonMenu, AContextMenuIsAFormWhoseEntriesAreChosenByPath) {
    const QPoint Cherry = RowCentre(Form->lstLeft, 2);
    TAgentAnswer Clicked, Listed, Tree, Lines, Disabled, Chosen, After;
    // The whole exchange runs over HTTP off the main thread, because the menu's own loop must keep
    // running on it. The right press on Cherry opens the menu after the answer, and /menus is
    // polled until the menu shows. /menu with no name then addresses the open context menu, and
    // the test waits until it has closed.
    TestSupport::RunWhileServing([&] {
        Clicked = Send("POST", "/click?name=lstLeft&button=right&x=" + std::to_string(Cherry.x()) +
                                   "&y=" + std::to_string(Cherry.y()));
        Listed = AskForContextMenu(true);
        Tree = Send("GET", "/components?name=mnuList&depth=1");
        Lines = Send("GET", "/snapshot?form=mnuList");
        Disabled = Send("POST", "/menu?path=rename");
        Chosen = Send("POST", "/menu?path=Remove");
        After = AskForContextMenu(false);
    });
    ASSERT_EQ(Clicked.Status, 200) << qPrintable(Clicked.Text);
    EXPECT_EQ(Listed.Data()["contextMenu"],
              TJson({{"name", "mnuList"}, {"entries", {Entry("Remove"), Entry("Rename...", "", false)}}}));
    EXPECT_EQ(Tree.Status, 200) << qPrintable(Tree.Text);
    ASSERT_EQ(Lines.Status, 200) << qPrintable(Lines.Text);
    const QStringList Snapshot = QString::fromStdString(Lines.Data()["text"].get<std::string>()).split(u'\n');
    // Three lines: the menu itself and its two entries, the disabled one marked.
    ASSERT_EQ(Snapshot.size(), 3) << qPrintable(Snapshot.join(u'\n'));
    EXPECT_TRUE(Snapshot[1].contains(QStringLiteral("\"Remove\""))) << qPrintable(Snapshot[1]);
    EXPECT_TRUE(Snapshot[2].contains(QStringLiteral("[disabled]"))) << qPrintable(Snapshot[2]);
    // "rename" matches "Rename..." by ignoring case and the dots, and is refused because that
    // entry is disabled.
    EXPECT_EQ(Disabled.Status, 409);
    EXPECT_EQ(Disabled.Error(), "Menu entry Rename... is disabled");
    EXPECT_EQ(Chosen.Status, 200) << qPrintable(Chosen.Text);
    // A context menu belongs to no form, so form is empty and menu is "context".
    EXPECT_EQ(Chosen.Data(),
              TJson({{"path", "Remove"}, {"menu", "context"}, {"form", ""}, {"chosen", true}}));
    // The right press made Cherry current, so Remove deleted Cherry.
    EXPECT_EQ(Texts(Form->lstLeft), QStringList({"Apple", "Banana", "Date"}));
}

} // namespace
