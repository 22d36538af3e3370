#pragma once
// From a row of the endpoint table to the handler that answers it. A new
// endpoint is a handler in its subsystem's folder and one line of the table
// in RouteTable.cpp.

#include "DorvikAgent.h"

// One routed request as its handler sees it.
struct TDorvikCall {
    TDorvikAgent& Agent;
    const TDorvikContext& Context; // a fresh copy for this request
    TDorvikMethod Method;          // one of the row's; HEAD arrives as GET
    const QString& Path;           // as requested, base path included
    const TDorvikParams& Params;
    const QString& Body;
};

using TDorvikHandler = TDorvikResponse (*)(const TDorvikCall& ACall);

namespace Dorvik {
// The handler of the row with this path; null where none is built.
TDorvikHandler HandlerFor(const QString& ARowPath);

// The frame's own answer: the program, its main form and how many forms.
TDorvikResponse HandlePing(const TDorvikCall& ACall);
} // namespace Dorvik
