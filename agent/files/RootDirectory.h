#pragma once
// The released directory as a descriptor. Every path below it is opened
// relative to that descriptor, and the kernel refuses any step through a
// symbolic link, a mount point or "..": a link swapped in after the textual
// checks cannot lead out. Operations on a name (create, remove, rename) work
// on the descriptor of the directory that holds it, opened the same way.

#include <QByteArray>
#include <QString>

#include <stdexcept>

#include <sys/types.h>

namespace Dorvik {

// The file system refused an operation: the operation, the path and the
// system's own words.
class EFileSystemError : public std::runtime_error {
public:
    EFileSystemError(const QString& AOperation, const QString& APath, int AErrorCode);
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode;
};

// A path that met a symbolic link, a mount point or a way out of the root
// while it was opened.
class ELinkRefused : public std::runtime_error {
public:
    explicit ELinkRefused(const QString& APath);
};

// An owned file descriptor.
class TFd {
public:
    TFd() = default;
    explicit TFd(int AFd) : FFd(AFd) {}
    TFd(TFd&& AOther) noexcept : FFd(AOther.Release()) {}
    TFd& operator=(TFd&& AOther) noexcept;
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd();

    int Get() const { return FFd; }
    bool Valid() const { return FFd >= 0; }
    int Release();

private:
    int FFd = -1;
};

// What the entry at a name is, without following it.
struct TEntryInfo {
    bool Exists = false;
    bool Directory = false;    // a directory (a mount point included)
    bool File = false;         // a regular file
    bool SymbolicLink = false; // the entry itself is a symbolic link
    bool MountPoint = false;   // a directory where another mount begins
    long long Size = 0;
    long long ModifiedSeconds = 0; // since the epoch
    mode_t Mode = 0;

    bool Link() const { return SymbolicLink || MountPoint; }
};

// Opens ARelative below ADirFd; no symbolic link, no mount point and no ".."
// on the way (the last step included). AFlags are open(2) flags; close-on-exec
// and no-controlling-terminal are added. AShown names the path in errors.
TFd OpenBeneath(int ADirFd, const QByteArray& ARelative, int AFlags, mode_t AMode, const QString& AShown);

// The entry AName (one path segment) of the directory ADirFd, or ADirFd
// itself for an empty name; missing: Exists false.
TEntryInfo EntryInfoAt(int ADirFd, const QByteArray& AName);

// Whether the kernel offers openat2; without it OpenBeneath walks the path
// one segment at a time.
bool KernelHasOpenAt2();
// For tests: walk segment by segment as on a kernel without openat2 (true),
// or ask the kernel again (false).
void WalkAsWithoutOpenAt2(bool AWalk);

// The released root, opened once per request.
class TRootDirectory {
public:
    // ARoot is the full path of the root. A root that does not exist (yet)
    // holds nothing: Info answers "missing", the rest raises ENOENT; other
    // failures raise EFileSystemError at once.
    explicit TRootDirectory(const QString& ARoot);

    const QString& Root() const { return FRoot; }
    bool Exists() const { return FFd.Valid(); }
    int Fd() const;

    // AFull (a full path from ResolveFilePath) relative to the root: "." for
    // the root itself. Throws std::invalid_argument for a path not below it.
    QByteArray Relative(const QString& AFull) const;
    bool IsRoot(const QString& AFull) const { return AFull == FRoot; }

    TFd Open(const QString& AFull, int AFlags, mode_t AMode = 0) const;
    // The directory that holds AFull, opened beneath the root, and the name
    // of AFull in it. Not for the root itself.
    TFd OpenParent(const QString& AFull, QByteArray& AName) const;
    // What is at AFull; missing (also when a directory above is missing):
    // Exists false.
    TEntryInfo Info(const QString& AFull) const;

private:
    QString FRoot;
    TFd FFd;
};

} // namespace Dorvik
