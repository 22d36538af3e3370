#pragma once
// /events as server-sent events: one connection that carries each event as
// it happens until the client goes or the server stops. It holds its
// connection's thread all that time. Runs on that thread.

#include "http/HttpServer.h"

#include <QtGlobal>

#include <functional>
#include <string>

namespace Dorvik {

// Whether a request asks for the stream (Accept: text/event-stream).
bool WantsEventStream(const THttpHeaders& AHeaders);

// Writes the answer's head (with AExtraHeaders, each ending in CRLF) and
// then every event after ASince; a comment line now and then keeps the
// client's reader and proxies awake. Returns when the client is gone,
// a write fails or AStop says so.
void StreamEvents(THttpConnection& AConnection, quint64 ASince, const std::string& AExtraHeaders,
                  const std::function<bool()>& AStop);

} // namespace Dorvik
