/*
 * Checks the URL helpers: percent-decoding with plus optionally read as a blank, splitting a query
 * string into parameters, and splitting a request URL into path and query. The tables show
 * UrlDecode keeps a '%' that lacks two hexadecimal digits, and returns false when the decoded
 * bytes are no UTF-8 while still giving the undecoded text as its result. ParseQuery drops refused
 * pieces, keeps the good ones after them and reports the first error met.
 */
#include "UrlCodec.h"

#include <gtest/gtest.h>

using namespace Dorvik;

TEST(UrlDecodeTest, Table) {
    struct {
        const char* Text;
        bool PlusAsBlank;
        bool Ok;
        const char* Result;
    } Cases[] = {
        {"a%20b", true, true, "a b"},
        {"a+b", true, true, "a b"},
        {"a+b", false, true, "a+b"},
        {"%zz%4", true, true, "%zz%4"},     // no two hexadecimal digits: kept
        {"%C3%A4", true, true, "\xC3\xA4"}, // UTF-8 bytes
        {"%e4", true, false, "%e4"},        // a lone Latin-1 byte is no UTF-8
        {"\xC3\xA4%21", true, true, "\xC3\xA4!"},
        {"%", true, true, "%"},
    };
    for (const auto& Case : Cases) {
        QString Result;
        EXPECT_EQ(UrlDecode(QString::fromUtf8(Case.Text), Case.PlusAsBlank, Result), Case.Ok) << Case.Text;
        EXPECT_EQ(Result, QString::fromUtf8(Case.Result)) << Case.Text;
    }
}

TEST(ParseQueryTest, PiecesNamesAndValues) {
    TDorvikParams P;
    QString Error;
    // "&&" yields an empty piece that is skipped, "flag" without '=' gets an empty value, only the
    // first '=' splits so v becomes "a b=c", and the undecodable name "%zz" is kept as it stands.
    EXPECT_TRUE(ParseQuery(QStringLiteral("name=frm%2EbtnOk&&flag&v=a+b=c&%zz=1"), P, Error));
    EXPECT_TRUE(Error.isEmpty());
    EXPECT_EQ(P.Lines(), (QStringList{"name=frm.btnOk", "flag=", "v=a b=c", "%zz=1"}));
}

TEST(ParseQueryTest, RefusedPiecesAndLaterGoodOnes) {
    TDorvikParams P;
    QString Error;
    // The first piece decodes to a name holding '=' and the second to bytes that are no UTF-8;
    // both are dropped and good=yes still parsed, and reversing their order below shows the error
    // kept is the first one met.
    EXPECT_FALSE(ParseQuery(QStringLiteral("a%3Db=1&x=%FF&good=yes"), P, Error));
    EXPECT_EQ(Error, QStringLiteral("A parameter name cannot contain \"=\"."));
    EXPECT_EQ(P.Lines(), QStringList{"good=yes"});

    TDorvikParams Q;
    EXPECT_FALSE(ParseQuery(QStringLiteral("x=%FF&a%3Db=1"), Q, Error));
    EXPECT_EQ(Error, QStringLiteral("The query string is not valid UTF-8 once decoded."));
    EXPECT_EQ(Q.Count(), 0);

    TDorvikParams Empty;
    // An empty query succeeds with no parameters.
    EXPECT_TRUE(ParseQuery(QString(), Empty, Error));
    EXPECT_EQ(Empty.Count(), 0);
}

TEST(SplitUrlTest, Forms) {
    struct {
        const char* Url;
        const char* Path;
        const char* Query;
    } Cases[] = {
        {"ping", "/ping", ""},
        {"/property?name=x&prop=Text", "/property", "name=x&prop=Text"},
        {"http://127.0.0.1:8080/tools/ping?a=1#frag", "/tools/ping", "a=1"},
        {"https://host", "/", ""},
        {"http://host?x=1", "/", "x=1"},
        {"/a%20b?q=%20", "/a b", "q=%20"},
        {"/odd%zz", "/odd%zz", ""},
        {"/x#only?not-a-query", "/x", ""},
        {"  /spaced  ", "/spaced", ""},
        {"/a/b?c=1://d", "/a/b", "c=1://d"}, // "://" after a slash is no scheme
    };
    // The path always starts with '/', scheme and host are cut away, a fragment and any '?' after
    // '#' are dropped, blanks around the URL are trimmed, the path is percent-decoded while the
    // query stays raw, and a URL with only a host gives "/".
    for (const auto& Case : Cases) {
        QString Path, Query;
        ASSERT_TRUE(SplitUrl(QString::fromUtf8(Case.Url), Path, Query)) << Case.Url;
        EXPECT_EQ(Path, QString::fromUtf8(Case.Path)) << Case.Url;
        EXPECT_EQ(Query, QString::fromUtf8(Case.Query)) << Case.Url;
    }
    QString Path, Query;
    // A URL that is blank once trimmed is refused.
    EXPECT_FALSE(SplitUrl(QStringLiteral("   "), Path, Query));
}
