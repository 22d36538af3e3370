/*
 * Sends HTTP/1.1 requests to a program's agent over one TCP connection per TAgentLink, opened on
 * first use, and turns the answers into JSON or protocol errors. Call wraps Request. Request
 * builds the target with its percent-encoded query and, under the link's mutex, lets Exchange
 * connect if needed, write and read. Each network step runs through RunStep on the connection's
 * own io_context, so a time-out bounds it. After any failure, or an answer without keep-alive, the
 * connection is dropped and the next exchange opens a new one.
 */
#include "AgentLink.h"

#include "Errors.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <stdexcept>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace WebDriver {

// Context is declared first, so it is built before the Stream bound to it and destroyed after it.
// Buffer keeps bytes read past one response for the next read on the same connection.
struct TAgentLink::TConnection {
    asio::io_context Context;
    beast::tcp_stream Stream{Context};
    beast::flat_buffer Buffer;
};

namespace {

// Each step runs on the link's own io_context until it completes or its
// time is up: Beast's time-outs apply to asynchronous operations only. The
// time is set before AStart begins the step's operations (Beast refuses a
// new one while a connect is pending).
template <class Start>
void RunStep(TAgentLink::TConnection& AConnection, std::chrono::milliseconds ATimeout, Start&& AStart) {
    // run() leaves the context stopped once it runs out of work; without restart the next step's
    // run() would return at once.
    AConnection.Context.restart();
    AConnection.Stream.expires_after(ATimeout);
    AStart();
    AConnection.Context.run();
}

// Its own type lets Request tell a time-out from other failures and not retry it.
class ETimedOut : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void Check(const beast::error_code& AError, const char* AStep) {
    if (AError)
        throw std::runtime_error(std::string(AStep) + " failed: " + AError.message());
}

} // namespace

// Keeps letters, digits and - _ . ~ and writes any other byte as % with two upper-case hex digits.
// A space, 0x20, gives C >> 4 = 2 and C & 15 = 0, so "a b" becomes "a%20b".
std::string UrlEncode(const std::string& AText) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string Result;
    for (const unsigned char C : AText) {
        if (std::isalnum(C) || C == '-' || C == '_' || C == '.' || C == '~') {
            Result += char(C);
        } else {
            Result += '%';
            Result += Hex[C >> 4];
            Result += Hex[C & 15];
        }
    }
    return Result;
}

TAgentLink::TAgentLink(std::string AHost, int APort, std::string AToken)
    : FHost(std::move(AHost)), FPort(APort), FToken(std::move(AToken)) {}

TAgentLink::~TAgentLink() = default;

TAgentAnswer TAgentLink::Exchange(const std::string& AMethod, const std::string& ATarget,
                                  const std::string& ABody) {
    beast::error_code Error;
    // The connection is stored only once connected, so a failed lookup or connect leaves
    // FConnection null for the next try.
    if (!FConnection) {
        auto Connection = std::make_unique<TConnection>();
        tcp::resolver Resolver(Connection->Context);
        // The lookup is synchronous and no time-out bounds it; only the connect is limited, to
        // 5000 ms.
        const auto Endpoints = Resolver.resolve(FHost, std::to_string(FPort), Error);
        Check(Error, "Name lookup");
        RunStep(*Connection, std::chrono::milliseconds(5000), [&] {
            Connection->Stream.async_connect(Endpoints, [&Error](const beast::error_code& AError,
                                                                 const tcp::endpoint&) { Error = AError; });
        });
        Check(Error, "Connecting to the agent");
        FConnection = std::move(Connection);
    }
    http::request<http::string_body> Request(http::string_to_verb(AMethod), ATarget, 11);
    Request.set(http::field::host, FHost + ":" + std::to_string(FPort));
    if (!FToken.empty())
        Request.set(http::field::authorization, "Bearer " + FToken);
    Request.set(http::field::user_agent, "dorvik-webdriver");
    if (!ABody.empty())
        Request.set(http::field::content_type, "application/json");
    Request.body() = ABody;
    Request.prepare_payload();
    http::response<http::string_body> Response;
    TConnection& C = *FConnection;
    // The read starts in the write's handler, so both fall under this step's one time-out, and a
    // failed write is never followed by a read.
    RunStep(C, Timeout, [&] {
        http::async_write(C.Stream, Request, [&](const beast::error_code& AError, std::size_t) {
            Error = AError;
            if (!Error)
                http::async_read(
                    C.Stream, C.Buffer, Response,
                    [&Error](const beast::error_code& AReadError, std::size_t) { Error = AReadError; });
        });
    });
    if (Error) {
        // Any failure drops the connection, so the next exchange reconnects.
        FConnection.reset();
        // A request that took too long may have been carried out: it is not
        // sent again.
        if (Error == beast::error::timeout)
            throw ETimedOut("The agent did not answer within " + std::to_string(Timeout.count()) + " ms");
        Check(Error, "Talking to the agent");
    }
    if (!Response.keep_alive())
        FConnection.reset();
    return {int(Response.result_int()), std::string(Response[http::field::content_type]), Response.body()};
}

TAgentAnswer TAgentLink::Request(const std::string& AMethod, const std::string& APath, const TQuery& AQuery,
                                 const std::string& ABody) {
    // Keys and values are encoded separately: path "/find" with {{"name","a b"}} gives
    // "/find?name=a%20b".
    std::string Target = APath;
    for (std::size_t I = 0; I < AQuery.size(); ++I)
        Target += (I == 0 ? "?" : "&") + UrlEncode(AQuery[I].first) + "=" + UrlEncode(AQuery[I].second);
    const std::lock_guard<std::mutex> Guard(FLock);
    // A kept-alive connection the agent has closed in the meantime fails on
    // first use: one more try on a fresh one.
    const bool Reused = FConnection != nullptr;
    try {
        return Exchange(AMethod, Target, ABody);
    } catch (const ETimedOut&) {
        throw;
    } catch (const std::runtime_error&) {
        if (!Reused)
            throw;
    }
    return Exchange(AMethod, Target, ABody);
}

TJson TAgentLink::Call(const std::string& AMethod, const std::string& APath, const TQuery& AQuery,
                       const std::string& ABody) {
    TAgentAnswer Answer;
    try {
        Answer = Request(AMethod, APath, AQuery, ABody);
    } catch (const std::runtime_error& E) {
        throw EWebDriverError(UnknownError, std::string("The program's agent does not answer: ") + E.what());
    }
    // Parsed without exceptions: a body that is not JSON, an empty one included, becomes a
    // discarded value.
    const TJson Envelope = TJson::parse(Answer.Body, nullptr, false);
    if (Answer.Status >= 200 && Answer.Status < 300) {
        // A 2xx answer yields the envelope's data if present, else the whole JSON body, else null.
        if (Envelope.is_object() && Envelope.contains("data"))
            return Envelope["data"];
        return Envelope.is_discarded() ? TJson() : Envelope;
    }
    // Other statuses take the envelope's string error as the message, else the raw body;
    // FromAgentRefusal builds the thrown error from it and the status.
    const std::string Message = Envelope.is_object() && Envelope.value("error", TJson()).is_string()
                                    ? Envelope["error"].get<std::string>()
                                    : Answer.Body;
    throw FromAgentRefusal(Answer.Status, Message);
}

} // namespace WebDriver
