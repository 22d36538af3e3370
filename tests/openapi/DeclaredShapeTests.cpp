/*
 * Tests the table of endpoint shapes that the OpenAPI description is built from: the summary
 * chosen for each method, the parameter list per method, the request body, and the Rules checks
 * that refuse unsound rows. Row looks a table entry up by path, Names reduces a parameter list to
 * its names in order, and ExpectRule runs one rule over a plain array of TRuleCase rows. Rows made
 * in place use aggregate order: path, methods, arSystem, methods that change state, summaries,
 * parameters, body.
 */
#include "EndpointRules.h"
#include "EndpointShape.h"
#include "OpenApiParts.h"

#include <gtest/gtest.h>

using namespace Dorvik;

namespace {

// A missing row throws, so the test fails with the path named instead of dereferencing null.
const TDorvikEndpointShape& Row(const char* APath) {
    const TDorvikEndpointShape* Shape = FindShape(QString::fromLatin1(APath));
    if (!Shape)
        throw std::runtime_error(std::string("no row ") + APath);
    return *Shape;
}

// Keeps the declared order, which the comparisons below depend on.
QStringList Names(const QList<TDorvikParam>& AParams) {
    QStringList Result;
    for (const TDorvikParam& P : AParams)
        Result.append(QString::fromLatin1(P.Name));
    return Result;
}

// A row a rule keeps or refuses.
struct TRuleCase {
    // Labels the case in the failure output.
    const char* What;
    TDorvikEndpointShape Row;
    // What the rule must return for Row.
    bool Sound;
};

// N is deduced from the array, so callers pass a plain array of any length.
template <std::size_t N>
void ExpectRule(bool (*ARule)(const TDorvikEndpointShape&), const TRuleCase (&ACases)[N]) {
    for (const TRuleCase& Case : ACases)
        EXPECT_EQ(ARule(Case.Row), Case.Sound) << Case.What;
}

} // namespace

// One row can carry different summaries per method; for /screenshot GET only the start and end of
// the long text are checked.
TEST(DescriptionSummary, TableTextsPerMethod) {
    const TDorvikEndpointShape& Screenshot = Row("/screenshot");
    EXPECT_TRUE(SummaryFor(Screenshot, rmGet).startsWith(u"A picture of a form or element, as PNG."));
    EXPECT_TRUE(
        SummaryFor(Screenshot, rmGet).endsWith(u"the desktop and other programs are not its business."));
    EXPECT_EQ(SummaryFor(Screenshot, rmPost),
              u"Writes the picture of a form or element as PNG to a file below FileRoot (path=) instead of "
              u"answering with it."_qs);
    EXPECT_EQ(SummaryFor(Row("/property"), rmDelete),
              u"Empties a picture property. Nothing else can be emptied - a number has no such state."_qs);
    EXPECT_EQ(
        SummaryFor(Row("/nop"), rmGet),
        u"Answers 200 and nothing else. For checking connection, path and authentication before the real "
        u"calls."_qs);
}

// A summary entry with a method list applies to those methods and one without, or with an empty
// list, is a default. A method-specific entry wins wherever it stands: with Default then Special
// for POST, POST gets Special and GET gets Default. Among defaults the first one stays.
TEST(DescriptionSummary, EntriesAndPrecedence) {
    struct TCase {
        TDorvikEndpointShape Row;
        TDorvikMethod Method;
        const char16_t* Expected;
    };
    const TCase Cases[] = {
        // A text for the method wins over an earlier default.
        {{"/x", {rmGet, rmPost}, arSystem, {}, {{"Default"}, {"Special", {rmPost}}}}, rmPost, u"Special"},
        {{"/x", {rmGet, rmPost}, arSystem, {}, {{"Default"}, {"Special", {rmPost}}}}, rmGet, u"Default"},
        {{"/x", {rmGet, rmPost}, arSystem, {}, {{"Special", {rmGet, rmPost}}, {"Default"}}},
         rmPost,
         u"Special"},
        // The first default stays.
        {{"/x", {rmGet}, arSystem, {}, {{"First"}, {"Second"}}}, rmGet, u"First"},
        {{"/x", {rmGet}, arSystem, {}, {{"Padded text", {rmGet}}}}, rmGet, u"Padded text"},
        {{"/x", {rmDelete}, arSystem, {}, {{"Only"}}}, rmDelete, u"Only"},
        // An empty method list is a default.
        {{"/x", {rmGet}, arSystem, {}, {{"Text", {}}}}, rmGet, u"Text"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(SummaryFor(Case.Row, Case.Method), QString::fromUtf16(Case.Expected))
            << QString::fromUtf16(Case.Expected).toStdString();
}

// SummariesAreSound refuses a row with no methods, an empty text, or any method left without a
// summary, such as GET when the only text is for POST.
TEST(DescriptionSummary, RefusedRows) {
    // What used to be refused while reading is refused while compiling now.
    const TRuleCase Cases[] = {
        {"a default and a special text",
         {"/x", {rmGet, rmPost}, arSystem, {}, {{"Default"}, {"Special", {rmPost}}}},
         true},
        {"no summary for GET", {"/x", {rmGet}, arSystem, {}, {{"Only this", {rmPost}}}}, false},
        {"none for one of two", {"/x", {rmGet, rmPost}, arSystem, {}, {{"Only this", {rmPost}}}}, false},
        {"an empty text", {"/x", {rmGet}, arSystem, {}, {{""}}}, false},
        {"no summary at all", {"/x", {rmGet}, arSystem, {}, {}}, false},
        {"no methods", {"/x", {}, arSystem, {}, {{"Text"}}}, false},
    };
    ExpectRule(Rules::SummariesAreSound, Cases);
}

// A parameter without a method list appears for every method of the row, in declared order; so
// /file DELETE gets only path, and /focus and /nop take none for GET.
TEST(DescriptionParameters, MethodListsOfTheTable) {
    struct TCase {
        const char* Path;
        TDorvikMethod Method;
        QStringList Expected;
    };
    const TCase Cases[] = {
        {"/screenshot", rmGet, {u"name"_qs, u"ref"_qs, u"active"_qs, u"raw"_qs}},
        {"/screenshot", rmPost, {u"name"_qs, u"ref"_qs, u"active"_qs, u"path"_qs, u"raw"_qs}},
        {"/file", rmGet, {u"path"_qs, u"encoding"_qs, u"raw"_qs}},
        {"/file", rmPut, {u"path"_qs, u"encoding"_qs}},
        {"/file", rmPost, {u"path"_qs, u"encoding"_qs}},
        {"/file", rmDelete, {u"path"_qs}},
        {"/property",
         rmGet,
         {u"name"_qs, u"ref"_qs, u"prop"_qs, u"sub"_qs, u"max"_qs, u"skip"_qs, u"raw"_qs}},
        {"/property", rmPost, {u"name"_qs, u"ref"_qs, u"prop"_qs, u"sub"_qs, u"value"_qs}},
        {"/focus", rmGet, {}},
        {"/focus", rmPost, {u"name"_qs, u"ref"_qs}},
        {"/nop", rmGet, {}},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(Names(ParamsFor(Row(Case.Path), Case.Method)), Case.Expected)
            << Case.Path << " " << MethodText(Case.Method).toStdString();
}

// ParamsFor copies names and descriptions as declared, blanks included, and leaves out d, which is
// declared only for POST, so GET gets 3 of the 4 parameters.
TEST(DescriptionParameters, FieldsAsWritten) {
    const TDorvikEndpointShape Shape = {"/x",
                                        {rmGet, rmPost},
                                        arSystem,
                                        {},
                                        {{"Text"}},
                                        {{" a ", ptInteger, ndRequired, "First, with blanks "},
                                         {"b", ptBoolean, ndOptional, "Second"},
                                         {"c", ptString, ndRequiredByHandler, "Third", {rmGet, rmPost}},
                                         {"d", ptString, ndRequired, "Not for this method", {rmPost}}}};
    const QList<TDorvikParam> Params = ParamsFor(Shape, rmGet);
    ASSERT_EQ(Params.size(), 3);
    EXPECT_STREQ(Params[0].Name, " a ");
    EXPECT_EQ(Params[0].Type, ptInteger);
    EXPECT_TRUE(Params[0].Required());
    EXPECT_STREQ(Params[0].Description, "First, with blanks ");
    EXPECT_STREQ(Params[1].Name, "b");
    EXPECT_FALSE(Params[1].Required());
    EXPECT_STREQ(Params[2].Name, "c");
    // ndRequiredByHandler counts as required in the description, just like ndRequired.
    EXPECT_TRUE(Params[2].Required()) << "the handler's own refusal is required all the same";
}

// Each parameter becomes a query parameter object with name, required flag, description and a
// schema type; /component GET has four, with name required and ref and max optional.
TEST(DescriptionParameters, OpenApiObjects) {
    const QList<TDorvikParam> Params = ParamsFor(Row("/component"), rmGet);
    ASSERT_EQ(Params.size(), 4);
    EXPECT_EQ(JsonText(ParameterJson(Params[0])),
              R"({"name":"name","in":"query","required":true,"description":"Name or path, for instance )"
              R"(frmMain.pnlLeft.btnSave","schema":{"type":"string"}})");
    const TJson Array = ParametersJson(Params);
    ASSERT_TRUE(Array.is_array());
    ASSERT_EQ(Array.size(), 4u);
    EXPECT_EQ(Array[1]["name"], "ref");
    EXPECT_EQ(Array[1]["required"], false);
    EXPECT_EQ(Array[3]["name"], "max");
    EXPECT_EQ(Array[3]["required"], false);
    EXPECT_EQ(Array[3]["schema"]["type"], "integer");
    // An empty list still gives a JSON array, not null.
    EXPECT_EQ(JsonText(ParametersJson({})), "[]");
}

// ParamsAreSound wants a name and a description, only methods the row has, and a sixth field
// naming a different parameter declared in the same row. Whether either of the two is required
// does not matter.
TEST(DescriptionParameters, RefusedRows) {
    const TRuleCase Cases[] = {
        {"a plain parameter", {"/x", {rmGet}, arSystem, {}, {}, {{"a", ptString, ndOptional, "Fine"}}}, true},
        {"unnamed", {"/x", {rmGet}, arSystem, {}, {}, {{"", ptString, ndOptional, "x"}}}, false},
        {"no description", {"/x", {rmGet}, arSystem, {}, {}, {{"a", ptString, ndOptional}}}, false},
        {"a method the row lacks",
         {"/x", {rmGet}, arSystem, {}, {}, {{"a", ptString, ndOptional, "x", {rmPost}}}},
         false},
        // A stand-in is another parameter of the row, whoever checks the one it stands in for.
        {"a stand-in where routing checks",
         {"/x",
          {rmGet},
          arSystem,
          {},
          {},
          {{"a", ptString, ndRequired, "x", {}, "b"}, {"b", ptString, ndOptional, "y"}}},
         true},
        {"a stand-in where the handler checks",
         {"/x",
          {rmGet},
          arSystem,
          {},
          {},
          {{"a", ptString, ndRequiredByHandler, "x", {}, "b"}, {"b", ptString, ndOptional, "y"}}},
         true},
        {"a stand-in for an optional one",
         {"/x",
          {rmGet},
          arSystem,
          {},
          {},
          {{"a", ptString, ndOptional, "x", {}, "b"}, {"b", ptString, ndOptional, "y"}}},
         true},
        {"a stand-in the row does not declare",
         {"/x", {rmGet}, arSystem, {}, {}, {{"a", ptString, ndRequired, "x", {}, "b"}}},
         false},
        {"a parameter standing in for itself",
         {"/x", {rmGet}, arSystem, {}, {}, {{"a", ptString, ndRequired, "x", {}, "a"}}},
         false},
    };
    ExpectRule(Rules::ParamsAreSound, Cases);
}

// BodyFor gives null for a method without a body. On /property POST the body is optional plain
// text without a schema; on /file PUT and POST it is required; the /dataset body is JSON referring
// to its schema under components/schemas.
TEST(DescriptionBody, TableBodies) {
    const TDorvikEndpointShape& Property = Row("/property");
    EXPECT_EQ(BodyFor(Property, rmGet), nullptr);
    const TDorvikBody* Set = BodyFor(Property, rmPost);
    ASSERT_NE(Set, nullptr);
    EXPECT_EQ(Set->Content, ctText);
    EXPECT_FALSE(Set->Required);
    EXPECT_EQ(Set->Schema, nullptr);
    EXPECT_TRUE(std::string_view(Set->Description)
                    .starts_with("For a property that holds a picture the Base64 of one"));

    const TDorvikEndpointShape& File = Row("/file");
    for (const TDorvikMethod Method : {rmPut, rmPost}) {
        const TDorvikBody* Write = BodyFor(File, Method);
        ASSERT_NE(Write, nullptr) << MethodText(Method).toStdString();
        EXPECT_TRUE(Write->Required);
    }
    EXPECT_EQ(BodyFor(File, rmDelete), nullptr);
    EXPECT_EQ(BodyFor(File, rmGet), nullptr);

    const TDorvikBody* Dataset = BodyFor(Row("/dataset"), rmPost);
    ASSERT_NE(Dataset, nullptr);
    EXPECT_EQ(Dataset->Content, ctJson);
    EXPECT_STREQ(Dataset->Schema, "FieldValues");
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

// The body fields go in order: methods, content type, required flag, description, schema name. The
// description keeps its blanks, and a row declaring no body gives null even for a method it has.
TEST(DescriptionBody, MethodsAndSchema) {
    const TDorvikEndpointShape Shape = {"/x",
                                        {rmGet, rmPut, rmPost},
                                        arSystem,
                                        {},
                                        {{"Text"}},
                                        {},
                                        {{rmPut, rmPost}, ctJson, true, " Keep blanks ", "Values"}};
    EXPECT_EQ(BodyFor(Shape, rmGet), nullptr);
    ASSERT_NE(BodyFor(Shape, rmPut), nullptr);
    const TDorvikBody* Body = BodyFor(Shape, rmPost);
    ASSERT_NE(Body, nullptr);
    EXPECT_EQ(JsonText(RequestBodyJson(*Body)),
              R"({"description":" Keep blanks ","required":true,"content":{"application/json":)"
              R"({"schema":{"$ref":"#/components/schemas/Values"}}}})");
    EXPECT_EQ(BodyFor(TDorvikEndpointShape{"/x", {rmPost}, arSystem, {}, {{"Text"}}}, rmPost), nullptr);
}

// BodyAndChangesAreSound wants a description, only methods the row has, and a non-empty schema for
// a JSON body; the methods that change state must be among the row's methods, unless they are Any.
TEST(DescriptionBody, RefusedRows) {
    const TRuleCase Cases[] = {
        {"a text body", {"/x", {rmPost}, arSystem, {}, {}, {}, {{rmPost}, ctText, false, "x"}}, true},
        {"no description", {"/x", {rmPost}, arSystem, {}, {}, {}, {{rmPost}, ctText, false}}, false},
        {"a method the row lacks",
         {"/x", {rmPost}, arSystem, {}, {}, {}, {{rmGet}, ctText, false, "x"}},
         false},
        {"JSON without a schema",
         {"/x", {rmPost}, arSystem, {}, {}, {}, {{rmPost}, ctJson, false, "x"}},
         false},
        {"JSON with an empty schema",
         {"/x", {rmPost}, arSystem, {}, {}, {}, {{rmPost}, ctJson, true, "x", ""}},
         false},
        {"changing a method the row lacks", {"/x", {rmGet}, arSystem, {rmPost}}, false},
        {"changing whatever the method", {"/x", {rmPost}, arSystem, TDorvikMethods::Any()}, true},
    };
    ExpectRule(Rules::BodyAndChangesAreSound, Cases);
}

// Runs over the whole table, so any row added without a summary for one of its methods fails here.
TEST(DescriptionReaders, EveryTableRowReadsForEachOfItsMethods) {
    for (const TDorvikEndpointShape& Shape : EndpointShapes())
        for (const TDorvikMethod Method : Shape.Methods)
            EXPECT_FALSE(SummaryFor(Shape, Method).isEmpty()) << Shape.Path;
}
