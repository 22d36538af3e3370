#include "FileRoot.h"

#include "RootDirectory.h"
#include "RootedFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>

namespace Dorvik {

QString ApplicationDirectory() {
    QString Directory = QCoreApplication::applicationDirPath();
    while (Directory.size() > 1 && Directory.endsWith(u'/'))
        Directory.chop(1);
    return Directory;
}

bool IsLink(const QString& APath) {
    QString Path = APath;
    while (Path.size() > 1 && Path.endsWith(u'/'))
        Path.chop(1);
    const qsizetype Slash = Path.lastIndexOf(u'/');
    if (Slash < 0 || Slash == Path.size() - 1)
        return false;
    const QByteArray Parent = QFile::encodeName(Slash == 0 ? QStringLiteral("/") : Path.left(Slash));
    const TFd ParentFd(open(Parent.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!ParentFd.Valid())
        return false; // nothing there, so no link either
    try {
        return EntryInfoAt(ParentFd.Get(), QFile::encodeName(Path.mid(Slash + 1))).Link();
    } catch (const EFileSystemError&) {
        return true; // an entry that cannot be examined is not passed
    }
}

bool PathGoesThroughLink(const QString& ARoot, const QString& AFull) {
    const QString FullRoot = FullFileRoot(ARoot);
    if (FullRoot.isEmpty() || AFull == FullRoot || !PathIsWithin(FullRoot, AFull))
        return false;
    QString Current = FullRoot == QStringLiteral("/") ? QString() : FullRoot;
    for (const QString& Segment : AFull.mid(FullRoot.size()).split(u'/', Qt::SkipEmptyParts)) {
        Current += u'/' + Segment;
        if (IsLink(Current))
            return true;
    }
    return false;
}

QString FileAccessOffMessage() {
    return QStringLiteral("File access is switched off - FileRoot is empty.");
}

QString OutsideRootMessage() {
    return QStringLiteral("Path lies outside the released directory.");
}

QString LinkRefusedMessage() {
    return QStringLiteral("Path goes through a link (a junction or a symbolic link), and links are not "
                          "followed - they could lead anywhere.");
}

bool ResolveFilePath(const TDorvikContext& C, const QString& ARelative, QString& AFull,
                     TDorvikResponse& AError) {
    AFull.clear();
    if (TrimText(C.FileRoot).isEmpty()) {
        AError = ErrorResponse(FileAccessOffMessage(), 404);
        return false;
    }
    if (!PathIsWithin(ApplicationDirectory(), C.FileRoot)) {
        AError = ErrorResponse(
            QStringLiteral("FileRoot lies outside the program directory and is not used: ") + C.FileRoot,
            500);
        return false;
    }
    QString Full;
    if (!ResolveInRoot(C.FileRoot, ARelative, Full)) {
        AError = ErrorResponse(OutsideRootMessage(), 403);
        return false;
    }
    if (PathGoesThroughLink(C.FileRoot, Full)) {
        AError = ErrorResponse(LinkRefusedMessage(), 403);
        return false;
    }
    AFull = Full;
    return true;
}

bool ResolveFileParam(const TDorvikContext& C, const TDorvikParams& AParams, const QString& AName,
                      QString& AFull, TDorvikResponse& AError) {
    return ResolveFilePath(C, AParams.Value(AName), AFull, AError);
}

bool WriteFileBelowRoot(const TDorvikContext& C, const QString& AFull, const QByteArray& ABytes,
                        QString& AError) {
    AError.clear();
    try {
        const TRootDirectory Root(FullFileRoot(C.FileRoot));
        ReplaceFileContent(Root, AFull, ABytes);
        return true;
    } catch (const ELinkRefused&) {
        AError = LinkRefusedMessage();
    } catch (const std::exception& E) {
        AError = QString::fromUtf8(E.what());
    }
    return false;
}

} // namespace Dorvik
