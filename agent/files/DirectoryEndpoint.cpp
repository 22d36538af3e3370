/*
 * Lists, creates and deletes directories under the released root. Each handler first resolves the
 * "path" parameter, then works inside RunFileOperation with a TRootDirectory. A listing opens the
 * directory through the root and opens each subdirectory relative to its parent's descriptor with
 * OpenBeneath, refusing links. NameMatches applies the * and ? pattern to files only.
 * HandleDirectory picks the operation by request method.
 */
#include "DirectoryEndpoint.h"

#include "FileRequests.h"
#include "FileRoot.h"
#include "FileText.h"
#include "RootedFiles.h"

#include <QFile>

#include <fcntl.h>

namespace Dorvik {

namespace {

bool IsPatternCharacter(QChar AChar) {
    const char16_t C = AChar.unicode();
    return C >= 32 && C != u'"' && C != u':' && C != u'<' && C != u'>' && C != u'|' && C != u'/' &&
           C != u'\\';
}

// The entries of one listing, with its cap.
class TListing {
public:
    // A cap of 0 or below means no cap.
    TListing(QString APattern, bool ARecursive, int ACap)
        : FPattern(std::move(APattern)), FRecursive(ARecursive), FCap(ACap) {}

    // Subdirectories first (descending into each at once when recursive),
    // then the files that match, each group in the order the file system
    // gives them.
    void Walk(int ADirFd, const QString& ARelative, const QString& AShown) {
        QList<QPair<QByteArray, TEntryInfo>> Files;
        for (const QByteArray& Name : EntryNames(ADirFd, AShown)) {
            const TEntryInfo Info = EntryInfoAt(ADirFd, Name);
            if (!Info.Exists)
                continue; // gone meanwhile
            if (!Info.Directory) {
                Files.append({Name, Info});
                continue;
            }
            // Directories are listed whatever the pattern, and before the files of their parent.
            const QString Relative = ARelative + QFile::decodeName(Name);
            Add(QFile::decodeName(Name), Relative, Info);
            // Links are listed but not descended into.
            if (FRecursive && !Info.Link()) {
                const QString Shown = AShown + u'/' + QFile::decodeName(Name);
                TFd Sub;
                try {
                    Sub = OpenBeneath(ADirFd, Name, O_RDONLY | O_DIRECTORY, 0, Shown);
                } catch (const ELinkRefused&) {
                    continue; // became a link meanwhile: listed, not entered
                }
                Walk(Sub.Get(), Relative + u'/', Shown);
            }
        }
        // Files come after all subdirectories, and only those whose names match the pattern.
        for (const auto& [Name, Info] : Files) {
            const QString Text = QFile::decodeName(Name);
            if (NameMatches(FPattern, Text))
                Add(Text, ARelative + Text, Info);
        }
    }

    TJson TakeEntries() { return std::move(FEntries); }
    int Count() const { return FCount; }
    bool Truncated() const { return FTruncated; }

private:
    void Add(const QString& AName, const QString& ARelative, const TEntryInfo& AInfo) {
        // Count includes entries beyond the cap. Example: cap 2 and 5 entries give 2 entries,
        // count 5 and truncated true.
        ++FCount;
        if (FCap > 0 && int(FEntries.size()) >= FCap) {
            FTruncated = true;
            return;
        }
        TJson Entry = TJson::object();
        Entry["name"] = Utf8(AName);
        Entry["path"] = Utf8(ARelative);
        Entry["directory"] = AInfo.Directory;
        // Links get no size or time. Directories get no size or time either.
        if (AInfo.Link()) {
            Entry["link"] = true;
        } else if (!AInfo.Directory) {
            Entry["size"] = AInfo.Size;
            Entry["modified"] = Utf8(FileTimeText(AInfo.ModifiedSeconds));
        }
        FEntries.push_back(std::move(Entry));
    }

    QString FPattern;
    bool FRecursive;
    int FCap;
    TJson FEntries = TJson::array();
    int FCount = 0;
    bool FTruncated = false;
};

} // namespace

// Case-sensitive; ? matches one character. Example: "a*c" against "abbc": "a" matches, "*" is
// noted, "c" fails on "b" twice and the star takes one more character each time, then "c" matches
// the final "c", so the result is true.
bool NameMatches(QStringView APattern, QStringView AName) {
    // Greedy match with one point to come back to: the last "*".
    qsizetype P = 0, N = 0, StarP = -1, StarN = 0;
    while (N < AName.size()) {
        if (P < APattern.size() && (APattern[P] == u'?' || APattern[P] == AName[N])) {
            ++P;
            ++N;
        } else if (P < APattern.size() && APattern[P] == u'*') {
            StarP = P++;
            StarN = N;
        } else if (StarP >= 0) {
            P = StarP + 1;
            N = ++StarN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest of the name.
    while (P < APattern.size() && APattern[P] == u'*')
        ++P;
    return P == APattern.size();
}

TDorvikResponse HandleDirectoryList(const TDorvikContext& C, const TDorvikParams& AParams) {
    QString Full;
    TDorvikResponse Refusal;
    if (!ResolveFileParam(C, AParams, QStringLiteral("path"), Full, Refusal))
        return Refusal;
    return RunFileOperation(C, AParams, QStringLiteral("Read directory"), [&](const TRootDirectory& Root) {
        // A missing path or a file both give not found for the directory.
        if (!Root.Info(Full).Directory)
            return NotFoundResponse(QStringLiteral("directory"), PathAsSent(AParams));
        QString Pattern = TrimText(AParams.Value(QStringLiteral("pattern")));
        if (Pattern.isEmpty())
            Pattern = QStringLiteral("*");
        // Rejects control characters and " : < > | / \, so a pattern cannot reach outside one
        // name.
        if (!std::all_of(Pattern.cbegin(), Pattern.cend(), IsPatternCharacter))
            return ErrorResponse(
                QStringLiteral("pattern is a file name with * and ?, nothing else: ") + Pattern, 400);
        TListing Listing(Pattern, ParamFlag(&AParams, QStringLiteral("recursive")), C.ItemLimit(&AParams));
        const TFd Directory = Root.Open(Full, O_RDONLY | O_DIRECTORY);
        const QByteArray Relative = Root.Relative(Full);
        // At the root itself, top-level entries get bare relative paths. Elsewhere each path is
        // prefixed with the directory's path relative to the root and a "/".
        Listing.Walk(Directory.Get(), Relative == "." ? QString() : QFile::decodeName(Relative) + u'/', Full);
        TJson Data = TJson::object();
        Data["path"] = Utf8(Full);
        Data["entries"] = Listing.TakeEntries();
        Data["count"] = Listing.Count();
        Data["truncated"] = Listing.Truncated();
        return OkResponse(Data);
    });
}

TDorvikResponse HandleDirectoryCreate(const TDorvikContext& C, const TDorvikParams& AParams) {
    QString Full;
    TDorvikResponse Refusal;
    if (!ResolveFileParam(C, AParams, QStringLiteral("path"), Full, Refusal))
        return Refusal;
    return RunFileOperation(C, AParams, QStringLiteral("Create directory"), [&](const TRootDirectory& Root) {
        const TEntryInfo Info = Root.Info(Full);
        if (Info.Exists && !Info.Directory)
            return ConflictResponse(QStringLiteral("Path"), PathAsSent(AParams),
                                    QStringLiteral("is a file, not a directory"));
        // "created" is false when the directory already existed.
        const bool Created = !Info.Exists && MakeDirectoryPath(Root, Full);
        TJson Data = TJson::object();
        Data["path"] = Utf8(Full);
        Data["created"] = Created;
        return OkResponse(Data);
    });
}

TDorvikResponse HandleDirectoryDelete(const TDorvikContext& C, const TDorvikParams& AParams) {
    QString Full;
    TDorvikResponse Refusal;
    if (!ResolveFileParam(C, AParams, QStringLiteral("path"), Full, Refusal))
        return Refusal;
    return RunFileOperation(C, AParams, QStringLiteral("Delete directory"), [&](const TRootDirectory& Root) {
        if (!Root.Info(Full).Directory)
            return NotFoundResponse(QStringLiteral("directory"), PathAsSent(AParams));
        // The root itself is refused even with recursive=1.
        if (Root.IsRoot(Full))
            return ConflictResponse(QStringLiteral("Directory"), PathAsSent(AParams),
                                    QStringLiteral("is the released root itself and is not deleted"));
        const bool Recursive = ParamFlag(&AParams, QStringLiteral("recursive"));
        if (Recursive) {
            DeleteTree(Root, Full);
        } else {
            const TFd Directory = Root.Open(Full, O_RDONLY | O_DIRECTORY);
            // Without recursive, only an empty directory is removed. Otherwise the reply is a
            // conflict that names the flag needed.
            if (!EntryNames(Directory.Get(), Full).isEmpty())
                return ConflictResponse(QStringLiteral("Directory"), PathAsSent(AParams),
                                        QStringLiteral("is not empty - recursive=1 is needed"));
            RemoveEmptyDirectory(Root, Full);
        }
        TJson Data = TJson::object();
        Data["path"] = Utf8(Full);
        Data["deleted"] = true;
        Data["recursive"] = Recursive;
        return OkResponse(Data);
    });
}

TDorvikResponse HandleDirectory(const TDorvikContext& C, TDorvikMethod AMethod,
                                const TDorvikParams& AParams) {
    // POST creates, DELETE deletes, and any other method lists.
    if (AMethod == rmPost)
        return HandleDirectoryCreate(C, AParams);
    if (AMethod == rmDelete)
        return HandleDirectoryDelete(C, AParams);
    return HandleDirectoryList(C, AParams);
}

} // namespace Dorvik
