// The page server over loopback: what it serves with which content type,
// the paths it refuses, what it does not find, and where it listens.

#include "DemoPages.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <boost/asio.hpp>

using TestSupport::THttpAnswer;

namespace {

// Fixture for the page server: a temporary tree whose "web" folder is the served root, with files
// of several extensions, a subfolder and two symbolic links, and a server started on a port the
// system picks.
class PageServerTest : public ::testing::Test {
protected:
    // Owns the whole temporary tree; it is removed when the fixture is destroyed, after the
    // server.
    QTemporaryDir Dir;
    QString Root;
    // Held by pointer so the server is only created in SetUp, once every file and link exists.
    std::unique_ptr<TPageServer> Server;

    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        // secret.txt is written into the temporary folder beside this root, so it lies outside
        // what the server may serve.
        Root = Dir.filePath(QStringLiteral("web"));
        ASSERT_TRUE(QDir().mkpath(Root + QStringLiteral("/sub")));
        Write(QStringLiteral("web/index.html"), "<h1>Stock Manager</h1>");
        Write(QStringLiteral("web/app.js"), "console.log(1);");
        Write(QStringLiteral("web/app.css"), "body{}");
        // The length is passed explicitly because the content holds NUL bytes that a C-string
        // constructor would cut off; the upper-case extension is expected to come back as
        // application/octet-stream.
        Write(QStringLiteral("web/logo.PNG"), std::string("\x89PNG\r\n\x1a\n\0\0", 10));
        Write(QStringLiteral("web/icon.svg"), "<svg/>");
        Write(QStringLiteral("web/sub/page.html"), "<p>sub</p>");
        Write(QStringLiteral("secret.txt"), "the secret");
        // out.txt sits inside the root but points outside it; the refusal test expects it to be
        // answered with 400.
        ASSERT_TRUE(
            QFile::link(Dir.filePath(QStringLiteral("secret.txt")), Root + QStringLiteral("/out.txt")));
        // again.js points to a file inside the root and is expected to be served like that file.
        ASSERT_TRUE(QFile::link(Root + QStringLiteral("/app.js"), Root + QStringLiteral("/sub/again.js")));
        // Port 0 lets the system choose a free port; Port() must then report the real, positive
        // one.
        Server = std::make_unique<TPageServer>(0, Root);
        ASSERT_GT(Server->Port(), 0);
    }

    // Names are relative to the temporary folder, not to the root. A fatal assertion here ends
    // only this helper, not SetUp.
    void Write(const QString& AName, const std::string& AContent) {
        QFile File(Dir.filePath(AName));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(AContent.data(), static_cast<qint64>(AContent.size()));
    }

    THttpAnswer Get(const std::string& ATarget) { return TestSupport::Get(Server->Port(), ATarget); }
};

} // namespace

TEST_F(PageServerTest, ServesFilesWithTheirContentTypesAndNoStore) {
    // The root is reported with a trailing slash.
    EXPECT_TRUE(Server->Root().endsWith(u'/'));
    const struct {
        const char* Target;
        const char* ContentType;
        std::string Body;
    } Cases[] = {
        {"/", "text/html; charset=utf-8", "<h1>Stock Manager</h1>"},
        {"", "text/html; charset=utf-8", "<h1>Stock Manager</h1>"},
        {"/index.html", "text/html; charset=utf-8", "<h1>Stock Manager</h1>"},
        {"/app.js", "application/javascript; charset=utf-8", "console.log(1);"},
        {"/app.js?v=../../x", "application/javascript; charset=utf-8", "console.log(1);"},
        {"/APP.css", nullptr, ""},
        {"/app.css", "text/css; charset=utf-8", "body{}"},
        {"/icon.svg", "image/svg+xml", "<svg/>"},
        {"/logo.PNG", "application/octet-stream", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
        {"/sub/page.html", "text/html; charset=utf-8", "<p>sub</p>"},
        {"/sub/again.js", "application/javascript; charset=utf-8", "console.log(1);"},
        {"/sub%2Fpage.html", "text/html; charset=utf-8", "<p>sub</p>"},
    };
    for (const auto& C : Cases) {
        // An empty target is sent as "/", so the "" row checks the same answer as the "/" row. The
        // query in "/app.js?v=../../x" must not take part in the path check, and "%2F" in
        // "/sub%2Fpage.html" must act as a separator.
        const THttpAnswer A = Get(*C.Target ? C.Target : "/");
        // Rows without a content type expect only a 404.
        if (!C.ContentType) {
            EXPECT_EQ(A.Status, 404) << C.Target; // names are case-sensitive here
            continue;
        }
        EXPECT_EQ(A.Status, 200) << C.Target;
        EXPECT_EQ(A.Header("content-type"), C.ContentType) << C.Target;
        // Every served file carries no-store.
        EXPECT_EQ(A.Header("cache-control"), "no-store") << C.Target;
        EXPECT_EQ(A.Body, C.Body) << C.Target;
    }
}

TEST_F(PageServerTest, AnswersEveryMethodAlike) {
    // A POST with a body gets the same file as a GET.
    const THttpAnswer Post = TestSupport::SendRaw(
        "127.0.0.1", Server->Port(),
        "POST /app.js HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\nConnection: close\r\n\r\nhi");
    EXPECT_EQ(Post.Status, 200);
    EXPECT_EQ(Post.Body, "console.log(1);");
    // HEAD: the header of the GET answer, no body (read to the close by hand,
    // since the length announced is that of the file).
    boost::asio::io_context Io;
    boost::asio::ip::tcp::socket Socket(Io);
    Socket.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(Server->Port())});
    boost::asio::write(Socket, boost::asio::buffer(std::string(
                                   "HEAD / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")));
    std::string Raw;
    boost::system::error_code Error;
    char Buffer[4096];
    // Reads until the server closes the connection (Connection: close); the final read_some
    // returns zero bytes along with the end-of-file error, so nothing extra is appended.
    while (!Error)
        Raw.append(Buffer, Socket.read_some(boost::asio::buffer(Buffer), Error));
    EXPECT_TRUE(Raw.starts_with("HTTP/1.1 200")) << Raw;
    EXPECT_NE(Raw.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos) << Raw;
    // Ending on the blank line after the headers means no body bytes followed them.
    EXPECT_TRUE(Raw.ends_with("\r\n\r\n")) << Raw;
}

// Each target tries a different way out of the root: parent segments, a drive path,
// percent-encoded dots and slashes, backslashes, the outward link, an encoded NUL, and an absolute
// URI. All of them must get 400, the same text, and no cache-control header.
TEST_F(PageServerTest, RefusesEveryWayOutOfTheRoot) {
    for (const char* Target :
         {"/../secret.txt", "/c:/x", "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt",
          "/sub/%2e%2e/%2e%2e/secret.txt", "/..%2fsecret.txt", "/sub\\..\\..\\secret.txt", "/out.txt",
          "/index.html%00.js", "http://127.0.0.1/index.html"}) {
        const THttpAnswer A = Get(Target);
        EXPECT_EQ(A.Status, 400) << Target;
        EXPECT_EQ(A.Body, "Invalid path.") << Target;
        EXPECT_TRUE(A.Header("cache-control").empty()) << Target;
    }
}

// A 404 body echoes the decoded path. "%252e" decodes once to "%2e", which is then an ordinary
// name that is not found, not a parent segment that is refused. A folder, with or without its
// slash, is not served.
TEST_F(PageServerTest, SaysWhatItDidNotFind) {
    const struct {
        const char* Target;
        const char* Body;
    } Cases[] = {
        {"/missing.html", "Not found: /missing.html"},
        {"/sub/", "Not found: /sub/"},
        {"/sub", "Not found: /sub"},
        {"/%252e%252e/secret.txt", "Not found: /%2e%2e/secret.txt"}, // decoded once, not twice
    };
    for (const auto& C : Cases) {
        const THttpAnswer A = Get(C.Target);
        EXPECT_EQ(A.Status, 404) << C.Target;
        EXPECT_EQ(A.Body, C.Body) << C.Target;
    }
}

// "/" maps to index.html, so the not-found text names /index.html even when the root itself is
// missing.
TEST_F(PageServerTest, ARootThatDoesNotExistAnswers404) {
    TPageServer Empty(0, Dir.filePath(QStringLiteral("nowhere")));
    const THttpAnswer A = TestSupport::Get(Empty.Port(), "/");
    EXPECT_EQ(A.Status, 404);
    EXPECT_EQ(A.Body, "Not found: /index.html");
}

TEST_F(PageServerTest, ListensOnTheLoopbackAddressOnly) {
    EXPECT_EQ(Get("/").Status, 200);
    // 127.0.0.2 reaches this machine too, but not a socket bound to 127.0.0.1.
    EXPECT_THROW(TestSupport::SendRaw("127.0.0.2", Server->Port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n"),
                 std::exception);
    EXPECT_THROW(TestSupport::SendRaw("::1", Server->Port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n"),
                 std::exception);
}

// A second server on a busy port must throw a non-empty message from its constructor, and the
// first server must keep answering.
TEST_F(PageServerTest, ATakenPortIsAnErrorOutOfTheConstructor) {
    try {
        TPageServer Second(Server->Port(), Root);
        FAIL() << "a second server on the same port";
    } catch (const std::exception& E) {
        EXPECT_FALSE(std::string(E.what()).empty());
    }
    EXPECT_EQ(Get("/").Status, 200);
}
