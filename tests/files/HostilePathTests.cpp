// Hostile paths against every file endpoint: each refused with its answer,
// and nothing outside the released directory read, written or removed.
// Then the access levels of the file area.

#include "FileFixture.h"

using namespace FileTests;

namespace {

// Every way a path reaches the file area: method, endpoint, and the query
// that carries the hostile path (%1).
struct TRoad {
    // Passed to Call as it stands. Query holds exactly one %1, which QString::arg fills with the
    // encoded path under test.
    const char* Method;
    const char16_t* Query;
};
// The last two roads carry the hostile path as the target (to=), which RefusedOnEveryRoad detects
// so that it expects the target wording. The other side of rename and copy is a fixed harmless
// name.
const TRoad Roads[] = {
    {"GET", u"/file?path=%1"},
    {"GET", u"/file?raw=1&path=%1"},
    {"PUT", u"/file?path=%1"},
    {"POST", u"/file?path=%1"},
    {"DELETE", u"/file?path=%1"},
    {"GET", u"/directory?recursive=1&path=%1"},
    {"POST", u"/directory?path=%1"},
    {"DELETE", u"/directory?recursive=1&path=%1"},
    {"POST", u"/rename?path=%1&to=fresh"},
    {"POST", u"/copy?path=%1&to=fresh"},
    {"POST", u"/rename?path=inside.txt&to=%1"},
    {"POST", u"/copy?path=inside.txt&to=%1"},
};

// Cases are told apart by the address of these objects, not by their text, so a case must refer to
// them directly and not to an equal string.
const QString Outside = u"Path lies outside the released directory."_qs;
const QString TargetOutside = u"The target lies outside the released directory."_qs;
const QString ThroughLink =
    u"Path goes through a link (a junction or a symbolic link), and links are not followed - "
    u"they could lead anywhere."_qs;

// Two files lie outside the root, and two symbolic links inside point out of it: outdir to the
// outside directory, outfile to the outside passwd.
class HostilePath : public TFileAgentTest {
protected:
    QStringList RootBefore;
    QStringList OutsideBefore;

    void SetUp() override {
        TFileAgentTest::SetUp();
        TReleasedDirectory::Put(Dir.InOutside(u"x"_qs), "outside");
        TReleasedDirectory::Put(Dir.InOutside(u"passwd"_qs), "outside");
        TReleasedDirectory::Put(In(u"inside.txt"_qs), "inside");
        ASSERT_TRUE(TReleasedDirectory::MakeSymlink(Dir.Outside(), In(u"outdir"_qs)));
        ASSERT_TRUE(TReleasedDirectory::MakeSymlink(Dir.InOutside(u"passwd"_qs), In(u"outfile"_qs)));
        // Taken after the links exist, so removing a link through a hostile request also shows as
        // a change.
        RootBefore = TReleasedDirectory::Tree(Dir.Root());
        OutsideBefore = TReleasedDirectory::Tree(Dir.Outside());
    }

    // Contents are compared as well, since a listing would not show a file overwritten in place.
    void ExpectNothingTouched(const QString& ACase) {
        EXPECT_EQ(TReleasedDirectory::Tree(Dir.Root()), RootBefore) << qPrintable(ACase);
        EXPECT_EQ(TReleasedDirectory::Tree(Dir.Outside()), OutsideBefore) << qPrintable(ACase);
        EXPECT_EQ(TReleasedDirectory::Bytes(Dir.InOutside(u"x"_qs)), QByteArray("outside"));
        EXPECT_EQ(TReleasedDirectory::Bytes(Dir.InOutside(u"passwd"_qs)), QByteArray("outside"));
        EXPECT_EQ(TReleasedDirectory::Bytes(In(u"inside.txt"_qs)), QByteArray("inside"));
    }
};

} // namespace

TEST_F(HostilePath, RefusedOnEveryRoad) {
    struct TCase {
        // Inserted into the URL unescaped, so %2e, %5C, %00 and %C2%B9 reach the server still
        // encoded, and the server's own decoding is what gets tested.
        QString Encoded; // as it stands in the query string
        // The loop compares this reference's address with Outside to decide whether a target road
        // expects TargetOutside instead.
        const QString& Error;
    };
    const TCase Cases[] = {
        {u".."_qs, Outside},
        {u"a/../../x"_qs, Outside},
        {u"%2e%2e/x"_qs, Outside},
        {u"%2E%2E%2Fx"_qs, Outside},
        {u"..%5Cx"_qs, Outside},
        {u"//server/share"_qs, Outside},
        {u"%5C%5Cserver%5Cshare"_qs, Outside},
        {u"C:x"_qs, Outside},
        {u"C:%5Cx"_qs, Outside},
        {u"a:b"_qs, Outside},
        {u"*.txt"_qs, Outside},
        {u"a%3F.txt"_qs, Outside},
        {u"CON"_qs, Outside},
        {u"lpt1.txt"_qs, Outside},
        {u"COM%C2%B9"_qs, Outside},
        {u"a%00b"_qs, Outside},
        {u"inside.txt%00.png"_qs, Outside},
        {QString(5000, u'n'), Outside},
        {u"outdir"_qs, ThroughLink},
        {u"outdir/x"_qs, ThroughLink},
        {u"outdir/.."_qs, Outside},
        {u"outfile"_qs, ThroughLink},
    };
    // 22 cases on 12 roads make 264 requests. The untouched check runs once per case, so a change
    // is pinned to the case but not to the road that made it.
    for (const TCase& Case : Cases) {
        for (const TRoad& Road : Roads) {
            const QString Url = QString::fromUtf16(Road.Query).arg(Case.Encoded);
            const TDorvikResponse R = Call(Road.Method, Url, u"written"_qs);
            // Example: case ".." on "/copy?path=inside.txt&to=%1" gives AsTarget true and Error
            // Outside, so TargetOutside is expected. On "/copy?path=%1&to=fresh" it stays Outside,
            // and the link cases keep ThroughLink on every road.
            const bool AsTarget = QStringView(Road.Query).contains(u"to=%1");
            const QString Expected = AsTarget && &Case.Error == &Outside ? TargetOutside : Case.Error;
            // The URL is cut to 80 characters because one case is 5000 characters long.
            EXPECT_EQ(R.StatusCode, 403) << Road.Method << ' ' << qPrintable(Url.left(80));
            EXPECT_EQ(ErrorOf(R), Expected) << Road.Method << ' ' << qPrintable(Url.left(80));
        }
        ExpectNothingTouched(Case.Encoded.left(80));
    }
}

// A leading slash does not reach the system root: /etc/passwd is looked up below the released
// directory. So the read gets 404, the write names a missing /etc, and %2Finside.txt reads the
// released inside.txt.
TEST_F(HostilePath, AbsolutePathsAreTakenBelowTheRoot) {
    const TDorvikResponse Read = Call("GET", u"/file?path=/etc/passwd"_qs);
    EXPECT_EQ(Read.StatusCode, 404);
    EXPECT_EQ(ErrorOf(Read), u"No such file: /etc/passwd"_qs);
    const TDorvikResponse Write = Call("PUT", u"/file?path=/etc/passwd"_qs, u"x"_qs);
    EXPECT_EQ(ErrorOf(Write), u"No such target directory: /etc"_qs);
    const TDorvikResponse Inside = Call("GET", u"/file?path=%2Finside.txt"_qs);
    EXPECT_EQ(TextOf(DataOf(Inside)["content"]), u"inside"_qs);
    ExpectNothingTouched(u"/etc/passwd"_qs);
}

// A root outside the program directory fails every road with 500 and names that root. A root of
// only spaces counts as empty and gives 404.
TEST_F(HostilePath, RootOutsideTheProgramDirectoryIsNotUsed) {
    Agent.SetFileRoot(Dir.Outside());
    for (const TRoad& Road : Roads) {
        const TDorvikResponse R = Call(Road.Method, QString::fromUtf16(Road.Query).arg(u"x"_qs), u"w"_qs);
        EXPECT_EQ(R.StatusCode, 500);
        EXPECT_EQ(ErrorOf(R),
                  "FileRoot lies outside the program directory and is not used: " + Dir.Outside());
    }
    Agent.SetFileRoot(u"  "_qs);
    for (const TRoad& Road : Roads) {
        const TDorvikResponse R = Call(Road.Method, QString::fromUtf16(Road.Query).arg(u"x"_qs), u"w"_qs);
        EXPECT_EQ(R.StatusCode, 404);
        EXPECT_EQ(ErrorOf(R), u"File access is switched off - FileRoot is empty."_qs);
    }
    ExpectNothingTouched(u"root elsewhere"_qs);
}

// Each road gets 403 naming only the endpoint before '?'. For example, the raw read gives "Closed:
// /file is not released in this installation."
TEST_F(HostilePath, AccessLevelsOfTheFileArea) {
    Agent.SetFileAccess(acDenied);
    for (const TRoad& Road : Roads) {
        const QString Url = QString::fromUtf16(Road.Query).arg(u"inside.txt"_qs);
        const TDorvikResponse R = Call(Road.Method, Url, u"w"_qs);
        EXPECT_EQ(R.StatusCode, 403) << qPrintable(Url);
        EXPECT_EQ(ErrorOf(R), u"Closed: "_qs + Url.left(Url.indexOf(u'?')) +
                                  u" is not released in this installation."_qs);
    }
    // GET roads only need to avoid 405. Every other method gets 405 naming method and endpoint,
    // e.g. "Information only: DELETE /directory would change something."
    Agent.SetFileAccess(acReadOnly);
    for (const TRoad& Road : Roads) {
        const QString Url = QString::fromUtf16(Road.Query).arg(u"inside.txt"_qs);
        const TDorvikResponse R = Call(Road.Method, Url, u"w"_qs);
        if (QByteArray(Road.Method) == "GET") {
            EXPECT_NE(R.StatusCode, 405) << qPrintable(Url);
            continue;
        }
        EXPECT_EQ(R.StatusCode, 405) << Road.Method << ' ' << qPrintable(Url);
        EXPECT_EQ(ErrorOf(R), QStringLiteral("Information only: %1 %2 would change something.")
                                  .arg(QString::fromLatin1(Road.Method), Url.left(Url.indexOf(u'?'))));
    }
    EXPECT_EQ(TextOf(DataOf(Call("GET", u"/file?path=inside.txt"_qs))["content"]), u"inside"_qs);
    // The agent's own read-only switch does the same.
    Agent.SetFileAccess(acFull);
    Agent.SetReadOnly(true);
    EXPECT_EQ(Call("PUT", u"/file?path=inside.txt"_qs, u"w"_qs).StatusCode, 405);
    ExpectNothingTouched(u"access"_qs);
}
