#pragma once
// One accepted connection of THttpServer, served on its own thread with
// blocking socket calls.

#include "http/HttpServer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <mutex>

namespace HttpDetail {

// What the server and one connection thread share.
struct TConnState {
    // Only the accepted socket's home; nothing runs on it.
    boost::asio::io_context Ioc;
    std::atomic<bool> Stop{false};     // the server is stopping: no further request
    std::atomic<bool> Finished{false}; // the thread is done and can be joined
    int LocalPort = 0;                 // port of the listener that accepted it
    // The socket being served, -1 before and after. A stop shuts it down
    // from another thread, which wakes a blocked read or write; the mutex
    // keeps the descriptor from being closed meanwhile.
    std::mutex SocketMutex;
    int Socket = -1;
};

// Serves requests until the connection ends; runs on the connection thread.
void ServeConnection(const THttpServer& AServer, TConnState& AState, boost::asio::ip::tcp::socket ASocket);

// Asks a connection to end as soon as it can; callable from any thread.
void RequestClose(TConnState& AState);

} // namespace HttpDetail
