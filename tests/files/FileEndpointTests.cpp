// GET, PUT, POST and DELETE /file: encodings out and back byte for byte,
// raw bytes, limits, and the refusals of each step.

#include "FileFixture.h"

#include "Encoding.h"

#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

using namespace FileTests;

namespace {

// Each test gets a fresh released directory and agent through TFileAgentTest.
class FileEndpoint : public TFileAgentTest {};

// The 256 byte values 0 to 255, each once and in order, so a round trip covers zero and every high
// byte.
QByteArray AllBytes() {
    QByteArray Bytes;
    for (int B = 0; B < 256; ++B)
        Bytes.append(char(B));
    return Bytes;
}

} // namespace

TEST_F(FileEndpoint, Utf8TextOutAndBack) {
    // The text mixes characters of two, three and four UTF-8 bytes (the last one a surrogate pair
    // in QString) with a newline.
    const QString Text = QStringLiteral("Gr\u00FC\u00DFe \u20AC \U0001F600\nzweite Zeile");
    // PUT does not create missing parent directories; the 404 names the missing directory relative
    // to the root.
    const TDorvikResponse Put = Call("PUT", u"/file?path=notes/today.txt"_qs, Text);
    EXPECT_EQ(Put.StatusCode, 404) << qPrintable(Put.Text); // no directory yet
    EXPECT_EQ(ErrorOf(Put), u"No such target directory: notes"_qs);
    ASSERT_TRUE(TReleasedDirectory::MakeDirectory(In(u"notes"_qs)));

    const TDorvikResponse Written = Call("PUT", u"/file?path=notes/today.txt"_qs, Text);
    ASSERT_EQ(Written.StatusCode, 200) << qPrintable(Written.Text);
    // written and size are both the UTF-8 byte length, not the QString length (which counts UTF-16
    // units). They are equal because the file is new, and appended is false for PUT.
    EXPECT_EQ(Written.Text,
              QStringLiteral("{\"ok\":true,\"data\":{\"path\":\"%1\",\"written\":%2,\"appended\":false,"
                             "\"size\":%2}}")
                  .arg(In(u"notes/today.txt"_qs))
                  .arg(Text.toUtf8().size()));
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"notes/today.txt"_qs)), Text.toUtf8()); // no byte order mark

    const TDorvikResponse Read = Call("GET", u"/file?path=notes/today.txt"_qs);
    ASSERT_EQ(Read.StatusCode, 200) << qPrintable(Read.Text);
    const TJson Data = DataOf(Read);
    EXPECT_EQ(TextOf(Data["content"]), Text);
    EXPECT_EQ(Data["encoding"], "utf8");
    EXPECT_EQ(Data["truncated"], false);
    EXPECT_EQ(Data["size"], Text.toUtf8().size());
    // Comparing the key sequence fixes the order of the answer's members, not just which members
    // are present.
    std::vector<std::string> Keys;
    for (const auto& [Key, Value] : Data.items())
        Keys.push_back(Key);
    EXPECT_EQ(Keys,
              (std::vector<std::string>{"path", "size", "modified", "encoding", "truncated", "content"}));
    // modified is a date and time to the second, with no zone suffix and no fraction.
    EXPECT_TRUE(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"_qs)
                    .match(TextOf(Data["modified"]))
                    .hasMatch());
}

TEST_F(FileEndpoint, AnsiTextOutAndBack) {
    const QString Text = QStringLiteral("Gr\u00FC\u00DFe \u20AC \u2122 \u0081");
    // The encoding name is trimmed and compared without case, so " ANSI " with encoded spaces is
    // accepted.
    ASSERT_EQ(Call("PUT", u"/file?path=a.txt&encoding=%20ANSI%20"_qs, Text).StatusCode, 200);
    QByteArray Expected;
    // EncodeAnsi returns false when a character cannot be encoded. The bytes on disk must equal
    // both this result and the literal below.
    ASSERT_TRUE(Dorvik::EncodeAnsi(Text, Expected));
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"a.txt"_qs)), QByteArray("Gr\xFC\xDF"
                                                                     "e \x80 \x99 \x81"));
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"a.txt"_qs)), Expected);

    const TDorvikResponse Read = Call("GET", u"/file?path=a.txt&encoding=ansi"_qs);
    ASSERT_EQ(Read.StatusCode, 200);
    EXPECT_EQ(TextOf(DataOf(Read)["content"]), Text);
    // The same bytes are no UTF-8.
    const TDorvikResponse AsUtf8 = Call("GET", u"/file?path=a.txt"_qs);
    // The bytes do not form valid UTF-8, so the default read answers 422 and points at the other
    // two encodings.
    EXPECT_EQ(AsUtf8.StatusCode, 422);
    EXPECT_EQ(ErrorOf(AsUtf8),
              u"The file is not valid utf8 - read it with encoding=ansi or encoding=base64."_qs);

    // A character the code page lacks is refused, not written as "?".
    const TDorvikResponse Greek = Call("PUT", u"/file?path=a.txt&encoding=ansi"_qs, QStringLiteral("\u03A9"));
    EXPECT_EQ(Greek.StatusCode, 400);
    // The message names the refused code point in U+ form, and the file keeps its earlier bytes.
    EXPECT_TRUE(ErrorOf(Greek).contains(u"U+03A9"_qs)) << qPrintable(Greek.Text);
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"a.txt"_qs)), Expected);
}

TEST_F(FileEndpoint, Base64AndRawBytesOutAndBack) {
    const QByteArray Bytes = AllBytes();
    // The body is the Base64 text of all 256 byte values; the file must receive them unchanged.
    const TDorvikResponse Put =
        Call("PUT", u"/file?path=bin.dat&encoding=base64"_qs, Dorvik::BytesToBase64(Bytes));
    ASSERT_EQ(Put.StatusCode, 200) << qPrintable(Put.Text);
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"bin.dat"_qs)), Bytes);

    // The name is matched without case, and the answer reports it as "base64".
    const TDorvikResponse Read = Call("GET", u"/file?path=bin.dat&encoding=BASE64"_qs);
    ASSERT_EQ(Read.StatusCode, 200);
    EXPECT_EQ(TextOf(DataOf(Read)["content"]), Dorvik::BytesToBase64(Bytes));
    EXPECT_EQ(DataOf(Read)["encoding"], "base64");

    // raw=1 ignores encoding, even an unknown one, and answers the stored bytes as
    // application/octet-stream.
    const TDorvikResponse Raw = Call("GET", u"/file?path=bin.dat&raw=1&encoding=whatever"_qs);
    ASSERT_EQ(Raw.StatusCode, 200);
    EXPECT_EQ(Raw.ContentType, u"application/octet-stream"_qs);
    EXPECT_EQ(Raw.Binary, Bytes);

    // Invalid Base64 is refused before anything is written, so bin.dat keeps its bytes.
    const TDorvikResponse Bad = Call("PUT", u"/file?path=bin.dat&encoding=base64"_qs, u"not base64!"_qs);
    EXPECT_EQ(Bad.StatusCode, 400);
    EXPECT_EQ(ErrorOf(Bad), u"The body is not valid Base64."_qs);
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"bin.dat"_qs)), Bytes);

    // A body of spaces only decodes to zero bytes and still creates an empty file.
    const TDorvikResponse Empty = Call("PUT", u"/file?path=empty.dat&encoding=base64"_qs, u"  "_qs);
    EXPECT_EQ(Empty.StatusCode, 200);
    EXPECT_EQ(DataOf(Empty)["written"], 0);
    EXPECT_TRUE(TReleasedDirectory::Exists(In(u"empty.dat"_qs)));
}

TEST_F(FileEndpoint, ByteOrderMarkAndEncodingNames) {
    // Eight bytes on disk: three leading bytes, then "hello".
    TReleasedDirectory::Put(In(u"bom.txt"_qs), QByteArray("\xEF\xBB\xBFhello"));
    // A utf8 read with "UTF8" drops the three leading bytes from content, while size still counts
    // all 8 bytes on disk. A base64 read keeps them.
    const TDorvikResponse Utf8 = Call("GET", u"/file?path=bom.txt&encoding=UTF8"_qs);
    ASSERT_EQ(Utf8.StatusCode, 200);
    EXPECT_EQ(DataOf(Utf8)["content"], "hello");
    EXPECT_EQ(DataOf(Utf8)["size"], 8);
    EXPECT_EQ(DataOf(Call("GET", u"/file?path=bom.txt&encoding=base64"_qs))["content"],
              QByteArray("\xEF\xBB\xBFhello").toBase64().toStdString());
    // "utf-8" with a hyphen is not accepted. It is refused both on a GET of an existing file and
    // on a PUT of a new one, and the PUT leaves no x.txt behind.
    for (const QString& Url :
         {u"/file?path=bom.txt&encoding=utf-8"_qs, u"/file?path=x.txt&encoding=utf-8"_qs}) {
        const TDorvikResponse Unknown = Call(Url.contains(u"x.txt") ? "PUT" : "GET", Url);
        EXPECT_EQ(Unknown.StatusCode, 400);
        EXPECT_EQ(ErrorOf(Unknown), u"Unknown encoding: utf-8 (allowed: utf8, ansi, base64)"_qs);
    }
    EXPECT_FALSE(TReleasedDirectory::Exists(In(u"x.txt"_qs)));
}

TEST_F(FileEndpoint, LargeFileIsCutAtTheLastWholeCharacter) {
    // 3 MiB of a three-byte character: 1048576 is not a multiple of three.
    const QByteArray Euro("\xE2\x82\xAC");
    // 1048577 repetitions give 3145731 bytes. With the 1048576-byte limit, 1048576 / 3 is 349525
    // with remainder 1, so the read returns 349525 whole characters (1048575 bytes) rather than a
    // split one.
    TReleasedDirectory::Put(In(u"big.txt"_qs), Euro.repeated(3 * 1048576 / 3 + 1));
    const qint64 Size = QFile(In(u"big.txt"_qs)).size();
    const TDorvikResponse Read = Call("GET", u"/file?path=big.txt"_qs);
    ASSERT_EQ(Read.StatusCode, 200);
    const TJson Data = DataOf(Read);
    EXPECT_EQ(Data["truncated"], true);
    // size reports the whole file, not the part returned.
    EXPECT_EQ(Data["size"], Size);
    EXPECT_EQ(TextOf(Data["content"]), QString(1048576 / 3, QChar(0x20AC)));

    const TDorvikResponse Raw = Call("GET", u"/file?path=big.txt&raw=1"_qs);
    // raw cannot send part of a file, so it refuses with 413, states the full size in the message
    // and sends no body.
    EXPECT_EQ(Raw.StatusCode, 413);
    EXPECT_EQ(ErrorOf(Raw),
              QStringLiteral("The file is %1 bytes, the limit is 1048576 - raw cannot report a partial "
                             "answer, ask without raw to get the first part.")
                  .arg(Size));
    EXPECT_TRUE(Raw.Binary.isEmpty());
}

TEST_F(FileEndpoint, WritesAboveTheLimitLeaveTheOldFileWhole) {
    Agent.SetMaxFileBytes(1500);
    const QByteArray Old(1000, 'o');
    TReleasedDirectory::Put(In(u"keep.txt"_qs), Old);

    // PUT replaces the file, so the final size is the body alone: 1501 bytes, one over the 1500
    // limit.
    const TDorvikResponse Put = Call("PUT", u"/file?path=keep.txt"_qs, QString(1501, u'n'));
    EXPECT_EQ(Put.StatusCode, 413);
    EXPECT_EQ(ErrorOf(Put), u"The file would end up at 1501 bytes, the limit is 1500."_qs);
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"keep.txt"_qs)), Old);

    // POST appends, so its final size counts the old 1000 bytes plus 501 new ones, again 1501,
    // with the same message.
    const TDorvikResponse Append = Call("POST", u"/file?path=keep.txt"_qs, QString(501, u'n'));
    EXPECT_EQ(Append.StatusCode, 413);
    EXPECT_EQ(ErrorOf(Append), u"The file would end up at 1501 bytes, the limit is 1500."_qs);
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"keep.txt"_qs)), Old);
    EXPECT_EQ(TReleasedDirectory::Tree(Dir.Root()), QStringList{u"keep.txt"_qs}); // no temporary left

    // 1000 + 500 is exactly 1500, which is accepted, so the limit itself is allowed.
    const TDorvikResponse Fits = Call("POST", u"/file?path=keep.txt"_qs, QString(500, u'n'));
    ASSERT_EQ(Fits.StatusCode, 200) << qPrintable(Fits.Text);
    EXPECT_EQ(DataOf(Fits)["size"], 1500);
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"keep.txt"_qs)), Old + QByteArray(500, 'n'));

    Agent.SetMaxFileBytes(0); // no limit
    EXPECT_EQ(Call("POST", u"/file?path=keep.txt"_qs, QString(5000, u'n')).StatusCode, 200);
}

TEST_F(FileEndpoint, AppendCreatesAndAppends) {
    // POST on a missing file creates it and still reports appended true.
    const TDorvikResponse First = Call("POST", u"/file?path=log.txt"_qs, u"one\n"_qs);
    ASSERT_EQ(First.StatusCode, 200) << qPrintable(First.Text);
    EXPECT_EQ(DataOf(First)["appended"], true);
    const TDorvikResponse Second = Call("POST", u"/file?path=log.txt"_qs, u"two\n"_qs);
    // written counts only this body (4 bytes), while size is the whole file after the append (8
    // bytes).
    EXPECT_EQ(DataOf(Second)["written"], 4);
    EXPECT_EQ(DataOf(Second)["size"], 8);
    EXPECT_EQ(TReleasedDirectory::Bytes(In(u"log.txt"_qs)), QByteArray("one\ntwo\n"));
}

TEST_F(FileEndpoint, RefusalsOfEachStep) {
    ASSERT_TRUE(TReleasedDirectory::MakeDirectory(In(u"adir"_qs)));
    struct TCase {
        const char* Method;
        QString Url;
        int Status;
        QString Error;
    };
    // With no path the root is meant, and a read answers "No such file: " with an empty path.
    // "adir/" is echoed as given, with its slash. For a/b/c.txt the whole missing parent a/b is
    // named. An unknown encoding is refused before anything is written.
    const TCase Cases[] = {
        {"GET", u"/file"_qs, 404, u"No such file: "_qs},
        {"GET", u"/file?path=adir"_qs, 404, u"No such file: adir"_qs},
        {"GET", u"/file?path=missing.txt"_qs, 404, u"No such file: missing.txt"_qs},
        {"PUT", u"/file?path=adir"_qs, 409, u"Path adir is a directory, not a file"_qs},
        {"POST", u"/file?path=adir/"_qs, 409, u"Path adir/ is a directory, not a file"_qs},
        {"PUT", u"/file?path=a/b/c.txt"_qs, 404, u"No such target directory: a/b"_qs},
        {"PUT", u"/file?path=x&encoding=utf16"_qs, 400,
         u"Unknown encoding: utf16 (allowed: utf8, ansi, base64)"_qs},
        {"DELETE", u"/file?path=adir"_qs, 409, u"Path adir is a directory - use DELETE /directory"_qs},
        {"DELETE", u"/file?path=missing.txt"_qs, 404, u"No such file: missing.txt"_qs},
    };
    for (const TCase& Case : Cases) {
        const TDorvikResponse R = Call(Case.Method, Case.Url);
        EXPECT_EQ(R.StatusCode, Case.Status) << Case.Method << ' ' << qPrintable(Case.Url);
        EXPECT_EQ(ErrorOf(R), Case.Error) << Case.Method << ' ' << qPrintable(Case.Url);
    }
    // After all the refusals only adir remains, so no refused request created anything.
    EXPECT_EQ(TReleasedDirectory::Tree(Dir.Root()), QStringList{u"adir"_qs});
}

TEST_F(FileEndpoint, DeleteRemovesTheFile) {
    TReleasedDirectory::Put(In(u"gone.txt"_qs), "x");
    const TDorvikResponse R = Call("DELETE", u"/file?path=gone.txt"_qs);
    // The answer text is compared whole, which fixes the member order and the absolute path.
    EXPECT_EQ(
        R.Text,
        QStringLiteral("{\"ok\":true,\"data\":{\"path\":\"%1\",\"deleted\":true}}").arg(In(u"gone.txt"_qs)));
    EXPECT_FALSE(TReleasedDirectory::Exists(In(u"gone.txt"_qs)));
}

TEST_F(FileEndpoint, FifoIsNoFileAndDoesNotHoldTheRequest) {
    // mkfifo makes a named pipe. A read that opened it would wait for a writer, so the call
    // returning at all, with 404, shows that a FIFO is treated as no file.
    ASSERT_EQ(mkfifo(QFile::encodeName(In(u"pipe"_qs)).constData(), 0600), 0);
    EXPECT_EQ(Call("GET", u"/file?path=pipe"_qs).StatusCode, 404);
}
