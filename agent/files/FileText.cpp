/*
 * Handles text for the file endpoint: it picks and checks the encoding name, turns body text into
 * bytes and file bytes back into text, and formats file times. utf8 and ansi go through the codec
 * functions, and Base64 is left to the callers.
 */
#include "FileText.h"

#include "Core.h"
#include "Encoding.h"

#include <QDateTime>

namespace Dorvik {

QString RequestedEncoding(const QString& AParameter) {
    // Case is folded and a blank value means utf8, so "UTF8 " and "" both give "utf8".
    const QString Encoding = TrimText(AParameter).toLower();
    return Encoding.isEmpty() ? QStringLiteral("utf8") : Encoding;
}

bool IsKnownEncoding(const QString& AEncoding) {
    return AEncoding == u"utf8" || AEncoding == u"ansi" || AEncoding == u"base64";
}

QString UnknownEncodingMessage(const QString& AEncoding) {
    return QStringLiteral("Unknown encoding: ") + AEncoding +
           QStringLiteral(" (allowed: utf8, ansi, base64)");
}

QByteArray TrimPartialUtf8(const QByteArray& ABytes) {
    const auto Byte = [&](qsizetype I) { return static_cast<unsigned char>(ABytes[I]); };
    // Steps back over at most three continuation bytes to a lead byte and drops the sequence when
    // it holds fewer bytes than the lead announces. For a file ending E2 82, Lead points at E2,
    // Needed is 3 and only 2 bytes are present, so both are cut. A complete sequence, or a lead
    // that announces nothing, is kept for the strict decoder to judge. An empty array comes back
    // unchanged.
    qsizetype Lead = ABytes.size() - 1;
    for (int Steps = 0; Lead >= 0 && Steps < 3 && (Byte(Lead) & 0xC0) == 0x80; ++Steps)
        --Lead;
    if (Lead < 0)
        return ABytes;
    const unsigned char B = Byte(Lead);
    const int Needed = (B & 0xE0) == 0xC0 ? 2 : (B & 0xF0) == 0xE0 ? 3 : (B & 0xF8) == 0xF0 ? 4 : 0;
    return Needed > 0 && ABytes.size() - Lead < Needed ? ABytes.left(Lead) : ABytes;
}

QByteArray StripPreamble(const QByteArray& ABytes, const QString& AEncoding) {
    if (AEncoding == u"utf8" && ABytes.startsWith("\xEF\xBB\xBF"))
        return ABytes.mid(3);
    return ABytes;
}

bool EncodeText(const QString& AText, const QString& AEncoding, QByteArray& ABytes, QString& AError) {
    // Every name other than ansi is encoded as UTF-8, including names no caller has checked.
    if (AEncoding != u"ansi") {
        ABytes = AText.toUtf8();
        return true;
    }
    QChar Unmapped;
    if (EncodeAnsi(AText, ABytes, &Unmapped))
        return true;
    AError = QStringLiteral("The body holds a character that encoding ansi cannot hold (U+%1) - send it "
                            "as utf8 or base64.")
                 .arg(QString::number(Unmapped.unicode(), 16).toUpper().rightJustified(4, u'0'));
    return false;
}

bool DecodeText(const QByteArray& ABytes, const QString& AEncoding, QString& AText) {
    if (AEncoding == u"ansi") {
        AText = DecodeAnsi(ABytes);
        return true;
    }
    return DecodeUtf8Strict(ABytes, AText);
}

QString FileTimeText(long long ASecondsSinceEpoch) {
    // Seconds are shown in local time, without a zone and without fractions.
    return QDateTime::fromSecsSinceEpoch(ASecondsSinceEpoch).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

} // namespace Dorvik
