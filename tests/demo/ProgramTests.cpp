// The Stock Manager program as started from the command line: the agent on
// 8080 with its token, the page server on 8081 with the web root found
// beside the program, and a clear end for a bad command line.

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <boost/asio.hpp>

#include <chrono>
#include <thread>

namespace {

using TestSupport::THttpAnswer;

// Starts the program in the constructor and stops it in the destructor: terminate, wait up to 5 s,
// then kill and wait again, so a failing test does not leave ports 8080 and 8081 taken for the
// next one.
class TProgram {
public:
    TProgram(const QString& AProgram, const QStringList& AArguments,
             const QProcessEnvironment& AEnvironment) {
        FProcess.setProgram(AProgram);
        FProcess.setArguments(AArguments);
        FProcess.setProcessEnvironment(AEnvironment);
        // start() does not wait for the program to be ready; WaitForAgent does that.
        FProcess.start();
    }
    ~TProgram() {
        FProcess.terminate();
        if (!FProcess.waitForFinished(5000)) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

    // Asks until the agent answers (any status); false when the program
    // ended or nothing answered in time.
    bool WaitForAgent() {
        const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The loop also stops as soon as the process has ended, so a program that exits early
        // fails at once instead of after 30 s.
        while (std::chrono::steady_clock::now() < End && FProcess.state() != QProcess::NotRunning) {
            try {
                // Any answer counts, even a refusal for "/nop"; only a thrown connection error
                // means the agent is not listening yet.
                TestSupport::Get(8080, "/nop");
                return true;
            } catch (const std::exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                // A zero-timeout wait lets QProcess take in output and notice that the process
                // ended, since no event loop runs here.
                FProcess.waitForReadyRead(0);
            }
        }
        return false;
    }
    // What the program printed so far.
    QString Output() {
        // Output accumulates in FOutput because readAllStandardOutput drains the buffer; later
        // calls still return the earlier text.
        FProcess.waitForReadyRead(200);
        FOutput += QString::fromUtf8(FProcess.readAllStandardOutput());
        return FOutput;
    }
    QProcess& Process() { return FProcess; }

private:
    QProcess FProcess;
    QString FOutput;
};

// The token variable is removed so the program falls back to its default token, and the offscreen
// platform lets it start without a display.
QProcessEnvironment CleanEnvironment() {
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.remove(QStringLiteral("STOCKMANAGER_TOKEN"));
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return Environment;
}

// Path of the built program, supplied by the build as the STOCKMANAGER_PROGRAM macro.
const QString BuiltProgram = QStringLiteral(STOCKMANAGER_PROGRAM);

} // namespace

// The copy runs from site/bin with index.html in site, and the program is expected to find its web
// root one folder above its own.
TEST(StockManagerProgram, AnswersOnBothPortsWithTheWebRootBesideIt) {
    // The program in bin/ below a folder with the browser client.
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("site/bin"))));
    const QString Program = Dir.filePath(QStringLiteral("site/bin/StockManager"));
    ASSERT_TRUE(QFile::copy(BuiltProgram, Program));
    QFile Index(Dir.filePath(QStringLiteral("site/index.html")));
    ASSERT_TRUE(Index.open(QIODevice::WriteOnly));
    Index.write("<title>client</title>");
    Index.close();

    TProgram Run(Program, {QStringLiteral("-nobrowser")}, CleanEnvironment());
    ASSERT_TRUE(Run.WaitForAgent()) << qPrintable(Run.Output());
    const THttpAnswer Ping = TestSupport::Get(8080, "/ping?token=kelp");
    EXPECT_EQ(Ping.Status, 200);
    EXPECT_EQ(Ping.Body, "{\"ok\":true,\"data\":{\"application\":\"StockManager\",\"mainForm\":\"MainForm\","
                         "\"formCount\":1}}");
    // The token is also accepted as a Bearer header; without any token the ping gets 401.
    const THttpAnswer Bearer =
        TestSupport::SendRaw("127.0.0.1", 8080,
                             "GET /ping HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nAuthorization: Bearer "
                             "kelp\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(Bearer.Status, 200);
    EXPECT_EQ(TestSupport::Get(8080, "/ping").Status, 401);

    const THttpAnswer Page = TestSupport::Get(8081, "/");
    EXPECT_EQ(Page.Status, 200);
    EXPECT_EQ(Page.Body, "<title>client</title>");
    EXPECT_EQ(Page.Header("cache-control"), "no-store");

    const QString Output = Run.Output();
    EXPECT_TRUE(Output.contains(
        QStringLiteral("Agent: http://127.0.0.1:8080 (MCP at http://127.0.0.1:8080/mcp), token kelp")))
        << qPrintable(Output);
    // The web root is printed as a QDir path with a trailing slash.
    EXPECT_TRUE(Output.contains(QStringLiteral("Page server: http://127.0.0.1:8081/ (web root ") +
                                QDir(Dir.filePath(QStringLiteral("site"))).path() + u'/'))
        << qPrintable(Output);
}

// A token on the command line overrides the environment, and the environment overrides the
// default; each refused token must get 401.
TEST(StockManagerProgram, TakesItsTokenFromTheCommandLineOverTheEnvironment) {
    const struct {
        QStringList Arguments;
        const char* Environment;
        const char* Accepted;
        std::vector<const char*> Refused;
    } Cases[] = {
        {{"-nobrowser", "--token", "from-cli"}, "from-env", "from-cli", {"kelp", "from-env"}},
        {{"-nobrowser"}, "from-env", "from-env", {"kelp"}},
    };
    for (const auto& C : Cases) {
        QProcessEnvironment Environment = CleanEnvironment();
        Environment.insert(QStringLiteral("STOCKMANAGER_TOKEN"), QString::fromLatin1(C.Environment));
        TProgram Run(BuiltProgram, C.Arguments, Environment);
        ASSERT_TRUE(Run.WaitForAgent()) << qPrintable(Run.Output());
        EXPECT_EQ(TestSupport::Get(8080, std::string("/ping?token=") + C.Accepted).Status, 200) << C.Accepted;
        for (const char* Token : C.Refused)
            EXPECT_EQ(TestSupport::Get(8080, std::string("/ping?token=") + Token).Status, 401) << Token;
        // With a token of its own, the program prints a hint but never the token itself.
        EXPECT_TRUE(Run.Output().contains(QStringLiteral("token of your own"))) << qPrintable(Run.Output());
        EXPECT_FALSE(Run.Output().contains(QString::fromLatin1(C.Accepted)));
    }
}

TEST(StockManagerProgram, GoesOnWithoutThePageServerWhenItsPortIsTaken) {
    boost::asio::io_context Io;
    boost::asio::ip::tcp::acceptor Taken(Io, {boost::asio::ip::make_address("127.0.0.1"), 8081});
    TProgram Run(BuiltProgram, {QStringLiteral("-nobrowser")}, CleanEnvironment());
    ASSERT_TRUE(Run.WaitForAgent()) << qPrintable(Run.Output());
    EXPECT_EQ(TestSupport::Get(8080, "/ping?token=kelp").Status, 200);
    EXPECT_TRUE(Run.Output().contains(QStringLiteral("Page server: not running (see the log page).")))
        << qPrintable(Run.Output());
}

TEST(StockManagerProgram, ABadCommandLineEndsItWithAMessage) {
    TProgram Run(BuiltProgram, {QStringLiteral("--token")}, CleanEnvironment());
    // True only if the program ends within 30 s; "--token" without a value must end it normally
    // with exit code 2 and one line on standard error.
    ASSERT_TRUE(Run.Process().waitForFinished(30000));
    EXPECT_EQ(Run.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Run.Process().exitCode(), 2);
    const QString Errors = QString::fromUtf8(Run.Process().readAllStandardError());
    EXPECT_TRUE(Errors.split(u'\n', Qt::SkipEmptyParts)
                    .contains(QStringLiteral("StockManager: --token needs a value.")))
        << qPrintable(Errors);
}
