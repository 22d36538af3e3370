/*
 * Tests PrettyJsonText, the writer behind the OpenAPI text. Objects and arrays open a new line,
 * with members indented by two spaces per level and separated by CRLF. Empty containers still take
 * two lines, scalars at the top level are written bare, and members keep insertion order.
 * Non-ASCII text stays UTF-8 bytes.
 */
#include "PrettyJson.h"

#include <gtest/gtest.h>

using namespace Dorvik;

// Quote and backslash are escaped, and so are \b, \t, \n, \f and \r as short escapes; the solidus
// is written unescaped.
TEST(PrettyJson, ExactBytesOfASmallDocument) {
    TJson Doc = TJson::object();
    Doc["name"] = "Gr\xC3\xBC\xC3\x9F"
                  "e \xE2\x82\xAC \xF0\x9F\x98\x80"; // non-ASCII stays UTF-8
    Doc["escapes"] = "q\" b\\ /\b\t\n\f\r\x01\x7F";
    Doc["list"] = {1, -2, 2.5, true, nullptr};
    Doc["empty object"] = TJson::object();
    Doc["nested"] = {{"empty list", TJson::array()}, {"deep", {{"x", 0}}}};
    Doc["last"] = TJson::array({TJson::object(), "x"});

    const std::string Expected = "{\r\n"
                                 "  \"name\": \"Gr\xC3\xBC\xC3\x9F"
                                 "e \xE2\x82\xAC \xF0\x9F\x98\x80\",\r\n"
                                 "  \"escapes\": \"q\\\" b\\\\ /\\b\\t\\n\\f\\r\x01\x7F\",\r\n"
                                 "  \"list\": [\r\n"
                                 "    1,\r\n"
                                 "    -2,\r\n"
                                 "    2.5,\r\n"
                                 "    true,\r\n"
                                 "    null\r\n"
                                 "  ],\r\n"
                                 "  \"empty object\": {\r\n"
                                 "  },\r\n"
                                 "  \"nested\": {\r\n"
                                 "    \"empty list\": [\r\n"
                                 "    ],\r\n"
                                 "    \"deep\": {\r\n"
                                 "      \"x\": 0\r\n"
                                 "    }\r\n"
                                 "  },\r\n"
                                 "  \"last\": [\r\n"
                                 "    {\r\n"
                                 "    },\r\n"
                                 "    \"x\"\r\n"
                                 "  ]\r\n"
                                 "}";
    EXPECT_EQ(PrettyJsonText(Doc), Expected);
}

TEST(PrettyJson, TopLevelEmptyContainersAndScalars) {
    EXPECT_EQ(PrettyJsonText(TJson::object()), "{\r\n}");
    EXPECT_EQ(PrettyJsonText(TJson::array()), "[\r\n]");
    EXPECT_EQ(PrettyJsonText("a\"b"), "\"a\\\"b\"");
    // A large integer is written in full digits, not as a floating-point form.
    EXPECT_EQ(PrettyJsonText(12345678901234LL), "12345678901234");
    EXPECT_EQ(PrettyJsonText(false), "false");
}

// Member names are escaped like values. Parsing the text back must give the same value, so nesting
// and escapes survive the round trip.
TEST(PrettyJson, EscapedMemberNamesAndRoundTrip) {
    TJson Doc = TJson::object();
    Doc["a\"b\\c\nd"] = {{"\xC3\xA4", {1, {{"k", "v\tw"}}}}};
    const std::string Text = PrettyJsonText(Doc);
    EXPECT_NE(Text.find("\"a\\\"b\\\\c\\nd\": {"), std::string::npos) << Text;
    EXPECT_EQ(TJson::parse(Text), Doc);
}
