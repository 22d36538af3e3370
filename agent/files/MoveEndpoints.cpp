/*
 * Handles the rename and copy requests. Both first resolve the "path" and "to" parameters to full
 * paths outside any file operation, then run their checks and the move or copy inside
 * RunFileOperation on the opened root. The checks give clear refusals for a missing source, an
 * existing target or a missing target directory. MoveNoReplace and CopyFileExclusive still refuse
 * an existing target themselves, so a target created between the check and the act gets the same
 * conflict through ETargetExists. Refusals quote the parameters as sent, not the resolved paths.
 */
#include "MoveEndpoints.h"

#include "FileRequests.h"
#include "FileRoot.h"
#include "RootedFiles.h"

namespace Dorvik {

namespace {

QString TargetAsSent(const TDorvikParams& AParams) {
    return AParams.Value(QStringLiteral("to"));
}

TDorvikResponse TargetExists(const TDorvikParams& AParams) {
    return ConflictResponse(QStringLiteral("Target"), TargetAsSent(AParams),
                            QStringLiteral("already exists"));
}

// The full paths of the path and to parameters, or the refusal.
bool ResolveSourceAndTarget(const TDorvikContext& C, const TDorvikParams& AParams, QString& AFrom,
                            QString& ATo, TDorvikResponse& ARefusal) {
    if (!ResolveFileParam(C, AParams, QStringLiteral("path"), AFrom, ARefusal))
        return false;
    // "to" goes through ResolveFilePath on its raw value; only its outside-the-root refusal is
    // reworded below so that it names the target.
    if (ResolveFilePath(C, TargetAsSent(AParams), ATo, ARefusal))
        return true;
    // The refusal's envelope carries its message as it stands (ASCII).
    if (ARefusal.StatusCode == 403 &&
        ARefusal.Text.contains(QStringLiteral("outside the released directory"), Qt::CaseInsensitive))
        ARefusal = ErrorResponse(QStringLiteral("The target lies outside the released directory."), 403);
    return false;
}

// An existing target, or a missing directory to hold it: the refusal.
bool TargetRefused(const TRootDirectory& ARoot, const QString& ATo, const TDorvikParams& AParams,
                   TDorvikResponse& ARefusal) {
    // Info does not follow a link, so a dangling symbolic link at the target still counts as
    // existing and is refused.
    if (ARoot.Info(ATo).Exists) {
        ARefusal = TargetExists(AParams);
        return true;
    }
    // A missing parent, a file in its place or a link there all report Directory false and give
    // not found. The refusal quotes the directory part of "to" as sent: "a/b/c.txt" gives "a/b",
    // and "c.txt" gives an empty part.
    if (!ARoot.Info(ParentOf(ATo)).Directory) {
        ARefusal =
            NotFoundResponse(QStringLiteral("target directory"), DirectoryPartAsSent(TargetAsSent(AParams)));
        return true;
    }
    return false;
}

} // namespace

TDorvikResponse HandleRename(const TDorvikContext& C, const TDorvikParams& AParams) {
    QString From, To;
    TDorvikResponse Refusal;
    if (!ResolveSourceAndTarget(C, AParams, From, To, Refusal))
        return Refusal;
    // Compares the resolved paths, so two different spellings of one entry are refused here as
    // well.
    if (From == To)
        return ErrorResponse(QStringLiteral("Source and target are the same."), 400);
    return RunFileOperation(C, AParams, QStringLiteral("Rename"), [&](const TRootDirectory& Root) {
        const TEntryInfo Source = Root.Info(From);
        if (!Source.Exists)
            return NotFoundResponse(QStringLiteral("source"), PathAsSent(AParams));
        TDorvikResponse TargetRefusal;
        if (TargetRefused(Root, To, AParams, TargetRefusal))
            return TargetRefusal;
        // PathIsWithin is also true for equal paths, which are already refused above, so this
        // catches a case like moving "a" to "a/b".
        if (Source.Directory && PathIsWithin(From, To))
            return ErrorResponse(QStringLiteral("A directory cannot be moved into itself."), 400);
        try {
            MoveNoReplace(Root, From, To);
        } catch (const ETargetExists&) {
            return TargetExists(AParams);
        }
        TJson Data = TJson::object();
        Data["from"] = Utf8(From);
        Data["to"] = Utf8(To);
        // Taken from the Info read before the move.
        Data["directory"] = Source.Directory;
        return OkResponse(Data);
    });
}

TDorvikResponse HandleCopy(const TDorvikContext& C, const TDorvikParams& AParams) {
    QString From, To;
    TDorvikResponse Refusal;
    if (!ResolveSourceAndTarget(C, AParams, From, To, Refusal))
        return Refusal;
    return RunFileOperation(C, AParams, QStringLiteral("Copy"), [&](const TRootDirectory& Root) {
        const TEntryInfo Source = Root.Info(From);
        // Tested before existence, so a directory gets a conflict instead of not found.
        if (Source.Directory)
            return ConflictResponse(QStringLiteral("Path"), PathAsSent(AParams),
                                    QStringLiteral("is a directory - only files are copied"));
        // Anything but a regular file, such as a link, a FIFO or nothing at all, is reported as a
        // missing source.
        if (!Source.File)
            return NotFoundResponse(QStringLiteral("source"), PathAsSent(AParams));
        TDorvikResponse TargetRefusal;
        if (TargetRefused(Root, To, AParams, TargetRefusal))
            return TargetRefusal;
        const long long Limit = C.MaxFileBytes;
        const auto TooLarge = [Limit](long long ASize) {
            return ErrorResponse(
                Format(QStringLiteral("The file is %d bytes, the limit is %d."), ASize, Limit), 413);
        };
        // A limit of zero or less means none. For example, a limit of 1000 and a size of 1500 give
        // 413 "The file is 1500 bytes, the limit is 1000." CopyFileExclusive checks again on the
        // opened file and while copying.
        if (Limit > 0 && Source.Size > Limit)
            return TooLarge(Source.Size);
        long long Copied = 0;
        try {
            Copied = CopyFileExclusive(Root, From, To, Limit);
        } catch (const ETargetExists&) {
            return TargetExists(AParams);
        } catch (const EFileTooLarge& E) {
            // The size carried here may be the bytes copied so far, when the source grew during
            // the copy.
            return TooLarge(E.Size());
        }
        TJson Data = TJson::object();
        Data["from"] = Utf8(From);
        Data["to"] = Utf8(To);
        // The count actually written, which can differ from Source.Size.
        Data["size"] = Copied;
        return OkResponse(Data);
    });
}

} // namespace Dorvik
