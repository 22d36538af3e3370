// The descriptor layer on its own: what the kernel refuses at the moment of
// use, whatever the text said, with openat2 and with the segment walk used
// on kernels without it. A bind mount below the root, where the test may
// make one. And the race: a directory swapped for a link while requests
// write through it.

#include "FileFixture.h"

#include "RootDirectory.h"
#include "RootedFiles.h"

#include <QFile>

#include <atomic>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/mount.h>

using namespace FileTests;

namespace {

// Runs each test with openat2 (false) and with the segment walk (true).
class BeneathRoot : public ::testing::TestWithParam<bool> {
protected:
    TReleasedDirectory Dir;

    void SetUp() override {
        ASSERT_TRUE(Dir.Valid());
        Dorvik::WalkAsWithoutOpenAt2(GetParam());
        if (!GetParam() && !Dorvik::KernelHasOpenAt2())
            GTEST_SKIP() << "this kernel has no openat2";
    }
    void TearDown() override { Dorvik::WalkAsWithoutOpenAt2(false); }
    QString In(const QString& ARelative) const { return Dir.InRoot(ARelative); }
};

std::string ModeName(const ::testing::TestParamInfo<bool>& AInfo) {
    return AInfo.param ? "SegmentWalk" : "OpenAt2";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Kernel, BeneathRoot, ::testing::Bool(), ModeName);

TEST_P(BeneathRoot, RefusesLinksAndWaysOutAtTheMomentOfUse) {
    TReleasedDirectory::Put(Dir.InOutside(u"secret.txt"_qs), "secret");
    TReleasedDirectory::Put(In(u"a/inside.txt"_qs), "inside");
    ASSERT_TRUE(TReleasedDirectory::MakeSymlink(Dir.Outside(), In(u"out"_qs)));
    ASSERT_TRUE(TReleasedDirectory::MakeSymlink(u"inside.txt"_qs, In(u"a/alias.txt"_qs)));
    ASSERT_TRUE(TReleasedDirectory::MakeSymlink(u"/proc/self/root"_qs, In(u"proc"_qs)));
    const Dorvik::TRootDirectory Root(Dir.Root());

    for (const QString& Relative : {u"out/secret.txt"_qs, u"a/alias.txt"_qs, u"out"_qs, u"a/../../x"_qs,
                                    u"a/../a/../../x"_qs, u"proc/etc/passwd"_qs}) {
        EXPECT_THROW(Root.Open(In(Relative), O_RDONLY), Dorvik::ELinkRefused) << qPrintable(Relative);
        EXPECT_THROW(Dorvik::ReplaceFileContent(Root, In(Relative + u"/new"_qs), "x"), Dorvik::ELinkRefused)
            << qPrintable(Relative);
    }
    EXPECT_THROW(Dorvik::AppendToFile(Root, In(u"out/secret.txt"_qs), "x", 0), Dorvik::ELinkRefused);
    EXPECT_THROW(Dorvik::CopyFileExclusive(Root, In(u"out/secret.txt"_qs), In(u"copy"_qs), 0),
                 Dorvik::ELinkRefused);
    EXPECT_THROW(Dorvik::CopyFileExclusive(Root, In(u"a/inside.txt"_qs), In(u"out/copy"_qs), 0),
                 Dorvik::ELinkRefused);
    EXPECT_THROW(Dorvik::MakeDirectoryPath(Root, In(u"out/new/deeper"_qs)), Dorvik::ELinkRefused);
    EXPECT_THROW(Dorvik::MoveNoReplace(Root, In(u"a/inside.txt"_qs), In(u"out/moved"_qs)),
                 Dorvik::ELinkRefused);
    EXPECT_THROW(Dorvik::DeleteTree(Root, In(u"out"_qs)), Dorvik::ELinkRefused);
    EXPECT_THROW(Root.Relative(Dir.InOutside(u"secret.txt"_qs)), std::invalid_argument);
    EXPECT_THROW(Root.Relative(Dir.Root() + u"2/x"_qs), std::invalid_argument);

    EXPECT_EQ(TReleasedDirectory::Tree(Dir.Outside()), QStringList{u"secret.txt"_qs});
    EXPECT_EQ(TReleasedDirectory::Bytes(Dir.InOutside(u"secret.txt"_qs)), QByteArray("secret"));
    // What lies below the root is reached as before.
    EXPECT_EQ(Dorvik::ReadFileStart(Root, In(u"a/inside.txt"_qs), 0).Bytes, QByteArray("inside"));
    Dorvik::ReplaceFileContent(Root, In(u"a/inside.txt"_qs), "new");
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"a/inside.txt"_qs)), QByteArray("new"));
}

TEST_P(BeneathRoot, NoOperationReplacesAnExistingEntry) {
    TReleasedDirectory::Put(In(u"a.txt"_qs), "alpha");
    TReleasedDirectory::Put(In(u"b.txt"_qs), "bravo");
    const Dorvik::TRootDirectory Root(Dir.Root());
    EXPECT_THROW(Dorvik::MoveNoReplace(Root, In(u"a.txt"_qs), In(u"b.txt"_qs)), Dorvik::ETargetExists);
    EXPECT_THROW(Dorvik::CopyFileExclusive(Root, In(u"a.txt"_qs), In(u"b.txt"_qs), 0), Dorvik::ETargetExists);
    // A dangling link at the target is not followed to create its target.
    ASSERT_TRUE(TReleasedDirectory::MakeSymlink(Dir.InOutside(u"created"_qs), In(u"dangling"_qs)));
    EXPECT_THROW(Dorvik::CopyFileExclusive(Root, In(u"a.txt"_qs), In(u"dangling"_qs), 0),
                 Dorvik::ETargetExists);
    EXPECT_FALSE(TReleasedDirectory::Exists(Dir.InOutside(u"created"_qs)));
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"a.txt"_qs)), QByteArray("alpha"));
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"b.txt"_qs)), QByteArray("bravo"));
    // A replacing write over a link replaces the link, never its target.
    Dorvik::ReplaceFileContent(Root, In(u"dangling"_qs), "own");
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"dangling"_qs)), QByteArray("own"));
    EXPECT_FALSE(TReleasedDirectory::Exists(Dir.InOutside(u"created"_qs)));
}

TEST_P(BeneathRoot, SwappingADirectoryForALinkNeverLeadsOut) {
    // "swap" is a directory one moment and a link to the outside the next:
    // the two names trade places atomically, over and over.
    ASSERT_TRUE(TReleasedDirectory::MakeDirectory(In(u"swap"_qs)));
    ASSERT_TRUE(TReleasedDirectory::MakeSymlink(Dir.Outside(), In(u"other"_qs)));
    TReleasedDirectory::Put(In(u"seed.txt"_qs), "seed");
    TAgentHost Host(Dir);
    std::atomic<bool> Stop{false};
    std::atomic<int> Swaps{0};
    const QByteArray Swap = QFile::encodeName(In(u"swap"_qs));
    const QByteArray Other = QFile::encodeName(In(u"other"_qs));
    std::thread Swapper([&] {
        while (!Stop.load()) {
            if (renameat2(AT_FDCWD, Swap.constData(), AT_FDCWD, Other.constData(), RENAME_EXCHANGE) == 0)
                ++Swaps;
        }
    });
    int Written = 0, Refused = 0;
    QStringList Unexpected;
    for (int Round = 0; Round < 2000; ++Round) {
        const char* Method = Round % 3 == 0 ? "PUT" : Round % 3 == 1 ? "POST" : "GET";
        const QString Url = QStringLiteral("/file?path=swap/r%1.txt").arg(Round % 3 == 2 ? Round - 1 : Round);
        const TDorvikResponse R = Host.Call(Method, Url, u"round"_qs);
        if (R.StatusCode == 200)
            ++Written;
        else if (R.StatusCode == 403 || R.StatusCode == 404)
            ++Refused;
        else
            Unexpected.append(QString::number(R.StatusCode) + u' ' + R.Text);
        const TDorvikResponse Copy =
            Host.Call("POST", QStringLiteral("/copy?path=seed.txt&to=swap/c%1.txt").arg(Round), QString());
        if (Copy.StatusCode != 200 && Copy.StatusCode != 403 && Copy.StatusCode != 404)
            Unexpected.append(QString::number(Copy.StatusCode) + u' ' + Copy.Text);
    }
    Stop = true;
    Swapper.join();
    EXPECT_TRUE(TReleasedDirectory::Tree(Dir.Outside()).isEmpty())
        << qPrintable(TReleasedDirectory::Tree(Dir.Outside()).join(u' '));
    EXPECT_TRUE(Unexpected.isEmpty()) << qPrintable(Unexpected.join(u'\n'));
    RecordProperty("swaps", Swaps.load());
    RecordProperty("written", Written);
    RecordProperty("refused", Refused);
}

TEST(BindMount, MountPointBelowTheRootIsALink) {
    TReleasedDirectory Dir;
    ASSERT_TRUE(Dir.Valid());
    TReleasedDirectory::Put(Dir.InOutside(u"secret.txt"_qs), "secret");
    ASSERT_TRUE(TReleasedDirectory::MakeDirectory(Dir.InRoot(u"mnt"_qs)));
    const QByteArray Target = QFile::encodeName(Dir.InRoot(u"mnt"_qs));
    if (mount(QFile::encodeName(Dir.Outside()).constData(), Target.constData(), nullptr, MS_BIND, nullptr) !=
        0)
        GTEST_SKIP() << "cannot make a bind mount here: " << strerror(errno);
    struct TUnmount {
        QByteArray Path;
        ~TUnmount() { umount2(Path.constData(), MNT_DETACH); }
    } Unmount{Target};

    TAgentHost Host(Dir);
    const QString Link =
        u"Path goes through a link (a junction or a symbolic link), and links are not followed - they "
        u"could lead anywhere."_qs;
    for (const QString& Url : {u"/file?path=mnt/secret.txt"_qs, u"/directory?path=mnt"_qs}) {
        const TDorvikResponse R = Host.Call("GET", Url, QString());
        EXPECT_EQ(R.StatusCode, 403) << qPrintable(Url);
        EXPECT_EQ(ErrorOf(R), Link);
    }
    EXPECT_EQ(ErrorOf(Host.Call("PUT", u"/file?path=mnt/new.txt"_qs, u"x"_qs)), Link);
    const TJson Entries = DataOf(Host.Call("GET", u"/directory?recursive=1"_qs, QString()))["entries"];
    ASSERT_EQ(Entries.size(), 1u);
    EXPECT_EQ(Entries[0]["directory"], true);
    EXPECT_EQ(Entries[0]["link"], true);
    // At the moment of use the kernel refuses to cross the mount as well.
    const Dorvik::TRootDirectory Root(Dir.Root());
    EXPECT_THROW(Root.Open(Dir.InRoot(u"mnt/secret.txt"_qs), O_RDONLY), Dorvik::ELinkRefused);
    EXPECT_THROW(Dorvik::ReplaceFileContent(Root, Dir.InRoot(u"mnt/new.txt"_qs), "x"), Dorvik::ELinkRefused);
    EXPECT_EQ(TReleasedDirectory::Tree(Dir.Outside()), QStringList{u"secret.txt"_qs});
}

TEST(BindMount, FileMountedBelowTheRootIsALink) {
    TReleasedDirectory Dir;
    ASSERT_TRUE(Dir.Valid());
    TReleasedDirectory::Put(Dir.InOutside(u"secret.txt"_qs), "secret");
    TReleasedDirectory::Put(Dir.InRoot(u"plain.txt"_qs), "plain");
    const QByteArray Target = QFile::encodeName(Dir.InRoot(u"plain.txt"_qs));
    if (mount(QFile::encodeName(Dir.InOutside(u"secret.txt"_qs)).constData(), Target.constData(), nullptr,
              MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot make a bind mount here: " << strerror(errno);
    struct TUnmount {
        QByteArray Path;
        ~TUnmount() { umount2(Path.constData(), MNT_DETACH); }
    } Unmount{Target};

    TAgentHost Host(Dir);
    const TDorvikResponse Read = Host.Call("GET", u"/file?path=plain.txt"_qs, QString());
    EXPECT_EQ(Read.StatusCode, 403);
    EXPECT_FALSE(Read.Text.contains(u"secret"_qs));
    EXPECT_EQ(Host.Call("PUT", u"/file?path=plain.txt"_qs, u"x"_qs).StatusCode, 403);
    const TJson Entries = DataOf(Host.Call("GET", u"/directory"_qs, QString()))["entries"];
    ASSERT_EQ(Entries.size(), 1u);
    EXPECT_EQ(Entries[0]["link"], true);
    EXPECT_FALSE(Entries[0].contains("size"));
    const Dorvik::TRootDirectory Root(Dir.Root());
    EXPECT_THROW(Root.Open(Dir.InRoot(u"plain.txt"_qs), O_RDONLY), Dorvik::ELinkRefused);
    EXPECT_EQ(TReleasedDirectory::Bytes(Dir.InOutside(u"secret.txt"_qs)), QByteArray("secret"));
}
