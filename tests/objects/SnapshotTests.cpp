// The snapshot of Stock Manager's main form: one line per element with a
// ref, refs that every operation takes instead of a name, and /find.

#include "DemoTestForm.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

// Each test starts with the demo form shown and active; the helpers read the snapshot from the
// agent's /snapshot endpoint and pick refs out of its lines.
class DemoSnapshot : public DemoFormTest {
protected:
    void SetUp() override {
        DemoFormTest::SetUp();
        ShowActive();
    }

    // A non-200 answer fails the check, but the text is still returned, empty when the answer has
    // no text field; AQuery is appended as is, so it must begin with a question mark.
    QString Snapshot(const QString& AQuery = QString()) {
        const TAgentAnswer A = Get(QStringLiteral("/snapshot") + AQuery);
        EXPECT_EQ(A.Status, 200) << qPrintable(A.Text);
        return QString::fromStdString(A.Data().value("text", std::string()));
    }

    // The line of the snapshot text that begins (after its indentation)
    // with APrefix; empty when none does.
    static QString LineOf(const QString& AText, const QString& APrefix) {
        // The first match wins; trimming only for the comparison keeps the returned line's
        // indentation, which the view test measures.
        for (const QString& Line : AText.split(u'\n'))
            if (Line.trimmed().startsWith(APrefix))
                return Line;
        return QString();
    }

    static QString RefIn(const QString& ALine) {
        // A ref is written as [ref=eN]: for [ref=e12] the result is e12, and a line without one
        // gives an empty string.
        const QRegularExpressionMatch M =
            QRegularExpression(QStringLiteral("\\[ref=(e[0-9]+)\\]")).match(ALine);
        return M.hasMatch() ? M.captured(1) : QString();
    }

    QString RefOf(const QString& APrefix) {
        // Each call takes a fresh snapshot, so two calls compare refs across snapshots.
        const QString Text = Snapshot();
        const QString Ref = RefIn(LineOf(Text, APrefix));
        EXPECT_FALSE(Ref.isEmpty()) << qPrintable(APrefix) << " in\n" << qPrintable(Text);
        return Ref;
    }
};

} // namespace

TEST_F(DemoSnapshot, RolesNamesValuesAndStatesOfTheMainForm) {
    // The state set here shows up in the lines below: the search text as value="pan", its focus as
    // [focused], and the disabled delete action as [disabled] on the Delete button.
    Form->edtSearch->setText(QStringLiteral("pan"));
    Form->edtSearch->setFocus();
    Form->actDelete->setEnabled(false);
    const QString Text = Snapshot();
    // The row count comes from the dataset, so the table line is checked against whatever the demo
    // data holds.
    const int Rows = Data.cdsArticle->RecordCount();
    const struct {
        QString Prefix;
        QString Rest; // what the line holds after the prefix, ref aside
    } Cases[] = {
        {QStringLiteral("- window \"Stock Manager - demo for TDorvikAgent\""), QString()},
        {QStringLiteral("- tabs \"pgcMain\""), QString()},
        {QStringLiteral("- tab \"Articles\""), QStringLiteral("[selected]")},
        {QStringLiteral("- button \"New\""), QString()},
        {QStringLiteral("- button \"Delete\""), QStringLiteral("[disabled]")},
        {QStringLiteral("- textbox \"Search\""), QStringLiteral("value=\"pan\"")},
        {QStringLiteral("- textbox \"Search\""), QStringLiteral("[focused]")},
        {QStringLiteral("- combobox \"Group\""), QString()},
        {QStringLiteral("- checkbox \"only low stock\""), QString()},
        {QStringLiteral("- table \"grdArticles\""), QStringLiteral("rows=%1 columns=").arg(Rows)},
        {QStringLiteral("- tab \"Log\""), QString()},
        {QStringLiteral("- text \"Ready\""), QString()},
    };
    // An empty Rest is contained in any line, so those cases check only that the line exists with
    // a ref; the Search prefix appears twice so that value and focus are checked separately.
    for (const auto& Case : Cases) {
        const QString Line = LineOf(Text, Case.Prefix);
        EXPECT_FALSE(RefIn(Line).isEmpty()) << qPrintable(Case.Prefix) << " in\n" << qPrintable(Text);
        EXPECT_TRUE(Line.contains(Case.Rest)) << qPrintable(Line);
    }
    // A label that names its editor is the editor's name, not a line of its own.
    EXPECT_TRUE(LineOf(Text, QStringLiteral("- text \"Search\"")).isEmpty());
    // The Log page is not in front: its tab is one line, its button not listed.
    EXPECT_FALSE(Text.contains(QStringLiteral("About")));
    // Hidden controls are left out.
    Form->chkLowOnly->hide();
    EXPECT_TRUE(LineOf(Snapshot(), QStringLiteral("- checkbox \"only low stock\"")).isEmpty());
}

TEST_F(DemoSnapshot, ARefStaysWithItsWidgetAcrossSnapshotsAndMoves) {
    // A ref belongs to the widget, not to its place: after a move by 7,3 and a move to another
    // panel the same ref comes back, while Delete has a different one. show() is needed because
    // setParent hides a widget.
    const QString Ref = RefOf(QStringLiteral("- button \"New\""));
    EXPECT_EQ(RefOf(QStringLiteral("- button \"New\"")), Ref);
    Form->btnNew->move(Form->btnNew->pos() + QPoint(7, 3));
    Form->btnNew->setParent(Form->pnlArticlesBottom);
    Form->btnNew->show();
    EXPECT_EQ(RefOf(QStringLiteral("- button \"New\"")), Ref);
    EXPECT_NE(RefOf(QStringLiteral("- button \"Delete\"")), Ref);
}

TEST_F(DemoSnapshot, ARefOfADeletedWidgetIsStaleAndNamesNothingElse) {
    // The button is shown so that it is listed, and its ref is taken before it is deleted.
    auto* Temporary = new QPushButton(QStringLiteral("Temporary"), Form->pnlArticlesTop);
    Temporary->show();
    const QString Ref = RefOf(QStringLiteral("- button \"Temporary\""));
    delete Temporary;
    // A new widget, maybe at the same address, gets a ref of its own.
    auto* Next = new QPushButton(QStringLiteral("Next"), Form->pnlArticlesTop);
    Next->show();
    EXPECT_NE(RefOf(QStringLiteral("- button \"Next\"")), Ref);
    // A stale ref gives the same 404 answer whether it is used for a click, a property read or a
    // snapshot root.
    const QString Stale =
        QStringLiteral("Ref %1 is stale: its object no longer exists. Take a new snapshot.").arg(Ref);
    for (const QString& Url :
         {QStringLiteral("/click?ref=") + Ref, QStringLiteral("/property?prop=text&ref=") + Ref,
          QStringLiteral("/snapshot?root=") + Ref}) {
        // A click is a POST, and the reads are GETs.
        const TAgentAnswer A = Url.startsWith(u"/click") ? Post(Url) : Get(Url);
        EXPECT_EQ(A.Status, 404) << qPrintable(Url);
        EXPECT_EQ(A.Error(), Stale.toStdString()) << qPrintable(Url);
    }
    EXPECT_EQ(Next->text(), QStringLiteral("Next"));
}

TEST_F(DemoSnapshot, OperationsTakeARefInsteadOfAName) {
    // Clicking New through its ref adds one record, and the answer names the class of the clicked
    // widget.
    const int Before = Data.cdsArticle->RecordCount();
    const TAgentAnswer Click =
        Post(QStringLiteral("/click?ref=") + RefOf(QStringLiteral("- button \"New\"")));
    EXPECT_EQ(Click.Status, 200) << qPrintable(Click.Text);
    EXPECT_EQ(Click.Data()["class"], "QPushButton");
    EXPECT_EQ(Data.cdsArticle->RecordCount(), Before + 1);

    const QString Search = RefOf(QStringLiteral("- textbox \"Search\""));
    // The typed text, the property read and a fresh snapshot all go through the same ref and must
    // agree on scale.
    const TAgentAnswer Key = Post(QStringLiteral("/key?text=scale&ref=") + Search);
    EXPECT_EQ(Key.Status, 200) << qPrintable(Key.Text);
    EXPECT_EQ(Form->edtSearch->text(), QStringLiteral("scale"));
    const TAgentAnswer Read = Get(QStringLiteral("/property?prop=text&ref=") + Search);
    EXPECT_EQ(Read.Status, 200) << qPrintable(Read.Text);
    EXPECT_EQ(Read.Data()["value"], "scale");
    EXPECT_TRUE(LineOf(Snapshot(), QStringLiteral("- textbox \"Search\"")).contains(u"value=\"scale\""));

    // A tab is an accessible child of its tab bar: a click on its ref brings its page to the front.
    EXPECT_EQ(Post(QStringLiteral("/click?ref=") + RefOf(QStringLiteral("- tab \"Settings\""))).Status, 200);
    // After the click the Settings page is in front, so its radio button now has a line of its
    // own.
    EXPECT_EQ(Form->pgcMain->currentWidget(), Form->tsSettings);
    EXPECT_FALSE(LineOf(Snapshot(), QStringLiteral("- radio \"PDF output\"")).isEmpty());
}

TEST_F(DemoSnapshot, RefRefusals) {
    // A ref must be e followed by digits: a malformed one is 400, and a well-formed one never
    // handed out is 404. Options outside their allowed sets, and max below 1, are 400; a form that
    // isn't found is 404, and a valid ref does not count as a form name.
    const QString Ref = RefOf(QStringLiteral("- button \"New\""));
    const struct {
        QString Url;
        int Status;
        QString Error;
    } Cases[] = {
        {QStringLiteral("/click?name=btnNew&ref=") + Ref, 400,
         QStringLiteral("Give either ref or name, not both.")},
        {QStringLiteral("/click?ref=x12"), 400,
         QStringLiteral("Parameter ref is no ref: x12 (refs read like e12).")},
        {QStringLiteral("/click?ref=e999999"), 404,
         QStringLiteral(
             "Ref e999999 is unknown: refs come from a snapshot (or find) of this run of the program.")},
        {QStringLiteral("/snapshot?filter=some"), 400,
         QStringLiteral("Unknown filter: some (allowed: interactive, all)")},
        {QStringLiteral("/snapshot?format=xml"), 400,
         QStringLiteral("Unknown format: xml (allowed: text, elements)")},
        {QStringLiteral("/snapshot?max=0"), 400,
         QStringLiteral("Parameter max must be a whole number from 1 on.")},
        {QStringLiteral("/snapshot?form=frmNowhere"), 404, QStringLiteral("No such form: frmNowhere")},
        {QStringLiteral("/snapshot?form=") + Ref, 404, QStringLiteral("No such form: ") + Ref},
    };
    for (const auto& Case : Cases) {
        const TAgentAnswer A = Case.Url.startsWith(u"/click") ? Post(Case.Url) : Get(Case.Url);
        EXPECT_EQ(A.Status, Case.Status) << qPrintable(Case.Url);
        EXPECT_EQ(A.Error(), Case.Error.toStdString()) << qPrintable(Case.Url);
    }
}

TEST_F(DemoSnapshot, AViewShowsItsFirstRowsAndWhereTheRestAre) {
    const QString Text = Snapshot();
    const QStringList Lines = Text.split(u'\n');
    const QString Grid = LineOf(Text, QStringLiteral("- table \"grdArticles\""));
    const qsizetype At = Lines.indexOf(Grid);
    ASSERT_GE(At, 0) << qPrintable(Text);
    // Rows sit two spaces deeper than the table line: with the table at six spaces, each row line
    // starts with eight.
    const QString Indent = Grid.left(Grid.indexOf(u'-')) + QStringLiteral("  ");
    // The first row is the selected, current one at index 0, and the third line below is row 2;
    // the fourth line is no longer a row, so only three rows are listed.
    EXPECT_TRUE(Lines.value(At + 1).startsWith(Indent + QStringLiteral("- row \"1001 | ")))
        << qPrintable(Text);
    EXPECT_TRUE(Lines.value(At + 1).endsWith(QStringLiteral("[selected] [current] [row=0]")))
        << qPrintable(Text);
    EXPECT_TRUE(Lines.value(At + 3).endsWith(QStringLiteral("[row=2]"))) << qPrintable(Text);
    EXPECT_FALSE(Lines.value(At + 4).startsWith(Indent)) << "three rows only";
    // The view's ref reads the rest.
    const TAgentAnswer Rest = Get(QStringLiteral("/items?offset=3&limit=1&ref=") + RefIn(Grid));
    // Offset 3 asks for the first row past those listed, and the table's ref returns it as row 3.
    ASSERT_EQ(Rest.Status, 200) << qPrintable(Rest.Text);
    EXPECT_EQ(Rest.Data()["rows"][0]["row"], 3);
}

TEST_F(DemoSnapshot, MaxCutsTheTextAndSaysHowToNarrowIt) {
    // The full answer is not truncated, has no hint and reports one element per line: a text with
    // n newlines holds n+1 elements.
    const TAgentAnswer Whole = Get(QStringLiteral("/snapshot"));
    EXPECT_EQ(Whole.Data()["truncated"], false);
    EXPECT_FALSE(Whole.Data().contains("hint"));
    const std::string Text = Whole.Data()["text"];
    EXPECT_EQ(Whole.Data()["elements"], std::count(Text.begin(), Text.end(), '\n') + 1);

    // max=300 cuts the text to at most 300 bytes taken from the start of the whole text, and the
    // hint points to root= for narrowing it.
    const TAgentAnswer Cut = Get(QStringLiteral("/snapshot?max=300"));
    EXPECT_EQ(Cut.Data()["truncated"], true);
    const std::string CutText = Cut.Data()["text"];
    EXPECT_LE(CutText.size(), 300u);
    EXPECT_EQ(Text.rfind(CutText, 0), 0u) << "the cut text is the start of the whole";
    EXPECT_NE(Cut.Data().value("hint", std::string()).find("root="), std::string::npos);

    // With depth=1 no line is indented by four spaces, so the listing stops one level below the
    // top.
    const TAgentAnswer Shallow = Get(QStringLiteral("/snapshot?depth=1"));
    for (const QString& Line : QString::fromStdString(Shallow.Data()["text"]).split(u'\n'))
        EXPECT_FALSE(Line.startsWith(QStringLiteral("    "))) << qPrintable(Line);

    // Rooted at the tab widget, the snapshot begins with its line and leaves out the status text,
    // which lies outside it.
    const QString Tabs = RefOf(QStringLiteral("- tabs \"pgcMain\""));
    const QString Below =
        QString::fromStdString(Get(QStringLiteral("/snapshot?root=") + Tabs).Data()["text"]);
    EXPECT_TRUE(Below.startsWith(QStringLiteral("- tabs \"pgcMain\""))) << qPrintable(Below);
    EXPECT_TRUE(LineOf(Below, QStringLiteral("- text \"Ready\"")).isEmpty());
}

TEST_F(DemoSnapshot, AllFormsModalOnesFirst) {
    // With all=true the modal dialog owned by the form is listed first, marked [modal] and named
    // by its title, and the main window is still listed.
    QDialog Dialog(Form.get());
    Dialog.setObjectName(QStringLiteral("dlgAsk"));
    Dialog.setWindowTitle(QStringLiteral("Ask"));
    Dialog.setModal(true);
    Dialog.show();
    const QString Text = Snapshot(QStringLiteral("?all=true"));
    EXPECT_TRUE(Text.startsWith(QStringLiteral("- dialog \"Ask\" [modal] [ref="))) << qPrintable(Text);
    EXPECT_FALSE(LineOf(Text, QStringLiteral("- window \"Stock Manager - demo")).isEmpty());
}

TEST_F(DemoSnapshot, FindLooksThroughEveryPageByNameTextOrValue) {
    // Matching ignores case, role narrows the search to buttons, and pages not in front are
    // searched too: the About button on the Log page is found though the snapshot leaves it out.
    // Each match gives its form and its snapshot line with a ref.
    const TAgentAnswer A = Get(QStringLiteral("/find?text=ABOUT&role=button"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    ASSERT_EQ(A.Data()["count"], 1) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["matches"][0]["form"], "MainForm");
    const QString Line = QString::fromStdString(A.Data()["matches"][0]["line"]);
    EXPECT_TRUE(Line.startsWith(QStringLiteral("- button \"About ...\" [ref="))) << qPrintable(Line);

    // The search text gives a value to match; %20 is an encoded space, and regex=true switches to
    // regular expressions. count equals the number of matches returned, so with max=3 it is 3
    // while truncated says more exist.
    Form->edtSearch->setText(QStringLiteral("Weighing scale"));
    const struct {
        QString Query;
        int Count;
    } Cases[] = {
        {QStringLiteral("text=about"), 2},                // the button and the note that speaks about it
        {QStringLiteral("text=weighing%20SCALE"), 1},     // a value
        {QStringLiteral("text=^LX-[59]0&regex=true"), 2}, // radio buttons on a page behind
        // the checkable section buttons Movements and Log, low stock, blocked, bold, status bar
        {QStringLiteral("text=o&role=checkbox"), 6},
        {QStringLiteral("text=nothing%20like%20this"), 0},
        {QStringLiteral("text=e&max=3"), 3},
    };
    for (const auto& Case : Cases) {
        const TAgentAnswer F = Get(QStringLiteral("/find?") + Case.Query);
        EXPECT_EQ(F.Data()["count"], Case.Count) << qPrintable(Case.Query) << qPrintable(F.Text);
        EXPECT_EQ(F.Data()["matches"].size(), size_t(Case.Count)) << qPrintable(Case.Query);
    }
    EXPECT_EQ(Get(QStringLiteral("/find?text=e&max=3")).Data()["truncated"], true);
    // An unbalanced parenthesis is not a valid expression and gets 400, and a find without text is
    // refused.
    const TAgentAnswer Bad = Get(QStringLiteral("/find?text=(&regex=1"));
    EXPECT_EQ(Bad.Status, 400);
    EXPECT_NE(Bad.Error().find("no valid regular expression"), std::string::npos);
    EXPECT_EQ(Get(QStringLiteral("/find")).Error(), "Parameter text is required.");
}

TEST_F(DemoSnapshot, ElementsAsJsonWithClassPathAndBounds) {
    const TAgentAnswer A = Get(QStringLiteral("/snapshot?filter=all&format=elements"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    const TJson Elements = A.Data()["elements"];
    ASSERT_TRUE(Elements.is_array());
    // Named returns the first element with that object name, or a null JSON value when none has
    // it, which the ASSERT below checks.
    const auto Named = [&Elements](const char* AObjectName) {
        for (const TJson& E : Elements)
            if (E["objectName"] == AObjectName)
                return E;
        return TJson();
    };
    // The form first, at level 0; every element with its ref, as the text
    // snapshot gives the same one.
    EXPECT_EQ(Elements[0]["level"], 0);
    EXPECT_EQ(Elements[0]["class"], "TMainForm");
    const TJson New = Named("btnNew");
    ASSERT_TRUE(New.is_object());
    EXPECT_EQ(New["role"], "button");
    EXPECT_EQ(New["name"], "New");
    EXPECT_EQ(New["class"], "QPushButton");
    EXPECT_TRUE(New["value"].is_null());
    EXPECT_EQ(New["ref"], RefOf(QStringLiteral("- button \"New\"")).toStdString());
    EXPECT_TRUE(QString::fromStdString(New["path"].get<std::string>()).endsWith(QStringLiteral(".btnNew")));
    EXPECT_EQ(New["visible"], true);
    EXPECT_EQ(New["enabled"], true);
    // Bounds are screen coordinates: x and y come from mapToGlobal, and width and height from the
    // widget.
    const QPoint Corner = Form->btnNew->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(New["bounds"], (TJson{{"x", Corner.x()},
                                    {"y", Corner.y()},
                                    {"width", Form->btnNew->width()},
                                    {"height", Form->btnNew->height()}}));
    // An editor's value; a control on a page not in front is listed, not visible.
    Form->edtSearch->setText(QStringLiteral("pan"));
    Form->edtSearch->setFocus();
    // Only edtSearch reports windowFocus true and every other element false; btnApply, on a page
    // not in front, is listed but marked not visible.
    const TJson Again = Get(QStringLiteral("/snapshot?filter=all&format=elements")).Data()["elements"];
    bool SawSearch = false, SawApply = false;
    for (const TJson& E : Again) {
        if (E["objectName"] == "edtSearch") {
            SawSearch = true;
            EXPECT_EQ(E["value"], "pan");
            EXPECT_EQ(E["role"], "textbox");
            EXPECT_EQ(E["windowFocus"], true);
        } else {
            EXPECT_EQ(E["windowFocus"], false) << E.dump();
        }
        if (E["objectName"] == "btnApply") {
            SawApply = true;
            EXPECT_EQ(E["visible"], false);
        }
    }
    EXPECT_TRUE(SawSearch && SawApply);
    // The text form is what it was.
    EXPECT_EQ(Get(QStringLiteral("/snapshot?format=text")).Text, Get(QStringLiteral("/snapshot")).Text);
}
