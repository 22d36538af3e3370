/*
 * Maps each endpoint row path to the function that answers it. The table is a function-local
 * static QHash built on first use. Its entries are plain functions or capture-free lambdas, which
 * convert to the TDorvikHandler pointer type. Some paths choose the handler from C.Method
 * (/property, /focus, /dataset, /mouse); others pass the method on or ignore it. A path missing
 * from the table makes HandlerFor return null, which Route turns into a 500.
 */
#include "RouteTable.h"

#include "ActionEndpoint.h"
#include "ActionsEndpoint.h"
#include "BatchEndpoint.h"
#include "ClickEndpoint.h"
#include "ComponentTree.h"
#include "DatasetEndpoint.h"
#include "DialogWatcher.h"
#include "DirectoryEndpoint.h"
#include "EventsEndpoint.h"
#include "ExceptionMonitor.h"
#include "FileEndpoint.h"
#include "FocusEndpoint.h"
#include "InvokeEndpoint.h"
#include "ItemEndpoint.h"
#include "ItemsEndpoint.h"
#include "KeyEndpoint.h"
#include "MachineInfo.h"
#include "MenuEndpoint.h"
#include "MenusEndpoint.h"
#include "MessageLog.h"
#include "MouseEndpoint.h"
#include "MoveEndpoints.h"
#include "OpenApi.h"
#include "PropertyEndpoint.h"
#include "ResponsiveEndpoint.h"
#include "Screenshot.h"
#include "SnapshotEndpoint.h"
#include "Subscriptions.h"
#include "TimeEndpoint.h"
#include "ToolTipEndpoint.h"
#include "WaitEndpoint.h"
#include "WindowEndpoint.h"

#include <QHash>

namespace Dorvik {

namespace {

// Answers the fixed OK body with status 200 and reads no application state.
TDorvikResponse Nop(const TDorvikCall&) {
    return TDorvikResponse::Json(FromAscii(OkJson()), 200);
}

// POST sets and DELETE clears; every other method reads. HEAD has already become GET before any
// handler runs.
TDorvikResponse Property(const TDorvikCall& C) {
    if (C.Method == rmPost)
        return HandlePropertySet(C.Params, C.Body);
    if (C.Method == rmDelete)
        return HandlePropertyClear(C.Params);
    return HandleProperty(C.Context, C.Params);
}

// POST moves the focus; any other method reports where it is.
TDorvikResponse Focus(const TDorvikCall& C) {
    return C.Method == rmPost ? HandleFocusSet(C.Params) : HandleFocus();
}

// Initialization of a static local is thread-safe in C++11, so concurrent first requests still
// build the table only once.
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
        {QStringLiteral("/focus"), Focus},
        {QStringLiteral("/actions"), [](const TDorvikCall& C) { return HandleActions(C.Context, C.Params); }},
        {QStringLiteral("/machine"), [](const TDorvikCall&) { return HandleMachine(); }},
        {QStringLiteral("/time"), [](const TDorvikCall&) { return HandleTime(); }},
        {QStringLiteral("/responsive"), [](const TDorvikCall& C) { return HandleResponsive(C.Params); }},
        {QStringLiteral("/exceptions"),
         [](const TDorvikCall& C) {
             // The agent's exception monitor answers this path and receives the method, so it
             // decides itself what each method does.
             return C.Agent.ExceptionMonitor()->HandleExceptions(C.Context, C.Method, C.Params);
         }},
        {QStringLiteral("/terminate"),
         [](const TDorvikCall& C) { return C.Agent.HandleShutdown(false, C.Params); }},
        {QStringLiteral("/restart"),
         [](const TDorvikCall& C) { return C.Agent.HandleShutdown(true, C.Params); }},
        {QStringLiteral("/resume"),
         [](const TDorvikCall& C) { return C.Agent.ExceptionMonitor()->HandleResume(); }},
        {QStringLiteral("/file"),
         [](const TDorvikCall& C) { return HandleFile(C.Context, C.Method, C.Params, C.Body); }},
        {QStringLiteral("/directory"),
         [](const TDorvikCall& C) { return HandleDirectory(C.Context, C.Method, C.Params); }},
        {QStringLiteral("/rename"), [](const TDorvikCall& C) { return HandleRename(C.Context, C.Params); }},
        {QStringLiteral("/copy"), [](const TDorvikCall& C) { return HandleCopy(C.Context, C.Params); }},
        {QStringLiteral("/dataset"),
         [](const TDorvikCall& C) {
             // POST runs an operation described by the body; any other method reads the dataset.
             return C.Method == rmPost ? HandleDatasetOp(C.Context, C.Params, C.Body)
                                       : HandleDataset(C.Context, C.Params);
         }},
        {QStringLiteral("/screenshot"),
         [](const TDorvikCall& C) { return HandleScreenshot(C.Context, C.Method, C.Params); }},
        {QStringLiteral("/action"), [](const TDorvikCall& C) { return HandleAction(C.Params); }},
        {QStringLiteral("/click"), [](const TDorvikCall& C) { return HandleClick(C.Params); }},
        {QStringLiteral("/snapshot"),
         [](const TDorvikCall& C) { return HandleSnapshot(&C.Agent, C.Params); }},
        {QStringLiteral("/find"), [](const TDorvikCall& C) { return HandleFind(C.Context, C.Params); }},
        {QStringLiteral("/items"), [](const TDorvikCall& C) { return HandleItems(C.Params); }},
        {QStringLiteral("/items/find"), [](const TDorvikCall& C) { return HandleItemsFind(C.Params); }},
        {QStringLiteral("/item"), [](const TDorvikCall& C) { return HandleItem(C.Params); }},
        {QStringLiteral("/signals"), [](const TDorvikCall& C) { return HandleSignals(C.Params); }},
        {QStringLiteral("/subscriptions"),
         [](const TDorvikCall& C) { return HandleSubscriptions(C.Method, C.Params); }},
        {QStringLiteral("/events"), [](const TDorvikCall& C) { return HandleEvents(C.Context, C.Params); }},
        {QStringLiteral("/messages"), [](const TDorvikCall& C) { return HandleMessages(C.Params); }},
        {QStringLiteral("/invoke"), [](const TDorvikCall& C) { return HandleInvoke(C.Params); }},
        {QStringLiteral("/batch"),
         [](const TDorvikCall& C) { return HandleBatch(C.Agent, C.Context, C.Params, C.Body); }},
        {QStringLiteral("/menus"), [](const TDorvikCall& C) { return HandleMenus(C.Params); }},
        {QStringLiteral("/menu"), [](const TDorvikCall& C) { return HandleMenu(C.Params); }},
        {QStringLiteral("/tooltip"), [](const TDorvikCall&) { return HandleToolTip(); }},
        {QStringLiteral("/wait"),
         [](const TDorvikCall& C) { return HandleWait(C.Context, *C.Agent.ExceptionMonitor(), C.Params); }},
        {QStringLiteral("/window"),
         [](const TDorvikCall& C) { return HandleWindow(&C.Agent, C.Method, C.Params); }},
        {QStringLiteral("/key"), [](const TDorvikCall& C) { return HandleKey(C.Params); }},
        {QStringLiteral("/mouse"),
         [](const TDorvikCall& C) {
             // GET reports the mouse; any other method goes to the posting handler.
             return C.Method == rmGet ? HandleMouseGet() : HandleMousePost(C.Params);
         }},
        {QStringLiteral("/dialogs"),
         [](const TDorvikCall& C) {
             // The agent's DialogWatcher answers, given the context, method and parameters.
             return C.Agent.DialogWatcher().HandleDialogs(C.Context, C.Method, C.Params);
         }},
    };
    // Returned by reference; the table lives until the program exits.
    return Table;
}

} // namespace

// An exact match on the row path as QHash compares keys. A miss gives nullptr, which Route reports
// as a described but undispatched endpoint.
TDorvikHandler HandlerFor(const QString& ARowPath) {
    return Handlers().value(ARowPath, nullptr);
}

} // namespace Dorvik
