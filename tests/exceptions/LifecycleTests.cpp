// /terminate and /restart against a real program started here, and their
// answers in process.

#include "DorvikAgent.h"
#include "Enumerators.h"
#include "ExceptionFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using TestSupport::THttpAnswer;

namespace {

struct TFixtureInfo {
    qint64 Pid = 0;
    int Port = 0;
};

bool ProcessGone(qint64 APid) {
    QFile Stat(QStringLiteral("/proc/%1/stat").arg(APid));
    if (!Stat.open(QIODevice::ReadOnly))
        return true;
    // A zombie has ended too; nothing reaps it in some containers.
    const QByteArray Text = Stat.readAll();
    const qsizetype Close = Text.lastIndexOf(')');
    return Close >= 0 && Text.mid(Close + 2, 1) == "Z";
}

class Lifecycle : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QProcess Program;
    QString InfoPath;

    void TearDown() override {
        if (Program.state() != QProcess::NotRunning) {
            Program.kill();
            Program.waitForFinished(5000);
        }
    }

    TFixtureInfo Start(const QStringList& AEnvironment, const QStringList& AArguments = {},
                       QProcess::ProcessChannelMode AChannels = QProcess::ForwardedErrorChannel) {
        InfoPath = Dir.filePath(QStringLiteral("fixture.info"));
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Env.insert(QStringLiteral("DORVIK_FIXTURE_INFO"), InfoPath);
        for (const QString& Entry : AEnvironment)
            Env.insert(Entry.section(u'=', 0, 0), Entry.section(u'=', 1));
        Program.setProcessEnvironment(Env);
        Program.setProcessChannelMode(AChannels);
        Program.start(QStringLiteral(LIFECYCLE_FIXTURE), AArguments);
        EXPECT_TRUE(Program.waitForStarted(5000));
        return WaitForInfo(0);
    }

    // The info file of a process other than AOldPid.
    TFixtureInfo WaitForInfo(qint64 AOldPid, int ATimeoutMs = 15000) const {
        for (int Waited = 0; Waited < ATimeoutMs; Waited += 20) {
            QFile File(InfoPath);
            if (File.open(QIODevice::ReadOnly)) {
                const QList<QByteArray> Parts = File.readAll().trimmed().split(' ');
                if (Parts.size() == 2 && Parts[0].toLongLong() != AOldPid)
                    return {Parts[0].toLongLong(), Parts[1].toInt()};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }

    static void ExpectAnswer(const THttpAnswer& AAnswer, int AStatus, const std::string& ABody) {
        EXPECT_EQ(AAnswer.Status, AStatus);
        EXPECT_EQ(AAnswer.Body, ABody);
    }

    void ExpectCleanExit(int ATimeoutMs = 10000) {
        ASSERT_TRUE(Program.waitForFinished(ATimeoutMs));
        EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Program.exitCode(), 0);
    }
};

} // namespace

TEST_F(Lifecycle, TerminateEndsTheProgramWithExitCodeZero) {
    const TFixtureInfo Info = Start({QStringLiteral("DORVIK_FIXTURE_LIFECYCLE=full")});
    ASSERT_GT(Info.Port, 0);
    ExpectAnswer(Call(Info.Port, "POST", "/terminate?delay=20"), 202,
                 "{\"ok\":true,\"data\":{\"action\":\"terminate\",\"force\":false,\"delayMs\":100}}");
    ExpectCleanExit();
}

TEST_F(Lifecycle, ForceEndsTheProgramWhenItsWindowRefusesToClose) {
    const TFixtureInfo Info =
        Start({QStringLiteral("DORVIK_FIXTURE_LIFECYCLE=full"), QStringLiteral("DORVIK_FIXTURE_REFUSE=1")});
    ASSERT_GT(Info.Port, 0);
    EXPECT_EQ(Call(Info.Port, "POST", "/terminate?delay=100").Status, 202);
    EXPECT_FALSE(Program.waitForFinished(1000)) << "the window refused, so the program goes on";
    EXPECT_EQ(Call(Info.Port, "GET", "/ping").Status, 200);
    ExpectAnswer(Call(Info.Port, "POST", "/terminate?delay=100&force=yes"), 202,
                 "{\"ok\":true,\"data\":{\"action\":\"terminate\",\"force\":true,\"delayMs\":100}}");
    ExpectCleanExit();
}

TEST_F(Lifecycle, TerminateDuringAHoldEndsTheHoldAndTheProgram) {
    const TFixtureInfo Info =
        Start({QStringLiteral("DORVIK_FIXTURE_LIFECYCLE=full"), QStringLiteral("DORVIK_FIXTURE_HOLD=1")});
    ASSERT_GT(Info.Port, 0);
    bool Held = false;
    for (int I = 0; I < 200 && !Held; ++I) {
        Held = Call(Info.Port, "GET", "/exceptions").Body.find("held at start") != std::string::npos;
        if (!Held)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_TRUE(Held);
    EXPECT_EQ(Call(Info.Port, "POST", "/terminate?delay=100").Status, 202);
    ExpectCleanExit();
}

TEST_F(Lifecycle, RestartStartsTheSameProgramFileAgainWithoutItsArguments) {
    const TFixtureInfo Old =
        Start({QStringLiteral("DORVIK_FIXTURE_LIFECYCLE=full")}, {QStringLiteral("--marker")});
    ASSERT_GT(Old.Port, 0);
    ExpectAnswer(Call(Old.Port, "POST", "/restart?delay=100"), 202,
                 "{\"ok\":true,\"data\":{\"action\":\"restart\",\"force\":false,\"delayMs\":100}}");
    ExpectCleanExit();

    const TFixtureInfo New = WaitForInfo(Old.Pid);
    ASSERT_GT(New.Port, 0) << "no new process within 15 s";
    EXPECT_NE(New.Pid, Old.Pid);
    const THttpAnswer Ping = Call(New.Port, "GET", "/ping");
    EXPECT_EQ(Ping.Status, 200);
    EXPECT_NE(Ping.Body.find("\"application\":\"exceptions_fixture_app\""), std::string::npos) << Ping.Body;
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(New.Pid)).symLinkTarget(),
              QFileInfo(QStringLiteral(LIFECYCLE_FIXTURE)).canonicalFilePath());
    QFile CommandLine(QStringLiteral("/proc/%1/cmdline").arg(New.Pid));
    ASSERT_TRUE(CommandLine.open(QIODevice::ReadOnly));
    EXPECT_FALSE(CommandLine.readAll().contains("--marker"));

    // The new process is not our child: end it through its own endpoint.
    EXPECT_EQ(Call(New.Port, "POST", "/terminate?delay=100&force=true").Status, 202);
    bool Gone = false;
    for (int I = 0; I < 250 && !Gone; ++I) {
        Gone = ProcessGone(New.Pid);
        if (!Gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!Gone)
        ::kill(pid_t(New.Pid), SIGKILL);
    EXPECT_TRUE(Gone);
}

TEST_F(Lifecycle, AClosedLifecycleAreaRefusesAndNothingHappens) {
    const TFixtureInfo Info = Start({});
    ASSERT_GT(Info.Port, 0);
    for (const char* Path : {"/terminate", "/restart"})
        ExpectAnswer(Call(Info.Port, "POST", std::string(Path) + "?delay=100&force=true"), 403,
                     "{\"ok\":false,\"error\":\"Closed: " + std::string(Path) +
                         " is not released in this installation.\"}");
    EXPECT_FALSE(Program.waitForFinished(800));
    EXPECT_EQ(Call(Info.Port, "GET", "/ping").Status, 200);
}

TEST_F(Lifecycle, APlainApplicationIsNotHookedButReportsAreRecorded) {
    const TFixtureInfo Info =
        Start({QStringLiteral("DORVIK_FIXTURE_PLAIN=1"), QStringLiteral("DORVIK_FIXTURE_LIFECYCLE=full")}, {},
              QProcess::SeparateChannels);
    ASSERT_GT(Info.Port, 0);
    const THttpAnswer Listed = Call(Info.Port, "GET", "/exceptions");
    EXPECT_NE(Listed.Body.find("\"message\":\"reported at start\""), std::string::npos) << Listed.Body;
    EXPECT_EQ(Call(Info.Port, "POST", "/terminate?delay=100").Status, 202);
    ExpectCleanExit();
    const QString Log = QString::fromUtf8(Program.readAllStandardError());
    EXPECT_EQ(Log.count(QStringLiteral("Unhandled exceptions are not hooked")), 1) << Log.toStdString();
}

TEST(LifecycleAnswers, DelayRulesAndFlagsAndTheAgentTakesItsTimerAlong) {
    struct TCase {
        const char* Url;
        const char* Body;
    };
    const TCase Cases[] = {
        {"/terminate?delay=20", "{\"action\":\"terminate\",\"force\":false,\"delayMs\":100}"},
        {"/terminate", "{\"action\":\"terminate\",\"force\":false,\"delayMs\":500}"},
        {"/terminate?delay=-5&force=yes", "{\"action\":\"terminate\",\"force\":true,\"delayMs\":100}"},
        {"/terminate?delay=250&force=false", "{\"action\":\"terminate\",\"force\":false,\"delayMs\":250}"},
        {"/restart?delay=soon", "{\"action\":\"restart\",\"force\":false,\"delayMs\":500}"},
        {"/restart?delay=99999999999", "{\"action\":\"restart\",\"force\":false,\"delayMs\":500}"},
    };
    TExceptionForm Form;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Url);
        auto* Agent = new TDorvikAgent(&Form);
        Agent->SetLifecycleAccess(acFull);
        int Status = 0;
        QString Body;
        ASSERT_TRUE(Agent->Execute(rmPost, QString::fromUtf8(Case.Url), QString(), Status, Body));
        EXPECT_EQ(Status, 202);
        EXPECT_EQ(Body.toStdString(), std::string("{\"ok\":true,\"data\":") + Case.Body + "}");
        delete Agent; // cancels the shutdown
    }
    TestSupport::ServeUntil([] { return false; }, std::chrono::milliseconds(700));
    EXPECT_TRUE(Form.isVisible()) << "no shutdown ran after its agent was gone";
}
