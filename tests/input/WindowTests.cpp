// GET and POST /window on the fixture: the window object, states and their
// names, the foreground, and the refusals.

#include "InputFixture.h"

#include "WindowEndpoint.h"

#include <QApplication>

namespace {

using WindowEndpoint = InputTest;

// With no name the answer describes the main form, frmInput. The expected key list is not in
// alphabetical order, so this check needs the answer object to keep its keys in the order the
// endpoint wrote them. The handle is compared as the form's winId cast to unsigned long long.
TEST_F(WindowEndpoint, WithoutNameReportsTheMainForm) {
    const TAgentAnswer A = Get(QStringLiteral("/window"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    const TJson& W = A.Data();
    std::vector<std::string> Keys;
    for (const auto& Item : W.items())
        Keys.push_back(Item.key());
    EXPECT_EQ(Keys, (std::vector<std::string>{"form", "class", "caption", "state", "visible", "foreground",
                                              "handle", "bounds"}));
    EXPECT_EQ(W["form"], "frmInput");
    EXPECT_EQ(W["class"], "QWidget");
    EXPECT_EQ(W["caption"], "Input");
    EXPECT_EQ(W["state"], "normal");
    EXPECT_EQ(W["visible"], true);
    EXPECT_EQ(W["handle"], static_cast<unsigned long long>(App->Main->winId()));
    EXPECT_EQ(W["bounds"]["width"], 400);
}

// frmLater exists but was never shown. Reading it returns a null handle and visible false. The
// last check confirms that the read did not create its native window.
TEST_F(WindowEndpoint, AFormWithoutWindowHasNoHandleAndGetsNone) {
    const TAgentAnswer A = Get(QStringLiteral("/window?name=frmLater"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_TRUE(A.Data()["handle"].is_null());
    EXPECT_EQ(A.Data()["visible"], false);
    EXPECT_FALSE(App->Later->testAttribute(Qt::WA_WState_Created));
}

// The cases give the state names in mixed letter case and expect the lower-case name back three
// ways: from the POST answer, from WindowStateName of the real state, and from a fresh GET.
// Consecutive cases always differ, so each post is a real change. Setting a state on the shown
// main form keeps it visible, even when minimized.
TEST_F(WindowEndpoint, StatesChangeAndReadBackByName) {
    const struct {
        const char* Given;
        const char* Read;
        Qt::WindowState Expected;
    } Cases[] = {
        {"Minimized", "minimized", Qt::WindowMinimized}, {"normal", "normal", Qt::WindowNoState},
        {"MAXIMIZED", "maximized", Qt::WindowMaximized}, {"minimized", "minimized", Qt::WindowMinimized},
        {"Normal", "normal", Qt::WindowNoState},
    };
    for (const auto& Case : Cases) {
        const TAgentAnswer A =
            Post(QStringLiteral("/window?name=frmInput&state=") + QString::fromLatin1(Case.Given));
        ASSERT_EQ(A.Status, 200) << Case.Given << qPrintable(A.Text);
        EXPECT_EQ(A.Data()["state"], Case.Read);
        EXPECT_EQ(Dorvik::WindowStateName(App->Main->windowState()), QString::fromLatin1(Case.Read));
        EXPECT_TRUE(App->Main->isVisible());
        EXPECT_EQ(Get(QStringLiteral("/window")).Data()["state"], Case.Read);
    }
}

// Unlike the main form above, a hidden form takes the maximized flag but stays hidden.
TEST_F(WindowEndpoint, AHiddenFormTakesAStateWithoutBeingShown) {
    ASSERT_EQ(Post(QStringLiteral("/window?name=frmLater&state=maximized")).Status, 200);
    EXPECT_TRUE(App->Later->isMaximized());
    EXPECT_FALSE(App->Later->isVisible());
}

// Full screen reads as normal. When both the minimized and maximized bits are set, the name is
// minimized.
TEST_F(WindowEndpoint, StateNames) {
    using Dorvik::WindowStateName;
    EXPECT_EQ(WindowStateName(Qt::WindowNoState), QStringLiteral("normal"));
    EXPECT_EQ(WindowStateName(Qt::WindowFullScreen), QStringLiteral("normal"));
    EXPECT_EQ(WindowStateName(Qt::WindowMaximized), QStringLiteral("maximized"));
    EXPECT_EQ(WindowStateName(Qt::WindowMinimized | Qt::WindowMaximized), QStringLiteral("minimized"));
}

// Minimizing first means a successful foreground request must also restore the form, which the
// state normal in the answer confirms.
TEST_F(WindowEndpoint, ForegroundRestoresAMinimizedForm) {
    App->Main->showMinimized();
    const TAgentAnswer A = Post(QStringLiteral("/window?foreground=true"));
    // The window system may refuse; then the answer says so and shows the state reached.
    if (A.Status == 409) {
        EXPECT_EQ(A.Error(), "The window could not be brought to the front - the window system refused it. "
                             "Anything typed now would go elsewhere.");
        EXPECT_EQ(A.Data()["form"], "frmInput");
        GTEST_SKIP() << "the window system refused the activation";
    }
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["foreground"], true);
    EXPECT_EQ(A.Data()["state"], "normal");
    EXPECT_TRUE(App->Main->isActiveWindow());
}

// The request is refused with 409, yet the answer now carries a handle. Compare
// AFormWithoutWindowHasNoHandleAndGetsNone, where a read alone left the handle null.
TEST_F(WindowEndpoint, AFormNeverShownCannotComeToTheFront) {
    const TAgentAnswer A = Post(QStringLiteral("/window?name=frmLater&foreground=1"));
    EXPECT_EQ(A.Status, 409);
    EXPECT_EQ(A.Data()["form"], "frmLater");
    EXPECT_FALSE(A.Data()["handle"].is_null()); // the window was created for the attempt
}

// foreground=0 counts as no request, so the second case is refused like an empty POST. The closing
// check shows that none of the refused requests changed the main form's state.
TEST_F(WindowEndpoint, Refusals) {
    const struct {
        TDorvikMethod Method;
        const char* Query;
        int Status;
        const char* Error;
    } Cases[] = {
        {rmPost, "", 400, "Nothing to do - state or foreground is required."},
        {rmPost, "name=frmInput&foreground=0", 400, "Nothing to do - state or foreground is required."},
        {rmPost, "state=iconic", 400, "Unknown state: iconic (allowed: normal, minimized, maximized)"},
        {rmPost, "name=frmNone&state=normal", 404, "No such form: frmNone"},
        {rmGet, "name=frmNone", 404, "No such form: frmNone"},
    };
    for (const auto& Case : Cases) {
        const TAgentAnswer A =
            Call(Case.Method, QStringLiteral("/window?") + QString::fromLatin1(Case.Query));
        EXPECT_EQ(A.Status, Case.Status) << Case.Query;
        EXPECT_EQ(A.Error(), Case.Error) << Case.Query;
    }
    EXPECT_FALSE(App->Main->isMinimized());
}

// The same dialog is found by its class name and by its object name written in capitals. It is
// shown first.
TEST_F(WindowEndpoint, AFormIsFoundByClassAndByNameInAnyCase) {
    App->dlgEdit->show();
    const TAgentAnswer ByClass = Get(QStringLiteral("/window?name=TEditDialog"));
    EXPECT_EQ(ByClass.Data().value("form", ""), "dlgEdit") << qPrintable(ByClass.Text);
    EXPECT_EQ(Get(QStringLiteral("/window?name=DLGEDIT")).Data().value("caption", ""), "Edit");
}

} // namespace
