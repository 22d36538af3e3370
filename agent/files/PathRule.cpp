// The textual rule of the released directory: pure functions of their
// arguments (and of the working directory for a relative root).

#include "FileRoot.h"

#include <QDir>
#include <QFile>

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
    if (APath.isEmpty() || !Representable(APath))
        return false;
    QString Full =
        QDir::cleanPath(QDir::isAbsolutePath(APath) ? APath : QDir::current().absoluteFilePath(APath));
    // Qt keeps a ".." that climbs above "/"; the file system stays at "/".
    while (Full == u"/.." || Full.startsWith(u"/../"))
        Full.remove(0, 3);
    if (Full.isEmpty())
        Full = QStringLiteral("/");
    while (Full.size() > 1 && Full.endsWith(u'/'))
        Full.chop(1);
    if (!Representable(Full))
        return false;
    AFull = Full;
    return true;
}

// What a path below AFullRoot begins with.
QString BelowPrefix(const QString& AFullRoot) {
    return AFullRoot.endsWith(u'/') ? AFullRoot : AFullRoot + u'/';
}

bool IsBelow(const QString& AFullRoot, const QString& AFull) {
    const QString Prefix = BelowPrefix(AFullRoot);
    return AFull.size() > Prefix.size() && AFull.startsWith(Prefix);
}

} // namespace

QString FullFileRoot(const QString& ARoot) {
    QString Full;
    MakeFull(TrimText(ARoot), Full);
    return Full;
}

bool PathIsWithin(const QString& AOuter, const QString& AInner) {
    // Blank means no path; otherwise the text counts as it stands (a name
    // may end in a blank or a control character).
    QString Outer, Inner;
    if (TrimText(AOuter).isEmpty() || TrimText(AInner).isEmpty() || !MakeFull(AOuter, Outer) ||
        !MakeFull(AInner, Inner))
        return false;
    return Inner == Outer || IsBelow(Outer, Inner);
}

bool IsReservedDeviceName(const QString& ASegment) {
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
    Rest.replace(u'\\', u'/');
    if (Rest.contains(u':') || Rest.startsWith(QStringLiteral("//")))
        return false;
    if (Rest.contains(u'*') || Rest.contains(u'?'))
        return false;
    if (Rest.contains(QChar(u'\0')) || !QStringView(Rest).isValidUtf16())
        return false;
    qsizetype Lead = 0;
    while (Lead < Rest.size() && Rest[Lead] == u'/')
        ++Lead;
    Rest.remove(0, Lead);
    if (Rest.endsWith(u'/'))
        Rest.chop(1);
    while (Rest == QStringLiteral(".") || Rest.endsWith(QStringLiteral("/."))) {
        Rest.chop(1);
        if (Rest.endsWith(u'/'))
            Rest.chop(1);
    }
    for (const QString& Segment : Rest.split(u'/'))
        if (IsReservedDeviceName(Segment))
            return false;
    if (Rest.isEmpty()) {
        AFull = FullRoot;
        return true;
    }
    QString Full;
    if (!MakeFull(BelowPrefix(FullRoot) + Rest, Full) || !IsBelow(FullRoot, Full))
        return false;
    AFull = Full;
    return true;
}

QString DirectoryPartAsSent(const QString& APathAsSent) {
    QString Path = TrimText(APathAsSent);
    Path.replace(u'\\', u'/');
    const qsizetype Slash = Path.lastIndexOf(u'/');
    return Slash < 0 ? QString() : Path.left(Slash);
}

} // namespace Dorvik
