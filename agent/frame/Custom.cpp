// Calls below /custom/, handed to the application's own handler.

#include "AgentPrivate.h"

#include "MainThread.h"

// Runs the application's FOnCustomRequest on the main thread through RunSync, handing it the path
// without its first eight characters, the length of /custom/; a handler that leaves Handled false
// gets 404, else its Response goes out as JSON with its StatusCode.
TDorvikResponse TDorvikAgentPrivate::HandleCustom(const QString& AMethod, const QString& ARest,
                                                  const TDorvikParams& AParams, const QString& ABody) {
    if (!Read(&TSettings::HasCustomHandler))
        return Dorvik::ErrorResponse(QStringLiteral("No handler for application-specific calls is set."),
                                     404);
    QString Response;
    int StatusCode = 200;
    bool Handled = false;
    Dorvik::RunSync([&] {
        if (FOnCustomRequest)
            FOnCustomRequest(&FAgent, AMethod, ARest.mid(8), AParams, ABody, Response, StatusCode, Handled);
    });
    if (!Handled)
        return Dorvik::ErrorResponse(QStringLiteral("Unknown application-specific call."), 404);
    return TDorvikResponse::Json(Response, StatusCode);
}
