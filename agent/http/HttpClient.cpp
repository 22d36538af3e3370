/*
 * Sends one HTTP/1.1 POST and returns its 2xx status, blocking the caller. Each step is started
 * asynchronously on a private io_context and driven with Context.run: name lookup, connect, then
 * write and read together. The tcp_stream expiry can therefore end a stalled connect or transfer.
 * restart is called before each later run because a finished run leaves the context stopped. Any
 * failure, time-out or non-2xx status is thrown as EHttpClientError naming the step.
 */
#include "http/HttpClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Beast's stream time-outs apply to asynchronous operations only: each step
// runs on a private io_context until it completes or its time is up.
void Check(const beast::error_code& AError, const char* AStep, std::chrono::milliseconds ATimeout) {
    if (!AError)
        return;
    // A time-out names the step and its limit, as in "Connect timed out after 3000 ms".
    if (AError == beast::error::timeout)
        throw EHttpClientError(std::string(AStep) + " timed out after " + std::to_string(ATimeout.count()) +
                               " ms");
    throw EHttpClientError(std::string(AStep) + " failed: " + AError.message());
}

// A host containing ':' is bracketed as IPv6, and the port is added unless it is 80: host "::1"
// with port 8080 gives "[::1]:8080".
std::string HostField(const THttpPostRequest& ARequest) {
    const bool IPv6 = ARequest.Host.find(':') != std::string::npos;
    std::string Host = IPv6 ? "[" + ARequest.Host + "]" : ARequest.Host;
    if (ARequest.Port != 80)
        Host += ":" + std::to_string(ARequest.Port);
    return Host;
}

} // namespace

int THttpClient::Post(const THttpPostRequest& ARequest) {
    asio::io_context Context;
    beast::tcp_stream Stream(Context);
    beast::error_code Error;

    tcp::resolver Resolver(Context);
    tcp::resolver::results_type Endpoints;
    Resolver.async_resolve(ARequest.Host, std::to_string(ARequest.Port),
                           [&](const beast::error_code& AError, tcp::resolver::results_type AResults) {
                               Error = AError;
                               Endpoints = std::move(AResults);
                           });
    // The system's resolver has time-outs of its own; an address needs none.
    Context.run();
    Check(Error, "Name lookup", ARequest.ConnectTimeout);

    Context.restart();
    Stream.expires_after(ARequest.ConnectTimeout);
    Stream.async_connect(Endpoints,
                         [&](const beast::error_code& AError, const tcp::endpoint&) { Error = AError; });
    Context.run();
    Check(Error, "Connect", ARequest.ConnectTimeout);

    // Version 11 is HTTP/1.1. Connection: close asks the server to end the connection after its
    // answer, and prepare_payload sets Content-Length from the body.
    http::request<http::string_body> Request(http::verb::post, ARequest.Target, 11);
    Request.set(http::field::host, HostField(ARequest));
    Request.set(http::field::user_agent, "DorvikAgent");
    Request.set(http::field::content_type, ARequest.ContentType);
    Request.set(http::field::connection, "close");
    Request.body() = ARequest.Body;
    Request.prepare_payload();

    beast::flat_buffer Buffer;
    http::response<http::string_body> Response;
    Context.restart();
    Stream.expires_after(ARequest.ReadTimeout);
    // The read starts inside the write's completion handler, so both run in one Context.run under
    // the single ReadTimeout expiry.
    http::async_write(Stream, Request, [&](const beast::error_code& AError, std::size_t) {
        Error = AError;
        if (!Error)
            http::async_read(Stream, Buffer, Response,
                             [&](const beast::error_code& AReadError, std::size_t) { Error = AReadError; });
    });
    Context.run();
    Check(Error, "Reading the answer", ARequest.ReadTimeout);

    beast::error_code Ignored;
    // Errors from shutdown are ignored, since the answer has already been read.
    Stream.socket().shutdown(tcp::socket::shutdown_both, Ignored);
    const int Status = int(Response.result_int());
    // Any status outside 200 to 299 is thrown with its reason text, and the response body is
    // dropped.
    if (Status < 200 || Status > 299)
        throw EHttpClientError("HTTP " + std::to_string(Status) + " " + std::string(Response.reason()));
    return Status;
}
