/*
 * Splits request text into a decoded path and query parameters. SplitUrl removes any scheme and
 * authority, then the fragment and the query, and percent-decodes what is left as the path.
 * ParseQuery splits the query on "&" and decodes each name and value. Both decode through
 * UrlDecode. It gathers bytes first and reads them as strict UTF-8 only at the end, so a character
 * spread over several escapes comes back whole.
 */
#include "UrlCodec.h"

#include "Encoding.h"

namespace Dorvik {

namespace {
// The value of one hexadecimal digit in either case, or -1 for any other character, which makes
// the "%" before it a plain character.
int HexValue(char16_t C) {
    if (C >= u'0' && C <= u'9')
        return C - u'0';
    if (C >= u'A' && C <= u'F')
        return C - u'A' + 10;
    if (C >= u'a' && C <= u'f')
        return C - u'a' + 10;
    return -1;
}
} // namespace

bool UrlDecode(const QString& AText, bool APlusAsBlank, QString& AResult) {
    QByteArray Bytes;
    Bytes.reserve(AText.size());
    for (qsizetype I = 0; I < AText.size(); ++I) {
        const char16_t C = AText[I].unicode();
        // An escape needs two characters after the "%", so "%4" at the end of the text stays "%4".
        if (C == u'%' && I + 2 < AText.size() && HexValue(AText[I + 1].unicode()) >= 0 &&
            HexValue(AText[I + 2].unicode()) >= 0) {
            // Two digits give one byte, as "%C3" gives 12*16+3 = 195. That byte may be half of a
            // UTF-8 character, so it is checked only once all bytes are in.
            Bytes.append(char(HexValue(AText[I + 1].unicode()) * 16 + HexValue(AText[I + 2].unicode())));
            I += 2;
        } else if (C == u'+' && APlusAsBlank) {
            Bytes.append(' ');
        } else if (C >= 128) {
            // A surrogate pair stays together so that it encodes as one character.
            qsizetype Length = 1;
            if (QChar::isHighSurrogate(C) && I + 1 < AText.size() && AText[I + 1].isLowSurrogate())
                Length = 2;
            // A character beyond ASCII goes in as its own UTF-8 bytes, next to the escaped bytes,
            // and the whole sequence is checked as one.
            Bytes.append(AText.mid(I, Length).toUtf8());
            I += Length - 1;
        } else {
            // Below 128 a code unit is its own UTF-8 byte.
            Bytes.append(char(C));
        }
    }
    // SplitUrl ignores this result, so a path whose bytes are not UTF-8 comes back undecoded.
    if (!DecodeUtf8Strict(Bytes, AResult)) {
        AResult = AText;
        return false;
    }
    return true;
}

bool ParseQuery(const QString& AQuery, TDorvikParams& AParams, QString& AError) {
    AError.clear();
    bool AllGood = true;
    // Only the first refusal's message is kept; a later refusal only keeps AllGood false.
    const auto Refuse = [&](const QString& AMessage) {
        if (AllGood)
            AError = AMessage;
        AllGood = false;
    };
    // SkipEmptyParts drops the empty pieces of "a=1&&b=2" and of a trailing "&".
    for (const QString& Piece : AQuery.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype Eq = Piece.indexOf(u'=');
        // A piece without "=" is a name with an empty value. Only the first "=" splits, so "a=b=c"
        // gives the value "b=c".
        const QString RawName = Eq < 0 ? Piece : Piece.left(Eq);
        const QString RawValue = Eq < 0 ? QString() : Piece.mid(Eq + 1);
        QString Name, Value;
        const bool NameOk = UrlDecode(RawName, true, Name);
        const bool ValueOk = UrlDecode(RawValue, true, Value);
        if (!NameOk || !ValueOk)
            Refuse(QStringLiteral("The query string is not valid UTF-8 once decoded."));
        else if (Name.contains(u'='))
            Refuse(QStringLiteral("A parameter name cannot contain \"=\"."));
        else
            AParams.Add(Name, Value);
    }
    return AllGood;
}

bool SplitUrl(const QString& AUrl, QString& APath, QString& AQuery) {
    QString S = AUrl.trimmed();
    AQuery.clear();
    if (S.isEmpty())
        return false;
    const qsizetype SchemeEnd = S.indexOf(QStringLiteral("://"));
    if (SchemeEnd >= 0) {
        bool Plain = true;
        for (qsizetype I = 0; I < SchemeEnd; ++I)
            if (S[I] == u'#' || S[I] == u'/' || S[I] == u'?')
                Plain = false;
        if (Plain) {
            S = S.mid(SchemeEnd + 3);
            qsizetype AuthorityEnd = -1;
            for (qsizetype I = 0; I < S.size() && AuthorityEnd < 0; ++I)
                if (S[I] == u'#' || S[I] == u'/' || S[I] == u'?')
                    AuthorityEnd = I;
            S = AuthorityEnd < 0 ? QStringLiteral("/") : S.mid(AuthorityEnd);
        }
    }
    // The fragment is cut before the query is looked for, so a "?" inside the fragment is not
    // taken for one.
    const qsizetype Hash = S.indexOf(u'#');
    if (Hash >= 0)
        S.truncate(Hash);
    const qsizetype Question = S.indexOf(u'?');
    if (Question >= 0) {
        AQuery = S.mid(Question + 1);
        S.truncate(Question);
    }
    // "?a=1" leaves an empty path, which becomes "/", and a bare "ping" becomes "/ping".
    if (S.isEmpty())
        S = QStringLiteral("/");
    else if (!S.startsWith(u'/'))
        S.prepend(u'/');
    // A "+" stays a plus in a path; only the query reads it as a blank.
    UrlDecode(S, false, APath);
    return true;
}

} // namespace Dorvik
