#pragma once
// Test helpers: a raw TCP client that shows the bytes on the wire, a small
// HTTP/1.1 reply reader, bounded waiting, and an in-memory TLS certificate.

#include "http/HttpServer.h"

#include <boost/asio/ssl/context.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace HttpTest {

// Generous bound for anything a test waits on; only there so that a broken
// server fails the test instead of hanging it.
constexpr int WaitMs = 5000;

struct THttpReply {
    std::string StatusLine;
    int Status = 0;
    std::string Reason;
    std::map<std::string, std::string> Headers; // names in lower case
    std::string Body;
    std::string Raw; // header and body bytes as received

    bool Has(const std::string& AName) const;
    std::string Get(const std::string& AName) const;
};

// A blocking POSIX TCP client whose every wait is bounded with poll().
class TRawClient {
public:
    TRawClient() = default;
    ~TRawClient();
    TRawClient(TRawClient&& AOther) noexcept;
    TRawClient& operator=(TRawClient&& AOther) noexcept;
    TRawClient(const TRawClient&) = delete;
    TRawClient& operator=(const TRawClient&) = delete;

    // "127.0.0.1" or "::1".
    bool Connect(const std::string& AIP, int APort);
    bool IsOpen() const { return FSocket >= 0; }
    bool Send(std::string_view ABytes);
    // Half-closes the sending side.
    void ShutdownSend();
    void Close();
    // Closes with a reset instead of an orderly end.
    void Reset();

    // One reply; AHeadOnly: the reply has no body whatever its headers say.
    std::optional<THttpReply> ReadReply(bool AHeadOnly = false, int ATimeoutMs = WaitMs);
    // Everything until the peer closes; nullopt when it did not close in time.
    std::optional<std::string> ReadUntilClosed(int ATimeoutMs = WaitMs);
    // Reads until AText appears; returns (and consumes) the bytes up to and
    // including it.
    std::optional<std::string> ReadUntil(std::string_view AText, int ATimeoutMs = WaitMs);
    // True when the peer closed (end of stream or reset) within the time;
    // bytes that arrive meanwhile are kept.
    bool WaitClosed(int ATimeoutMs = WaitMs);
    // Bytes received but not yet consumed by a read above.
    const std::string& Pending() const { return FPending; }

private:
    int FSocket = -1;
    std::string FPending;
    // Waits for bytes; 1 = got some, 0 = peer closed, -1 = timeout or error.
    int Receive(int ATimeoutMs);
};

// Connects the client to 127.0.0.1 at APort, sends the bytes and reads one
// reply; nullopt when any of the three fails.
std::optional<THttpReply> Exchange(TRawClient& AClient, int APort, std::string_view ARequest);

// Binds the server to 127.0.0.1 on an ephemeral port, activates it and
// returns the port.
int StartLocal(THttpServer& AServer);

// Answers every GET with the peer's address and "tls" or "plain".
void AnswerOk(THttpServer& AServer);

// Polls ACondition until it holds or ATimeoutMs pass.
bool WaitUntil(const std::function<bool()>& ACondition, int ATimeoutMs = WaitMs);

// A request with the given method, target and extra header lines (each
// ending with CRLF), plus the body with its Content-Length.
std::string Request(const std::string& AMethod, const std::string& ATarget, const std::string& AHeaders = {},
                    const std::string& ABody = {}, const std::string& AVersion = "HTTP/1.1");

// A server TLS context with a fresh self-signed certificate for "localhost".
std::shared_ptr<boost::asio::ssl::context> MakeServerTlsContext();

// Sends one request over TLS (no verification) and returns the raw answer
// read until the server closes; nullopt on a TLS or socket failure.
std::optional<std::string> TlsExchange(int APort, const std::string& ARequest);

bool HasIPv6Loopback();

} // namespace HttpTest
