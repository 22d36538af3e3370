#pragma once
// One accepted connection of THttpServer, served on its own thread with its
// own io_context.

#include "http/HttpServer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <atomic>

namespace HttpDetail {

// What the server and one connection thread share.
struct TConnState {
    boost::asio::io_context Ioc;
    std::atomic<bool> Stop{false};     // the server is stopping: no further request
    std::atomic<bool> Finished{false}; // the thread is done and can be joined
    int LocalPort = 0;                 // port of the listener that accepted it
    // The socket layer of the stream being served. Only touched on the
    // connection thread (a posted close runs there too).
    boost::beast::tcp_stream* Lowest = nullptr;
};

// Serves requests until the connection ends; runs on the connection thread.
void ServeConnection(const THttpServer& AServer, TConnState& AState, boost::asio::ip::tcp::socket ASocket);

// Asks a connection to end as soon as it can; callable from any thread.
void RequestClose(TConnState& AState);

} // namespace HttpDetail
