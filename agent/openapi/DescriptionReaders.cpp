/*
 * Parses the endpoint table's semicolon-separated description fields for one method and turns the
 * results into OpenAPI JSON. Each entry is split on '|'. Summaries and parameters take an optional
 * trailing methods field, and an absent or blank one applies the entry to every method. Bodies
 * name their methods in the first field. A malformed entry ends in std::runtime_error through
 * Raise, so callers building a document must expect that exception.
 */
#include "DescriptionReaders.h"

#include "Core.h"

#include <stdexcept>

namespace Dorvik {

namespace {

[[noreturn]] void Raise(const QString& AMessage) {
    throw std::runtime_error(Utf8(AMessage));
}

// The entries of a field; blank ones are skipped, the others stay untrimmed
// because parameter fields are taken as written.
QStringList EntriesOf(const QString& AField) {
    QStringList Result;
    for (const QString& Entry : AField.split(u';'))
        if (!TrimText(Entry).isEmpty())
            Result.append(Entry);
    return Result;
}

// Method lists are split without trimming: "GET, POST" does not name POST.
bool NamesMethod(const QString& AList, const QString& AMethod) {
    // A blank list yields one empty item, which names no method.
    for (const QStringView Item : QStringView(AList).split(u','))
        if (SameText(Item, AMethod))
            return true;
    return false;
}

} // namespace

// The first entry whose methods field names AMethod wins at once. Entries without a methods field,
// or with a blank one, are default candidates, and the first with non-empty text is kept. For
// example, "List|GET;Change" gives List for GET and Change for POST.
QString SummaryFor(const QString& ASummary, const QString& AMethod) {
    QString Default;
    for (const QString& Entry : EntriesOf(ASummary)) {
        const QStringList Fields = Entry.split(u'|');
        // More than one '|' means the text itself held one, so the entry is refused.
        if (Fields.size() > 2)
            Raise(Format(
                QStringLiteral("Malformed summary in the endpoint table: \"%s\". Expected Text[|Methods] "
                               "- a \";\" in the text splits the entry."),
                Entry));
        if (Fields.size() == 2 && !TrimText(Fields[1]).isEmpty()) {
            if (NamesMethod(Fields[1], AMethod))
                return TrimText(Fields[0]);
        } else if (Default.isEmpty()) {
            // The first default with a text stays; an empty one may be replaced.
            Default = TrimText(Fields[0]);
        }
    }
    // Neither a matching entry nor a default with text means a raise, even when the field is
    // empty.
    if (Default.isEmpty())
        Raise(Format(QStringLiteral("No summary for %s in \"%s\"."), AMethod, ASummary));
    return Default;
}

// Entries keep table order. A blank fifth field keeps the entry for every method. Required is true
// only when the third field is exactly "1". For example, "max|integer|0|Upper limit|GET" yields an
// optional max for GET and nothing for POST.
QList<TDorvikParamDoc> ParametersFor(const QString& AParams, const QString& AMethod) {
    QList<TDorvikParamDoc> Result;
    for (const QString& Entry : EntriesOf(AParams)) {
        const QStringList Fields = Entry.split(u'|');
        if (Fields.size() < 4 || Fields.size() > 5)
            Raise(Format(
                QStringLiteral("Malformed parameter description in the endpoint table: \"%s\". Expected "
                               "Name|Type|Required|Description[|Methods] - a \";\" in the description "
                               "splits the entry."),
                Entry));
        if (Fields.size() == 5 && !TrimText(Fields[4]).isEmpty() && !NamesMethod(Fields[4], AMethod))
            continue;
        Result.append({Fields[0], Fields[1], Fields[2] == u"1", Fields[3]});
    }
    return Result;
}

// Every parameter is placed in the query, and its Type goes into the schema as written.
TJson ParameterJson(const TDorvikParamDoc& AParam) {
    TJson Result = TJson::object();
    Result["name"] = Utf8(AParam.Name);
    Result["in"] = "query";
    Result["required"] = AParam.Required;
    Result["description"] = Utf8(AParam.Description);
    Result["schema"] = {{"type", Utf8(AParam.Type)}};
    return Result;
}

TJson ParametersJson(const QList<TDorvikParamDoc>& AParams) {
    TJson Result = TJson::array();
    for (const TDorvikParamDoc& Param : AParams)
        Result.push_back(ParameterJson(Param));
    return Result;
}

// The field count is checked on every entry up to the match, but the JSON-schema rule only on the
// matched one. Only the first entry naming AMethod counts.
std::optional<TDorvikBodyDoc> RequestBodyFor(const QString& ABody, const QString& AMethod) {
    for (const QString& Entry : EntriesOf(ABody)) {
        const QStringList Fields = Entry.split(u'|');
        if (Fields.size() < 4 || Fields.size() > 5)
            Raise(Format(QStringLiteral("Malformed body description in the endpoint table: \"%s\". Expected "
                                        "Methods|ContentType|Required|Description[|Schema] - a \";\" in the "
                                        "description splits the entry."),
                         Entry));
        if (!NamesMethod(Fields[0], AMethod))
            continue;
        TDorvikBodyDoc Body;
        Body.ContentType = Fields[1];
        Body.Required = Fields[2] == u"1";
        Body.Description = Fields[3];
        Body.Schema = Fields.size() == 5 ? TrimText(Fields[4]) : QString();
        // A JSON body must name a schema, because RequestBodyJson otherwise types it as a plain
        // string.
        if (SameText(Body.ContentType, u"application/json") && Body.Schema.isEmpty())
            Raise(Format(
                QStringLiteral("The body of %s is application/json without a schema. Put the schema into "
                               "components/schemas and name it as the fifth field."),
                Entry));
        return Body;
    }
    return std::nullopt;
}

// A named schema becomes a $ref into components/schemas. Without one, the body is a string under
// its own content type.
TJson RequestBodyJson(const TDorvikBodyDoc& ABody) {
    TJson Schema = TJson::object();
    if (ABody.Schema.isEmpty())
        Schema["type"] = "string";
    else
        Schema["$ref"] = "#/components/schemas/" + Utf8(ABody.Schema);
    TJson Result = TJson::object();
    Result["description"] = Utf8(ABody.Description);
    Result["required"] = ABody.Required;
    Result["content"] = TJson::object();
    Result["content"][Utf8(ABody.ContentType)] = {{"schema", Schema}};
    return Result;
}

} // namespace Dorvik
