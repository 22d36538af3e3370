/*
 * A blocking HTTP/1.1 client on one Boost.Beast TCP socket to 127.0.0.1. The constructor connects
 * at once. Each Send writes a request with the demo's bearer token and reads the whole answer on
 * the same connection, keeping the read buffer from call to call.
 */
#pragma once
// One kept-alive HTTP connection to Stock Manager's agent on loopback, with
// the demo's token.

#include "DemoMain.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <string>

class TDemoClient {
public:
    using TAnswer = boost::beast::http::response<boost::beast::http::string_body>;

    // FIoc is declared before FSocket, so it exists when the socket is built on it. connect throws
    // if the port refuses.
    explicit TDemoClient(int APort) : FSocket(FIoc) {
        FSocket.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(APort)});
    }

    // Throws when the connection fails; a JSON body goes with its type.
    TAnswer Send(boost::beast::http::verb AVerb, const std::string& ATarget, const std::string& ABody = {}) {
        namespace http = boost::beast::http;
        http::request<http::string_body> Req(AVerb, ATarget, 11);
        Req.set(http::field::host, "127.0.0.1");
        Req.set(http::field::authorization, std::string("Bearer ") + TMainFormOptions::DefaultToken);
        // An empty body sends no content type and no Accept header.
        if (!ABody.empty()) {
            Req.set(http::field::content_type, "application/json");
            Req.set(http::field::accept, "application/json, text/event-stream");
            Req.body() = ABody;
        }
        Req.keep_alive(true);
        // Sets Content-Length from the body.
        Req.prepare_payload();
        http::write(FSocket, Req);
        TAnswer Answer;
        // The buffer is a member because a read can take in bytes past this answer, and the next
        // read needs them.
        http::read(FSocket, FBuffer, Answer);
        return Answer;
    }

private:
    boost::asio::io_context FIoc;
    boost::asio::ip::tcp::socket FSocket;
    boost::beast::flat_buffer FBuffer;
};
