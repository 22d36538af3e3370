// The query parser and the URL decoder on any text: a failed decoding
// leaves the text as it was, percent-encoded text decodes to itself, and a
// parsed query written out again parses to the same parameters.

#include "FuzzSupport.h"
#include "UrlCodec.h"

#include <QUrl>

using namespace Dorvik;

namespace {

QString Encoded(const QString& AText) {
    return QString::fromLatin1(QUrl::toPercentEncoding(AText));
}

void CheckDecode(const QString& AInput) {
    for (const bool PlusAsBlank : {false, true}) {
        QString Decoded;
        if (!UrlDecode(AInput, PlusAsBlank, Decoded))
            FUZZ_CHECK(Decoded == AInput, AInput);
    }
}

void CheckQuery(const QString& AInput) {
    TDorvikParams Params;
    QString Error;
    const bool Ok = ParseQuery(AInput, Params, Error);
    FUZZ_CHECK(Ok == Error.isEmpty(), AInput + QStringLiteral(" -> ") + Error);
    QStringList Pieces;
    for (const QString& Line : Params.Lines()) {
        const qsizetype Eq = Line.indexOf(u'=');
        FUZZ_CHECK(Eq >= 0, Line);
        Pieces << Encoded(Line.left(Eq)) + u'=' + Encoded(Line.mid(Eq + 1));
    }
    TDorvikParams Again;
    FUZZ_CHECK(ParseQuery(Pieces.join(u'&'), Again, Error),
               Pieces.join(u'&') + QStringLiteral(" -> ") + Error);
    FUZZ_CHECK(Again.Lines() == Params.Lines(), Pieces.join(u'&'));
}

void CheckSplit(const QString& AInput) {
    QString Path, Query;
    const bool Ok = SplitUrl(AInput, Path, Query);
    FUZZ_CHECK(Ok == !AInput.trimmed().isEmpty(), AInput);
    if (Ok) {
        FUZZ_CHECK(Path.startsWith(u'/'), AInput + QStringLiteral(" -> ") + Path);
        FUZZ_CHECK(!Query.contains(u'#'), AInput + QStringLiteral(" -> ") + Query);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QString Input = Fuzz::Text(AData, ASize);
    CheckDecode(Input);
    // The same bytes as UTF-16: lone surrogates reach the decoder this way.
    CheckDecode(QString::fromUtf16(reinterpret_cast<const char16_t*>(AData), qsizetype(ASize / 2)));

    QString Back;
    FUZZ_CHECK(UrlDecode(Encoded(Input), true, Back) && Back == Input, Input);

    CheckQuery(Input);
    CheckSplit(Input);
    return 0;
}
