// Status, new and deleted sessions, timeouts, and the page as a whole: its
// source (the XML form), its screenshot and title.

#include "CommandTable.h"
#include "Errors.h"

namespace WebDriver {

namespace {

using TJson = nlohmann::json;

// The answer is the same every time; it does not look at the sessions.
TJson Status(TCall&) {
    return {{"ready", true},
            {"message", "dorvik-webdriver: sessions start Qt programs"},
            {"build", {{"version", DORVIK_WEBDRIVER_VERSION}}},
            {"os", {{"name", "linux"}}}};
}

TJson NewSession(TCall& C) {
    // Blocks until the program's agent answers; errors from starting it reach the client as the
    // command's error.
    const std::shared_ptr<TSession> Session = C.Sessions.Create(C.Body);
    return {{"sessionId", Session->Id}, {"capabilities", SessionCapabilities(Session->Request)}};
}

TJson DeleteSession(TCall& C) {
    C.Sessions.Remove(C.Param("sessionId"));
    return nullptr;
}

TJson GetTimeouts(TCall& C) {
    return TimeoutsJson(C.Session->Timeouts);
}

TJson SetTimeouts(TCall& C) {
    // The changes are made to a copy and stored only after ApplyTimeouts returns, so a body that
    // makes it throw leaves the session's timeouts unchanged.
    TTimeouts Changed = C.Session->Timeouts;
    ApplyTimeouts(C.Body, Changed);
    C.Session->Timeouts = Changed;
    return nullptr;
}

TJson Source(TCall& C) {
    return WriteXml(*C.Session->WindowTree());
}

TJson Screenshot(TCall& C) {
    // CurrentWindow throws no such window before the request when the window has closed; a missing
    // pngBase64 gives an empty string.
    const TJson Data = C.Session->Link.Call("GET", "/screenshot", {{"ref", C.Session->CurrentWindow()}});
    return Data.value("pngBase64", "");
}

TJson Title(TCall& C) {
    // The title is the current window's name attribute, or empty when it has none.
    return C.Session->Element(C.Session->CurrentWindow())->Attribute("name").value_or("");
}

// A program has no address; the protocol's clients still ask.
TJson Url(TCall&) {
    return "about:blank";
}

TJson Unsupported(TCall&) {
    throw EWebDriverError(UnsupportedOperation, "A Qt program has no web pages, frames, cookies or scripts");
}

} // namespace

void AddSessionCommands(TCommandTable& T) {
    T.Add("GET", "/status", Status);
    T.Add("POST", "/session", NewSession);
    T.Add("DELETE", "/session/{sessionId}", DeleteSession);
    T.Add("GET", "/session/{sessionId}/timeouts", GetTimeouts);
    T.Add("POST", "/session/{sessionId}/timeouts", SetTimeouts);
    T.Add("GET", "/session/{sessionId}/source", Source);
    T.Add("GET", "/session/{sessionId}/screenshot", Screenshot);
    T.Add("GET", "/session/{sessionId}/title", Title);
    T.Add("GET", "/session/{sessionId}/url", Url);
    // POST to /url (navigating) is unsupported, while GET /url answers about:blank.
    for (const char* Path :
         {"/session/{sessionId}/url", "/session/{sessionId}/back", "/session/{sessionId}/forward",
          "/session/{sessionId}/refresh", "/session/{sessionId}/frame", "/session/{sessionId}/frame/parent",
          "/session/{sessionId}/cookie"})
        T.Add("POST", Path, Unsupported);
    T.Add("GET", "/session/{sessionId}/cookie", Unsupported);
    T.Add("DELETE", "/session/{sessionId}/cookie", Unsupported);
}

} // namespace WebDriver
