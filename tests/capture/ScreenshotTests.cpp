// GET and POST /screenshot: subjects, refusals, the answer's shapes, and the
// PNG that comes out of them.

#include "CaptureFixture.h"
#include "ComponentPaths.h"
#include "DorvikAgent.h"
#include "McpTestSupport.h"
#include "Pictures.h"
#include "PngCheck.h"
#include "Screenshot.h"
#include "TestSupport.h"
#include "WindowCapture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace Dorvik;

namespace {

// Bundles a screenshot response with its JSON. Json stays default-constructed when the response
// carries binary bytes, so Data, Error and Png only mean something for JSON answers.
struct TShotAnswer {
    TDorvikResponse Response;
    TJson Json;
    const TJson& Data() const { return Json["data"]; }
    // Gives an empty string when the answer has no "error" member, so success cases can compare
    // against "" without checking for the key first.
    std::string Error() const { return Json.value("error", std::string()); }
    // Decodes the base64 text in data.pngBase64 back into the PNG bytes that PngCheck compares
    // against a fresh capture.
    QByteArray Png() const { return QByteArray::fromBase64(QByteArray::fromStdString(Data()["pngBase64"])); }
};

// Calls HandleScreenshot directly, with no agent or connection in between. Every test starts with
// a context granting full access in every area and a file limit of 1048576 bytes (1024 × 1024).
class ScreenshotTest : public CaptureTest {
protected:
    TDorvikContext Context;

    void SetUp() override {
        CaptureTest::SetUp();
        // With every area at acFull, any refusal in these tests comes from the request itself, not
        // from missing rights.
        Context.Access.fill(acFull);
        Context.MaxFileBytes = 1048576;
    }

    // Turns name/value pairs into parameters in the order given and runs the handler.
    // MethodFromText(...).value() assumes AMethod is a method text it recognises.
    TShotAnswer Shot(const QString& AMethod,
                     std::initializer_list<std::pair<const char*, const char*>> AParams) {
        TDorvikParams Params;
        for (const auto& [Name, Value] : AParams)
            Params.Add(QString::fromUtf8(Name), QString::fromUtf8(Value));
        TShotAnswer A;
        A.Response = HandleScreenshot(Context, MethodFromText(AMethod).value(), Params);
        // Only a response without binary bytes is parsed. A raw=1 answer keeps its PNG in
        // Response.Binary and leaves Json empty.
        if (A.Response.Binary.isEmpty())
            A.Json = TJson::parse(A.Response.Text.toStdString(), nullptr, false);
        return A;
    }
};

// One row of the refusal table. Error is the exact text the answer must carry, and it is also
// printed when the status check fails, to identify the row.
struct TRefusal {
    const char* Method;
    std::initializer_list<std::pair<const char*, const char*>> Params;
    int Status;
    const char* Error;
};

// The rows pin down which checks win when several apply. A blank name and active=0 both count as
// no subject. A path on GET gives 405 even without a name, so the method check comes before the
// missing-subject check. lblFar is refused because the fixture starts scrolled to the top.
TEST_F(ScreenshotTest, RefusalsOfTheRequest) {
    const TRefusal Cases[] = {
        {"GET",
         {},
         400,
         "Say what to picture: name for a form or element, or active=1 for the form in front."},
        {"GET",
         {{"name", "  "}},
         400,
         "Say what to picture: name for a form or element, or active=1 for the form in front."},
        {"GET",
         {{"active", "0"}},
         400,
         "Say what to picture: name for a form or element, or active=1 for the form in front."},
        {"GET", {{"name", "frmShot"}, {"active", "1"}}, 400, "Say one of name and active, not both."},
        {"GET",
         {{"name", "frmShot"}, {"path", "a.png"}},
         405,
         "path= writes a file, and writing is POST /screenshot."},
        {"GET", {{"path", "a.png"}}, 405, "path= writes a file, and writing is POST /screenshot."},
        {"GET", {{"name", "nothing"}}, 404, "No such form or element: nothing"},
        {"GET",
         {{"name", "lblFar"}},
         409,
         "Control lblFar lies outside the part of its window that is drawn - scrolled out of view"},
        {"GET",
         {{"name", "lblBehind"}},
         409,
         "Element lblBehind is not on the screen at the moment - a tab sheet that is not in front, or "
         "Visible "
         "false; there would be nothing of it in the picture"},
    };
    for (const TRefusal& C : Cases) {
        TDorvikParams Params;
        for (const auto& [Name, Value] : C.Params)
            Params.Add(QString::fromUtf8(Name), QString::fromUtf8(Value));
        const TDorvikResponse R =
            HandleScreenshot(Context, MethodFromText(QString::fromUtf8(C.Method)).value(), Params);
        // Refusals always come back as JSON text, so the body is parsed unconditionally here.
        const TJson Json = TJson::parse(R.Text.toStdString(), nullptr, false);
        EXPECT_EQ(R.StatusCode, C.Status) << C.Error;
        EXPECT_EQ(Json.value("error", std::string()), C.Error);
    }
}

TEST_F(ScreenshotTest, WindowlessElementWithoutSize) {
    // A zero width alone is enough for the 409 "no size" refusal; the height of 20 does not rescue
    // it.
    Title->setFixedSize(0, 20);
    const TShotAnswer A = Shot("GET", {{"name", "lblTitle"}});
    EXPECT_EQ(A.Response.StatusCode, 409);
    EXPECT_EQ(A.Error(), "Element lblTitle has no size");
}

// The whole-form answer is sized to the frame geometry, including whatever frame the window system
// adds. It carries no "from", because nothing is cut out.
TEST_F(ScreenshotTest, FormPicture) {
    const TShotAnswer A = Shot("GET", {{"name", "frmShot"}});
    ASSERT_EQ(A.Response.StatusCode, 200) << A.Response.Text.toStdString();
    const TJson& D = A.Data();
    EXPECT_EQ(D["width"], Form->frameGeometry().width());
    EXPECT_EQ(D["height"], Form->frameGeometry().height());
    EXPECT_EQ(D["clipped"], false);
    EXPECT_FALSE(D.contains("from"));
    std::vector<std::string> Members;
    for (auto It = D.begin(); It != D.end(); ++It)
        Members.push_back(It.key());
    // The members must appear in exactly this order, with no others. This fixes the answer's
    // shape, not just its content.
    EXPECT_EQ(Members, (std::vector<std::string>{"width", "height", "clipped", "pngBase64"}));
    // The PNG must decode to the same pixels as a fresh CaptureWindow of the form, so the answer
    // shows what a capture of the window would show.
    EXPECT_TRUE(PngCheck::DecodesTo(A.Png(), CaptureWindow(Form.get())));
}

TEST_F(ScreenshotTest, WindowedControlIsPicturedWhole) {
    // The button is named by its full dotted path. Because it is pictured from its own window,
    // clipped is false and its width is the button's own.
    const TShotAnswer A = Shot("GET", {{"name", "frmShot.pnlHead.btnSave"}});
    ASSERT_EQ(A.Response.StatusCode, 200);
    EXPECT_EQ(A.Data()["width"], Button->width());
    EXPECT_EQ(A.Data()["clipped"], false);
    EXPECT_TRUE(PngCheck::DecodesTo(A.Png(), CaptureWindow(Button)));
}

// A windowless label is cut out of its owner window's picture at its own geometry. clipped is
// true, and from names that owner both as a literal and as OwnerPath(Panel) gives it.
TEST_F(ScreenshotTest, LabelIsCutOutOfItsWindow) {
    const TShotAnswer A = Shot("GET", {{"name", "lblTitle"}});
    ASSERT_EQ(A.Response.StatusCode, 200) << A.Response.Text.toStdString();
    const TJson& D = A.Data();
    EXPECT_EQ(D["width"], Title->width());
    EXPECT_EQ(D["height"], Title->height());
    EXPECT_EQ(D["clipped"], true);
    EXPECT_EQ(D["from"], "frmShot.pnlHead");
    EXPECT_EQ(QString::fromStdString(D["from"]), OwnerPath(Panel));
    EXPECT_TRUE(PngCheck::DecodesTo(A.Png(), CaptureWindow(Panel).copy(Title->geometry())));
}

TEST_F(ScreenshotTest, ScrolledLabelShowsItsVisiblePart) {
    // Scrolled so that the far label is half in view.
    const int Half = Far->y() + Far->height() / 2 - Scroll->viewport()->height();
    Scroll->verticalScrollBar()->setValue(Half);
    const TShotAnswer A = Shot("GET", {{"name", "lblFar"}});
    ASSERT_EQ(A.Response.StatusCode, 200) << A.Response.Text.toStdString();
    EXPECT_EQ(A.Data()["width"], Far->width());
    EXPECT_EQ(A.Data()["height"], Far->height() / 2);
    // The cut comes from Far's parent window picture, at Far's position and half its height. This
    // is what the expected image is built from below.
    EXPECT_EQ(A.Data()["from"], "frmShot.pnlContent");
    EXPECT_TRUE(PngCheck::DecodesTo(
        A.Png(),
        CaptureWindow(Far->parentWidget()).copy(QRect(Far->pos(), QSize(Far->width(), Far->height() / 2)))));
    // Scrolled to the top again, it is out of view.
    Scroll->verticalScrollBar()->setValue(0);
    // Back at the top, Far is entirely out of view and refused with 409, while Near, which sits in
    // view, is still pictured.
    EXPECT_EQ(Shot("GET", {{"name", "lblFar"}}).Response.StatusCode, 409);
    EXPECT_EQ(Shot("GET", {{"name", "lblNear"}}).Response.StatusCode, 200);
}

TEST_F(ScreenshotTest, RawIsThePngItself) {
    // raw=1 on GET makes the body the PNG itself: content type image/png and no JSON text at all.
    const TShotAnswer A = Shot("GET", {{"name", "lblTitle"}, {"raw", "1"}});
    EXPECT_EQ(A.Response.StatusCode, 200);
    EXPECT_EQ(A.Response.ContentType, QStringLiteral("image/png"));
    EXPECT_TRUE(A.Response.Text.isEmpty());
    EXPECT_TRUE(PngCheck::DecodesTo(A.Response.Binary, CaptureWindow(Panel).copy(Title->geometry())));
}

TEST_F(ScreenshotTest, ActiveForm) {
    Form->activateWindow();
    // Some platforms ignore activateWindow. The test waits up to two seconds for the form to
    // become active, and skips rather than fails if it never does.
    if (!TestSupport::ServeUntil([&] { return QApplication::activeWindow() == Form.get(); },
                                 std::chrono::seconds(2)))
        GTEST_SKIP() << "this platform does not activate windows";
    const TShotAnswer A = Shot("GET", {{"active", "1"}});
    ASSERT_EQ(A.Response.StatusCode, 200);
    EXPECT_EQ(A.Data()["width"], Form->frameGeometry().width());
    EXPECT_TRUE(PngCheck::DecodesTo(A.Png(), CaptureWindow(Form.get())));

    Form->hide();
    // Hiding the only form should leave no active window. The wait makes sure the 404 is tested in
    // that state, not racing the window system.
    ASSERT_TRUE(TestSupport::ServeUntil([] { return QApplication::activeWindow() == nullptr; }));
    // "true" is accepted as well as "1". With nothing active, the answer is 404 rather than a
    // picture of some other window.
    const TShotAnswer None = Shot("GET", {{"active", "true"}});
    EXPECT_EQ(None.Response.StatusCode, 404);
    EXPECT_EQ(None.Error(), "No form is active.");
}

// POST with path=: the picture goes to a file below FileRoot, after every
// check, or nowhere.
class ScreenshotFileTest : public ScreenshotTest {
protected:
    // FileRoot has to lie in the program's directory.
    QTemporaryDir Root{QCoreApplication::applicationDirPath() + QStringLiteral("/shots-XXXXXX")};

    // FileRoot points at a fresh directory holding one empty "shots" subdirectory. The valid paths
    // below resolve into it, while "shots/new" stays missing.
    void SetUp() override {
        ScreenshotTest::SetUp();
        ASSERT_TRUE(Root.isValid());
        Context.FileRoot = Root.path();
        ASSERT_TRUE(QDir(Root.path()).mkdir(QStringLiteral("shots")));
    }

    // Lists hidden entries too, and drops . and .., so any leftover temporary or hidden file makes
    // the comparisons in the tests fail.
    QStringList Entries(const QString& ASub = QString()) const {
        return QDir(Root.filePath(ASub)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

TEST_F(ScreenshotFileTest, WritesThePictureAndReports) {
    // raw has no effect once a path is given: both rounds answer with JSON. The second round
    // overwrites the file the first one wrote.
    for (const char* Raw : {"0", "1"}) {
        const TShotAnswer A = Shot("POST", {{"name", "lblTitle"}, {"path", "shots/title.png"}, {"raw", Raw}});
        ASSERT_EQ(A.Response.StatusCode, 200) << A.Response.Text.toStdString();
        EXPECT_TRUE(A.Response.ContentType.startsWith(QStringLiteral("application/json"))) << "raw=" << Raw;
        const TJson& D = A.Data();
        std::vector<std::string> Members;
        for (auto It = D.begin(); It != D.end(); ++It)
            Members.push_back(It.key());
        // A file answer swaps pngBase64 for file and bytes. The picture itself is not sent back.
        EXPECT_EQ(Members, (std::vector<std::string>{"width", "height", "clipped", "from", "file", "bytes"}));
        // file reports the absolute path under FileRoot, not the relative path that was requested.
        EXPECT_EQ(QString::fromStdString(D["file"]), Root.filePath(QStringLiteral("shots/title.png")));
        QFile File(Root.filePath(QStringLiteral("shots/title.png")));
        ASSERT_TRUE(File.open(QIODevice::ReadOnly));
        const QByteArray Written = File.readAll();
        // bytes must equal the size of what actually landed on disk.
        EXPECT_EQ(D["bytes"], Written.size());
        EXPECT_TRUE(PngCheck::DecodesTo(Written, CaptureWindow(Panel).copy(Title->geometry())));
    }
    EXPECT_EQ(Entries(QStringLiteral("shots")), QStringList{QStringLiteral("title.png")})
        << "no temporary file left";
    // A backslash counts as the separator.
    EXPECT_EQ(Shot("POST", {{"name", "frmShot"}, {"path", "shots\\form.png"}}).Response.StatusCode, 200);
    EXPECT_TRUE(QFile::exists(Root.filePath(QStringLiteral("shots/form.png"))));
}

// Each row sets the file access and the limit, posts a whole-form picture, and expects a refusal.
// MaxFileBytes is 0 in every row, yet none of them expects 413. The backslash row shows the error
// reports the directory with forward slashes. The last row only checks the status.
TEST_F(ScreenshotFileTest, RefusalsWriteNothing) {
    const struct {
        const char* Name;
        TDorvikAccess Access;
        int MaxBytes;
        const char* Path;
        int Status;
        const char* Error;
    } Cases[] = {
        {"file access denied", acDenied, 0, "shots/a.png", 403,
         "Writing a screenshot to a file needs FileAccess."},
        {"file access read-only", acReadOnly, 0, "shots/a.png", 405,
         "Information only: writing a screenshot to a file changes something."},
        {"missing directory", acFull, 0, "shots/new/a.png", 404, "No such target directory: shots/new"},
        {"missing directory, backslashes", acFull, 0, "shots\\new\\a.png", 404,
         "No such target directory: shots/new"},
        {"a directory", acFull, 0, "shots", 409, "Path shots is a directory, not a file"},
        {"outside the root", acFull, 0, "../a.png", 403, nullptr},
    };
    for (const auto& C : Cases) {
        Context.Access[arFiles] = C.Access;
        Context.MaxFileBytes = C.MaxBytes;
        const TShotAnswer A = Shot("POST", {{"name", "frmShot"}, {"path", C.Path}});
        EXPECT_EQ(A.Response.StatusCode, C.Status) << C.Name;
        if (C.Error) {
            EXPECT_EQ(A.Error(), C.Error) << C.Name;
        }
    }
    // After all the refusals, the root still holds nothing but "shots", "shots" is empty, and
    // nothing appeared next to the root from "../a.png".
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("shots")});
    EXPECT_TRUE(Entries(QStringLiteral("shots")).isEmpty());
    EXPECT_FALSE(QFile::exists(Root.filePath(QStringLiteral("../a.png"))));
}

TEST_F(ScreenshotFileTest, SizeLimitHoldsForFilesOnly) {
    // Captures the form the same way the handler does, so Png.size() is the exact size the error
    // message must quote. The assertion makes sure 1000 really is too small.
    const QByteArray Png = GraphicToPngBytes(CaptureWindow(Form.get()));
    Context.MaxFileBytes = 1000;
    ASSERT_GT(Png.size(), 1000);
    // Over the limit, the answer is 413 and no file is written.
    const TShotAnswer A = Shot("POST", {{"name", "frmShot"}, {"path", "shots/big.png"}});
    EXPECT_EQ(A.Response.StatusCode, 413);
    EXPECT_EQ(
        A.Error(),
        Format(QStringLiteral("The picture is %d bytes, the limit is 1000."), Png.size()).toStdString());
    EXPECT_TRUE(Entries(QStringLiteral("shots")).isEmpty());
    // The answer itself is not limited.
    EXPECT_EQ(Shot("GET", {{"name", "frmShot"}}).Response.StatusCode, 200);
    // Exactly at the limit is allowed.
    Context.MaxFileBytes = Png.size();
    // A picture exactly MaxFileBytes long is written, so only a size strictly above the limit is
    // refused.
    EXPECT_EQ(Shot("POST", {{"name", "frmShot"}, {"path", "shots/big.png"}}).Response.StatusCode, 200);
}

// Through the agent: routing, the MCP tool with its text and image blocks,
// and the bytes over a real connection.
class ScreenshotAgentTest : public CaptureTest {
protected:
    TDorvikAgent* Agent = nullptr; // lives on the form

    // The agent is constructed with the form as its parent and named "Agent".
    void SetUp() override {
        CaptureTest::SetUp();
        Agent = new TDorvikAgent(Form.get());
        Agent->setObjectName(QStringLiteral("Agent"));
    }
};

TEST_F(ScreenshotAgentTest, McpToolGivesTextAndImage) {
    // CallTool goes through the agent's MCP tool rather than HandleScreenshot.
    const TJson Result = CallTool(*Agent, "get_screenshot", {{"name", "lblTitle"}});
    ASSERT_EQ(Result["isError"], false) << Result.dump();
    const TJson& Content = Result["content"];
    ASSERT_EQ(Content.size(), 2u) << Result.dump();
    EXPECT_EQ(Content[0]["type"], "text");
    // The text block holds the same metadata as a GET answer, without the picture. It is compared
    // as parsed JSON, so spacing and member order do not matter here. The 160 × 20 size is the
    // fixture's label size.
    EXPECT_EQ(TJson::parse(Content[0]["text"].get<std::string>()),
              TJson::parse(R"({"width":160,"height":20,"clipped":true,"from":"frmShot.pnlHead"})"));
    EXPECT_EQ(Content[1]["type"], "image");
    EXPECT_EQ(Content[1]["mimeType"], "image/png");
    // The image block carries the PNG as base64 in "data", with a separate mimeType.
    EXPECT_TRUE(PngCheck::DecodesTo(QByteArray::fromBase64(QByteArray::fromStdString(Content[1]["data"])),
                                    CaptureWindow(Panel).copy(Title->geometry())));
}

TEST_F(ScreenshotAgentTest, RawOverHttp) {
    // The agent is set to port 0, and the request goes to whatever port ListeningPort then
    // reports.
    Agent->SetPort(0);
    Agent->SetAuthToken(QStringLiteral("t0ken"));
    Agent->SetActive(true);
    const int Port = Agent->ListeningPort();
    TestSupport::THttpAnswer Answer;
    // SendRaw blocks until the answer arrives. Running it inside RunWhileServing keeps the main
    // thread's event loop serving the agent meanwhile. The bearer token must match the one set
    // above.
    TestSupport::RunWhileServing([&] {
        Answer = TestSupport::SendRaw("127.0.0.1", Port,
                                      "GET /screenshot?name=frmShot&raw=1 HTTP/1.1\r\nHost: localhost\r\n"
                                      "Authorization: Bearer t0ken\r\nConnection: close\r\n\r\n");
    });
    EXPECT_EQ(Answer.Status, 200);
    EXPECT_EQ(Answer.Header("content-type"), "image/png");
    // Over HTTP, raw=1 puts the PNG bytes straight into the body, with content type image/png.
    EXPECT_TRUE(PngCheck::DecodesTo(QByteArray::fromStdString(Answer.Body), CaptureWindow(Form.get())));
}

} // namespace
