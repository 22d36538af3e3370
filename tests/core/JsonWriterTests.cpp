// The in-place JSON writer gives the text the tree's writer gives.

#include "JsonWriter.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Dorvik;

namespace {

std::string Written(const QString& AText) {
    std::string Out;
    TJsonWriter(Out).String(AText);
    return Out;
}

// The text of AText as a value of a tree: UTF-8 first, then escaped.
std::string AsTreeValue(const QString& AText) {
    return JsonText(TJson(Utf8(AText)));
}

} // namespace

// Every UTF-16 unit alone and between plain letters, and the surrogates in
// every arrangement: in pairs, unpaired, reversed, at either end.
TEST(JsonWriter, TextFromUtf16IsTheTextOfItsUtf8) {
    for (char32_t Unit = 0; Unit <= 0xFFFF; ++Unit) {
        const QChar C(static_cast<char16_t>(Unit));
        for (const QString& Text : {QString(C), u'a' + QString(C) + u'b'})
            ASSERT_EQ(Written(Text), AsTreeValue(Text)) << "unit " << unsigned(Unit);
    }
    const QChar High(0xD83D), Low(0xDE00);
    const QString Cases[] = {QString(),
                             QString() + High + Low,
                             QString() + u'x' + High + Low + u'y',
                             QString() + Low + High,
                             QString() + High,
                             QString() + High + u'z',
                             QString() + High + High + Low,
                             QString() + High + Low + Low,
                             QString::fromUcs4(U"\U0010FFFF\U00010000"),
                             QStringLiteral("say \"hi\"\\\n\t\x01 \u00E4\u20AC \x7F/ end")};
    for (const QString& Text : Cases)
        EXPECT_EQ(Written(Text), AsTreeValue(Text)) << qPrintable(Text.toUtf8().toHex());
}

// Commas, colons and nesting as the JSON library writes them; the
// document holds nothing that the two writers would escape differently.
TEST(JsonWriter, StructureAsTheLibraryWritesIt) {
    TJson Tree = TJson::object();
    Tree["empty"] = TJson::object();
    Tree["none"] = TJson::array();
    Tree["rows"] = TJson::array({TJson::object({{"a", 1}, {"b", TJson::array({true, false, nullptr})}}),
                                 TJson::array({TJson::array(), TJson::object()}), "text"});
    Tree["low"] = std::numeric_limits<std::int64_t>::min();
    Tree["high"] = std::numeric_limits<std::uint64_t>::max();
    Tree["last"] = TJson::object({{"deep", TJson::object({{"x", -1}})}});

    std::string Out;
    TJsonWriter W(Out);
    W.BeginObject();
    W.Key("empty");
    W.BeginObject();
    W.EndObject();
    W.Key("none");
    W.BeginArray();
    W.EndArray();
    W.Key("rows");
    W.BeginArray();
    W.BeginObject();
    W.Key("a");
    W.Integer(1);
    W.Key("b");
    W.BeginArray();
    W.Bool(true);
    W.Bool(false);
    W.Null();
    W.EndArray();
    W.EndObject();
    W.BeginArray();
    W.BeginArray();
    W.EndArray();
    W.BeginObject();
    W.EndObject();
    W.EndArray();
    W.String(std::string_view("text"));
    W.EndArray();
    W.Key("low");
    W.Integer(std::numeric_limits<std::int64_t>::min());
    W.Key("high");
    W.Unsigned(std::numeric_limits<std::uint64_t>::max());
    W.Key("last");
    W.Value(Tree["last"]);
    W.EndObject();
    EXPECT_EQ(Out, Tree.dump());
    EXPECT_EQ(Out, JsonText(Tree));
}

// A whole value written into the answer's envelope, raw numbers included.
TEST(JsonWriter, AnswerAroundValuesOfEveryKind) {
    TJson Data = TJson::array({RawJsonNumber("12.50"), 0.1, -0.0, 1e300, "\xC3\xA9", TJson::object()});
    TJsonAnswer Answer;
    Answer.Data().Value(Data);
    EXPECT_EQ(Answer.Text(), "{\"ok\":true,\"data\":[12.50,0.1,-0.0,1e+300,\"\\u00E9\",{}]}");
}
