// The front's header rules on any Host, Origin and Authorization: what a
// loopback-only agent accepts stays on loopback, an origin is only taken
// when allowed, and credentials written by a client read back as written.

#include "FuzzSupport.h"
#include "RequestRules.h"

using namespace Dorvik;

namespace {

const QString Loopback = QStringLiteral("127.0.0.1");

void CheckHost(const QString& AHost, const QString& ABind, const QString& AAllow) {
    const bool Accepted = HostAccepted(AHost, ABind, AAllow);
    (void)HostMatches(AHost, ABind, AAllow);
    // Bound to loopback and nothing else allowed: only loopback names come in.
    if (HostAccepted(AHost, Loopback, QString()) && !AHost.trimmed().isEmpty())
        FUZZ_CHECK(IsLoopbackName(NormalizedHost(AHost)) || SameText(NormalizedHost(AHost), Loopback), AHost);
    if (AAllow.split(u';').contains(QStringLiteral("*")))
        FUZZ_CHECK(Accepted, AHost + u'|' + AAllow);
}

void CheckOrigin(const QString& AOrigin, const QString& AHost, const QString& AAllow) {
    FUZZ_CHECK(OriginAccepted(AOrigin, QString()) == AOrigin.trimmed().isEmpty(), AOrigin);
    FUZZ_CHECK(OriginAccepted(AOrigin, QStringLiteral("*")), AOrigin);
    (void)OriginAccepted(AOrigin, AAllow);
    if (SameOriginAccepted(AOrigin, AHost, Loopback, QString())) {
        const QString Host = NormalizedHost(SplitHostPort(AHost).first);
        FUZZ_CHECK(IsLoopbackName(Host) || SameText(Host, Loopback), AOrigin + u'|' + AHost);
    }
}

void CheckCredentials(const QString& AHeader, const QString& AUser, const QString& APassword) {
    FUZZ_CHECK(BearerToken(QStringLiteral("Bearer ") + AUser) == AUser.trimmed(), AUser);
    FUZZ_CHECK(ConstantTimeEquals(AUser, APassword) == (AUser == APassword), AUser + u'|' + APassword);
    FUZZ_CHECK(CredentialsAccepted(amToken, AUser, {}, {}, AUser, {}, {}) == !AUser.isEmpty(), AUser);
    FUZZ_CHECK(!CredentialsAccepted(amToken, QString(), {}, {}, AUser, {}, {}), AUser);

    QString User = QStringLiteral("unchanged"), Password = QStringLiteral("unchanged");
    ParseBasicCredentials(AHeader, User, Password);
    (void)BearerToken(AHeader);

    // What a client writes reads back as written (a user name has no colon).
    if (AUser.contains(u':'))
        return;
    const QString Header =
        QStringLiteral("Basic ") + QString::fromLatin1((AUser + u':' + APassword).toUtf8().toBase64());
    ParseBasicCredentials(Header, User, Password);
    FUZZ_CHECK(User == AUser && Password == APassword, Header);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QList<QByteArray> F = Fuzz::Fields(AData, ASize, 4);
    const QString A = QString::fromUtf8(F[0]), B = QString::fromUtf8(F[1]), C = QString::fromUtf8(F[2]),
                  D = QString::fromUtf8(F[3]);
    CheckHost(A, B, C);
    CheckOrigin(A, B, C);
    CheckOrigin(D, A, C);
    CheckCredentials(D, A, B);
    return 0;
}
