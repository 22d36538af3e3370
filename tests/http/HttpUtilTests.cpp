/*
 * Pins down the string helpers used by the HTTP server: percent decoding, splitting a request
 * target into path and query, Base64 decoding, reading the charset parameter of a content type,
 * reason phrases for status codes, JSON error bodies, and ASCII case-insensitive comparison and
 * trimming.
 */
#include "http/HttpUtil.h"

#include <gtest/gtest.h>

using namespace HttpDetail;

TEST(HttpUtil, PercentDecodeTurnsEscapesIntoBytesAndKeepsTheRest) {
    EXPECT_EQ(PercentDecode("/a%20b/%41%6a"), "/a b/Aj");
    EXPECT_EQ(PercentDecode("/x%2Fy"), "/x/y");
    // Malformed escapes pass through unchanged: "%zz" has non-hex digits, while "%4" and the final
    // "%" lack their two digits.
    EXPECT_EQ(PercentDecode("/%zz/%4/%"), "/%zz/%4/%");
    EXPECT_EQ(PercentDecode("/a+b"), "/a+b");
    EXPECT_EQ(PercentDecode("%C3%A9"), "\xC3\xA9");
    // "%00" decodes to one NUL byte instead of ending the result.
    EXPECT_EQ(PercentDecode("%00").size(), 1u);
}

TEST(HttpUtil, SplitTargetDecodesOnlyThePath) {
    std::string document, query;
    // Only the part before the first "?" is decoded. The query keeps "%20" and the later "?" as
    // they are.
    SplitTarget("/p%20q?a=%20b&c=d?e", document, query);
    EXPECT_EQ(document, "/p q");
    EXPECT_EQ(query, "a=%20b&c=d?e");
    SplitTarget("/plain", document, query);
    EXPECT_EQ(document, "/plain");
    EXPECT_EQ(query, "");
    SplitTarget("/empty?", document, query);
    EXPECT_EQ(document, "/empty");
    EXPECT_EQ(query, "");
}

TEST(HttpUtil, Base64DecodeAcceptsPaddedAndUnpaddedAndRejectsGarbage) {
    EXPECT_EQ(Base64Decode("YWxpY2U6cGE6c3M="), std::optional<std::string>("alice:pa:ss"));
    EXPECT_EQ(Base64Decode("YWxpY2U6cGE6c3M"), std::optional<std::string>("alice:pa:ss"));
    EXPECT_EQ(Base64Decode("YQ=="), std::optional<std::string>("a"));
    EXPECT_EQ(Base64Decode(""), std::optional<std::string>(""));
    EXPECT_FALSE(Base64Decode("!!!!"));
    // "YQ=" has one padding sign where two are needed, a lone "Y" cannot make a whole byte, and
    // "=" in the middle is refused.
    EXPECT_FALSE(Base64Decode("YQ="));
    EXPECT_FALSE(Base64Decode("Y"));
    EXPECT_FALSE(Base64Decode("YW=x"));
}

TEST(HttpUtil, CharSetOfFindsTheParameterInAnyCaseAndUnquotesIt) {
    EXPECT_EQ(CharSetOf("text/plain; charset=utf-8"), "utf-8");
    EXPECT_EQ(CharSetOf("text/plain;CharSet=\"ISO-8859-1\""), "ISO-8859-1");
    // The parameter is found after another one, and the spaces around "=" and at the end are
    // trimmed.
    EXPECT_EQ(CharSetOf("multipart/form-data; boundary=x; charset = UTF-8 "), "UTF-8");
    EXPECT_EQ(CharSetOf("application/json"), "");
    EXPECT_EQ(CharSetOf(""), "");
}

TEST(HttpUtil, ReasonPhraseKnowsCommonStatusesAndSaysUnknownOtherwise) {
    EXPECT_EQ(ReasonPhrase(200), "OK");
    EXPECT_EQ(ReasonPhrase(404), "Not Found");
    EXPECT_EQ(ReasonPhrase(431), "Request Header Fields Too Large");
    // 299 lies in the 2xx class but is not in the table, so the lookup goes by exact code.
    EXPECT_EQ(ReasonPhrase(299), "Unknown");
    EXPECT_EQ(ReasonPhrase(777), "Unknown");
    EXPECT_EQ(ReasonPhrase(-1), "Unknown");
}

TEST(HttpUtil, JsonErrorEscapesQuotesAndControlCharacters) {
    EXPECT_EQ(JsonError("plain"), R"({"ok":false,"error":"plain"})");
    EXPECT_EQ(JsonError("say \"hi\"\n"), R"({"ok":false,"error":"say \"hi\"\u000a"})");
}

TEST(HttpUtil, IEqualsIgnoresAsciiCaseOnly) {
    EXPECT_TRUE(IEquals("Basic", "bASIC"));
    EXPECT_FALSE(IEquals("Basic", "Basi"));
    EXPECT_EQ(Trim("  a b\t"), "a b");
    EXPECT_EQ(Trim(" \t "), "");
}
