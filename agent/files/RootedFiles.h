#pragma once
// The file operations of the released directory, each done on descriptors
// opened beneath the root (RootDirectory.h). Paths are full paths that
// ResolveFilePath gave; the operations never follow a link, never replace
// an existing entry unless they say so, and leave nothing half-done behind
// where they can help it. Failures raise EFileSystemError (with the system's
// words), ELinkRefused, ETargetExists or EFileTooLarge.

#include "RootDirectory.h"

#include <QList>

#include <functional>

namespace Dorvik {

// The target of a copy or move appeared before it could be created.
class ETargetExists : public std::runtime_error {
public:
    explicit ETargetExists(const QString& APath);
};

// A file grew past the size limit while it was copied or appended to.
class EFileTooLarge : public std::runtime_error {
public:
    explicit EFileTooLarge(long long ASize);
    long long Size() const { return FSize; }

private:
    long long FSize;
};

// The first bytes of a regular file and what it was when they were read.
struct TFileStart {
    QByteArray Bytes;
    long long Size = 0;            // the whole file's size
    long long ModifiedSeconds = 0; // last write, since the epoch
    bool Truncated = false;        // fewer bytes than the file holds
};

// Reads at most AMaxBytes (0 or less: all) of the regular file AFull while
// others may go on reading and writing it.
TFileStart ReadFileStart(const TRootDirectory& ARoot, const QString& AFull, long long AMaxBytes);

// ABytes as the whole new content of AFull: written to a temporary file
// beside it, flushed, then renamed over it. An existing file keeps its
// permissions; on failure the old file is untouched.
void ReplaceFileContent(const TRootDirectory& ARoot, const QString& AFull, const QByteArray& ABytes);

// Appends ABytes to AFull (created when missing), keeping other appenders
// out meanwhile. With AMaxBytes above 0, a file that would end up larger
// raises EFileTooLarge with that size and is left as it was. Returns the
// file's size afterwards; a write that fails halfway is cut back off.
long long AppendToFile(const TRootDirectory& ARoot, const QString& AFull, const QByteArray& ABytes,
                       long long AMaxBytes);

// Copies the regular file AFrom to the new file ATo (never replacing one:
// ETargetExists). A source that grows past AMaxBytes (above 0) raises
// EFileTooLarge and leaves no target. Returns the bytes copied.
long long CopyFileExclusive(const TRootDirectory& ARoot, const QString& AFrom, const QString& ATo,
                            long long AMaxBytes);

// Moves AFrom to ATo; never replaces an existing entry (ETargetExists).
void MoveNoReplace(const TRootDirectory& ARoot, const QString& AFrom, const QString& ATo);

// Creates AFull with every missing level; true when the last level was new.
bool MakeDirectoryPath(const TRootDirectory& ARoot, const QString& AFull);

// Removes the file (or link) AFull; a directory raises.
void RemoveFile(const TRootDirectory& ARoot, const QString& AFull);
// Removes the empty directory AFull.
void RemoveEmptyDirectory(const TRootDirectory& ARoot, const QString& AFull);
// Removes the directory AFull with everything in it; links inside are
// removed as links, their targets left alone.
void DeleteTree(const TRootDirectory& ARoot, const QString& AFull);

// The names in the directory ADirFd in the order the file system gives them,
// without "." and "..".
QList<QByteArray> EntryNames(int ADirFd, const QString& AShown);

} // namespace Dorvik
