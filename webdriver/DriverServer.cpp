/*
 * Runs the HTTP server that passes every request to the command table and sends back its JSON
 * answer. The constructor sets one binding, the body timeout and the connection limit. It installs
 * the same handler for GET and for other methods, then activates the server. The destructor
 * deactivates the server first and only then removes every session.
 */
#include "DriverServer.h"

#include "CommandTable.h"

#include "http/HttpServer.h"

namespace WebDriver {

TDriverServer::TDriverServer(const std::string& ABindAddress, int APort, std::string ALauncher)
    : FServer(std::make_unique<THttpServer>()) {
    FSessions.Launcher = std::move(ALauncher);
    FServer->DefaultPort = APort;
    // The last field is set for addresses containing a colon, as IPv6 literals such as ::1 do.
    FServer->Bindings.push_back({ABindAddress, APort, ABindAddress.find(':') != std::string::npos});
    // A session's program may take a while to start.
    FServer->BodyTimeoutMs = 600000;
    FServer->MaxConnections = 256;
    const auto Handle = [this](THttpConnection&, THttpRequestInfo& ARequest, THttpResponseInfo& AResponse) {
        std::string Method = ARequest.Command;
        // Upper-cased so that "post" finds rows registered as "POST".
        for (char& C : Method)
            C = char(std::toupper(static_cast<unsigned char>(C)));
        const TAnswer Answer = Commands().Dispatch(FSessions, Method, ARequest.Document, ARequest.Body);
        AResponse.StatusCode = Answer.Status;
        AResponse.ContentType = "application/json; charset=utf-8";
        // The replace handler substitutes invalid UTF-8 in strings instead of throwing while
        // serializing.
        AResponse.ContentText = Answer.Value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        AResponse.CustomHeaders.set("Cache-Control", "no-cache");
    };
    // The driver has no credentials of its own: an Authorization header (a
    // Grid's, a client's) is left alone rather than refused.
    FServer->OnParseAuthentication.Set([](const std::string&, const std::string&, std::string&, std::string&,
                                          bool& AHandled) { AHandled = true; });
    FServer->OnCommandGet.Set(Handle);
    FServer->OnCommandOther.Set(Handle);
    FServer->SetActive(true);
}

TDriverServer::~TDriverServer() {
    FServer->SetActive(false);
    FSessions.RemoveAll();
}

int TDriverServer::Port() const {
    const std::vector<int> Ports = FServer->ListeningPorts();
    // With --port 0 this reports the port actually chosen; it is 0 when nothing is listening.
    return Ports.empty() ? 0 : Ports.front();
}

} // namespace WebDriver
