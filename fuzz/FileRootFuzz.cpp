// The textual rule of the released directory under arbitrary input: it
// never crashes, and every path it accepts, joined to the root and resolved
// segment by segment here on its own, is the root or lies below it, with
// no device name, wildcard, colon or NUL left in it.

#include "FileRoot.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The root forms the rule must treat alike, chosen by the first byte.
const char* const Roots[] = {"/app/files", "/app/files/", "/app/./files/../files", "/", "/app"};

[[noreturn]] void Fault(const char* AWhat, const QString& ARoot, const QString& ARelative) {
    fprintf(stderr, "%s\n root: %s\n path: %s\n", AWhat, qPrintable(ARoot), qPrintable(ARelative));
    abort();
}

// Blanks and control characters off both ends, as the rule takes them off.
QString Trimmed(const QString& AText) {
    qsizetype Start = 0, End = AText.size();
    while (Start < End && AText[Start].unicode() <= 32)
        ++Start;
    while (End > Start && AText[End - 1].unicode() <= 32)
        --End;
    return AText.mid(Start, End - Start);
}

// The segments of ARoot + "/" + ARelative after "." and ".." are taken as
// the file system takes them ("\" counts as "/"); a ".." above "/" stays at
// "/".
QStringList JoinedSegments(const QString& ARoot, const QString& ARelative) {
    QString Relative = Trimmed(ARelative);
    Relative.replace(u'\\', u'/');
    QStringList Stack;
    for (const QString& Segment : (ARoot + u'/' + Relative).split(u'/', Qt::SkipEmptyParts)) {
        if (Segment == u".")
            continue;
        if (Segment == u"..") {
            if (!Stack.isEmpty())
                Stack.removeLast();
            continue;
        }
        Stack.append(Segment);
    }
    return Stack;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    if (ASize == 0)
        return 0;
    const QString Root = QString::fromLatin1(Roots[AData[0] % (sizeof(Roots) / sizeof(Roots[0]))]);
    const QString Relative =
        QString::fromUtf8(reinterpret_cast<const char*>(AData + 1), qsizetype(ASize - 1));
    const QString FullRoot = Dorvik::FullFileRoot(Root);
    const QStringList RootSegments = FullRoot.split(u'/', Qt::SkipEmptyParts);

    QString Full = QStringLiteral("stale");
    if (!Dorvik::ResolveInRoot(Root, Relative, Full)) {
        if (!Full.isEmpty())
            Fault("a refused path left a full path behind", Root, Relative);
    } else {
        const QStringList Joined = JoinedSegments(FullRoot, Relative);
        if (Joined.mid(0, RootSegments.size()) != RootSegments)
            Fault("an accepted path leaves the root when joined", Root, Relative);
        if (u'/' + Joined.join(u'/') != Full && !(Joined.isEmpty() && Full == u"/"))
            Fault("the full path is not the joined path", Root, Relative);
        if (!Dorvik::PathIsWithin(FullRoot, Full))
            Fault("an accepted path is not within the root", Root, Relative);
        for (const QString& Segment : Joined.mid(RootSegments.size()))
            if (Dorvik::IsReservedDeviceName(Segment) || Segment.contains(u':') || Segment.contains(u'*') ||
                Segment.contains(u'?') || Segment.contains(QChar(u'\0')))
                Fault("an accepted path holds a refused segment", Root, Relative);
        // The rule is idempotent: the part below the root is accepted as it
        // is (unless trimming would take blanks off its ends).
        const QString Below = Full.mid(FullRoot.size());
        QString Again;
        if (Trimmed(Below) == Below && (!Dorvik::ResolveInRoot(FullRoot, Below, Again) || Again != Full))
            Fault("the accepted path is not accepted again", Root, Relative);
    }
    // The other textual helpers take any text.
    Dorvik::PathIsWithin(Relative, Root);
    Dorvik::PathIsWithin(Root, Relative);
    Dorvik::IsReservedDeviceName(Relative);
    Dorvik::DirectoryPartAsSent(Relative);
    return 0;
}
