/*
 * Helpers for the file tests: a released directory made as a temporary directory below the
 * program's directory, a second temporary directory outside it, and a context that points the
 * agent's file root at the first. Tests set up and inspect files with direct file calls rather
 * than through the agent. Both directories are QTemporaryDir members, so they are removed together
 * with the object.
 */
#include "FileFixture.h"

#include "FileRoot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

namespace FileTests {

// QTemporaryDir replaces the XXXXXX tail with a unique suffix. The root is placed below
// ApplicationDirectory because a FileRoot outside the program directory is answered with 500.
TReleasedDirectory::TReleasedDirectory()
    : FRoot(Dorvik::ApplicationDirectory() + QStringLiteral("/released-XXXXXX")),
      FOutside(QDir::tempPath() + QStringLiteral("/outside-XXXXXX")) {}

TDorvikContext TReleasedDirectory::Context(int AMaxFileBytes) const {
    TDorvikContext C;
    C.FileRoot = Root();
    C.MaxFileBytes = AMaxFileBytes;
    C.MaxItems = 5000;
    return C;
}

void TReleasedDirectory::Put(const QString& APath, const QByteArray& ABytes) {
    // Missing parents are made first. A failed write stops the whole test program through qFatal,
    // rather than failing one expectation.
    QDir().mkpath(QFileInfo(APath).path());
    QFile F(APath);
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) || F.write(ABytes) != ABytes.size())
        qFatal("cannot write %s", qPrintable(APath));
}

QByteArray TReleasedDirectory::Bytes(const QString& APath) {
    QFile F(APath);
    // A file that cannot be opened reads as empty, so it looks the same as an empty file.
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

bool TReleasedDirectory::Exists(const QString& APath) {
    struct stat S {};
    // lstat does not follow links, so a link counts as existing even when its target does not.
    return lstat(QFile::encodeName(APath).constData(), &S) == 0;
}

bool TReleasedDirectory::MakeDirectory(const QString& APath) {
    return QDir().mkpath(APath);
}

bool TReleasedDirectory::MakeSymlink(const QString& ATarget, const QString& ALink) {
    // The target is stored exactly as given, so a relative target resolves against the link's own
    // directory.
    return symlink(QFile::encodeName(ATarget).constData(), QFile::encodeName(ALink).constData()) == 0;
}

QStringList TReleasedDirectory::Tree(const QString& ADirectory) {
    QStringList Entries;
    // Hidden and System entries are included so nothing is left out. Without FollowSymlinks,
    // linked directories are not descended into.
    QDirIterator It(ADirectory, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (It.hasNext())
        Entries.append(QDir(ADirectory).relativeFilePath(It.next()));
    Entries.sort();
    return Entries;
}

QString ErrorOf(const TDorvikResponse& R) {
    // Text that is not JSON, or has no "error" member, gives an empty string.
    return QJsonDocument::fromJson(R.Text.toUtf8()).object().value(QStringLiteral("error")).toString();
}

} // namespace FileTests
