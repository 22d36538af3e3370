/*
 * Decides from header text whether a request's Host and Origin are accepted, pulls Bearer and
 * Basic credentials out of Authorization headers and compares them, and masks secrets in a query
 * before it is logged. Host checks go through SplitHostPort and NormalizedHost, so a Host header,
 * a bind address and allow-host entries are compared in one shape: IPv6 keeps its brackets, and
 * the port and trailing dots are dropped. HostMatches is the strict test that HostAccepted and
 * SameOriginAccepted share. HostAccepted adds the "*" wildcard and the open case of a non-loopback
 * bind with no list. No state is kept between calls.
 */
#include "RequestRules.h"

#include "Encoding.h"
#include "SettingsGuard.h"
#include "UrlCodec.h"

namespace Dorvik {

namespace {

// True for one to three ASCII digits whose value is at most 255: "007" passes, while "1234" and
// "256" fail. QChar::isDigit also accepts non-ASCII digits, hence the check against 127.
bool IsOctet(QStringView APart) {
    if (APart.isEmpty() || APart.size() > 3)
        return false;
    for (const QChar C : APart)
        if (!C.isDigit() || C.unicode() > 127)
            return false;
    return APart.toInt() <= 255;
}

// Splits the allow-host setting on ';', trims each entry and drops the empty ones, so "a; ;b;"
// gives [a, b].
QStringList AllowHostEntries(const QString& AAllowHost) {
    QStringList Entries;
    for (const QString& Entry : AAllowHost.split(u';'))
        if (!Entry.trimmed().isEmpty())
            Entries.append(Entry.trimmed());
    return Entries;
}

} // namespace

bool IsLoopbackName(const QString& AHost) {
    if (AHost.isEmpty())
        return false;
    for (const char16_t* Name : {u"localhost", u"localhost.", u"[::1]", u"::1"})
        if (SameText(AHost, Name))
            return true;
    // Asked on every request: views, no list of parts.
    if (!AHost.startsWith(u"127."))
        return false;
    // Stops at a fifth part or at the first bad one; the final count rules out fewer than four
    // parts.
    int Count = 0;
    for (const QStringView Part : QStringView(AHost).tokenize(u'.'))
        if (++Count > 4 || !IsOctet(Part))
            return false;
    return Count == 4;
}

QPair<QString, QString> SplitHostPort(const QString& AText) {
    const QString S = AText.trimmed();
    // A bracketed host keeps its brackets: "[::1]:8080" gives ("[::1]", "8080"). Without a closing
    // bracket the whole text is the host.
    if (S.startsWith(u'[')) {
        const qsizetype Close = S.indexOf(u']');
        if (Close < 0)
            return {S, QString()};
        const QString Host = S.left(Close + 1);
        // A port exists only when ':' directly follows ']', so "[::1]x" gives an empty port.
        const QString Port = Close + 1 < S.size() && S[Close + 1] == u':' ? S.mid(Close + 2) : QString();
        return {Host, Port};
    }
    // Zero or one colon means host or host:port: "h:80" gives ("h", "80") and "h" gives ("h", "").
    if (S.count(u':') < 2) {
        const qsizetype Colon = S.indexOf(u':');
        if (Colon < 0)
            return {S, QString()};
        return {S.left(Colon), S.mid(Colon + 1)};
    }
    // Two or more colons without brackets are read as a bare IPv6 address with no port, and
    // brackets are added: "::1" gives ("[::1]", "").
    return {u'[' + S + u']', QString()};
}

// The host part without its port and without trailing dots, so "example.com.:80" becomes
// "example.com".
QString NormalizedHost(const QString& AText) {
    QString Host = SplitHostPort(AText).first;
    while (Host.endsWith(u'.'))
        Host.chop(1);
    return Host;
}

// AHost must already be normalized; the bind address and each entry are normalized here. A "*"
// entry never matches as a name, because the wildcard is handled in HostAccepted.
bool HostMatches(const QString& AHost, const QString& ABindAddress, const QString& AAllowHost) {
    if (AHost.isEmpty())
        return false;
    if (IsLoopbackName(AHost) || SameText(AHost, NormalizedHost(ABindAddress)))
        return true;
    for (const QString& Entry : AllowHostEntries(AAllowHost))
        if (Entry != QStringLiteral("*") && SameText(AHost, NormalizedHost(Entry)))
            return true;
    return false;
}

bool HostAccepted(const QString& AHost, const QString& ABindAddress, const QString& AAllowHost) {
    // A request with no Host header is accepted.
    if (AHost.trimmed().isEmpty())
        return true;
    if (HostMatches(NormalizedHost(AHost), ABindAddress, AAllowHost))
        return true;
    const QStringList Entries = AllowHostEntries(AAllowHost);
    if (Entries.contains(QStringLiteral("*")))
        return true;
    // With no allow-host list and a non-loopback bind address, any host passes. A loopback bind
    // with no list keeps only the names HostMatches accepts.
    return !IsLoopbackName(NormalizedHost(ABindAddress)) && Entries.isEmpty();
}

QString StripTrailingSlashes(const QString& AText) {
    QString S = AText.trimmed();
    while (S.endsWith(u'/'))
        S.chop(1);
    return S;
}

// A missing Origin is accepted and a "*" setting allows any origin. An empty setting refuses every
// origin that is present. Otherwise both are compared with SameText after trailing slashes are
// stripped.
bool OriginAccepted(const QString& AOrigin, const QString& AAllowOrigin) {
    if (AOrigin.trimmed().isEmpty())
        return true;
    if (AAllowOrigin.trimmed() == QStringLiteral("*"))
        return true;
    const QString Allowed = StripTrailingSlashes(AAllowOrigin);
    if (Allowed.isEmpty())
        return false;
    return SameText(StripTrailingSlashes(AOrigin), Allowed);
}

bool SameOriginAccepted(const QString& AOrigin, const QString& AHost, const QString& ABindAddress,
                        const QString& AAllowHost) {
    const QString O = StripTrailingSlashes(AOrigin);
    const qsizetype SchemeEnd = O.indexOf(QStringLiteral("://"));
    if (SchemeEnd < 0 || AHost.isEmpty())
        return false;
    const QString Scheme = O.left(SchemeEnd).toLower();
    auto [OriginHost, OriginPort] = SplitHostPort(O.mid(SchemeEnd + 3));
    auto [HostHost, HostPort] = SplitHostPort(AHost);
    if (OriginPort.isEmpty())
        OriginPort = Scheme == QStringLiteral("https") ? QStringLiteral("443") : QStringLiteral("80");
    if (HostPort.isEmpty()) {
        if (OriginPort != QStringLiteral("80") && OriginPort != QStringLiteral("443"))
            return false;
        HostPort = OriginPort;
    }
    const QString HostName = NormalizedHost(HostHost);
    return SameText(NormalizedHost(OriginHost), HostName) && OriginPort == HostPort &&
           HostMatches(HostName, ABindAddress, AAllowHost);
}

// Empty unless the trimmed header starts with "Bearer " as StartsText tests it; 7 is the length of
// that prefix.
QString BearerToken(const QString& AAuthorizationHeader) {
    const QString H = AAuthorizationHeader.trimmed();
    if (!StartsText(u"Bearer ", H))
        return {};
    return H.mid(7).trimmed();
}

// A missing "Basic " prefix, a base64 error or decoded text without ':' leaves both outputs
// untouched. The user is the text before the first colon and the password is everything after it,
// so "u:p:q" gives user "u" and password "p:q".
void ParseBasicCredentials(const QString& AHeader, QString& AUser, QString& APassword) {
    const QString H = AHeader.trimmed();
    if (!StartsText(u"Basic ", H))
        return;
    const QByteArray::FromBase64Result Decoded = QByteArray::fromBase64Encoding(
        H.mid(6).trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!Decoded)
        return;
    QString Text;
    if (!DecodeUtf8Strict(*Decoded, Text))
        Text = DecodeAnsi(*Decoded);
    const qsizetype Colon = Text.indexOf(u':');
    if (Colon < 0)
        return;
    AUser = Text.left(Colon);
    APassword = Text.mid(Colon + 1);
}

bool ConstantTimeEquals(const QString& AGiven, const QString& AExpected) {
    // A difference in length makes D nonzero from the start. The loop then ORs in the XOR of each
    // pair, or the expected character alone once AGiven runs out, so the answer is known only
    // after a full pass over AExpected.
    unsigned D = unsigned(AGiven.size()) ^ unsigned(AExpected.size());
    for (qsizetype I = 0; I < AExpected.size(); ++I)
        D |= I < AGiven.size() ? unsigned(AGiven[I].unicode() ^ AExpected[I].unicode())
                               : unsigned(AExpected[I].unicode());
    return D == 0;
}

bool CredentialsAccepted(TDorvikAuthMode AMode, const QString& AExpectedToken, const QString& AExpectedUser,
                         const QString& AExpectedPassword, const QString& AGivenToken,
                         const QString& AGivenUser, const QString& AGivenPassword) {
    switch (AMode) {
    case amNone:
        return true;
    case amToken:
        // Token mode refuses every token when none is configured.
        return !AExpectedToken.isEmpty() && ConstantTimeEquals(AGivenToken, AExpectedToken);
    case amBasic:
        // Basic mode refuses when no user is configured. The user name is compared directly; only
        // the password goes through the constant-time compare.
        if (AExpectedUser.isEmpty() || AGivenUser != AExpectedUser)
            return false;
        return ConstantTimeEquals(AGivenPassword, AExpectedPassword);
    }
    // Reached only for a mode value outside the switch, which is refused.
    return false;
}

namespace {

// The decoded name of a name=value piece of a query (before a second "=").
QString PieceName(const QString& APiece, qsizetype AEq) {
    QString Name;
    UrlDecode(APiece.left(AEq), true, Name);
    // A name like "a%3Db" decodes to "a=b"; cutting at '=' keeps "a".
    const qsizetype NameEq = Name.indexOf(u'=');
    if (NameEq >= 0)
        Name.truncate(NameEq);
    return Name.trimmed();
}

} // namespace

QString MaskedQuery(const QString& AQuery) {
    if (AQuery.isEmpty()) // most requests: nothing to split
        return {};
    QStringList Pieces = AQuery.split(u'&');
    // A value meant for a secret setting is as secret as the token.
    bool SecretValue = false;
    // The first pass only learns whether any prop= value names a secret setting, so a value= that
    // comes before its prop= is masked too.
    for (const QString& Piece : Pieces) {
        const qsizetype Eq = Piece.indexOf(u'=');
        QString Value;
        if (Eq >= 0 && SameText(PieceName(Piece, Eq), u"prop") && UrlDecode(Piece.mid(Eq + 1), true, Value))
            SecretValue = SecretValue || IsSecretSettingName(Value.trimmed());
    }
    // Pieces keep their raw encoding and order, and only the text after the first '=' becomes ***:
    // "token=abc&x=1" gives "token=***&x=1".
    for (QString& Piece : Pieces) {
        const qsizetype Eq = Piece.indexOf(u'=');
        if (Eq < 0)
            continue;
        const QString Name = PieceName(Piece, Eq);
        if (SameText(Name, u"token") || (SecretValue && SameText(Name, u"value")))
            Piece = Piece.left(Eq + 1) + QStringLiteral("***");
    }
    return Pieces.join(u'&');
}

// Only these four statuses have their own phrase; every other status gives "Error".
QString ReasonPhrase(int AStatus) {
    switch (AStatus) {
    case 400:
        return QStringLiteral("Bad Request");
    case 411:
        return QStringLiteral("Length Required");
    case 413:
        return QStringLiteral("Content Too Large");
    case 417:
        return QStringLiteral("Expectation Failed");
    default:
        return QStringLiteral("Error");
    }
}

} // namespace Dorvik
