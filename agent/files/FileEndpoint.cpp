/*
 * Serves the /file requests: HandleFile chooses read, replace, append or delete by method. Each
 * handler first turns the path parameter into a full path below the released directory with
 * ResolveFileParam, and returns its refusal unchanged. The work then runs in a lambda that
 * RunFileOperation hands the opened root, so every file access goes through TRootDirectory. Reads
 * answer either raw bytes or a JSON object from FileData with the content decoded by the encoding
 * parameter. Writes turn the body into bytes with BodyBytes and check the size limit before they
 * touch the file.
 */
#include "FileEndpoint.h"

#include "FileRequests.h"
#include "FileRoot.h"
#include "FileText.h"
#include "RootedFiles.h"

namespace Dorvik {

namespace {

// Builds the answer for a non-raw read. Size and modified come from the read result, and truncated
// tells the client that content holds only the first part of the file.
TDorvikResponse FileData(const QString& AFull, const TFileStart& ARead, const QString& AEncoding,
                         const QString& AContent) {
    TJson Data = TJson::object();
    Data["path"] = Utf8(AFull);
    Data["size"] = ARead.Size;
    Data["modified"] = Utf8(FileTimeText(ARead.ModifiedSeconds));
    Data["encoding"] = Utf8(AEncoding);
    Data["truncated"] = ARead.Truncated;
    Data["content"] = Utf8(AContent);
    return OkResponse(Data);
}

// The bytes a write is to put into the file, or the refusal.
bool BodyBytes(const QString& ABody, const QString& AEncoding, QByteArray& ABytes, TDorvikResponse& AError) {
    // Base64 bodies skip the text encoders. A body that is blank after trimming is accepted
    // without the Base64 check.
    if (AEncoding == u"base64") {
        if (!TrimText(ABody).isEmpty() && !IsBase64Text(ABody)) {
            AError = ErrorResponse(QStringLiteral("The body is not valid Base64."), 400);
            return false;
        }
        ABytes = QByteArray::fromBase64(ABody.toLatin1());
        return true;
    }
    // Checked here because EncodeText treats every encoding other than ansi as UTF-8, so an
    // unknown name would otherwise be written as UTF-8 without complaint.
    if (!IsKnownEncoding(AEncoding)) {
        AError = ErrorResponse(UnknownEncodingMessage(AEncoding), 400);
        return false;
    }
    QString Message;
    if (!EncodeText(ABody, AEncoding, ABytes, Message)) {
        AError = ErrorResponse(Message, 400);
        return false;
    }
    return true;
}

// Reports the size the file would reach, not the body size, so an append names the old size plus
// the body.
TDorvikResponse TooLargeToWrite(long long ASize, long long ALimit) {
    return ErrorResponse(
        Format(QStringLiteral("The file would end up at %d bytes, the limit is %d."), ASize, ALimit), 413);
}

} // namespace

TDorvikResponse HandleFileRead(const TDorvikContext& C, const TDorvikParams& AParams) {
    QString Full;
    TDorvikResponse Refusal;
    if (!ResolveFileParam(C, AParams, QStringLiteral("path"), Full, Refusal))
        return Refusal;
    return RunFileOperation(C, AParams, QStringLiteral("Read file"), [&](const TRootDirectory& Root) {
        const TEntryInfo Info = Root.Info(Full);
        if (!Info.File)
            return NotFoundResponse(QStringLiteral("file"), PathAsSent(AParams));
        // A raw answer is the bytes as application/octet-stream and ignores the encoding, so the
        // encoding is checked only for non-raw reads.
        const bool Raw = ParamFlag(&AParams, QStringLiteral("raw"));
        const QString Encoding = RequestedEncoding(AParams.Value(QStringLiteral("encoding")));
        if (!Raw && !IsKnownEncoding(Encoding))
            return ErrorResponse(UnknownEncodingMessage(Encoding), 400);
        // A limit of zero or less means no limit in the checks below; it is still passed on to
        // ReadFileStart.
        const long long Limit = C.MaxFileBytes;
        // Raw cannot mark a partial answer, so a file already known to be too big is refused
        // before reading. With Size 5000 and Limit 4096 this gives 413, while a non-raw read of
        // the same file returns the first part.
        if (Raw && Limit > 0 && Info.Size > Limit)
            return ErrorResponse(
                Format(QStringLiteral("The file is %d bytes, the limit is %d - raw cannot report a "
                                      "partial answer, ask without raw to get the first part."),
                       Info.Size, Limit),
                413);
        TFileStart Read = ReadFileStart(Root, Full, Limit);
        // The file can change between Info and the read, so a raw read that still came back
        // truncated is refused rather than sent short.
        if (Raw && Read.Truncated)
            return ErrorResponse(
                Format(QStringLiteral("The file has grown past MaxFileBytes (%d) while it was read."), Limit),
                413);
        if (Raw)
            return TDorvikResponse::Raw(Read.Bytes, QStringLiteral("application/octet-stream"));
        if (Encoding == u"base64")
            return FileData(Full, Read, Encoding, BytesToBase64(Read.Bytes));
        // A read cut at the limit can end inside a multibyte sequence; trimming those trailing
        // bytes keeps the strict decoder from failing on a file that is valid UTF-8.
        QByteArray Bytes = Read.Bytes;
        if (Read.Truncated && Encoding == u"utf8")
            Bytes = TrimPartialUtf8(Bytes);
        QString Text;
        // Only utf8 can fail here, because DecodeText always succeeds for ansi.
        if (!DecodeText(StripPreamble(Bytes, Encoding), Encoding, Text))
            return ErrorResponse(
                Format(QStringLiteral(
                           "The file is not valid %s - read it with encoding=ansi or encoding=base64."),
                       Encoding),
                422);
        return FileData(Full, Read, Encoding, Text);
    });
}

TDorvikResponse HandleFileWrite(const TDorvikContext& C, const TDorvikParams& AParams, const QString& ABody,
                                bool AAppend) {
    QString Full;
    TDorvikResponse Refusal;
    if (!ResolveFileParam(C, AParams, QStringLiteral("path"), Full, Refusal))
        return Refusal;
    return RunFileOperation(C, AParams, QStringLiteral("Write file"), [&](const TRootDirectory& Root) {
        // A path with nothing at it is not refused here; only a directory is.
        const TEntryInfo Info = Root.Info(Full);
        if (Info.Directory)
            return ConflictResponse(QStringLiteral("Path"), PathAsSent(AParams),
                                    QStringLiteral("is a directory, not a file"));
        QByteArray Bytes;
        TDorvikResponse BodyRefusal;
        if (!BodyBytes(ABody, RequestedEncoding(AParams.Value(QStringLiteral("encoding"))), Bytes,
                       BodyRefusal))
            return BodyRefusal;
        // The size is checked before the parent check and before any write. SizeToCome adds the
        // existing size only when appending to an existing file: 100 bytes appended to a 4000-byte
        // file under a 4096 limit gives 4100 and 413, while a PUT of the same 100 bytes passes.
        const long long Limit = C.MaxFileBytes;
        const long long SizeToCome = Bytes.size() + (AAppend && Info.File ? Info.Size : 0);
        if (Limit > 0 && SizeToCome > Limit)
            return TooLargeToWrite(SizeToCome, Limit);
        // No directory is created. A missing parent answers 404 and names the directory part as
        // the client sent it.
        if (!Root.Info(ParentOf(Full)).Directory)
            return NotFoundResponse(QStringLiteral("target directory"),
                                    DirectoryPartAsSent(PathAsSent(AParams)));
        long long SizeAfter = Bytes.size();
        // The check above used a size read earlier. AppendToFile also gets the limit and can throw
        // EFileTooLarge, which is answered with the size it reports.
        if (AAppend) {
            try {
                SizeAfter = AppendToFile(Root, Full, Bytes, Limit);
            } catch (const EFileTooLarge& E) {
                return TooLargeToWrite(E.Size(), Limit);
            }
        } else {
            // For a replace, SizeAfter stays the body size.
            ReplaceFileContent(Root, Full, Bytes);
        }
        TJson Data = TJson::object();
        Data["path"] = Utf8(Full);
        // The byte count after encoding, which differs from the body's character count for
        // multibyte text or Base64.
        Data["written"] = Bytes.size();
        Data["appended"] = AAppend;
        Data["size"] = SizeAfter;
        return OkResponse(Data);
    });
}

TDorvikResponse HandleFileDelete(const TDorvikContext& C, const TDorvikParams& AParams) {
    QString Full;
    TDorvikResponse Refusal;
    if (!ResolveFileParam(C, AParams, QStringLiteral("path"), Full, Refusal))
        return Refusal;
    return RunFileOperation(C, AParams, QStringLiteral("Delete file"), [&](const TRootDirectory& Root) {
        const TEntryInfo Info = Root.Info(Full);
        // The directory test comes first, so a directory path gets a conflict answer that points
        // to DELETE /directory rather than a not-found answer.
        if (Info.Directory)
            return ConflictResponse(QStringLiteral("Path"), PathAsSent(AParams),
                                    QStringLiteral("is a directory - use DELETE /directory"));
        // Exists is tested rather than File, so any entry at the path that is not a directory is
        // removed.
        if (!Info.Exists)
            return NotFoundResponse(QStringLiteral("file"), PathAsSent(AParams));
        RemoveFile(Root, Full);
        TJson Data = TJson::object();
        Data["path"] = Utf8(Full);
        Data["deleted"] = true;
        return OkResponse(Data);
    });
}

TDorvikResponse HandleFile(const TDorvikContext& C, TDorvikMethod AMethod, const TDorvikParams& AParams,
                           const QString& ABody) {
    // PUT and POST both write, POST appending. DELETE removes. Every other method, GET included,
    // reads.
    if (AMethod == rmPut || AMethod == rmPost)
        return HandleFileWrite(C, AParams, ABody, AMethod == rmPost);
    if (AMethod == rmDelete)
        return HandleFileDelete(C, AParams);
    return HandleFileRead(C, AParams);
}

} // namespace Dorvik
