/*
 * Works on files below a TRootDirectory. Each operation reaches its target through the root's
 * descriptor (Open, OpenParent, OpenBeneath) and then acts by name with *at calls on the parent's
 * descriptor, so a component swapped for a link after resolution is not followed. Replacing
 * content writes a temporary file beside the target and renames it over the name. Appending is
 * serialised by flock and truncated back on a failed write. Copying creates the target
 * exclusively. Tree removal recurses through DeleteContents. System failures are raised through
 * Fail as EFileSystemError; limits raise EFileTooLarge and taken names raise ETargetExists. An
 * AMaxBytes of zero or less means no limit.
 */
#include "RootedFiles.h"

#include <QFile>
#include <QRandomGenerator>

#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Dorvik {

namespace {

constexpr qsizetype CopyChunk = 256 * 1024;
constexpr mode_t NewFileMode = 0666; // less the process's umask
constexpr mode_t NewDirectoryMode = 0777;

// The default reads errno at the call, so Fail must follow the failing call before anything else
// can change errno.
[[noreturn]] void Fail(const char* AOperation, const QString& APath, int AErrorCode = errno) {
    throw EFileSystemError(QString::fromLatin1(AOperation), APath, AErrorCode);
}

struct stat StatOf(int AFd, const QString& AShown) {
    struct stat S {};
    if (fstat(AFd, &S) != 0)
        Fail("stat", AShown);
    return S;
}

// Loops over short writes and retries EINTR; any other error is raised.
void WriteAll(int AFd, const char* AData, qsizetype ASize, const QString& AShown) {
    while (ASize > 0) {
        const ssize_t Written = write(AFd, AData, static_cast<size_t>(ASize));
        if (Written < 0) {
            if (errno == EINTR)
                continue;
            Fail("write", AShown);
        }
        AData += Written;
        ASize -= Written;
    }
}

// Reads up to ACount bytes (fewer at the end of the file).
QByteArray ReadUpTo(int AFd, long long ACount, const QString& AShown) {
    QByteArray Bytes;
    // The buffer is sized for the full count up front and shrunk to what was read, so a file that
    // shrank yields fewer bytes.
    Bytes.resize(static_cast<qsizetype>(ACount));
    qsizetype Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t Got = read(AFd, Bytes.data() + Done, static_cast<size_t>(Bytes.size() - Done));
        if (Got < 0) {
            if (errno == EINTR)
                continue;
            Fail("read", AShown);
        }
        if (Got == 0)
            break;
        Done += Got;
    }
    Bytes.resize(Done);
    return Bytes;
}

// A regular file opened for reading beneath the root. O_NONBLOCK keeps a
// FIFO from holding the request; anything but a regular file is refused.
TFd OpenRegularForReading(const TRootDirectory& ARoot, const QString& AFull, struct stat& AStat) {
    // Without O_NONBLOCK, opening a FIFO with no writer would block. The flag is cleared once the
    // type is checked, so reads wait normally.
    TFd Fd = ARoot.Open(AFull, O_RDONLY | O_NONBLOCK);
    AStat = StatOf(Fd.Get(), AFull);
    if (!S_ISREG(AStat.st_mode))
        Fail("read", AFull, S_ISDIR(AStat.st_mode) ? EISDIR : EINVAL);
    const int Flags = fcntl(Fd.Get(), F_GETFL);
    if (Flags < 0 || fcntl(Fd.Get(), F_SETFL, Flags & ~O_NONBLOCK) != 0)
        Fail("open", AFull);
    return Fd;
}

// A new, empty file beside the target, under a name nobody else uses.
QByteArray CreateTemporaryBeside(int AParentFd, const QString& AShown, TFd& AFd) {
    // Up to 32 random 64-bit hex names are tried. O_EXCL with O_NOFOLLOW never reuses or follows
    // an existing entry. EEXIST or EINTR moves on to the next name; other errors raise at once,
    // and after 32 tries EEXIST is raised.
    for (int Attempt = 0; Attempt < 32; ++Attempt) {
        const QByteArray Name = QByteArrayLiteral(".dorvik-") +
                                QByteArray::number(QRandomGenerator::system()->generate64(), 16) +
                                QByteArrayLiteral(".tmp");
        AFd = TFd(openat(AParentFd, Name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         NewFileMode));
        if (AFd.Valid())
            return Name;
        if (errno != EEXIST && errno != EINTR)
            Fail("create a temporary file beside", AShown);
    }
    Fail("create a temporary file beside", AShown, EEXIST);
}

void RemoveQuietly(int ADirFd, const QByteArray& AName) {
    // errno is kept as it was, so the cleanup cannot change what a later errno read sees.
    const int Saved = errno;
    unlinkat(ADirFd, AName.constData(), 0);
    errno = Saved;
}

// Locks out other appenders for the lifetime of the object.
class TExclusiveLock {
public:
    // flock is advisory: it only holds back others that also take the lock. EINTR is retried.
    TExclusiveLock(int AFd, const QString& AShown) : FFd(AFd) {
        int Result;
        do
            Result = flock(FFd, LOCK_EX);
        while (Result != 0 && errno == EINTR);
        if (Result != 0)
            Fail("lock", AShown);
    }
    // Runs during unwinding too, so a failed append never leaves the file locked.
    ~TExclusiveLock() { flock(FFd, LOCK_UN); }
    TExclusiveLock(const TExclusiveLock&) = delete;
    TExclusiveLock& operator=(const TExclusiveLock&) = delete;

private:
    int FFd;
};

void DeleteContents(int ADirFd, const QString& AShown) {
    // Names are listed before anything is removed. Directories are emptied and removed as they are
    // met; every other entry is collected and unlinked afterwards.
    const QList<QByteArray> Names = EntryNames(ADirFd, AShown);
    QList<QByteArray> Others;
    for (const QByteArray& Name : Names) {
        const QString Shown = AShown + u'/' + QFile::decodeName(Name);
        // Not following links means a link to a directory counts as a non-directory, and only the
        // link itself is unlinked.
        const TEntryInfo Info = EntryInfoAt(ADirFd, Name);
        if (!Info.Directory) {
            Others.append(Name);
            continue;
        }
        if (!Info.MountPoint) {
            // Opened beneath the parent, so a directory swapped for a link or a mount is refused
            // instead of entered.
            const TFd Sub = OpenBeneath(ADirFd, Name, O_RDONLY | O_DIRECTORY, 0, Shown);
            DeleteContents(Sub.Get(), Shown);
        }
        // A mount point is only taken away as an empty directory would be;
        // what is mounted there is left alone (the system refuses: busy).
        if (unlinkat(ADirFd, Name.constData(), AT_REMOVEDIR) != 0)
            Fail("remove directory", Shown);
    }
    for (const QByteArray& Name : Others)
        if (unlinkat(ADirFd, Name.constData(), 0) != 0)
            Fail("remove", AShown + u'/' + QFile::decodeName(Name));
}

} // namespace

ETargetExists::ETargetExists(const QString& APath)
    : std::runtime_error(APath.toStdString() + " already exists") {}

EFileTooLarge::EFileTooLarge(long long ASize)
    : std::runtime_error("The file would grow to " + std::to_string(ASize) + " bytes."), FSize(ASize) {}

QList<QByteArray> EntryNames(int ADirFd, const QString& AShown) {
    // A fresh descriptor of the same directory: readdir needs one that reads.
    const int Fd = openat(ADirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0)
        Fail("list", AShown);
    // On success, the stream owns Fd and closedir closes it; on failure, it is closed here.
    DIR* Directory = fdopendir(Fd);
    if (!Directory) {
        close(Fd);
        Fail("list", AShown);
    }
    QList<QByteArray> Names;
    // readdir returns null both at the end and on error; clearing errno before each call tells the
    // two apart.
    errno = 0;
    while (const dirent* Entry = readdir(Directory)) {
        const QByteArray Name(Entry->d_name);
        if (Name != "." && Name != "..")
            Names.append(Name);
        errno = 0;
    }
    const int Error = errno;
    closedir(Directory);
    if (Error != 0)
        Fail("list", AShown, Error);
    return Names;
}

TFileStart ReadFileStart(const TRootDirectory& ARoot, const QString& AFull, long long AMaxBytes) {
    struct stat S {};
    const TFd Fd = OpenRegularForReading(ARoot, AFull, S);
    TFileStart Result;
    Result.Size = S.st_size;
    // For a size of 5000 and a limit of 1000, 1000 bytes are read and Truncated is set. It is also
    // set when the file shrank during the read.
    const long long Count = AMaxBytes > 0 && AMaxBytes < Result.Size ? AMaxBytes : Result.Size;
    Result.Bytes = ReadUpTo(Fd.Get(), Count, AFull);
    Result.Truncated = Result.Bytes.size() < Result.Size;
    // The modification time is read after the bytes, from the same descriptor.
    Result.ModifiedSeconds = StatOf(Fd.Get(), AFull).st_mtim.tv_sec;
    return Result;
}

void ReplaceFileContent(const TRootDirectory& ARoot, const QString& AFull, const QByteArray& ABytes) {
    QByteArray Name;
    const TFd Parent = ARoot.OpenParent(AFull, Name);
    // Looked up by name in the parent without following. Only an existing regular file passes its
    // permission bits on; a new file gets 0666 less the umask.
    const TEntryInfo Old = EntryInfoAt(Parent.Get(), Name);
    if (Old.Directory)
        Fail("write", AFull, EISDIR);
    TFd Temporary;
    const QByteArray TemporaryName = CreateTemporaryBeside(Parent.Get(), AFull, Temporary);
    try {
        if (Old.File && fchmod(Temporary.Get(), Old.Mode & 07777) != 0)
            Fail("keep the permissions of", AFull);
        WriteAll(Temporary.Get(), ABytes.constData(), ABytes.size(), AFull);
        // The data is flushed to disk before the rename makes the name point at it.
        if (fdatasync(Temporary.Get()) != 0)
            Fail("write", AFull);
        // Close is checked because a write error can surface only there. Release leaves Temporary
        // empty, so nothing closes twice.
        if (close(Temporary.Release()) != 0)
            Fail("write", AFull);
        // Replaces the name itself: a link put there meanwhile is replaced,
        // never followed.
        if (renameat(Parent.Get(), TemporaryName.constData(), Parent.Get(), Name.constData()) != 0)
            Fail("replace", AFull);
    } catch (...) {
        // Any failure, including the rename, removes the temporary file; the target is left as it
        // was.
        RemoveQuietly(Parent.Get(), TemporaryName);
        throw;
    }
}

long long AppendToFile(const TRootDirectory& ARoot, const QString& AFull, const QByteArray& ABytes,
                       long long AMaxBytes) {
    // O_CREAT creates a missing file; O_NONBLOCK keeps a FIFO from blocking before the type check
    // refuses it.
    const TFd Fd = ARoot.Open(AFull, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK, NewFileMode);
    if (!S_ISREG(StatOf(Fd.Get(), AFull).st_mode))
        Fail("append to", AFull, EINVAL);
    const TExclusiveLock Lock(Fd.Get(), AFull);
    // Measured under the lock, so appends by others holding it are counted. For example, with 900
    // bytes present, 200 to add and a limit of 1000, EFileTooLarge(1100) is raised before anything
    // is written.
    const long long Before = StatOf(Fd.Get(), AFull).st_size;
    const long long After = Before + ABytes.size();
    if (AMaxBytes > 0 && After > AMaxBytes)
        throw EFileTooLarge(After);
    try {
        WriteAll(Fd.Get(), ABytes.constData(), ABytes.size(), AFull);
    } catch (...) {
        const int Saved = errno;
        // Cuts the file back to its size before the append; errno is restored if the truncate
        // fails.
        if (ftruncate(Fd.Get(), Before) != 0)
            errno = Saved; // the write's failure is the one to report
        throw;
    }
    // The size after the write, read from the descriptor.
    return StatOf(Fd.Get(), AFull).st_size;
}

long long CopyFileExclusive(const TRootDirectory& ARoot, const QString& AFrom, const QString& ATo,
                            long long AMaxBytes) {
    struct stat Source {};
    const TFd In = OpenRegularForReading(ARoot, AFrom, Source);
    // Checked on the opened source; the loop checks again because the file may grow while it is
    // copied.
    if (AMaxBytes > 0 && Source.st_size > AMaxBytes)
        throw EFileTooLarge(Source.st_size);
    QByteArray Name;
    const TFd Parent = ARoot.OpenParent(ATo, Name);
    // O_EXCL with O_CREAT neither replaces nor follows anything at the name.
    TFd Out(openat(Parent.Get(), Name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   Source.st_mode & 0777));
    if (!Out.Valid()) {
        if (errno == EEXIST)
            throw ETargetExists(ATo);
        Fail("create", ATo);
    }
    long long Copied = 0;
    try {
        for (;;) {
            const QByteArray Chunk = ReadUpTo(In.Get(), CopyChunk, AFrom);
            if (Chunk.isEmpty())
                break;
            Copied += Chunk.size();
            // For example, a limit of 1000 and a source that grew to 1100 raise EFileTooLarge once
            // a chunk pushes the count past 1000; the partial target is then removed.
            if (AMaxBytes > 0 && Copied > AMaxBytes)
                throw EFileTooLarge(Copied);
            WriteAll(Out.Get(), Chunk.constData(), Chunk.size(), ATo);
        }
        // Close is checked because write errors can surface there.
        if (close(Out.Release()) != 0)
            Fail("write", ATo);
    } catch (...) {
        RemoveQuietly(Parent.Get(), Name);
        throw;
    }
    return Copied;
}

void MoveNoReplace(const TRootDirectory& ARoot, const QString& AFrom, const QString& ATo) {
    QByteArray FromName, ToName;
    const TFd FromParent = ARoot.OpenParent(AFrom, FromName);
    const TFd ToParent = ARoot.OpenParent(ATo, ToName);
    // RENAME_NOREPLACE makes the kernel refuse an existing target atomically with EEXIST; nothing
    // is ever overwritten.
    if (renameat2(FromParent.Get(), FromName.constData(), ToParent.Get(), ToName.constData(),
                  RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            throw ETargetExists(ATo);
        Fail("move", AFrom + QStringLiteral(" to ") + ATo);
    }
}

bool MakeDirectoryPath(const TRootDirectory& ARoot, const QString& AFull) {
    const QByteArray Relative = ARoot.Relative(AFull);
    if (Relative == ".")
        return false;
    TFd Current;
    int At = ARoot.Fd();
    bool Created = false;
    // Each segment is created if missing, and EEXIST is accepted. Reopening it with OpenBeneath
    // refuses a link or mount there, and a file there fails with ENOTDIR.
    for (const QByteArray& Segment : Relative.split('/')) {
        if (Segment.isEmpty())
            continue;
        Created = mkdirat(At, Segment.constData(), NewDirectoryMode) == 0;
        if (!Created && errno != EEXIST)
            Fail("create directory", AFull);
        Current = OpenBeneath(At, Segment, O_PATH | O_DIRECTORY, 0, AFull);
        At = Current.Get();
    }
    // Tells only whether the last segment was new: with "a" present, "a/b" returns true. The root
    // itself returns false.
    return Created;
}

void RemoveFile(const TRootDirectory& ARoot, const QString& AFull) {
    QByteArray Name;
    const TFd Parent = ARoot.OpenParent(AFull, Name);
    // Without AT_REMOVEDIR, unlinkat removes a non-directory name, and a link itself rather than
    // what it points to.
    if (unlinkat(Parent.Get(), Name.constData(), 0) != 0)
        Fail("remove", AFull);
}

void RemoveEmptyDirectory(const TRootDirectory& ARoot, const QString& AFull) {
    QByteArray Name;
    const TFd Parent = ARoot.OpenParent(AFull, Name);
    // Fails unless the directory is empty.
    if (unlinkat(Parent.Get(), Name.constData(), AT_REMOVEDIR) != 0)
        Fail("remove directory", AFull);
}

void DeleteTree(const TRootDirectory& ARoot, const QString& AFull) {
    QByteArray Name;
    const TFd Parent = ARoot.OpenParent(AFull, Name);
    {
        // Opened beneath the parent, so a link or a mount at the name is refused before anything
        // is deleted.
        const TFd Directory = OpenBeneath(Parent.Get(), Name, O_RDONLY | O_DIRECTORY, 0, AFull);
        DeleteContents(Directory.Get(), AFull);
    }
    if (unlinkat(Parent.Get(), Name.constData(), AT_REMOVEDIR) != 0)
        Fail("remove directory", AFull);
}

} // namespace Dorvik
