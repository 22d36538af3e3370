#pragma once
// The table of every REST endpoint as text, for applications that list what
// the agent answers: path, methods, area, which methods change the
// application, and the description texts. It is written from the typed
// declaration that routing, the OpenAPI document and the MCP tools work from.

#include "Core.h"

#include <QList>

struct TDorvikEndpointDoc {
    QString Path;    // below the base path, lower case
    QString Methods; // "GET,POST", upper case
    TDorvikArea Area = Dorvik::arSystem;
    QString Changing; // empty, "*" or a method list
    QString Summary;
    QString Params;
    QString Body;
    QString Tools;
};

namespace Dorvik {

QList<TDorvikEndpointDoc> Endpoints();
// The table itself, for readers that walk it often; never changes.
const QList<TDorvikEndpointDoc>& EndpointTable();

TDorvikArea AreaOf(const QString& APath);
QString MethodsOf(const QString& APath);
bool ChangesApplication(const QString& AMethod, const QString& APath);
bool MethodAllowed(const QString& AMethod, const QString& APath);
bool FindEndpoint(const QString& APath, TDorvikEndpointDoc& ADoc);
// ADoc is a row of the table; anything else changes nothing and allows nothing.
bool MethodChanges(const TDorvikEndpointDoc& ADoc, const QString& AMethod);
QString MethodsForAccess(const TDorvikEndpointDoc& ADoc, TDorvikAccess AAccess);

// True when APath lies below "/custom/" (any case).
bool IsCustomPath(const QString& APath);
// True when AMethod (trimmed) is one of the comma-separated AList, any case.
bool MethodInList(const QString& AMethod, const QString& AList);

} // namespace Dorvik
