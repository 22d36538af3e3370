#pragma once
// The released directory (FileRoot) and the rule that turns a client's
// relative path into a full path below it, or refuses it: no drive or stream
// colons, no network forms, no wildcards, no device names, no way out
// through "..", no passage through a symbolic link or a mount point.
//
// The textual rule and the link test answer the client. The file operations
// then open every path relative to a descriptor of the root with the kernel
// refusing links, mounts and ".." (RootDirectory.h), so that a link swapped
// in between the check and the use cannot lead out either.
//
// Paths use "/"; a "\" in client input counts as "/". Comparisons are
// case-sensitive, as the file system is.

#include "Core.h"

namespace Dorvik {

// The directory of the running program, without a trailing "/".
QString ApplicationDirectory();

// ARoot trimmed and made a full path without a trailing "/"; empty when it
// cannot be made full.
QString FullFileRoot(const QString& ARoot);

// Inner is outer itself or lies below it, compared by whole segments
// (/app/files does not contain /app/files2). False when either is blank.
bool PathIsWithin(const QString& AOuter, const QString& AInner);

// The textual rule: the full path of ARelative below ARoot, true when it is
// acceptable; AFull is empty unless the answer is true. Works on text only.
bool ResolveInRoot(const QString& ARoot, const QString& ARelative, QString& AFull);

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-9, LPT1-9 and the superscript
// forms, ignoring letter case and anything from the first ".".
bool IsReservedDeviceName(const QString& ASegment);

// The entry at APath (not followed) is a symbolic link or a mount point.
bool IsLink(const QString& APath);

// Some entry from below ARoot down to AFull (AFull included, ARoot not) is
// a link.
bool PathGoesThroughLink(const QString& ARoot, const QString& AFull);

// Everything above, with the answers for the client: true with the full
// path, or false with the refusal in AError (404 file access off, 500 a
// root outside the program directory, 403 a refused path or a link).
bool ResolveFilePath(const TDorvikContext& C, const QString& ARelative, QString& AFull,
                     TDorvikResponse& AError);

// ResolveFilePath for the value of the query parameter AName (absent is the
// root itself).
bool ResolveFileParam(const TDorvikContext& C, const TDorvikParams& AParams, const QString& AName,
                      QString& AFull, TDorvikResponse& AError);

// Writes ABytes as the whole new content of AFull, a full path that
// ResolveFilePath gave for C: the bytes go to a new temporary file beside
// the target (opened beneath the root's descriptor, never through a link),
// which is then renamed over it. A failure at any point leaves the old file
// whole and no temporary file behind. An existing file keeps its
// permissions. No directory is created, and no size limit is applied here.
// False with a short English message in AError when it fails.
bool WriteFileBelowRoot(const TDorvikContext& C, const QString& AFull, const QByteArray& ABytes,
                        QString& AError);

// The directory part of a path as the client sent it, for "No such target
// directory" answers: trimmed, "\" read as "/", everything before the last
// "/" (empty when there is none).
QString DirectoryPartAsSent(const QString& APathAsSent);

// The answers, for callers that refuse a path themselves.
QString FileAccessOffMessage();
QString OutsideRootMessage();
QString LinkRefusedMessage();

} // namespace Dorvik
