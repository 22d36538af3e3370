// The sandbox rule on text, the link test and the answers of
// ResolveFilePath, and the safe write the screenshot endpoint uses.

#include "FileFixture.h"

#include "DorvikAgent.h"
#include "FileRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace FileTests;

namespace {

struct TRootCase {
    const char16_t* Relative;
    const char16_t* Full; // null: refused
};

// The agent's class functions are these operations.
class TAgentView : public TDorvikAgent {
public:
    using TDorvikAgent::ApplicationDirectory;
    using TDorvikAgent::PathIsWithin;
    using TDorvikAgent::ResolveInRoot;
};

} // namespace

// The root need not exist, because the rule works on text alone. Leading separators, backslashes
// and surrounding whitespace are normalised. "a/.." is refused although "" and "." give the root.
// Device names are refused in any case, with extensions, padded with spaces, in any segment or
// with superscript digits. "nul2", "com10" and "console" pass. Colons, wildcards and doubled
// leading separators are refused.
TEST(ResolveInRoot, TextualRule) {
    const QString Root = QStringLiteral("/app/files");
    const TRootCase Cases[] = {
        {u"", u"/app/files"},
        {u".", u"/app/files"},
        {u"/", u"/app/files"},
        {u"./", u"/app/files"},
        {u"\\", u"/app/files"},
        {u"logs/today.txt", u"/app/files/logs/today.txt"},
        {u"/logs/today.txt", u"/app/files/logs/today.txt"},
        {u"logs\\today.txt", u"/app/files/logs/today.txt"},
        {u"  logs/today.txt \t", u"/app/files/logs/today.txt"},
        {u"a/./b", u"/app/files/a/b"},
        {u"a/b/../c", u"/app/files/a/c"},
        {u"a/b/.", u"/app/files/a/b"},
        {u"a/b/", u"/app/files/a/b"},
        {u"A.TXT", u"/app/files/A.TXT"},
        {u"nul2", u"/app/files/nul2"},
        {u"contents.txt", u"/app/files/contents.txt"},
        {u"console/com10", u"/app/files/console/com10"},
        {u"..", nullptr},
        {u"a/..", nullptr},
        {u"a/b/../..", nullptr},
        {u"a/../../x", nullptr},
        {u"../files2/x", nullptr},
        {u"//server/share", nullptr},
        {u"\\\\server\\share", nullptr},
        {u"C:x", nullptr},
        {u"a:b", nullptr},
        {u"file.txt:stream", nullptr},
        {u"*.txt", nullptr},
        {u"a?.txt", nullptr},
        {u"CON", nullptr},
        {u"con", nullptr},
        {u"dir/CON/x", nullptr},
        {u"Aux.txt", nullptr},
        {u"lpt1.txt", nullptr},
        {u"com1.tar.gz", nullptr},
        {u" aux .log", nullptr},
        {u"COM\u00B9", nullptr},
        {u"lpt\u00B3/x", nullptr},
        {u"CONIN$", nullptr},
    };
    for (const TRootCase& Case : Cases) {
        const QString Relative = QString::fromUtf16(Case.Relative);
        // Full starts as "stale" so the check shows that a refusal empties it rather than leaving
        // an old value.
        QString Full = QStringLiteral("stale");
        const bool Accepted = Dorvik::ResolveInRoot(Root, Relative, Full);
        EXPECT_EQ(Accepted, Case.Full != nullptr) << qPrintable(Relative);
        EXPECT_EQ(Full, Case.Full ? QString::fromUtf16(Case.Full) : QString()) << qPrintable(Relative);
    }
}

TEST(ResolveInRoot, TextTheFileSystemCannotTake) {
    QString Full;
    // Refused: an embedded NUL, a 5000-character path and a lone high surrogate. A single
    // 255-character segment passes, and a blank root is refused.
    EXPECT_FALSE(Dorvik::ResolveInRoot(u"/app/files"_qs, QStringLiteral("a") + QChar(u'\0') + u'b', Full));
    EXPECT_FALSE(Dorvik::ResolveInRoot(u"/app/files"_qs, QString(5000, u'x'), Full));
    EXPECT_FALSE(Dorvik::ResolveInRoot(u"/app/files"_qs, QString(QChar(0xD800)) + u'x', Full));
    EXPECT_TRUE(Dorvik::ResolveInRoot(u"/app/files"_qs, QString(255, u'x'), Full));
    EXPECT_FALSE(Dorvik::ResolveInRoot(u"  "_qs, u"x"_qs, Full));
    // A root given with a trailing separator or dots is made full first.
    EXPECT_TRUE(Dorvik::ResolveInRoot(u"/app/./files/"_qs, u"x"_qs, Full));
    EXPECT_EQ(Full, u"/app/files/x"_qs);
}

// Paths are compared by whole segments and with case. ".." is resolved first, so "/app/files/.."
// becomes "/app", which is not within "/app/files". An empty root or a blank path is never within;
// "/" holds everything.
TEST(PathIsWithin, WholeSegmentsOnly) {
    EXPECT_TRUE(Dorvik::PathIsWithin(u"/app/files"_qs, u"/app/files"_qs));
    EXPECT_TRUE(Dorvik::PathIsWithin(u"/app/files/"_qs, u"/app/files/a/b"_qs));
    EXPECT_TRUE(Dorvik::PathIsWithin(u"/app"_qs, u"/app/files/../x"_qs));
    EXPECT_FALSE(Dorvik::PathIsWithin(u"/app/files"_qs, u"/app/files2"_qs));
    EXPECT_FALSE(Dorvik::PathIsWithin(u"/app/files"_qs, u"/app/Files/a"_qs));
    EXPECT_FALSE(Dorvik::PathIsWithin(u"/app/files"_qs, u"/app/files/.."_qs));
    EXPECT_FALSE(Dorvik::PathIsWithin(u""_qs, u"/app"_qs));
    EXPECT_FALSE(Dorvik::PathIsWithin(u"/app"_qs, u" "_qs));
    EXPECT_TRUE(Dorvik::PathIsWithin(u"/"_qs, u"/etc"_qs));
}

// TAgentView exposes the agent's protected class functions, which must answer exactly as the
// Dorvik free functions do.
TEST(FileRoot, AgentClassFunctionsAreTheRule) {
    QString Full;
    EXPECT_TRUE(TAgentView::ResolveInRoot(u"/r"_qs, u"a/b"_qs, Full));
    EXPECT_EQ(Full, u"/r/a/b"_qs);
    EXPECT_FALSE(TAgentView::ResolveInRoot(u"/r"_qs, u"../b"_qs, Full));
    EXPECT_FALSE(TAgentView::PathIsWithin(u"/r"_qs, u"/r2"_qs));
    EXPECT_EQ(TAgentView::ApplicationDirectory(), QCoreApplication::applicationDirPath());
}

TEST(FileRoot, ResolveFilePathAnswers) {
    TReleasedDirectory Dir;
    ASSERT_TRUE(Dir.Valid());
    QString Full;
    TDorvikResponse Error;

    TDorvikContext Off = Dir.Context();
    // A blank FileRoot switches file access off and answers 404.
    Off.FileRoot = QStringLiteral("  ");
    EXPECT_FALSE(Dorvik::ResolveFilePath(Off, u"x"_qs, Full, Error));
    EXPECT_EQ(Error.StatusCode, 404);
    EXPECT_EQ(ErrorOf(Error), u"File access is switched off - FileRoot is empty."_qs);

    TDorvikContext Elsewhere = Dir.Context();
    // A FileRoot outside the program directory is refused with 500, and the message names it.
    Elsewhere.FileRoot = Dir.Outside();
    EXPECT_FALSE(Dorvik::ResolveFilePath(Elsewhere, u"x"_qs, Full, Error));
    EXPECT_EQ(Error.StatusCode, 500);
    EXPECT_EQ(ErrorOf(Error),
              "FileRoot lies outside the program directory and is not used: " + Dir.Outside());

    const TDorvikContext C = Dir.Context();
    EXPECT_FALSE(Dorvik::ResolveFilePath(C, u"../x"_qs, Full, Error));
    // Climbing out answers 403 and leaves Full empty.
    EXPECT_EQ(Error.StatusCode, 403);
    EXPECT_EQ(ErrorOf(Error), u"Path lies outside the released directory."_qs);
    EXPECT_TRUE(Full.isEmpty());

    ASSERT_TRUE(TReleasedDirectory::MakeSymlink(Dir.Outside(), Dir.InRoot(u"out"_qs)));
    // alias.txt is a relative link to a name inside the root that does not exist. It is still
    // refused, so the refusal depends on the link being there, not on where it points.
    ASSERT_TRUE(TReleasedDirectory::MakeSymlink(u"inside.txt"_qs, Dir.InRoot(u"alias.txt"_qs)));
    for (const QString& Through : {u"out"_qs, u"out/x.txt"_qs, u"alias.txt"_qs}) {
        EXPECT_FALSE(Dorvik::ResolveFilePath(C, Through, Full, Error)) << qPrintable(Through);
        EXPECT_EQ(Error.StatusCode, 403);
        EXPECT_EQ(ErrorOf(Error),
                  u"Path goes through a link (a junction or a symbolic link), and links are not "
                  u"followed - they could lead anywhere."_qs);
        EXPECT_TRUE(Full.isEmpty());
    }

    TDorvikParams Params;
    // The parameter name is matched without case, so "PATH" is found for "path". A missing "to"
    // resolves to the root, like an empty path.
    Params.Add(u"PATH"_qs, u"sub/new.txt"_qs);
    ASSERT_TRUE(Dorvik::ResolveFileParam(C, Params, u"path"_qs, Full, Error));
    EXPECT_EQ(Full, Dir.InRoot(u"sub/new.txt"_qs));
    ASSERT_TRUE(Dorvik::ResolveFileParam(C, Params, u"to"_qs, Full, Error));
    EXPECT_EQ(Full, Dir.Root());
}

TEST(FileRoot, LinkCreatedAfterAFirstRequestIsRefusedOnTheNext) {
    TReleasedDirectory Dir;
    ASSERT_TRUE(Dir.Valid());
    const TDorvikContext C = Dir.Context();
    QString Full;
    TDorvikResponse Error;
    // The first call accepts a path whose first level does not exist yet. After the link is made
    // the same call is refused, so each call checks the file system again.
    ASSERT_TRUE(Dorvik::ResolveFilePath(C, u"later/x"_qs, Full, Error));
    ASSERT_TRUE(TReleasedDirectory::MakeSymlink(Dir.Outside(), Dir.InRoot(u"later"_qs)));
    EXPECT_FALSE(Dorvik::ResolveFilePath(C, u"later/x"_qs, Full, Error));
}

TEST(WriteFileBelowRoot, ReplacesWholeAndKeepsPermissions) {
    TReleasedDirectory Dir;
    ASSERT_TRUE(Dir.Valid());
    const TDorvikContext C = Dir.Context();
    const QString Target = Dir.InRoot(u"shot.png"_qs);
    TReleasedDirectory::Put(Target, QByteArray(100, 'o'));
    // The file is set to mode 0600 beforehand; the replacement must keep that mode and leave no
    // temporary file beside it.
    ASSERT_TRUE(QFile::setPermissions(Target, QFile::ReadOwner | QFile::WriteOwner));
    QString Error;
    ASSERT_TRUE(Dorvik::WriteFileBelowRoot(C, Target, QByteArrayLiteral("new"), Error)) << qPrintable(Error);
    EXPECT_EQ(TReleasedDirectory::Bytes(Target), QByteArrayLiteral("new"));
    struct stat S {};
    ASSERT_EQ(stat(QFile::encodeName(Target).constData(), &S), 0);
    EXPECT_EQ(S.st_mode & 07777, 0600u);
    EXPECT_EQ(TReleasedDirectory::Tree(Dir.Root()), QStringList{u"shot.png"_qs}); // no temporary left
}

TEST(WriteFileBelowRoot, NeverThroughALinkAndNothingLeftBehind) {
    TReleasedDirectory Dir;
    ASSERT_TRUE(Dir.Valid());
    const TDorvikContext C = Dir.Context();
    ASSERT_TRUE(TReleasedDirectory::MakeSymlink(Dir.Outside(), Dir.InRoot(u"out"_qs)));
    QString Error;
    // Writing through a link fails with the shared link message, and the outside directory stays
    // empty.
    EXPECT_FALSE(Dorvik::WriteFileBelowRoot(C, Dir.InRoot(u"out/x.png"_qs), "x", Error));
    EXPECT_EQ(Error, Dorvik::LinkRefusedMessage());
    EXPECT_TRUE(TReleasedDirectory::Tree(Dir.Outside()).isEmpty());

    // A missing parent directory fails with some message.
    EXPECT_FALSE(Dorvik::WriteFileBelowRoot(C, Dir.InRoot(u"missing/x.png"_qs), "x", Error));
    EXPECT_FALSE(Error.isEmpty());

    ASSERT_TRUE(TReleasedDirectory::MakeDirectory(Dir.InRoot(u"adir"_qs)));
    // A directory as target is refused, and the tree afterwards shows that none of the three
    // attempts left anything behind.
    EXPECT_FALSE(Dorvik::WriteFileBelowRoot(C, Dir.InRoot(u"adir"_qs), "x", Error));
    EXPECT_EQ(TReleasedDirectory::Tree(Dir.Root()), (QStringList{u"adir"_qs, u"out"_qs}));
}
