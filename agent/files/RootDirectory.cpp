/*
 * Opens paths below a directory descriptor so that no step leaves it. Where the kernel has
 * openat2, it enforces this through the RESOLVE_* flags. Elsewhere, WalkBeneath opens one segment
 * at a time with O_NOFOLLOW and compares each step's device with the root's. Whether openat2
 * exists is probed once and kept in GOpenAt2. TRootDirectory holds the root's O_PATH descriptor:
 * Open and OpenParent turn a full path into a root-relative one and go through OpenBeneath, and
 * Info stats a name from its parent's descriptor via EntryInfoAt. ELOOP and EXDEV from an open
 * become ELinkRefused; other failures become EFileSystemError with their errno.
 */
#include "RootDirectory.h"

#include <QFile>

#include <atomic>
#include <system_error>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Dorvik {

namespace {

// RESOLVE_BENEATH fails with EXDEV on an absolute path or a ".." that would climb out, NO_SYMLINKS
// fails with ELOOP on any link, NO_XDEV fails with EXDEV at a mount crossing, and NO_MAGICLINKS
// refuses /proc-style links.
constexpr unsigned long long BeneathOnly =
    RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV | RESOLVE_NO_MAGICLINKS;

// Unknown until the first call: then whether the kernel has openat2.
enum class TOpenAt2 { Unknown, Present, Missing };
// Atomic because requests may probe at the same time; two racing probes store the same answer.
std::atomic<TOpenAt2> GOpenAt2{TOpenAt2::Unknown};

std::string SystemText(int AErrorCode) {
    return std::system_category().message(AErrorCode);
}

bool IsLinkError(int AErrorCode) {
    // ELOOP: a symbolic link; EXDEV: a mount point or a way out of the root.
    return AErrorCode == ELOOP || AErrorCode == EXDEV;
}

[[noreturn]] void ThrowOpenError(int AErrorCode, const QString& AShown) {
    if (IsLinkError(AErrorCode))
        throw ELinkRefused(AShown);
    throw EFileSystemError(QStringLiteral("open"), AShown, AErrorCode);
}

int CallOpenAt2(int ADirFd, const QByteArray& ARelative, int AFlags, mode_t AMode) {
    open_how How{};
    How.flags = static_cast<unsigned long long>(AFlags);
    // The kernel takes a mode only where a file may be created.
    const bool Creates = (AFlags & O_CREAT) != 0 || (AFlags & O_TMPFILE) == O_TMPFILE;
    // O_TMPFILE contains the bit of O_DIRECTORY, so it is tested as its whole mask above. The
    // kernel rejects a nonzero mode with EINVAL when nothing is created.
    How.mode = Creates ? AMode : 0;
    How.resolve = BeneathOnly;
    // EINTR is always retried. EAGAIN is retried while Attempt is below 16, so at most 17 calls,
    // after which -1 is returned with errno EAGAIN. EINTR also advances Attempt.
    for (int Attempt = 0;; ++Attempt) {
        const long Fd = syscall(SYS_openat2, ADirFd, ARelative.constData(), &How, sizeof How);
        // EAGAIN: a rename raced the lookup; the kernel asks to try again.
        if (Fd >= 0 || (errno != EINTR && !(errno == EAGAIN && Attempt < 16)))
            return static_cast<int>(Fd);
    }
}

// Only EINTR is retried; every other failure is returned with errno intact for ThrowOpenError.
int OpenAtRetrying(int ADirFd, const char* AName, int AFlags, mode_t AMode) {
    int Fd;
    do
        Fd = openat(ADirFd, AName, AFlags, AMode);
    while (Fd < 0 && errno == EINTR);
    return Fd;
}

// Kernels without openat2: one segment at a time from the root's descriptor,
// never following a link, never taking "..", and staying on the root's
// device. A bind mount of the same file system is not told apart here.
TFd WalkBeneath(int ADirFd, const QByteArray& ARelative, int AFlags, mode_t AMode, const QString& AShown) {
    // The root's device is the reference that every later step must match.
    struct stat RootStat {};
    if (fstat(ADirFd, &RootStat) != 0)
        throw EFileSystemError(QStringLiteral("stat"), AShown, errno);
    QList<QByteArray> Segments;
    // ".." is refused outright; empty and "." segments are dropped, so "a//./b" walks "a" then
    // "b".
    for (const QByteArray& Segment : ARelative.split('/')) {
        if (Segment == "..")
            throw ELinkRefused(AShown);
        if (!Segment.isEmpty() && Segment != ".")
            Segments.append(Segment);
    }
    // A path of nothing but "." segments opens the root directory itself.
    if (Segments.isEmpty())
        Segments.append(QByteArrayLiteral("."));
    // O_PATH with O_NOFOLLOW opens a link as itself, so the S_ISLNK test catches a link at the
    // last step; the device test catches a mount of another device.
    const auto CheckStep = [&](int AFd, bool AMustBeDirectory) {
        struct stat Step {};
        if (fstat(AFd, &Step) != 0)
            throw EFileSystemError(QStringLiteral("stat"), AShown, errno);
        if (S_ISLNK(Step.st_mode) || Step.st_dev != RootStat.st_dev)
            throw ELinkRefused(AShown);
        if (AMustBeDirectory && !S_ISDIR(Step.st_mode))
            throw EFileSystemError(QStringLiteral("open"), AShown, ENOTDIR);
    };
    TFd Current;
    int At = ADirFd;
    // All segments but the last are opened as O_PATH directories. Current owns each step's
    // descriptor, while At only borrows it; the first At is the caller's ADirFd, which is never
    // closed here.
    for (qsizetype I = 0; I + 1 < Segments.size(); ++I) {
        TFd Next(
            OpenAtRetrying(At, Segments[I].constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0));
        if (!Next.Valid())
            ThrowOpenError(errno, AShown);
        CheckStep(Next.Get(), true);
        // Moving into Current closes the previous step's descriptor.
        Current = std::move(Next);
        At = Current.Get();
    }
    // The last segment gets the caller's flags plus O_NOFOLLOW; a link opened without O_PATH fails
    // with ELOOP and becomes ELinkRefused.
    TFd Last(OpenAtRetrying(At, Segments.last().constData(), AFlags | O_NOFOLLOW, AMode));
    if (!Last.Valid())
        ThrowOpenError(errno, AShown);
    CheckStep(Last.Get(), false);
    return Last;
}

// Whether the directory entry AEntry (seen from its parent AParentFd) is
// the root of a mount.
bool IsMountRoot(int AParentFd, const struct statx& AEntry) {
    // The kernel's own mount-root attribute is used when it reports one; otherwise the mount ids
    // are compared, and failing that the device numbers.
    if (AEntry.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return (AEntry.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    struct statx Parent {};
    if (statx(AParentFd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &Parent) != 0)
        return true; // cannot tell: refuse rather than follow
    if ((AEntry.stx_mask & STATX_MNT_ID) && (Parent.stx_mask & STATX_MNT_ID))
        return AEntry.stx_mnt_id != Parent.stx_mnt_id;
    // Last resort: a different device means another mount; a mount of the same device is not told
    // apart.
    return AEntry.stx_dev_major != Parent.stx_dev_major || AEntry.stx_dev_minor != Parent.stx_dev_minor;
}

} // namespace

// The message reads like "open /srv/x: No such file or directory", and the errno is kept for
// callers such as Info.
EFileSystemError::EFileSystemError(const QString& AOperation, const QString& APath, int AErrorCode)
    : std::runtime_error((AOperation + u' ' + APath).toStdString() + ": " + SystemText(AErrorCode)),
      FErrorCode(AErrorCode) {}

ELinkRefused::ELinkRefused(const QString& APath)
    : std::runtime_error(APath.toStdString() + ": a symbolic link or a mount point lies on the way") {}

// A self-move is ignored; otherwise the held descriptor is closed before taking the other's.
TFd& TFd::operator=(TFd&& AOther) noexcept {
    if (this != &AOther) {
        if (FFd >= 0)
            close(FFd);
        FFd = AOther.Release();
    }
    return *this;
}

TFd::~TFd() {
    if (FFd >= 0)
        close(FFd);
}

// Hands the descriptor over without closing it and leaves this object empty.
int TFd::Release() {
    const int Fd = FFd;
    FFd = -1;
    return Fd;
}

void WalkAsWithoutOpenAt2(bool AWalk) {
    // Unknown makes the next KernelHasOpenAt2 probe the kernel again.
    GOpenAt2.store(AWalk ? TOpenAt2::Missing : TOpenAt2::Unknown);
}

bool KernelHasOpenAt2() {
    if (GOpenAt2.load() == TOpenAt2::Unknown) {
        const int Fd = CallOpenAt2(AT_FDCWD, QByteArrayLiteral("."), O_PATH | O_CLOEXEC, 0);
        // Only ENOSYS means the syscall is missing; any other failure of the probe on the working
        // directory still shows that it exists.
        const bool Present = Fd >= 0 || errno != ENOSYS;
        if (Fd >= 0)
            close(Fd);
        GOpenAt2.store(Present ? TOpenAt2::Present : TOpenAt2::Missing);
    }
    return GOpenAt2.load() == TOpenAt2::Present;
}

TFd OpenBeneath(int ADirFd, const QByteArray& ARelative, int AFlags, mode_t AMode, const QString& AShown) {
    // An embedded NUL would cut the C string short. TRootDirectory passes "." for the root, so it
    // never sends an empty path.
    if (ARelative.isEmpty() || ARelative.contains('\0'))
        throw EFileSystemError(QStringLiteral("open"), AShown, EINVAL);
    // openat2 takes nothing but O_DIRECTORY and O_CLOEXEC beside O_PATH.
    const int Flags = AFlags | O_CLOEXEC | ((AFlags & O_PATH) ? 0 : O_NOCTTY);
    if (!KernelHasOpenAt2())
        return WalkBeneath(ADirFd, ARelative, Flags, AMode, AShown);
    // The same flags reach both paths, so callers see the same open(2) semantics whichever way the
    // kernel resolves.
    TFd Fd(CallOpenAt2(ADirFd, ARelative, Flags, AMode));
    if (!Fd.Valid())
        ThrowOpenError(errno, AShown);
    return Fd;
}

TEntryInfo EntryInfoAt(int ADirFd, const QByteArray& AName) {
    struct statx X {};
    // With an empty name, AT_EMPTY_PATH stats ADirFd itself. AT_NO_AUTOMOUNT keeps the lookup from
    // triggering an automount.
    const int Flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (AName.isEmpty() ? AT_EMPTY_PATH : 0);
    if (statx(ADirFd, AName.constData(), Flags, STATX_BASIC_STATS | STATX_MNT_ID, &X) != 0) {
        // ENOENT, or ENOTDIR when a component is a file, counts as missing; anything else is
        // raised.
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        throw EFileSystemError(QStringLiteral("stat"), QFile::decodeName(AName), errno);
    }
    TEntryInfo Info;
    Info.Exists = true;
    Info.Mode = X.stx_mode;
    Info.Directory = S_ISDIR(X.stx_mode);
    Info.File = S_ISREG(X.stx_mode);
    Info.SymbolicLink = S_ISLNK(X.stx_mode);
    // Only a named directory is tested; for an empty name, MountPoint stays false.
    Info.MountPoint = Info.Directory && !AName.isEmpty() && IsMountRoot(ADirFd, X);
    Info.Size = static_cast<long long>(X.stx_size);
    Info.ModifiedSeconds = X.stx_mtime.tv_sec;
    return Info;
}

// A root that is missing or not a directory leaves FFd at -1, which Exists reports. EINTR is
// retried.
TRootDirectory::TRootDirectory(const QString& ARoot) : FRoot(ARoot) {
    const QByteArray Path = QFile::encodeName(ARoot);
    int Fd;
    do
        Fd = open(Path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (Fd < 0 && errno == EINTR);
    if (Fd < 0 && errno != ENOENT && errno != ENOTDIR)
        throw EFileSystemError(QStringLiteral("open"), ARoot, errno);
    FFd = TFd(Fd);
}

int TRootDirectory::Fd() const {
    if (!FFd.Valid())
        throw EFileSystemError(QStringLiteral("open"), FRoot, ENOENT);
    return FFd.Get();
}

// Pure text: with FRoot "/srv/data", "/srv/data/a/b" gives "a/b", while "/srv/datax" is refused
// because it lacks the "/srv/data/" prefix.
QByteArray TRootDirectory::Relative(const QString& AFull) const {
    if (AFull == FRoot)
        return QByteArrayLiteral(".");
    const QString Prefix = FRoot.endsWith(u'/') ? FRoot : FRoot + u'/';
    if (AFull.size() <= Prefix.size() || !AFull.startsWith(Prefix))
        throw std::invalid_argument(AFull.toStdString() + " does not lie below " + FRoot.toStdString());
    return QFile::encodeName(AFull.mid(Prefix.size()));
}

TFd TRootDirectory::Open(const QString& AFull, int AFlags, mode_t AMode) const {
    return OpenBeneath(Fd(), Relative(AFull), AFlags, AMode, AFull);
}

// "a/b/c" gives the name "c" and the parent "a/b"; "c" gives the parent "."; the parent is opened
// as an O_PATH directory beneath the root.
TFd TRootDirectory::OpenParent(const QString& AFull, QByteArray& AName) const {
    const QByteArray Relative = this->Relative(AFull);
    if (Relative == ".")
        throw std::invalid_argument("The released root has no parent below it.");
    const qsizetype Slash = Relative.lastIndexOf('/');
    AName = Relative.mid(Slash + 1);
    const QByteArray Parent = Slash < 0 ? QByteArrayLiteral(".") : Relative.left(Slash);
    return OpenBeneath(Fd(), Parent, O_PATH | O_DIRECTORY, 0, AFull);
}

TEntryInfo TRootDirectory::Info(const QString& AFull) const {
    if (!Exists())
        return {};
    if (IsRoot(AFull)) {
        return EntryInfoAt(FFd.Get(), QByteArray()); // the root may itself be a mount
    }
    QByteArray Name;
    TFd Parent;
    try {
        Parent = OpenParent(AFull, Name);
    } catch (const EFileSystemError& E) {
        // A missing directory on the way means a missing entry. ELinkRefused and other errors
        // propagate.
        if (E.ErrorCode() == ENOENT || E.ErrorCode() == ENOTDIR)
            return {};
        throw;
    }
    return EntryInfoAt(Parent.Get(), Name);
}

} // namespace Dorvik
