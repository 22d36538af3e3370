#include "Core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace Dorvik;

TEST(Envelope, EscapesToPureAscii) {
    // quotation mark, backslash, line feed, a control character, ä, character
    // 127 and the slash unchanged, a character outside the basic plane as a pair
    const QString Message = QStringLiteral("say \"hi\"\\\n\x01 ä \x7f/ ") + QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(ErrorJson(Message), "{\"ok\":false,\"error\":\"say \\\"hi\\\"\\\\\\n\\u0001 \\u00E4 \x7f/ "
                                  "\\uD83D\\uDE00\"}");
}

TEST(Envelope, ShortControlEscapes) {
    EXPECT_EQ(ErrorJson(QStringLiteral("\b\t\n\f\r")), "{\"ok\":false,\"error\":\"\\b\\t\\n\\f\\r\"}");
}

TEST(Envelope, MembersInOrderAndCompact) {
    TJson Data = TJson::object();
    Data["zeta"] = 1;
    Data["alpha"] = TJson::array({true, nullptr, "x"});
    Data["nested"] = {{"b", -5}, {"a", "\xC3\xA9"}};
    EXPECT_EQ(OkJson(Data), "{\"ok\":true,\"data\":{\"zeta\":1,\"alpha\":[true,null,\"x\"],"
                            "\"nested\":{\"b\":-5,\"a\":\"\\u00E9\"}}}");
    // Without data the "data" member is left out; with ErrorJson's second argument it follows
    // "error".
    EXPECT_EQ(OkJson(), "{\"ok\":true}");
    EXPECT_EQ(ErrorJson(QStringLiteral("no"), TJson{{"n", 2}}),
              "{\"ok\":false,\"error\":\"no\",\"data\":{\"n\":2}}");
}

// Numbers, truth values and null are written as the JSON library writes them.
TEST(Envelope, ScalarsAsTheLibraryWritesThem) {
    // The list includes both int64 extremes and the uint64 maximum, so signed and unsigned
    // integers are each compared against dump().
    const TJson Scalars[] = {0,
                             -1,
                             std::numeric_limits<std::int64_t>::min(),
                             std::numeric_limits<std::int64_t>::max(),
                             std::numeric_limits<std::uint64_t>::max(),
                             true,
                             false,
                             nullptr,
                             0.5,
                             -1e300};
    for (const TJson& Scalar : Scalars)
        EXPECT_EQ(JsonText(Scalar), Scalar.dump());
}

TEST(Envelope, MalformedUtf8BecomesReplacementCharacter) {
    TJson Value = std::string("a\xFF"
                              "b");
    EXPECT_EQ(JsonText(Value), "\"a\\uFFFDb\"");
}

TEST(Responses, Builders) {
    TJson Data = {{"x", 1}};
    // OkResponse moves the data out of its argument, leaving the caller's variable null, so pass a
    // copy if it is still needed.
    const TDorvikResponse Ok = OkResponse(Data, 201);
    EXPECT_EQ(Ok.StatusCode, 201);
    EXPECT_EQ(Ok.ContentType, QStringLiteral("application/json; charset=utf-8"));
    EXPECT_EQ(Ok.Text, QStringLiteral("{\"ok\":true,\"data\":{\"x\":1}}"));
    EXPECT_TRUE(Data.is_null()) << "the data is taken out of the caller's variable";

    // The text reads "No such " plus the kind, ": ", and the path.
    const TDorvikResponse NotFound = NotFoundResponse(QStringLiteral("endpoint"), QStringLiteral("/foo"));
    EXPECT_EQ(NotFound.StatusCode, 404);
    EXPECT_EQ(NotFound.Text, QStringLiteral("{\"ok\":false,\"error\":\"No such endpoint: /foo\"}"));

    const TDorvikResponse Conflict =
        ConflictResponse(QStringLiteral("Action"), QStringLiteral("actSave"), QStringLiteral("is disabled."));
    EXPECT_EQ(Conflict.StatusCode, 409);
    EXPECT_EQ(Conflict.Text, QStringLiteral("{\"ok\":false,\"error\":\"Action actSave is disabled.\"}"));

    // The body goes into Binary, not Text; its size counts bytes, here 4.
    const TDorvikResponse Png = TDorvikResponse::Png(QByteArray("\x89PNG", 4));
    EXPECT_EQ(Png.StatusCode, 200);
    EXPECT_EQ(Png.ContentType, QStringLiteral("image/png"));
    EXPECT_EQ(Png.Binary.size(), 4);
}

TEST(Responses, OptionsAndAllowLists) {
    // OPTIONS is appended to a comma list, or stands alone when the list is empty. OptionsResponse
    // answers 204 with no content type or body, carrying the list in AllowedMethods.
    EXPECT_EQ(WithOptions(QString()), QStringLiteral("OPTIONS"));
    EXPECT_EQ(WithOptions(QStringLiteral("GET,POST")), QStringLiteral("GET,POST,OPTIONS"));
    const TDorvikResponse R = OptionsResponse(QStringLiteral("GET"));
    EXPECT_EQ(R.StatusCode, 204);
    EXPECT_TRUE(R.ContentType.isEmpty());
    EXPECT_TRUE(R.Text.isEmpty());
    EXPECT_EQ(R.AllowedMethods, QStringLiteral("GET,OPTIONS"));
}

TEST(Exceptions, ClassNameIsTheDynamicType) {
    std::exception_ptr E;
    try {
        throw EInvalidOperation("state");
    } catch (...) {
        E = std::current_exception();
    }
    // The name is that of the thrown dynamic type, demangled; a non-class throw such as int gives
    // "(unknown exception)".
    EXPECT_EQ(ExceptionClassName(E), QStringLiteral("EInvalidOperation"));
    EXPECT_EQ(ExceptionMessage(E), QStringLiteral("state"));
    try {
        throw 42;
    } catch (...) {
        E = std::current_exception();
    }
    EXPECT_EQ(ExceptionClassName(E), QStringLiteral("(unknown exception)"));
}

TEST(ContextTest, ExceptionResponseShapeAndLog) {
    TDorvikContext C;
    QStringList Lines;
    C.OnLog = [&](const QString& L) { Lines << L; };
    std::exception_ptr E;
    try {
        throw std::runtime_error("disk \"full\"");
    } catch (...) {
        E = std::current_exception();
    }
    // The error text is the caller's text, ": " and what(). exceptionClass and exceptionMessage
    // are added after it, and the log line puts the class name between the two parts. The status
    // 422 is passed through unchanged.
    const TDorvikResponse R = C.ExceptionResponse(E, QStringLiteral("Post failed"), 422, nullptr, false);
    EXPECT_EQ(R.StatusCode, 422);
    EXPECT_EQ(R.Text, QStringLiteral("{\"ok\":false,\"error\":\"Post failed: disk \\\"full\\\"\","
                                     "\"exceptionClass\":\"std::runtime_error\",\"exceptionMessage\":\"disk "
                                     "\\\"full\\\"\"}"));
    EXPECT_EQ(Lines, QStringList{QStringLiteral("Post failed: std::runtime_error: disk \"full\"")});
}

TEST(FormatTest, PlaceholdersInOrder) {
    // Arguments fill %s and %d in order whatever their type: const char*, an empty QString that
    // adds nothing, int and long long. The trailing % with no letter after it stays as text.
    EXPECT_EQ(Format(QStringLiteral("%s %s%s -> %d (%d ms) 100%"), QStringLiteral("GET"), "/x", QString(),
                     200, 7LL),
              QStringLiteral("GET /x -> 200 (7 ms) 100%"));
}

TEST(FormatTest, PlaceholdersBeyondTheArgumentsAndInsideThemStayAsText) {
    // Placeholders beyond the arguments stay as text, and substituted text is not scanned again,
    // so the "%s" argument leaves the output unchanged. In "%x%s%", the unknown %x is kept and 5
    // fills the next %s.
    EXPECT_EQ(Format(QStringLiteral("%s and %s, %d%"), QStringLiteral("%s")),
              QStringLiteral("%s and %s, %d%"));
    EXPECT_EQ(Format(QStringLiteral("%x%s%"), 5), QStringLiteral("%x5%"));
    EXPECT_EQ(Format(QStringLiteral("%s%s"), QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("ab"));
}
