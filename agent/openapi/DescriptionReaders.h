#pragma once
// Readers of the endpoint table's description fields: the summary, the query
// parameters and the request body of one method. The OpenAPI document and the
// MCP tool catalogue both build on them. A malformed field raises
// std::runtime_error with a message that names the entry.

#include "Json.h"

#include <QList>
#include <QString>

#include <optional>

// One query parameter of one method, fields as written in the table.
struct TDorvikParamDoc {
    QString Name;
    QString Type; // "string", "integer" or "boolean"
    bool Required = false;
    QString Description;
};

// The request body of one method.
struct TDorvikBodyDoc {
    QString ContentType; // as written, e.g. "text/plain"
    bool Required = false;
    QString Description;
    QString Schema; // name below components/schemas; empty for plain text
};

namespace Dorvik {

// The summary of AMethod; raises when the field is malformed or has none.
QString SummaryFor(const QString& ASummary, const QString& AMethod);

// The parameters AMethod has, in table order; empty when none applies.
QList<TDorvikParamDoc> ParametersFor(const QString& AParams, const QString& AMethod);
// The OpenAPI parameter object of one parameter, and the array of a list.
TJson ParameterJson(const TDorvikParamDoc& AParam);
TJson ParametersJson(const QList<TDorvikParamDoc>& AParams);

// The body AMethod takes, or none.
std::optional<TDorvikBodyDoc> RequestBodyFor(const QString& ABody, const QString& AMethod);
// The OpenAPI request-body object of a body.
TJson RequestBodyJson(const TDorvikBodyDoc& ABody);

} // namespace Dorvik
