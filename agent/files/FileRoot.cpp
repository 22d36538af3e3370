/*
 * Turns the configured FileRoot and client-relative paths into full, normalized paths and decides
 * whether they are acceptable. MakeFull normalizes the text, and Representable checks it against
 * the kernel's limits. ResolveInRoot applies the textual rules, and PathGoesThroughLink tests each
 * segment below the root with IsLink. ResolveFilePath chains these with the FileRoot checks and
 * turns each refusal into an answer for the client.
 */
#include "FileRoot.h"

#include "RootDirectory.h"
#include "RootedFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <limits.h>

namespace Dorvik {

namespace {

// The longest path and the longest name the kernel takes, in bytes.
constexpr qsizetype MaxPathBytes = PATH_MAX - 1;
constexpr qsizetype MaxNameBytes = NAME_MAX;

// Text the file system can take as it stands: no NUL (it would cut the
// name short), no lone surrogate (it has no UTF-8 form), within the
// kernel's lengths.
bool Representable(const QString& APath) {
    if (APath.contains(QChar(u'\0')) || !QStringView(APath).isValidUtf16())
        return false;
    // Lengths are counted in the bytes from QFile::encodeName rather than in characters, because
    // the kernel limits are in bytes.
    const QByteArray Bytes = QFile::encodeName(APath);
    if (Bytes.size() > MaxPathBytes)
        return false;
    for (const QByteArray& Segment : Bytes.split('/'))
        if (Segment.size() > MaxNameBytes)
            return false;
    return true;
}

// APath made absolute with "." and ".." resolved, without a trailing "/";
// false where the file system could not take it.
bool MakeFull(const QString& APath, QString& AFull) {
    AFull.clear();
    // Empty input is refused rather than read as the current directory.
    if (APath.isEmpty() || !Representable(APath))
        return false;
    // Relative input resolves against the process's current directory. cleanPath folds "." and
    // ".." in the text only, without asking the file system: "/app/files/a/../b" becomes
    // "/app/files/b".
    QString Full =
        QDir::cleanPath(QDir::isAbsolutePath(APath) ? APath : QDir::current().absoluteFilePath(APath));
    // Keeps "/" itself, the one full path that ends in a slash.
    while (Full.size() > 1 && Full.endsWith(u'/'))
        Full.chop(1);
    // Checked again after cleaning, because prefixing the current directory can push a relative
    // path past MaxPathBytes.
    if (!Representable(Full))
        return false;
    AFull = Full;
    return true;
}

// What a path below AFullRoot begins with.
QString BelowPrefix(const QString& AFullRoot) {
    // Avoids "//" when the root is "/".
    return AFullRoot.endsWith(u'/') ? AFullRoot : AFullRoot + u'/';
}

bool IsBelow(const QString& AFullRoot, const QString& AFull) {
    const QString Prefix = BelowPrefix(AFullRoot);
    // The path must be strictly longer, so the root is not below itself; PathIsWithin adds the
    // equality case.
    return AFull.size() > Prefix.size() && AFull.startsWith(Prefix);
}

} // namespace

QString ApplicationDirectory() {
    QString Directory = QCoreApplication::applicationDirPath();
    while (Directory.size() > 1 && Directory.endsWith(u'/'))
        Directory.chop(1);
    return Directory;
}

QString FullFileRoot(const QString& ARoot) {
    QString Full;
    // The result of MakeFull is ignored: on failure Full has been cleared, so the caller gets an
    // empty string.
    MakeFull(TrimText(ARoot), Full);
    return Full;
}

bool PathIsWithin(const QString& AOuter, const QString& AInner) {
    QString Outer, Inner;
    if (!MakeFull(TrimText(AOuter), Outer) || !MakeFull(TrimText(AInner), Inner))
        return false;
    return Inner == Outer || IsBelow(Outer, Inner);
}

bool IsReservedDeviceName(const QString& ASegment) {
    // Built once: 6 names plus, for COM and LPT each, the digits 1 to 9 and three superscripts, 30
    // in all.
    static const QStringList Reserved = [] {
        QStringList Names = {QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                             QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
        for (const QString& Family : {QStringLiteral("COM"), QStringLiteral("LPT")}) {
            for (char16_t Digit = u'1'; Digit <= u'9'; ++Digit)
                Names.append(Family + QChar(Digit));
            for (char16_t Superscript : {u'\u00B9', u'\u00B2', u'\u00B3'})
                Names.append(Family + QChar(Superscript));
        }
        return Names;
    }();
    // Only the part before the first dot counts, trimmed again, so "con .txt" and "Lpt1.log.bak"
    // both match.
    QString Stem = TrimText(ASegment);
    const qsizetype Dot = Stem.indexOf(u'.');
    if (Dot >= 0)
        Stem = TrimText(Stem.left(Dot));
    for (const QString& Name : Reserved)
        if (SameText(Stem, Name))
            return true;
    return false;
}

bool ResolveInRoot(const QString& ARoot, const QString& ARelative, QString& AFull) {
    AFull.clear();
    QString FullRoot;
    if (!MakeFull(TrimText(ARoot), FullRoot))
        return false;
    QString Rest = TrimText(ARelative);
    // Backslashes become slashes first, so every later test sees only "/" as the separator.
    Rest.replace(u'\\', u'/');
    // A colon covers drive letters and stream names, and a leading "//" covers the network form,
    // "\\" included after the replacement. Both are refused outright.
    if (Rest.contains(u':') || Rest.startsWith(QStringLiteral("//")))
        return false;
    if (Rest.contains(u'*') || Rest.contains(u'?'))
        return false;
    if (Rest.contains(QChar(u'\0')) || !QStringView(Rest).isValidUtf16())
        return false;
    // Leading slashes are dropped, so "/etc" means "etc" below the root rather than an absolute
    // path.
    qsizetype Lead = 0;
    while (Lead < Rest.size() && Rest[Lead] == u'/')
        ++Lead;
    Rest.remove(0, Lead);
    if (Rest.endsWith(u'/'))
        Rest.chop(1);
    // Trailing "." segments are peeled one at a time, so "a/./." becomes "a" and "." becomes
    // empty. An empty path means the root, which the strict IsBelow test further down would
    // otherwise refuse.
    while (Rest == QStringLiteral(".") || Rest.endsWith(QStringLiteral("/."))) {
        Rest.chop(1);
        if (Rest.endsWith(u'/'))
            Rest.chop(1);
    }
    // Every segment is tested, so a device name anywhere in the path is refused. An empty Rest
    // yields one empty segment, which matches no name.
    for (const QString& Segment : Rest.split(u'/'))
        if (IsReservedDeviceName(Segment))
            return false;
    if (Rest.isEmpty()) {
        AFull = FullRoot;
        return true;
    }
    QString Full;
    // The joined text is cleaned again and must still lie strictly below the root. This rejects
    // ".." escapes such as "a/../../x", and also a path that cleans to the root itself, such as
    // "a/..".
    if (!MakeFull(BelowPrefix(FullRoot) + Rest, Full) || !IsBelow(FullRoot, Full))
        return false;
    AFull = Full;
    return true;
}

bool IsLink(const QString& APath) {
    QString Path = APath;
    while (Path.size() > 1 && Path.endsWith(u'/'))
        Path.chop(1);
    const qsizetype Slash = Path.lastIndexOf(u'/');
    // A path without a slash, or "/" itself, has no parent entry to examine and counts as not a
    // link.
    if (Slash < 0 || Slash == Path.size() - 1)
        return false;
    const QByteArray Parent = QFile::encodeName(Slash == 0 ? QStringLiteral("/") : Path.left(Slash));
    // The last segment is examined through a descriptor of its parent, so that entry is looked at
    // itself rather than followed.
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
    QString FullRoot;
    if (!MakeFull(TrimText(ARoot), FullRoot) || !IsBelow(FullRoot, AFull))
        return false;
    // Starts from the root without a trailing slash, so each appended "/segment" builds the next
    // prefix; for root "/" it starts empty. With root /app/files and path /app/files/a/b, it tests
    // /app/files/a and then /app/files/a/b, and never the root.
    QString Current = FullRoot == QStringLiteral("/") ? QString() : FullRoot;
    for (const QString& Segment : AFull.mid(BelowPrefix(FullRoot).size()).split(u'/', Qt::SkipEmptyParts)) {
        Current += u'/' + Segment;
        if (IsLink(Current))
            return true;
    }
    return false;
}

QString DirectoryPartAsSent(const QString& APathAsSent) {
    QString Path = TrimText(APathAsSent);
    Path.replace(u'\\', u'/');
    const qsizetype Slash = Path.lastIndexOf(u'/');
    return Slash < 0 ? QString() : Path.left(Slash);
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
    // The root is checked against the program directory on every request, so a FileRoot outside it
    // is never used, however harmless the client path is.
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
    // Runs only after the textual check succeeds; PathGoesThroughLink answers false for anything
    // not strictly below the root, including the root itself.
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
        // Opens the root itself and reports a failure as message text rather than as a response.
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
