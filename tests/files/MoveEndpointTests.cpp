// POST /rename and POST /copy: never onto an existing name, never out of the
// released directory, limits and the refusals of each step.

#include "FileFixture.h"

using namespace FileTests;

namespace {

// Two top-level files and one file in dir. ExpectUntouched checks both contents and the whole
// listing, where dir and dir/inner.txt are separate entries.
class MoveEndpoint : public TFileAgentTest {
protected:
    void SetUp() override {
        TFileAgentTest::SetUp();
        TReleasedDirectory::Put(In(u"a.txt"_qs), "alpha");
        TReleasedDirectory::Put(In(u"b.txt"_qs), "bravo");
        TReleasedDirectory::Put(In(u"dir/inner.txt"_qs), "inner");
    }
    void ExpectUntouched() {
        EXPECT_EQ(TReleasedDirectory::Bytes(In(u"a.txt"_qs)), QByteArray("alpha"));
        EXPECT_EQ(TReleasedDirectory::Bytes(In(u"b.txt"_qs)), QByteArray("bravo"));
        EXPECT_EQ(TReleasedDirectory::Tree(Dir.Root()),
                  (QStringList{u"a.txt"_qs, u"b.txt"_qs, u"dir"_qs, u"dir/inner.txt"_qs}));
    }
};

} // namespace

// Both endpoints refuse an existing target with 409 and change nothing. Copying a file onto itself
// and renaming onto an existing directory get the same refusal, so a directory target is not taken
// as a folder to move into.
TEST_F(MoveEndpoint, NeverOntoAnExistingName) {
    for (const char* Endpoint : {"/rename", "/copy"}) {
        const TDorvikResponse R = Call("POST", QString::fromLatin1(Endpoint) + u"?path=a.txt&to=b.txt"_qs);
        EXPECT_EQ(R.StatusCode, 409) << Endpoint;
        EXPECT_EQ(ErrorOf(R), u"Target b.txt already exists"_qs) << Endpoint;
        ExpectUntouched();
    }
    const TDorvikResponse OntoItself = Call("POST", u"/copy?path=a.txt&to=a.txt"_qs);
    EXPECT_EQ(OntoItself.StatusCode, 409);
    EXPECT_EQ(ErrorOf(OntoItself), u"Target a.txt already exists"_qs);
    const TDorvikResponse DirectoryTarget = Call("POST", u"/rename?path=a.txt&to=dir"_qs);
    EXPECT_EQ(ErrorOf(DirectoryTarget), u"Target dir already exists"_qs);
    ExpectUntouched();
}

TEST_F(MoveEndpoint, RenameAndMove) {
    // Renaming a.txt to A.TXT succeeds, so the existence check does not treat the case-changed
    // name as the source. The reply gives both paths as In builds them.
    const TDorvikResponse R = Call("POST", u"/rename?path=a.txt&to=A.TXT"_qs);
    ASSERT_EQ(R.StatusCode, 200) << qPrintable(R.Text);
    EXPECT_EQ(R.Text,
              QStringLiteral("{\"ok\":true,\"data\":{\"from\":\"%1\",\"to\":\"%2\",\"directory\":false}}")
                  .arg(In(u"a.txt"_qs), In(u"A.TXT"_qs)));
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"A.TXT"_qs)), QByteArray("alpha"));
    EXPECT_FALSE(TReleasedDirectory::Exists(In(u"a.txt"_qs)));

    // A trailing slash on the target is accepted for a directory. Its contents move with it, and
    // the reply marks it as a directory.
    const TDorvikResponse Moved = Call("POST", u"/rename?path=dir&to=moved/"_qs);
    ASSERT_EQ(Moved.StatusCode, 200) << qPrintable(Moved.Text);
    EXPECT_EQ(DataOf(Moved)["directory"], true);
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"moved/inner.txt"_qs)), QByteArray("inner"));
}

TEST_F(MoveEndpoint, Refusals) {
    struct TCase {
        QString Url;
        int Status;
        QString Error;
    };
    // The order of checks shows in the expected codes. "./a.txt" names the source itself and gets
    // 400 rather than 409. An empty source is refused as moving into itself. A missing target
    // directory is named as given, with a backslash taken as a separator, so "no%5Cx" names "no".
    // ".." in the target gets the target wording, and in the source the general one.
    const TCase Cases[] = {
        {u"/rename?path=a.txt&to=./a.txt"_qs, 400, u"Source and target are the same."_qs},
        {u"/rename?path=dir&to=dir/sub"_qs, 400, u"A directory cannot be moved into itself."_qs},
        {u"/rename?path=&to=x"_qs, 400, u"A directory cannot be moved into itself."_qs},
        {u"/rename?path=nothere&to=x"_qs, 404, u"No such source: nothere"_qs},
        {u"/rename?path=a.txt&to=no/such/x"_qs, 404, u"No such target directory: no/such"_qs},
        {u"/rename?path=a.txt&to=../x"_qs, 403, u"The target lies outside the released directory."_qs},
        {u"/rename?path=../a.txt&to=x"_qs, 403, u"Path lies outside the released directory."_qs},
        {u"/copy?path=a.txt&to=..%5Cx"_qs, 403, u"The target lies outside the released directory."_qs},
        {u"/copy?path=dir&to=x"_qs, 409, u"Path dir is a directory - only files are copied"_qs},
        {u"/copy?path=nothere&to=x"_qs, 404, u"No such source: nothere"_qs},
        {u"/copy?path=a.txt&to=no%5Cx"_qs, 404, u"No such target directory: no"_qs},
    };
    for (const TCase& Case : Cases) {
        const TDorvikResponse R = Call("POST", Case.Url);
        EXPECT_EQ(R.StatusCode, Case.Status) << qPrintable(Case.Url);
        EXPECT_EQ(ErrorOf(R), Case.Error) << qPrintable(Case.Url);
    }
    // Checked once after all cases, since none of the refusals may change anything.
    ExpectUntouched();
}

// The copy reply carries the new file's size, 5 for "alpha". With the limit lowered to 4, the
// 5-byte b.txt is refused with 413 and no c.txt is left behind.
TEST_F(MoveEndpoint, CopyMakesANewFileWithinTheLimit) {
    const TDorvikResponse R = Call("POST", u"/copy?path=a.txt&to=dir/copy.txt"_qs);
    ASSERT_EQ(R.StatusCode, 200) << qPrintable(R.Text);
    EXPECT_EQ(R.Text, QStringLiteral("{\"ok\":true,\"data\":{\"from\":\"%1\",\"to\":\"%2\",\"size\":5}}")
                          .arg(In(u"a.txt"_qs), In(u"dir/copy.txt"_qs)));
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"dir/copy.txt"_qs)), QByteArray("alpha"));

    Agent.SetMaxFileBytes(4);
    const TDorvikResponse TooLarge = Call("POST", u"/copy?path=b.txt&to=c.txt"_qs);
    EXPECT_EQ(TooLarge.StatusCode, 413);
    EXPECT_EQ(ErrorOf(TooLarge), u"The file is 5 bytes, the limit is 4."_qs);
    EXPECT_FALSE(TReleasedDirectory::Exists(In(u"c.txt"_qs)));
}
