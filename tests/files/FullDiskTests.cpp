// A released directory on a file system that fills up: the write fails with
// the system's reason, a replaced file keeps its old content, an appended
// one its old length, and nothing temporary stays behind.

#include "FileFixture.h"

#include <QFile>
#include <QImage>
#include <QLabel>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

using namespace FileTests;

namespace {

constexpr const char* NoSpace = "No space left on device";

// The released directory itself becomes a 1 MB tmpfs (mounting needs root
// or the right capability; the test is skipped without it).
class FullDisk : public TFileAgentTest {
protected:
    bool Mounted = false;

    void SetUp() override {
        TFileAgentTest::SetUp();
        const QByteArray Root = QFile::encodeName(Dir.Root());
        if (::mount("tmpfs", Root.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0700") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
        Mounted = true;
        TReleasedDirectory::Put(In(u"keep.txt"_qs), QByteArray(10000, 'k'));
        TReleasedDirectory::Put(In(u"log.txt"_qs), QByteArray(10000, 'l'));
        // What is left afterwards is far less than the writes below.
        TReleasedDirectory::Put(In(u"filler"_qs), QByteArray(900 * 1024, 'f'));
    }

    void TearDown() override {
        if (Mounted)
            ::umount2(QFile::encodeName(Dir.Root()).constData(), MNT_DETACH);
    }

    void ExpectNoSpaceAndNothingLeftBehind(const TDorvikResponse& R) {
        EXPECT_EQ(R.StatusCode, 500) << qPrintable(R.Text);
        EXPECT_TRUE(ErrorOf(R).contains(QLatin1String(NoSpace))) << qPrintable(R.Text);
        EXPECT_EQ(TReleasedDirectory::Tree(Dir.Root()),
                  (QStringList{u"filler"_qs, u"keep.txt"_qs, u"log.txt"_qs}));
    }
};

const QString Large(300 * 1024, u'n');

} // namespace

TEST_F(FullDisk, ReplacingKeepsTheOldContentWhole) {
    ExpectNoSpaceAndNothingLeftBehind(Call("PUT", u"/file?path=keep.txt"_qs, Large));
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"keep.txt"_qs)), QByteArray(10000, 'k'));
}

TEST_F(FullDisk, AppendingKeepsTheOldLength) {
    ExpectNoSpaceAndNothingLeftBehind(Call("POST", u"/file?path=log.txt"_qs, Large));
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"log.txt"_qs)), QByteArray(10000, 'l'));
}

TEST_F(FullDisk, AScreenshotThatDoesNotFitLeavesNoFile) {
    // Noise does not compress: its picture is larger than the space left.
    QImage Noise(400, 300, QImage::Format_RGB32);
    for (int Y = 0; Y < Noise.height(); ++Y)
        for (int X = 0; X < Noise.width(); ++X)
            Noise.setPixel(X, Y, qRgb((X * 7919 + Y * 104729) % 251, (X * Y * 31) % 241, (X ^ Y) * 13 % 239));
    QLabel Form;
    Form.setObjectName(u"frmNoise"_qs);
    Form.setPixmap(QPixmap::fromImage(Noise));
    Form.show();
    ExpectNoSpaceAndNothingLeftBehind(Call("POST", u"/screenshot?name=frmNoise&path=shot.png"_qs));
}

TEST_F(FullDisk, WritingWorksAgainOnceThereIsRoom) {
    ASSERT_EQ(Call("PUT", u"/file?path=keep.txt"_qs, Large).StatusCode, 500);
    ASSERT_TRUE(QFile::remove(In(u"filler"_qs)));
    const TDorvikResponse Again = Call("PUT", u"/file?path=keep.txt"_qs, Large);
    EXPECT_EQ(Again.StatusCode, 200) << qPrintable(Again.Text);
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"keep.txt"_qs)).size(), Large.size());
}
