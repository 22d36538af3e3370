// Starting and stopping the agent's HTTP server, including the stop that
// waits while the main thread serves a request.

#include "AgentPrivate.h"
#include "http/HttpServer.h"

#include "ExceptionMonitor.h"
#include "MainThread.h"

#include <atomic>
#include <thread>

void TDorvikAgent::StartServer() {
    FPrivate->StartServer();
}

void TDorvikAgent::StopServer(bool ADeferrable) {
    FPrivate->StopServer(ADeferrable);
}

// StopPending is true from a deferred StopServer until TryPendingStop runs the stop; Stopping is
// true only while ShutDown is under way.
bool TDorvikAgent::StopPending() const {
    return FPrivate->FStopPending;
}

bool TDorvikAgent::Stopping() const {
    return FPrivate->FStopping;
}

void TDorvikAgentPrivate::StartServer() {
    if (FServer) {
        // A stop is on its way: it starts the server again when it ends.
        if (FStopPending || FStopping)
            FActive = true;
        // With no stop in flight, a call on a running server changes nothing.
        return;
    }
    FStopping = false;
    const TSettings S = Settings();
    try {
        FServer = std::make_unique<THttpServer>();
        FServer->DefaultPort = S.Port;
        if (!S.BindAddress.isEmpty()) {
            FServer->Bindings.clear();
            // A bind address replaces the default bindings with exactly one; the last field is
            // true for an address with a colon, such as ::1.
            FServer->Bindings.push_back({Dorvik::Utf8(S.BindAddress), S.Port, S.BindAddress.contains(u':')});
        }
        // The handlers are bound before CheckCreateServer, which throws if the OnCreateServer hook
        // left any of them bound elsewhere.
        FServer->OnCommandGet.Bind<&TDorvikAgentPrivate::HandleCommand>(this);
        FServer->OnCommandOther.Bind<&TDorvikAgentPrivate::HandleCommand>(this);
        FServer->OnParseAuthentication.Bind<&TDorvikAgentPrivate::ParseAuthentication>(this);
        FServer->OnHeadersAvailable.Bind<&TDorvikAgentPrivate::HeadersAvailable>(this);
        FServer->OnHeadersBlocked.Bind<&TDorvikAgentPrivate::HeadersBlocked>(this);
        FServer->OnCommandError.Bind<&TDorvikAgentPrivate::CommandError>(this);
        CheckCreateServer();
        FServer->SetActive(true);
        FActive = true;
    } catch (...) {
        Write(&TSettings::Encrypted, false);
        FServer.reset();
        throw;
    }
    FExceptionMonitor->LogMissingHook();
    LogStartLine();
}

void TDorvikAgentPrivate::LogStartLine() {
    const QString Url = FAgent.BaseUrl();
    const TDorvikProtocols P = FAgent.Protocols();
    if (P.testFlag(prRest) && P.testFlag(prMcp))
        Log(QStringLiteral("REST service started: %s, MCP at %s"), Url, Url + QStringLiteral("/mcp"));
    else if (P.testFlag(prRest))
        Log(QStringLiteral("REST service started: %s"), Url);
    else if (P.testFlag(prMcp))
        Log(QStringLiteral("MCP service started: %s"), Url + QStringLiteral("/mcp"));
    else
        Log(QStringLiteral(
                "Service started without a protocol: %s answers every path with 404 - see Protocols."),
            Url);
}

// Runs the OnCreateServer hook on the not yet active server, refuses it if it touched the
// handlers, port, bindings or activation, and records whether the server speaks TLS. Encrypted is
// reset first, so without a hook or a TLS context it stays false.
void TDorvikAgentPrivate::CheckCreateServer() {
    Write(&TSettings::Encrypted, false);
    if (!FOnCreateServer)
        return;
    FOnCreateServer(&FAgent, FServer.get());

    const TSettings S = Settings();
    THttpServer& Server = *FServer;
    QStringList Changed;
    if (!Server.OnCommandGet.IsBoundTo<&TDorvikAgentPrivate::HandleCommand>(this))
        Changed << QStringLiteral("OnCommandGet");
    if (!Server.OnCommandOther.IsBoundTo<&TDorvikAgentPrivate::HandleCommand>(this))
        Changed << QStringLiteral("OnCommandOther");
    if (!Server.OnParseAuthentication.IsBoundTo<&TDorvikAgentPrivate::ParseAuthentication>(this))
        Changed << QStringLiteral("OnParseAuthentication");
    if (!Server.OnHeadersAvailable.IsBoundTo<&TDorvikAgentPrivate::HeadersAvailable>(this))
        Changed << QStringLiteral("OnHeadersAvailable");
    if (!Server.OnHeadersBlocked.IsBoundTo<&TDorvikAgentPrivate::HeadersBlocked>(this))
        Changed << QStringLiteral("OnHeadersBlocked");
    if (!Server.OnCommandError.IsBoundTo<&TDorvikAgentPrivate::CommandError>(this))
        Changed << QStringLiteral("OnCommandError");
    if (Server.DefaultPort != S.Port)
        Changed << QStringLiteral("DefaultPort");
    // With no bind address any binding at all counts as a change; with one, there must be exactly
    // one binding with the same IP and port.
    const bool BindingsChanged = S.BindAddress.isEmpty()
                                     ? !Server.Bindings.empty()
                                     : Server.Bindings.size() != 1 ||
                                           Server.Bindings.front().IP != Dorvik::Utf8(S.BindAddress) ||
                                           Server.Bindings.front().Port != S.Port;
    if (BindingsChanged)
        Changed << QStringLiteral("Bindings");
    if (Server.Active())
        Changed << QStringLiteral("Active");
    // Every change is named at once, e.g. "DefaultPort, Active".
    if (!Changed.isEmpty())
        throw EInvalidOperation(Dorvik::Utf8(Dorvik::Format(
            QStringLiteral("OnCreateServer changed what belongs to the component: %s. Port and "
                           "BindAddress are the place for the address; the handlers carry the "
                           "authentication."),
            Changed.join(QStringLiteral(", ")))));

    if (Server.TlsContext) {
        bool Encrypted = true;
        // A hook that installed its own port query is asked about the configured port, starting
        // from Port == 443: for 8443 it starts false and stays so unless the hook sets it.
        if (Server.OnQuerySSLPort) {
            Encrypted = S.Port == 443;
            Server.OnQuerySSLPort.Fn(S.Port, Encrypted);
        } else {
            // Without a port query every port is served with TLS, so Encrypted is true.
            Server.OnQuerySSLPort.Set([](int, bool& AUseTls) { AUseTls = true; });
        }
        Write(&TSettings::Encrypted, Encrypted);
    }
}

void TDorvikAgentPrivate::StopServer(bool ADeferrable) {
    // FActive is cleared before the early returns, so a stop also cancels a restart asked for
    // during a running ShutDown.
    FActive = false;
    if (!FServer || FStopping)
        return;
    if (ADeferrable && Dorvik::IsMainThread() && Dorvik::InMainThreadCall()) {
        // Stopping now would wait for the connection thread that waits for us.
        if (!FStopPending) {
            FStopPending = true;
            ArmStopTimer();
        }
        return;
    }
    ShutDown();
}

void TDorvikAgentPrivate::ArmStopTimer() {
    if (!FStopTimer) {
        FStopTimer = std::make_unique<QTimer>();
        FStopTimer->setInterval(20);
        FStopTimer->setSingleShot(true);
        // The agent is the connection's context, so Qt drops the connection when the agent is
        // destroyed.
        QObject::connect(FStopTimer.get(), &QTimer::timeout, &FAgent, [this] {
            if (FStopPending)
                TryPendingStop();
        });
    }
    FStopTimer->start();
}

void TDorvikAgentPrivate::TryPendingStop() {
    // Still inside a main thread call: poll again in 20 ms until it returns.
    if (Dorvik::InMainThreadCall()) {
        ArmStopTimer();
        return;
    }
    FStopPending = false;
    // A direct stop may have run meanwhile and removed the server.
    if (FServer && !FStopping)
        ShutDown();
}

void TDorvikAgentPrivate::ShutDown() {
    // While set, StopServer returns at once and StartServer only records FActive for a restart.
    FStopping = true;
    THttpServer* Server = FServer.get();
    if (Dorvik::IsMainThread()) {
        // Connection threads may wait in RunSync: keep serving them while
        // another thread waits for the connections to end.
        std::atomic<bool> Finished{false};
        std::thread Stopper([&] {
            // Swallowed so Finished is always set and the polling loop below ends; an exception
            // escaping the thread would terminate the program.
            try {
                Server->SetActive(false);
            } catch (...) {
            }
            Finished = true;
        });
        while (!Finished)
            Dorvik::CheckSynchronize(10);
        Stopper.join();
    } else {
        try {
            Server->SetActive(false);
        } catch (...) {
        }
    }
    FServer.reset();
    Write(&TSettings::Encrypted, false);
    FStopping = false;
    if (Dorvik::IsMainThread())
        FlushLog();
    Log(QStringLiteral("Service stopped."));
    // FActive is true here only if StartServer ran during the stop; the restart happens only while
    // FLifeRef->Alive holds.
    if (FActive && FLifeRef->Alive)
        StartAgain();
}

// FActive is cleared so only a successful StartServer sets it again; a std::exception from the
// start is logged instead of thrown, other exceptions pass on.
void TDorvikAgentPrivate::StartAgain() {
    FActive = false;
    try {
        StartServer();
    } catch (const std::exception& E) {
        FActive = false;
        Log(QStringLiteral("Could not start again: %s"), QString::fromUtf8(E.what()));
    }
}
