// GET, POST and DELETE /directory: listing order, patterns, caps, links in
// a listing, creating levels and removing trees without following links.

#include "FileFixture.h"

#include "DirectoryEndpoint.h"

using namespace FileTests;

namespace {

// Each test gets a fresh released directory and agent through TFileAgentTest, so files put by one
// test never reach another.
class DirectoryEndpoint : public TFileAgentTest {};

// Collects the "path" member of each entry in answer order, so one comparison checks both which
// entries came back and their order; a path that is not a string becomes an empty string through
// TextOf.
QStringList Paths(const TJson& AEntries) {
    QStringList Result;
    for (const TJson& Entry : AEntries)
        Result.append(TextOf(Entry["path"]));
    return Result;
}

} // namespace

// The cases fix the matcher's rules. It is case-sensitive and must cover the whole name, so
// "*.log" misses "today.log.1". "?" takes exactly one character, including a non-ASCII one.
// Brackets are plain characters rather than a class. An empty pattern matches only the empty name,
// and "**" matches that name too.
TEST(NameMatches, StarAndQuestionMarkOnly) {
    struct TCase {
        const char16_t* Pattern;
        const char16_t* Name;
        bool Matches;
    };
    const TCase Cases[] = {
        {u"*", u"anything.txt", true},
        {u"*.log", u"today.log", true},
        {u"*.log", u"today.log.1", false},
        {u"*.log", u"today.LOG", false},
        {u"a?c", u"abc", true},
        {u"a?c", u"ac", false},
        {u"*a*b*", u"xxaxxbxx", true},
        {u"*a*b", u"xxaxxbxxc", false},
        {u"[a].txt", u"[a].txt", true},
        {u"[a].txt", u"a.txt", false},
        {u"", u"", true},
        {u"", u"x", false},
        {u"**", u"", true},
        {u"?", u"\u00FC", true},
    };
    // Pattern and name are streamed on failure so the failing case can be told apart inside the
    // loop.
    for (const TCase& Case : Cases)
        EXPECT_EQ(Dorvik::NameMatches(QStringView(Case.Pattern), QStringView(Case.Name)), Case.Matches)
            << qPrintable(QString::fromUtf16(Case.Pattern)) << " / "
            << qPrintable(QString::fromUtf16(Case.Name));
}

TEST_F(DirectoryEndpoint, SubdirectoriesFirstThenMatchingFiles) {
    TReleasedDirectory::Put(In(u"logs/a.log"_qs), "12345");
    TReleasedDirectory::Put(In(u"logs/b.txt"_qs), "x");
    TReleasedDirectory::Put(In(u"logs/old/c.log"_qs), "x");
    TReleasedDirectory::Put(In(u"logs/old/deeper/d.txt"_qs), "x");

    // The pattern filters files only: subdirectory "logs/old" stays although its name does not
    // match, b.txt is dropped, and the subdirectory comes before a.log.
    const TDorvikResponse Flat = Call("GET", u"/directory?path=logs&pattern=*.log"_qs);
    ASSERT_EQ(Flat.StatusCode, 200) << qPrintable(Flat.Text);
    const TJson Data = DataOf(Flat);
    EXPECT_EQ(TextOf(Data["path"]), In(u"logs"_qs));
    EXPECT_EQ(Paths(Data["entries"]), (QStringList{u"logs/old"_qs, u"logs/a.log"_qs}));
    // count is the number of matching entries, here 2, the same as the entries returned because no
    // cap was reached.
    EXPECT_EQ(Data["count"], 2);
    EXPECT_EQ(Data["truncated"], false);
    const TJson File = Data["entries"][1];
    EXPECT_EQ(File["name"], "a.log");
    EXPECT_EQ(File["directory"], false);
    // size 5 is the byte length of "12345"; a directory entry carries no size member at all.
    EXPECT_EQ(File["size"], 5);
    EXPECT_TRUE(File.contains("modified"));
    EXPECT_FALSE(Data["entries"][0].contains("size"));

    // Recursive without a pattern gives six entries: old, old/deeper, old/deeper/d.txt, old/c.log,
    // a.log and b.txt. Inside "old" the deeper subtree comes before c.log.
    const TDorvikResponse Deep = Call("GET", u"/directory?path=logs&recursive=1"_qs);
    const QStringList DeepPaths = Paths(DataOf(Deep)["entries"]);
    EXPECT_EQ(DeepPaths.size(), 6);
    // A subdirectory's content follows it at once, before the files.
    EXPECT_EQ(DeepPaths.indexOf(u"logs/old"_qs), 0);
    EXPECT_EQ(DeepPaths.indexOf(u"logs/old/deeper"_qs), 1);
    EXPECT_EQ(DeepPaths.indexOf(u"logs/old/deeper/d.txt"_qs), 2);
    EXPECT_EQ(DeepPaths.indexOf(u"logs/old/c.log"_qs), 3);

    // Without a path the released root itself is listed, and paths stay relative to it, so only
    // "logs" appears.
    const TDorvikResponse Root = Call("GET", u"/directory"_qs);
    EXPECT_EQ(Paths(DataOf(Root)["entries"]), QStringList{u"logs"_qs});
}

TEST_F(DirectoryEndpoint, CapCountsEverything) {
    for (int I = 0; I < 5; ++I)
        TReleasedDirectory::Put(In(QStringLiteral("five/%1.txt").arg(I)), "x");
    // With max=2 only two entries come back, but count still counts all five matches, and
    // truncated reports the cut.
    const TJson Data = DataOf(Call("GET", u"/directory?path=five&max=2"_qs));
    EXPECT_EQ(Data["entries"].size(), 2u);
    EXPECT_EQ(Data["count"], 5);
    EXPECT_EQ(Data["truncated"], true);
}

TEST_F(DirectoryEndpoint, LinksAreListedButNeverEntered) {
    TReleasedDirectory::Put(Dir.InOutside(u"secret.txt"_qs), "secret");
    ASSERT_TRUE(TReleasedDirectory::MakeDirectory(In(u"d"_qs)));
    // d/out links to the outside directory and d/secret.txt to a file there; both targets lie
    // outside the released root.
    ASSERT_TRUE(TReleasedDirectory::MakeSymlink(Dir.Outside(), In(u"d/out"_qs)));
    ASSERT_TRUE(TReleasedDirectory::MakeSymlink(Dir.InOutside(u"secret.txt"_qs), In(u"d/secret.txt"_qs)));
    // With recursive=1 a followed link would add the outside directory's content; exactly two
    // entries show that neither link was entered.
    const TDorvikResponse R = Call("GET", u"/directory?path=d&recursive=1"_qs);
    ASSERT_EQ(R.StatusCode, 200) << qPrintable(R.Text);
    const TJson Entries = DataOf(R)["entries"];
    ASSERT_EQ(Entries.size(), 2u) << qPrintable(R.Text);
    for (const TJson& Entry : Entries) {
        EXPECT_EQ(Entry["link"], true);
        EXPECT_EQ(Entry["directory"], false); // a symbolic link is not followed to see what it is
        // No size either, since the link's target is never examined.
        EXPECT_FALSE(Entry.contains("size"));
    }
    EXPECT_FALSE(R.Text.contains(u"secret\""_qs) && R.Text.contains(u"\"size\""_qs));
}

TEST_F(DirectoryEndpoint, ListingRefusals) {
    TReleasedDirectory::Put(In(u"f.txt"_qs), "x");
    // GET /directory on a path that names a file answers 404 "No such directory" with the relative
    // path.
    const TDorvikResponse NoDirectory = Call("GET", u"/directory?path=f.txt"_qs);
    EXPECT_EQ(NoDirectory.StatusCode, 404);
    EXPECT_EQ(ErrorOf(NoDirectory), u"No such directory: f.txt"_qs);
    // Each pattern holds something besides a name with * and ?: a separator, a backslash (%5C), a
    // colon, quotes (%22), a pipe and a control character (%01). The percent escapes are decoded
    // before the check, and every one is refused with 400.
    for (const QString& Pattern :
         {u"logs/*.log"_qs, u"a%5Cb"_qs, u"a:b"_qs, u"%22x%22"_qs, u"a|b"_qs, u"a%01b"_qs}) {
        const TDorvikResponse R = Call("GET", u"/directory?pattern="_qs + Pattern);
        EXPECT_EQ(R.StatusCode, 400) << qPrintable(Pattern);
        EXPECT_TRUE(ErrorOf(R).startsWith(u"pattern is a file name with * and ?, nothing else: "_qs));
    }
}

TEST_F(DirectoryEndpoint, CreateWithEveryLevel) {
    // POST makes every missing level of a/b/c; the answer text is compared whole, so member order
    // and the absolute path in "path" are fixed.
    const TDorvikResponse Made = Call("POST", u"/directory?path=a/b/c"_qs);
    ASSERT_EQ(Made.StatusCode, 200) << qPrintable(Made.Text);
    EXPECT_EQ(
        Made.Text,
        QStringLiteral("{\"ok\":true,\"data\":{\"path\":\"%1\",\"created\":true}}").arg(In(u"a/b/c"_qs)));
    // Repeating the call, or posting with no path (the root), succeeds with created false; a
    // directory that is already there is no error.
    EXPECT_EQ(DataOf(Call("POST", u"/directory?path=a/b/c"_qs))["created"], false);
    EXPECT_EQ(DataOf(Call("POST", u"/directory"_qs))["created"], false);
    TReleasedDirectory::Put(In(u"a/file"_qs), "x");
    // A file in the way answers 409 and names the relative path.
    const TDorvikResponse OnFile = Call("POST", u"/directory?path=a/file"_qs);
    EXPECT_EQ(OnFile.StatusCode, 409);
    EXPECT_EQ(ErrorOf(OnFile), u"Path a/file is a file, not a directory"_qs);
    // A level below a file cannot be made.
    EXPECT_EQ(Call("POST", u"/directory?path=a/file/sub"_qs).StatusCode, 500);
}

TEST_F(DirectoryEndpoint, DeleteRefusesTheRootAndFullDirectories) {
    TReleasedDirectory::Put(In(u"full/x.txt"_qs), "x");
    // "." names the released root, which is refused with 409 rather than removed.
    const TDorvikResponse Root = Call("DELETE", u"/directory?path=."_qs);
    EXPECT_EQ(Root.StatusCode, 409);
    EXPECT_EQ(ErrorOf(Root), u"Directory . is the released root itself and is not deleted"_qs);
    // Without recursive=1 a directory that holds anything is refused; the check after the refusals
    // shows its file is still there.
    const TDorvikResponse Full = Call("DELETE", u"/directory?path=full"_qs);
    EXPECT_EQ(Full.StatusCode, 409);
    EXPECT_EQ(ErrorOf(Full), u"Directory full is not empty - recursive=1 is needed"_qs);
    EXPECT_EQ(ErrorOf(Call("DELETE", u"/directory?path=nothere"_qs)), u"No such directory: nothere"_qs);
    EXPECT_TRUE(TReleasedDirectory::Exists(In(u"full/x.txt"_qs)));

    ASSERT_TRUE(TReleasedDirectory::MakeDirectory(In(u"empty"_qs)));
    // An empty directory goes without recursive, and the answer reports recursive false.
    const TDorvikResponse Empty = Call("DELETE", u"/directory?path=empty"_qs);
    EXPECT_EQ(Empty.Text,
              QStringLiteral("{\"ok\":true,\"data\":{\"path\":\"%1\",\"deleted\":true,\"recursive\":false}}")
                  .arg(In(u"empty"_qs)));
    EXPECT_FALSE(TReleasedDirectory::Exists(In(u"empty"_qs)));
}

// tree holds a link to a directory outside and a link to a file outside. The recursive delete
// removes the links themselves, so the outside file keeps its bytes.
TEST_F(DirectoryEndpoint, RecursiveDeleteRemovesLinksNotTheirTargets) {
    TReleasedDirectory::Put(Dir.InOutside(u"keep/secret.txt"_qs), "secret");
    TReleasedDirectory::Put(In(u"tree/a/b/file.txt"_qs), "x");
    ASSERT_TRUE(TReleasedDirectory::MakeSymlink(Dir.InOutside(u"keep"_qs), In(u"tree/a/out"_qs)));
    ASSERT_TRUE(
        TReleasedDirectory::MakeSymlink(Dir.InOutside(u"keep/secret.txt"_qs), In(u"tree/secret.txt"_qs)));
    const TDorvikResponse R = Call("DELETE", u"/directory?path=tree&recursive=1"_qs);
    ASSERT_EQ(R.StatusCode, 200) << qPrintable(R.Text);
    EXPECT_EQ(DataOf(R)["recursive"], true);
    EXPECT_FALSE(TReleasedDirectory::Exists(In(u"tree"_qs)));
    EXPECT_EQ(TReleasedDirectory::Bytes(Dir.InOutside(u"keep/secret.txt"_qs)), QByteArray("secret"));
}
