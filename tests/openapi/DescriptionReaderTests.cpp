/*
 * Tests the readers that turn the text fields of the endpoint table into per-method summaries,
 * parameter lists and request bodies, and into their OpenAPI JSON. Each field is a list of entries
 * split at ";", and each entry is a list of "|"-separated fields, some of which restrict the entry
 * to certain HTTP methods. Some tests look up real table rows through Row. Others use hand-written
 * fields that probe precedence, trimming, letter case and the exact std::runtime_error messages.
 * The last test walks every table row and each method it lists, so any malformed row fails here.
 */
#include "DescriptionReaders.h"
#include "Endpoints.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace Dorvik;

namespace {

// Looks up a table row by path. A missing path fails the test with the path in the message but
// still returns a default-constructed doc, so the checks that follow run on empty fields.
TDorvikEndpointDoc Row(const char* APath) {
    TDorvikEndpointDoc Doc;
    EXPECT_TRUE(FindEndpoint(QString::fromLatin1(APath), Doc)) << APath;
    return Doc;
}

// The message of the std::runtime_error that AWork raises.
std::string RaisedMessage(const std::function<void()>& AWork) {
    // Only std::runtime_error is caught; any other exception escapes and fails the calling test.
    // When nothing is raised, the marker text is returned so that EXPECT_EQ shows it as a
    // mismatch.
    try {
        AWork();
    } catch (const std::runtime_error& E) {
        return E.what();
    }
    return "(nothing raised)";
}

// Reduces parameter docs to their names in order, so comparing the list checks both which
// parameters appear and their order.
QStringList Names(const QList<TDorvikParamDoc>& AParams) {
    QStringList Result;
    for (const TDorvikParamDoc& P : AParams)
        Result.append(P.Name);
    return Result;
}

} // namespace

// The screenshot GET text is long, so only its start and end are pinned; the POST text and the
// other rows are compared whole.
TEST(DescriptionSummary, TableTextsPerMethod) {
    const QString Screenshot = Row("/screenshot").Summary;
    EXPECT_TRUE(SummaryFor(Screenshot, u"GET"_qs).startsWith(u"A picture of a form or element, as PNG."));
    EXPECT_TRUE(
        SummaryFor(Screenshot, u"GET"_qs).endsWith(u"the desktop and other programs are not its business."));
    EXPECT_EQ(SummaryFor(Screenshot, u"POST"_qs),
              u"Writes the picture of a form or element as PNG to a file below FileRoot (path=) instead of "
              u"answering with it."_qs);
    EXPECT_EQ(SummaryFor(Row("/property").Summary, u"DELETE"_qs),
              u"Empties a picture property. Nothing else can be emptied - a number has no such state."_qs);
    EXPECT_EQ(
        SummaryFor(Row("/nop").Summary, u"GET"_qs),
        u"Answers 200 and nothing else. For checking connection, path and authentication before the real "
        u"calls."_qs);
}

// Summary entries are "Text" or "Text|Methods". An entry without methods, or with an empty method
// list, is a default. A text naming the method beats any default wherever it stands, and among
// defaults the first one with a text is kept. Texts are trimmed. Example: for
// "Default;Special|POST", GET gives Default and POST gives Special.
TEST(DescriptionSummary, EntriesAndPrecedence) {
    struct TCase {
        const char16_t* Field;
        const char16_t* Method;
        const char16_t* Expected;
    };
    const TCase Cases[] = {
        {u"Default;Special|POST", u"POST", u"Special"}, // a text for the method wins over an earlier default
        {u"Default;Special|POST", u"GET", u"Default"},
        {u"Special|GET,POST;Default", u"post", u"Special"}, // method lists ignore case
        {u"First;Second", u"GET", u"First"},                // the first default with a text stays
        {u" | ;Later", u"GET", u"Later"},                   // an empty default is replaced
        {u"  Padded text  |GET", u"GET", u"Padded text"},
        {u" ; ;Only", u"DELETE", u"Only"},
        {u"Text|", u"GET", u"Text"}, // an empty method list is a default
    };
    // The failure output carries both the field and the method, so a failing row of the loop can
    // be told apart.
    for (const TCase& Case : Cases)
        EXPECT_EQ(SummaryFor(QString::fromUtf16(Case.Field), QString::fromUtf16(Case.Method)),
                  QString::fromUtf16(Case.Expected))
            << QString::fromUtf16(Case.Field).toStdString() << " / "
            << QString::fromUtf16(Case.Method).toStdString();
}

// An entry with two "|" splits into three parts and is malformed. The message quotes only that
// entry, "Two|GET|x", not the whole field. When no entry fits the method and there is no default,
// the message quotes the whole field.
TEST(DescriptionSummary, Messages) {
    EXPECT_EQ(
        RaisedMessage([] { SummaryFor(u"One;Two|GET|x"_qs, u"GET"_qs); }),
        "Malformed summary in the endpoint table: \"Two|GET|x\". Expected Text[|Methods] - a \";\" in the "
        "text splits the entry.");
    EXPECT_EQ(RaisedMessage([] { SummaryFor(u"Only this|POST"_qs, u"GET"_qs); }),
              "No summary for GET in \"Only this|POST\".");
    // Method lists are split without trimming.
    EXPECT_EQ(RaisedMessage([] { SummaryFor(u"Text|GET, POST"_qs, u"POST"_qs); }),
              "No summary for POST in \"Text|GET, POST\".");
    // A text of only blanks counts as no summary at all. A null QString behaves the same and is
    // quoted as "".
    EXPECT_EQ(RaisedMessage([] { SummaryFor(u" | "_qs, u"GET"_qs); }), "No summary for GET in \" | \".");
    EXPECT_EQ(RaisedMessage([] { SummaryFor(QString(), u"GET"_qs); }), "No summary for GET in \"\".");
}

// Pins the parameter lists of real rows per method. Matching ignores case ("post" for /focus), and
// a method without entries gives an empty list rather than an error.
TEST(DescriptionParameters, MethodListsOfTheTable) {
    struct TCase {
        const char* Path;
        const char16_t* Method;
        QStringList Expected;
    };
    const TCase Cases[] = {
        {"/screenshot", u"GET", {u"name"_qs, u"active"_qs, u"raw"_qs}},
        {"/screenshot", u"POST", {u"name"_qs, u"active"_qs, u"path"_qs, u"raw"_qs}},
        {"/file", u"GET", {u"path"_qs, u"encoding"_qs, u"raw"_qs}},
        {"/file", u"PUT", {u"path"_qs, u"encoding"_qs}},
        {"/file", u"POST", {u"path"_qs, u"encoding"_qs}},
        {"/file", u"DELETE", {u"path"_qs}},
        {"/property", u"GET", {u"name"_qs, u"prop"_qs, u"sub"_qs, u"max"_qs, u"skip"_qs, u"raw"_qs}},
        {"/property", u"POST", {u"name"_qs, u"prop"_qs, u"sub"_qs, u"value"_qs}},
        {"/focus", u"GET", {}},
        {"/focus", u"post", {u"name"_qs}},
        {"/nop", u"GET", {}},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(Names(ParametersFor(Row(Case.Path).Params, QString::fromUtf16(Case.Method))), Case.Expected)
            << Case.Path << " " << QString::fromUtf16(Case.Method).toStdString();
}

// Parameter entries are Name|Type|Required|Description[|Methods]. Unlike summaries, name and
// description keep their blanks. A blank entry between two ";" is skipped without error. A
// trailing "|" with no methods applies the entry to every method. Required is true only for
// exactly "1", so " 1" and "true" give false.
TEST(DescriptionParameters, FieldsAsWritten) {
    const QList<TDorvikParamDoc> Params =
        ParametersFor(u" a |integer|1|First, with blanks ; ;b|boolean| "
                      u"1|Second|;c|string|true|Third|GET,POST;d|string|1|Not "
                      u"for this method|POST"_qs,
                      u"get"_qs);
    // Three of the five entries remain: the blank one is skipped, d is limited to POST, and c's
    // "GET,POST" matches "get" without regard to case.
    ASSERT_EQ(Params.size(), 3);
    EXPECT_EQ(Params[0].Name, u" a "_qs);
    EXPECT_EQ(Params[0].Type, u"integer"_qs);
    EXPECT_TRUE(Params[0].Required);
    EXPECT_EQ(Params[0].Description, u"First, with blanks "_qs);
    EXPECT_EQ(Params[1].Name, u"b"_qs);
    EXPECT_FALSE(Params[1].Required) << "only exactly 1 is required";
    EXPECT_EQ(Params[2].Name, u"c"_qs);
    EXPECT_FALSE(Params[2].Required);
}

// Each parameter becomes an "in":"query" object whose schema type is the entry's Type.
// ParametersJson keeps the order, and an empty list gives the array [] rather than null.
TEST(DescriptionParameters, OpenApiObjects) {
    const QList<TDorvikParamDoc> Params = ParametersFor(Row("/component").Params, u"GET"_qs);
    ASSERT_EQ(Params.size(), 3);
    EXPECT_EQ(JsonText(ParameterJson(Params[0])),
              R"({"name":"name","in":"query","required":true,"description":"Name or path, for instance )"
              R"(frmMain.pnlLeft.btnSave","schema":{"type":"string"}})");
    const TJson Array = ParametersJson(Params);
    ASSERT_TRUE(Array.is_array());
    ASSERT_EQ(Array.size(), 3u);
    EXPECT_EQ(Array[2]["name"], "max");
    EXPECT_EQ(Array[2]["required"], false);
    EXPECT_EQ(Array[2]["schema"]["type"], "integer");
    EXPECT_EQ(JsonText(ParametersJson({})), "[]");
}

// A parameter entry needs four or five fields, so three fields and six fields are both rejected.
// The message names only the bad entry; in the first case that is b's entry, although a's entry
// before it is well formed.
TEST(DescriptionParameters, Messages) {
    const char* Expected =
        "Malformed parameter description in the endpoint table: \"%1\". Expected "
        "Name|Type|Required|Description[|Methods] - a \";\" in the description splits the entry.";
    struct TCase {
        const char16_t* Field;
        const char16_t* Entry;
    };
    const TCase Cases[] = {
        {u"a|string|0|Fine;b|string|0", u"b|string|0"},           // three fields
        {u"a|string|0|Too|GET|many", u"a|string|0|Too|GET|many"}, // six fields
        {u" x ", u" x "},
    };
    // [&] captures Case by reference. This holds because RaisedMessage runs the lambda within the
    // same loop iteration.
    for (const TCase& Case : Cases)
        EXPECT_EQ(RaisedMessage([&] { ParametersFor(QString::fromUtf16(Case.Field), u"GET"_qs); }),
                  QString::fromLatin1(Expected).arg(QString::fromUtf16(Case.Entry)).toStdString());
}

// Body entries put the methods first: Methods|ContentType|Required|Description[|Schema]. /property
// has an optional text/plain body without a schema, for POST only. /file requires a body for PUT
// and POST, matched regardless of case, and has none for GET or DELETE.
TEST(DescriptionBody, TableBodies) {
    const QString Property = Row("/property").Body;
    EXPECT_FALSE(RequestBodyFor(Property, u"GET"_qs).has_value());
    const std::optional<TDorvikBodyDoc> Set = RequestBodyFor(Property, u"POST"_qs);
    ASSERT_TRUE(Set.has_value());
    EXPECT_EQ(Set->ContentType, u"text/plain"_qs);
    EXPECT_FALSE(Set->Required);
    EXPECT_TRUE(Set->Schema.isEmpty());
    EXPECT_TRUE(Set->Description.startsWith(u"For a property that holds a picture the Base64 of one"));

    const QString File = Row("/file").Body;
    for (const char16_t* Method : {u"PUT", u"POST", u"put"}) {
        const std::optional<TDorvikBodyDoc> Write = RequestBodyFor(File, QString::fromUtf16(Method));
        ASSERT_TRUE(Write.has_value()) << QString::fromUtf16(Method).toStdString();
        EXPECT_TRUE(Write->Required);
    }
    EXPECT_FALSE(RequestBodyFor(File, u"DELETE"_qs).has_value());
    EXPECT_FALSE(RequestBodyFor(File, u"GET"_qs).has_value());

    // A JSON body names a schema, which RequestBodyJson writes as a $ref under components/schemas.
    // The text body without a schema further down gets a plain string schema instead.
    const std::optional<TDorvikBodyDoc> Dataset = RequestBodyFor(Row("/dataset").Body, u"POST"_qs);
    ASSERT_TRUE(Dataset.has_value());
    EXPECT_EQ(Dataset->ContentType, u"application/json"_qs);
    EXPECT_EQ(Dataset->Schema, u"FieldValues"_qs);
    EXPECT_EQ(
        JsonText(RequestBodyJson(*Dataset)),
        R"({"description":"Field values as a JSON object. Required for op=locate, optional for insert and )"
        R"(edit, ignored by the other operations.","required":false,"content":{"application/json":)"
        R"({"schema":{"$ref":"#/components/schemas/FieldValues"}}}})");
    EXPECT_EQ(JsonText(RequestBodyJson(*Set)),
              R"({"description":"For a property that holds a picture the Base64 of one, for a property that )"
              R"(holds a list of lines their text. Everything scalar uses value= instead.","required":false,)"
              R"("content":{"text/plain":{"schema":{"type":"string"}}}})");
}

// The first entry whose method list holds the method wins, so POST takes "PUT,POST" before the
// later "POST" entry. Only the schema name is trimmed; the content type and description keep their
// blanks.
TEST(DescriptionBody, FirstMatchingEntryAndTrimmedSchema) {
    const std::optional<TDorvikBodyDoc> Body = RequestBodyFor(
        u"GET|text/csv|1|Not this;PUT,POST|text/plain|0|First;POST|application/json|1|Second| Values "_qs,
        u"POST"_qs);
    ASSERT_TRUE(Body.has_value());
    EXPECT_EQ(Body->Description, u"First"_qs);
    EXPECT_EQ(Body->ContentType, u"text/plain"_qs);

    const std::optional<TDorvikBodyDoc> Json =
        RequestBodyFor(u"POST| application/xml |1| Keep blanks | Values "_qs, u"POST"_qs);
    ASSERT_TRUE(Json.has_value());
    EXPECT_EQ(Json->ContentType, u" application/xml "_qs);
    EXPECT_EQ(Json->Description, u" Keep blanks "_qs);
    EXPECT_EQ(Json->Schema, u"Values"_qs);
    EXPECT_TRUE(Json->Required);
    // "POST, PUT" splits into "POST" and " PUT", so PUT finds no entry and the result is empty
    // rather than an error.
    EXPECT_FALSE(RequestBodyFor(u"POST, PUT|text/plain|0|x"_qs, u"PUT"_qs).has_value())
        << "method lists are split without trimming";
    // A null field means the operation has no body.
    EXPECT_FALSE(RequestBodyFor(QString(), u"POST"_qs).has_value());
}

// An entry with fewer than four or more than five fields is malformed, and entries ahead of the
// matching one are checked too. The JSON check ignores case in the content type. A schema of only
// blanks counts as missing, while the message quotes the untrimmed entry.
TEST(DescriptionBody, Messages) {
    const char* Malformed = "Malformed body description in the endpoint table: \"%1\". Expected "
                            "Methods|ContentType|Required|Description[|Schema] - a \";\" in the description "
                            "splits the entry.";
    struct TCase {
        const char16_t* Field;
        std::string Expected;
    };
    const TCase Cases[] = {
        {u"POST|text/plain|0", QString::fromLatin1(Malformed).arg(u"POST|text/plain|0"_qs).toStdString()},
        // An entry before the one for the method is checked too.
        {u"GET|a|b|c|d|e;POST|text/plain|0|x",
         QString::fromLatin1(Malformed).arg(u"GET|a|b|c|d|e"_qs).toStdString()},
        {u"POST|application/json|0|Values", "The body of POST|application/json|0|Values is application/json "
                                            "without a schema. Put the schema into "
                                            "components/schemas and name it as the fifth field."},
        {u"POST|Application/JSON|1|Values|  ",
         "The body of POST|Application/JSON|1|Values|   is application/json without a schema. Put the schema "
         "into components/schemas and name it as the fifth field."},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(RaisedMessage([&] { RequestBodyFor(QString::fromUtf16(Case.Field), u"POST"_qs); }),
                  Case.Expected);
}

// For each row and each method in its comma-separated Methods, all three readers must succeed and
// the summary must be non-empty.
TEST(DescriptionReaders, EveryTableRowReadsForEachOfItsMethods) {
    for (const TDorvikEndpointDoc& Doc : EndpointTable())
        for (const QString& Method : Doc.Methods.split(u',')) {
            EXPECT_FALSE(SummaryFor(Doc.Summary, Method).isEmpty()) << Doc.Path.toStdString();
            EXPECT_NO_THROW(ParametersFor(Doc.Params, Method)) << Doc.Path.toStdString();
            EXPECT_NO_THROW(RequestBodyFor(Doc.Body, Method)) << Doc.Path.toStdString();
        }
}
