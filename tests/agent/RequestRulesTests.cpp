/*
 * Checks the agent's request rules one function at a time. It covers host and origin checks
 * against the bind address and allow lists, Bearer and Basic credential parsing and comparison,
 * masking of secrets in logged queries, reason phrases, and strict UTF-8 and ANSI decoding. Each
 * test feeds fixed inputs and compares the results, so every case row states a rule the functions
 * must keep.
 */
#include "Encoding.h"
#include "RequestRules.h"

#include <gtest/gtest.h>

using namespace Dorvik;

TEST(RequestRules, IsLoopbackName) {
    // Names are matched without case and with one trailing dot dropped. IPv6 loopback may come
    // with or without brackets, and any 127.x.x.x address counts, not just 127.0.0.1.
    for (const char* Yes : {"localhost", "LocalHost.", "[::1]", "::1", "127.0.0.1", "127.255.0.9"})
        EXPECT_TRUE(IsLoopbackName(QString::fromLatin1(Yes))) << Yes;
    // Refused: an empty name, a first octet other than 127, too few or too many octets, an octet
    // above 255, an empty or non-numeric octet, a name that only starts with localhost, and an
    // IPv6 address other than ::1.
    for (const char* No : {"", "128.0.0.1", "127.0.0", "127.0.0.256", "127..0.1", "127.0.0.1.5", "127.a.0.1",
                           "localhost.example", "::2"})
        EXPECT_FALSE(IsLoopbackName(QString::fromLatin1(No))) << No;
}

TEST(RequestRules, SplitHostPortAndNormalizedHost) {
    struct {
        const char* Text;
        const char* Host;
        const char* Port;
    } Cases[] = {{"localhost:8377", "localhost", "8377"},
                 {" [::1]:80 ", "[::1]", "80"},
                 {"[::1]", "[::1]", ""},
                 {"fe80::1", "[fe80::1]", ""},
                 {"host", "host", ""},
                 {"[::1]x", "[::1]", ""}};
    // Surrounding spaces are trimmed and a bracketed IPv6 host keeps its brackets. A bare one such
    // as fe80::1 gets brackets added, with no port split off its colons. Text after the closing
    // bracket that is not a colon and port yields an empty port.
    for (const auto& Case : Cases) {
        const auto [Host, Port] = SplitHostPort(QString::fromLatin1(Case.Text));
        EXPECT_EQ(Host, QString::fromLatin1(Case.Host)) << Case.Text;
        EXPECT_EQ(Port, QString::fromLatin1(Case.Port)) << Case.Text;
    }
    // Both the trailing dots and the port are stripped, so example.com..:443 becomes example.com.
    EXPECT_EQ(NormalizedHost(QStringLiteral("example.com..:443")), QStringLiteral("example.com"));
}

TEST(RequestRules, HostAccepted) {
    struct {
        const char* Host;
        const char* Bind;
        const char* AllowHost;
        bool Accepted;
    } Cases[] = {
        {"", "127.0.0.1", "", true},
        {"localhost:8377", "127.0.0.1", "", true},
        {"192.168.0.5:8377", "127.0.0.1", "", false},
        {"192.168.0.5", "192.168.0.5", "", true}, // the bind address itself
        {"other", "192.168.0.5", "", true},       // a LAN bind without AllowHost takes any name
        {"other", "", "", true},                  // all interfaces
        {"other", "0.0.0.0", "", true},
        {"other", "", "mine.example", false}, // AllowHost entries narrow it
        {"mine.example.", "", "mine.example", true},
        {"MINE.example:9", "127.0.0.1", "x;mine.example:1", true},
        {"other", "127.0.0.1", " * ", true},
        {"other", "::1", "", false},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(HostAccepted(QString::fromLatin1(Case.Host), QString::fromLatin1(Case.Bind),
                               QString::fromLatin1(Case.AllowHost)),
                  Case.Accepted)
            << Case.Host << " bind " << Case.Bind << " allow " << Case.AllowHost;
}

TEST(RequestRules, OriginAccepted) {
    // An empty origin passes when no list is set. A * list opens to every origin, while a list
    // that names no origin refuses. Scheme case and a trailing slash do not matter.
    EXPECT_TRUE(OriginAccepted(QString(), QString()));
    EXPECT_TRUE(OriginAccepted(QStringLiteral("http://a.example"), QStringLiteral(" * ")));
    EXPECT_FALSE(OriginAccepted(QStringLiteral("http://a.example"), QStringLiteral("/")));
    EXPECT_TRUE(OriginAccepted(QStringLiteral("HTTP://A.example/"), QStringLiteral("http://a.example")));
    EXPECT_FALSE(OriginAccepted(QStringLiteral("http://b.example"), QStringLiteral("http://a.example")));
}

TEST(RequestRules, SameOriginAccepted) {
    struct {
        const char* Origin;
        const char* Host;
        bool Accepted;
    } Cases[] = {
        {"http://127.0.0.1:8377", "127.0.0.1:8377", true},
        {"http://localhost:8377/", "LOCALHOST:8377", true},
        {"http://127.0.0.1:8377", "127.0.0.1:9000", false},
        {"http://localhost", "localhost", true},
        {"https://localhost", "localhost", true},
        {"http://localhost:8377", "localhost", false},
        {"http://evil.example", "evil.example", false},
        {"null", "localhost", false},
        {"http://localhost:8377", "", false},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(SameOriginAccepted(QString::fromLatin1(Case.Origin), QString::fromLatin1(Case.Host),
                                     QStringLiteral("127.0.0.1"), QString()),
                  Case.Accepted)
            << Case.Origin << " on " << Case.Host;
}

TEST(RequestRules, Credentials) {
    // The scheme word is matched without case and the spaces around and between are dropped. The
    // scheme must be followed by whitespace, so Bearerabc gives nothing.
    EXPECT_EQ(BearerToken(QStringLiteral("  BEARER   abc  ")), QStringLiteral("abc"));
    EXPECT_EQ(BearerToken(QStringLiteral("Basic abc")), QString());
    EXPECT_EQ(BearerToken(QStringLiteral("Bearerabc")), QString());

    QString User = QStringLiteral("kept"), Password = QStringLiteral("kept");
    // When the input fails to decode, User and Password are left as they were rather than cleared.
    ParseBasicCredentials(QStringLiteral("Basic !!!"), User, Password);
    EXPECT_EQ(User, QStringLiteral("kept")) << "undecodable: left as they were";
    ParseBasicCredentials(QStringLiteral("basic ") + QString::fromLatin1(QByteArray("nocolon").toBase64()),
                          User, Password);
    EXPECT_EQ(User, QStringLiteral("kept")) << "no colon: left as they were";
    // The decoded text is split at the first colon only, so the password keeps any later colons,
    // and it is read as UTF-8.
    ParseBasicCredentials(QStringLiteral("Basic ") +
                              QString::fromLatin1(QByteArray("u:a:b\xC3\xA4").toBase64()),
                          User, Password);
    EXPECT_EQ(User, QStringLiteral("u"));
    EXPECT_EQ(Password, QStringLiteral("a:bä"));

    // amNone accepts with nothing set. amToken needs a non-empty token and an exact match, so t
    // against tt fails. amBasic needs a user, compares it with case (u against U fails) and allows
    // an empty password.
    EXPECT_TRUE(CredentialsAccepted(amNone, {}, {}, {}, {}, {}, {}));
    EXPECT_FALSE(CredentialsAccepted(amToken, {}, {}, {}, {}, {}, {})) << "no token configured";
    EXPECT_TRUE(CredentialsAccepted(amToken, QStringLiteral("t"), {}, {}, QStringLiteral("t"), {}, {}));
    EXPECT_FALSE(CredentialsAccepted(amToken, QStringLiteral("t"), {}, {}, QStringLiteral("tt"), {}, {}));
    EXPECT_TRUE(CredentialsAccepted(amBasic, {}, QStringLiteral("u"), {}, {}, QStringLiteral("u"), {}))
        << "an empty password may be configured";
    EXPECT_FALSE(CredentialsAccepted(amBasic, {}, {}, {}, {}, {}, {})) << "no user configured";
    EXPECT_FALSE(CredentialsAccepted(amBasic, {}, QStringLiteral("u"), QStringLiteral("p"), {},
                                     QStringLiteral("U"), QStringLiteral("p")));
}

TEST(RequestRules, ConstantTimeEquals) {
    EXPECT_TRUE(ConstantTimeEquals(QStringLiteral("abc"), QStringLiteral("abc")));
    // Two empty strings count as equal. A shorter or longer string, one changed character and a
    // change of case all count as different.
    EXPECT_TRUE(ConstantTimeEquals(QString(), QString()));
    for (const char* Other : {"abd", "ab", "abcd", "", "ABC"})
        EXPECT_FALSE(ConstantTimeEquals(QString::fromLatin1(Other), QStringLiteral("abc"))) << Other;
}

TEST(RequestRules, MaskedQuery) {
    EXPECT_EQ(MaskedQuery(QStringLiteral("a=1&token=abc")), QStringLiteral("a=1&token=***"));
    // Parameter names are compared without case and after percent-decoding, so both the upper-case
    // name and the encoded one count as token. A value that merely equals token is left alone.
    EXPECT_EQ(MaskedQuery(QStringLiteral("TOKEN=abc&t%6Fken=def&x=token")),
              QStringLiteral("TOKEN=***&t%6Fken=***&x=token"));
    // A token name without = and an empty value pass through unchanged, and so does an empty
    // query.
    EXPECT_EQ(MaskedQuery(QStringLiteral("token&b=")), QStringLiteral("token&b="));
    EXPECT_EQ(MaskedQuery(QString()), QString());
}

// A value meant for a secret setting is masked wherever prop= stands.
TEST(RequestRules, MaskedQueryHidesValuesOfSecretSettings) {
    // A prop parameter naming AuthToken or AuthPassword is matched without case, after
    // percent-decoding and ignoring surrounding plus signs. Then every value parameter is masked
    // whatever its case or position, even one placed before prop. Other props such as Caption or
    // AuthUser, or the secret name under another key, leave value visible.
    const struct {
        const char* Query;
        const char* Masked;
    } Cases[] = {
        {"name=Agent&prop=AuthToken&value=x", "name=Agent&prop=AuthToken&value=***"},
        {"value=x&prop=authpassword", "value=***&prop=authpassword"},
        {"prop=Auth%54oken&VALUE=x&value=y", "prop=Auth%54oken&VALUE=***&value=***"},
        {"prop=+AuthToken+&value=x&token=t", "prop=+AuthToken+&value=***&token=***"},
        {"prop=Caption&value=x", "prop=Caption&value=x"},
        {"prop=AuthUser&value=x", "prop=AuthUser&value=x"},
        {"name=AuthToken&value=x", "name=AuthToken&value=x"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(MaskedQuery(QString::fromLatin1(C.Query)), QString::fromLatin1(C.Masked)) << C.Query;
}

TEST(RequestRules, ReasonPhrases) {
    // Common codes get their standard phrase, while 500 gives the shorter Error.
    EXPECT_EQ(ReasonPhrase(400), QStringLiteral("Bad Request"));
    EXPECT_EQ(ReasonPhrase(411), QStringLiteral("Length Required"));
    EXPECT_EQ(ReasonPhrase(413), QStringLiteral("Content Too Large"));
    EXPECT_EQ(ReasonPhrase(417), QStringLiteral("Expectation Failed"));
    EXPECT_EQ(ReasonPhrase(500), QStringLiteral("Error"));
}

TEST(Encodings, StrictUtf8AndTheAnsiCodePage) {
    QString Text, Error;
    // The four-byte sequence becomes a surrogate pair in QString, so three characters give size 4.
    EXPECT_TRUE(DecodeUtf8Strict("a\xC3\xA4\xF0\x9F\x98\x80", Text, &Error));
    EXPECT_EQ(Text.size(), 4);
    // Every malformed sequence in the list is refused.
    for (const char* Bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"})
        EXPECT_FALSE(DecodeUtf8Strict(QByteArray(Bad), Text, &Error)) << Bad;
    EXPECT_FALSE(DecodeUtf8Strict("ab\xE9", Text, &Error));
    // The offset counts from zero: a and b fill bytes 0 and 1, so the failing byte is reported at
    // byte 2, shown in hex.
    EXPECT_EQ(Error, QStringLiteral("invalid byte sequence at byte 2 (0xE9)"));
    // DecodeAnsi is checked against fixed text given as UTF-8 bytes rather than against a second
    // decoder.
    EXPECT_EQ(DecodeAnsi("\x80\xE4\x81\x9F"), QString::fromUtf8("\xE2\x82\xAC\xC3\xA4\xC2\x81\xC5\xB8"));
}
