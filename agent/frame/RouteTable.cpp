#include "RouteTable.h"

#include "ActionEndpoint.h"
#include "ClickEndpoint.h"
#include "ComponentTree.h"
#include "ExceptionMonitor.h"
#include "OpenApi.h"
#include "PropertyEndpoint.h"
#include "WaitEndpoint.h"

#include <QHash>

namespace Dorvik {

namespace {

TDorvikResponse Nop(const TDorvikCall&) {
    return TDorvikResponse::Json(FromAscii(OkJson()), 200);
}

TDorvikResponse Property(const TDorvikCall& C) {
    if (C.Method == QStringLiteral("POST"))
        return HandlePropertySet(C.Params, C.Body);
    if (C.Method == QStringLiteral("DELETE"))
        return HandlePropertyClear(C.Params);
    return HandleProperty(C.Context, C.Params);
}

const QHash<QString, TDorvikHandler>& Handlers() {
    static const QHash<QString, TDorvikHandler> Table = {
        {QStringLiteral("/nop"), Nop},
        {QStringLiteral("/ping"), HandlePing},
        {QStringLiteral("/openapi.json"), [](const TDorvikCall& C) { return OpenApiDocument(C.Context); }},
        {QStringLiteral("/components"),
         [](const TDorvikCall& C) { return HandleComponents(C.Context, C.Params); }},
        {QStringLiteral("/objects"), [](const TDorvikCall& C) { return HandleObjects(C.Context, C.Params); }},
        {QStringLiteral("/component"),
         [](const TDorvikCall& C) { return HandleComponent(C.Context, C.Params); }},
        {QStringLiteral("/property"), Property},
        {QStringLiteral("/action"), [](const TDorvikCall& C) { return HandleAction(C.Params); }},
        {QStringLiteral("/click"), [](const TDorvikCall& C) { return HandleClick(C.Params); }},
        {QStringLiteral("/wait"),
         [](const TDorvikCall& C) { return HandleWait(C.Context, *C.Agent.ExceptionMonitor(), C.Params); }},
        {QStringLiteral("/exceptions"),
         [](const TDorvikCall& C) {
             return C.Agent.ExceptionMonitor()->HandleExceptions(C.Context, C.Method, C.Params);
         }},
        {QStringLiteral("/resume"),
         [](const TDorvikCall& C) { return C.Agent.ExceptionMonitor()->HandleResume(); }},
    };
    return Table;
}

} // namespace

TDorvikHandler HandlerFor(const QString& ARowPath) {
    return Handlers().value(ARowPath, nullptr);
}

} // namespace Dorvik
