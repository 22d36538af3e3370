// What the program start reads from its command line and environment, and
// where it looks for the browser client's files.

#include "DemoStart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Each row gives the arguments after the program name, the STOCKMANAGER_TOKEN value (null for
// unset), and the expected token, switch and error; an empty Error means the read succeeds. The
// rows show several rules: the switch is matched without regard to case after a leading - or /,
// and a bare nobrowser is not a switch. The command line wins over the environment, an empty
// environment value falls back to kelp, and an explicit empty token is an error even when the
// environment has one.
TEST(StartSettings, TokenAndBrowserSwitchFromCommandLineAndEnvironment) {
    const struct {
        QStringList Arguments;   // after the program name
        const char* Environment; // STOCKMANAGER_TOKEN, null: unset
        const char* Token;
        bool NoBrowser;
        const char* Error;
    } Cases[] = {
        {{}, nullptr, "kelp", false, ""},
        {{"-nobrowser"}, nullptr, "kelp", true, ""},
        {{"/NOBROWSER"}, nullptr, "kelp", true, ""},
        {{"-NoBrowser", "--token", "abc"}, nullptr, "abc", true, ""},
        {{}, "from-env", "from-env", false, ""},
        {{}, "", "kelp", false, ""},
        {{"--token=cli"}, "from-env", "cli", false, ""},
        {{"--token", "cli", "nobrowser"}, nullptr, "cli", false, ""},
        {{"--token"}, nullptr, "kelp", false, "--token needs a value."},
        {{"--token="}, "from-env", "", false, "The token must not be empty."},
        {{"--token", ""}, nullptr, "", false, "The token must not be empty."},
        {{"--main-thread-timeout"}, nullptr, "kelp", false, "--main-thread-timeout needs a value."},
        {{"--main-thread-timeout=-1"},
         nullptr,
         "kelp",
         false,
         "--main-thread-timeout needs a number of milliseconds, 0 for no limit."},
    };
    for (const auto& C : Cases) {
        QProcessEnvironment Environment;
        if (C.Environment)
            Environment.insert(QStringLiteral("STOCKMANAGER_TOKEN"), QString::fromLatin1(C.Environment));
        const Demo::TStartSettings S =
            Demo::ReadStartSettings(QStringList{QStringLiteral("StockManager")} + C.Arguments, Environment);
        // Labels each failure with the arguments of its row, for example "--token cli nobrowser".
        const QString Case = C.Arguments.join(u' ');
        EXPECT_EQ(S.Error, QString::fromLatin1(C.Error)) << qPrintable(Case);
        // Token and switch are compared only after a successful read; for error rows they are not
        // checked.
        if (S.Error.isEmpty()) {
            EXPECT_EQ(S.Token, QString::fromLatin1(C.Token)) << qPrintable(Case);
            EXPECT_EQ(S.NoBrowser, C.NoBrowser) << qPrintable(Case);
        }
    }
}

// The limit is 0 when the switch is absent, and both the separate-value form and the = form are
// read, also next to another switch.
TEST(StartSettings, MainThreadTimeoutFromTheCommandLine) {
    const QProcessEnvironment None;
    EXPECT_EQ(Demo::ReadStartSettings({"StockManager"}, None).MainThreadTimeout, 0);
    EXPECT_EQ(
        Demo::ReadStartSettings({"StockManager", "--main-thread-timeout", "800"}, None).MainThreadTimeout,
        800);
    EXPECT_EQ(Demo::ReadStartSettings({"StockManager", "--main-thread-timeout=0", "-nobrowser"}, None)
                  .MainThreadTimeout,
              0);
}

// The program directory is a/b/c/bin, and the searched candidates are bin itself, then c, then b.
// The nearest one holding an index.html file is returned, with a trailing slash.
TEST(StartSettings, WebRootIsFoundUpToTwoLevelsAbove) {
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    // Expected paths are built from the resolved form of the temporary directory, so they contain
    // no symbolic links.
    const QString Base = QDir(Dir.path()).canonicalPath();
    const QString Program = Base + QStringLiteral("/a/b/c/bin");
    ASSERT_TRUE(QDir().mkpath(Program));
    // Creates an empty index.html in ADir, or removes it when AExists is false.
    auto Index = [&](const QString& ADir, bool AExists) {
        QFile File(ADir + QStringLiteral("/index.html"));
        if (AExists)
            ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        else
            File.remove();
    };
    // Three levels up is not searched: the last candidate is taken as it is.
    Index(Base + QStringLiteral("/a"), true);
    EXPECT_EQ(Demo::FindWebRoot(Program), Base + QStringLiteral("/a/b/"));
    Index(Base + QStringLiteral("/a/b"), true);
    EXPECT_EQ(Demo::FindWebRoot(Program), Base + QStringLiteral("/a/b/"));
    Index(Base + QStringLiteral("/a/b/c"), true);
    EXPECT_EQ(Demo::FindWebRoot(Program), Base + QStringLiteral("/a/b/c/"));
    Index(Program, true);
    // A program path that already ends in a slash gets no second one.
    EXPECT_EQ(Demo::FindWebRoot(Program + u'/'), Program + u'/');
    // A directory of that name does not count.
    Index(Program, false);
    ASSERT_TRUE(QDir().mkpath(Program + QStringLiteral("/index.html")));
    EXPECT_EQ(Demo::FindWebRoot(Program), Base + QStringLiteral("/a/b/c/"));
}

TEST(StartSettings, NoBrowserWithoutADisplay) {
    EXPECT_FALSE(Demo::HasDisplay()); // the tests run on the offscreen platform
}
