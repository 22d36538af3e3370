/*
 * Runs the listeners of THttpServer on one listener thread and serves each accepted connection on
 * a thread of its own. Start binds every acceptor first, either the IPv4 and IPv6 wildcards on
 * DefaultPort or each configured binding, and only then posts the accepts and starts the thread;
 * Stop undoes this in reverse. Each accept hands its socket to a fresh TConnState whose io_context
 * it lives on. OnAccepted then either starts a connection thread recorded in Slots or, past
 * MaxConnections, answers 503 asynchronously on the listener's io_context. Finished threads are
 * joined when the next connection arrives, and Mutex guards Slots and Ports against the owner's
 * threads.
 */
#include "http/HttpServer.h"

#include "http/HttpConnection.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <array>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;
using HttpDetail::TConnState;

// Built once by Reject; Content-Length is computed from the body, so the two always agree.
std::string BusyAnswer() {
    const std::string body = R"({"ok":false,"error":"Too many connections - try again later."})";
    return "HTTP/1.1 503 Service Unavailable\r\n"
           "Content-Type: application/json; charset=utf-8\r\n"
           "Content-Length: " +
           std::to_string(body.size()) +
           "\r\n"
           "Connection: close\r\n\r\n" +
           body;
}

// IPv6 addresses are bracketed so the port is not read as part of the address: "::" with 80 gives
// "[::]:80".
std::string EndpointText(const std::string& AIP, int APort, bool AIPv6) {
    return AIPv6 ? "[" + AIP + "]:" + std::to_string(APort) : AIP + ":" + std::to_string(APort);
}

// A connection turned away: answered 503 and drained briefly on the listener
// thread, so closing it does not reset the answer away.
struct TRejected {
    // Owned through a shared_ptr that each pending handler holds, so the socket closes when the
    // last write or read handler is done.
    explicit TRejected(tcp::socket ASocket) : Stream(std::move(ASocket)) {}
    beast::tcp_stream Stream;
    std::array<char, 4096> Scratch{};
    // Reads made so far; DrainRejected stops after 16.
    int Reads = 0;
};

// At most 16 reads of 4096 bytes, 65536 bytes in all; any error, including the stream's expiry or
// the peer's end of stream, ends the chain and releases the socket.
void DrainRejected(const std::shared_ptr<TRejected>& ARejected) {
    constexpr int MaxReads = 16;
    if (++ARejected->Reads > MaxReads)
        return;
    ARejected->Stream.async_read_some(net::buffer(ARejected->Scratch),
                                      [ARejected](const error_code& AEc, std::size_t) {
                                          if (!AEc)
                                              DrainRejected(ARejected);
                                      });
}

} // namespace

// Every handler below runs on ListenThread; only Ports and Slots, which the owner's threads also
// touch, take Mutex.
struct THttpServer::TImpl {
    struct TListener {
        explicit TListener(net::io_context& AIoc) : Acceptor(AIoc) {}
        tcp::acceptor Acceptor;
        // Read back from the acceptor, so a requested port 0 shows the one the system chose.
        int Port = 0;
    };
    struct TSlot {
        // The connection thread's lambda holds its own reference to State, so the slot and the
        // thread may drop it in either order.
        std::shared_ptr<TConnState> State;
        std::thread Thread;
    };

    explicit TImpl(THttpServer& AOwner) : Owner(AOwner) {}

    THttpServer& Owner;
    std::atomic<bool> IsActive{false};
    // Threads started and not yet through RunConnection; compared with MaxConnections.
    std::atomic<int> Connections{0};
    mutable std::mutex Mutex; // guards Ports and Slots
    std::vector<int> Ports;
    std::vector<TSlot> Slots;
    // Acceptors, retry timers and rejected sockets live on ListenIoc, which only ListenThread
    // runs.
    std::unique_ptr<net::io_context> ListenIoc;
    std::vector<std::unique_ptr<TListener>> Listeners;
    std::thread ListenThread;

    void Start() {
        // Starting an active server does nothing, and Stop likewise ignores an inactive one.
        if (IsActive)
            return;
        ListenIoc = std::make_unique<net::io_context>();
        try {
            if (Owner.Bindings.empty()) {
                // IPv4 and IPv6 wildcards on the same port: the IPv6 acceptor is v6-only so the
                // two do not clash, and it is left out when the machine has no IPv6.
                Listen(net::ip::address_v4::any(), Owner.DefaultPort, "0.0.0.0", false);
                Listen(net::ip::address_v6::any(), Owner.DefaultPort, "::", true);
            } else {
                for (const auto& binding : Owner.Bindings) {
                    // An empty IP means the wildcard of the family the binding names.
                    const std::string ip =
                        binding.IP.empty() ? (binding.IPv6 ? "::" : "0.0.0.0") : binding.IP;
                    error_code ec;
                    const auto address = net::ip::make_address(ip, ec);
                    if (ec)
                        throw std::runtime_error("Could not bind " +
                                                 EndpointText(ip, binding.Port, binding.IPv6) + ": " +
                                                 ec.message());
                    // A failing binding throws, and every listener bound so far is dropped in the
                    // catch below.
                    Listen(address, binding.Port, ip, false);
                }
            }
        } catch (...) {
            // Listeners are cleared before ListenIoc, since their acceptors belong to it.
            Listeners.clear();
            ListenIoc.reset();
            throw;
        }
        {
            std::lock_guard lock(Mutex);
            Ports.clear();
            for (const auto& listener : Listeners)
                Ports.push_back(listener->Port);
        }
        // Accepts are posted only after every bind succeeded, and they run once ListenThread
        // starts.
        for (const auto& listener : Listeners)
            Accept(*listener);
        ListenThread = std::thread([this] { RunListener(); });
        IsActive = true;
    }

    void Stop() {
        if (!IsActive)
            return;
        // No new connections first, so the list below is complete.
        ListenIoc->stop();
        if (ListenThread.joinable())
            ListenThread.join();
        // With the io_context stopped, closing the acceptors leaves no accept to complete.
        for (const auto& listener : Listeners) {
            error_code ignored;
            listener->Acceptor.close(ignored);
        }

        std::vector<TSlot> slots;
        {
            std::lock_guard lock(Mutex);
            // Taken out under the lock and joined outside it, so ListeningPorts is not blocked
            // while threads end.
            slots.swap(Slots);
        }
        // Every connection is asked to stop before any join, so they wind down together instead of
        // one after another.
        for (auto& slot : slots)
            HttpDetail::RequestClose(*slot.State);
        for (auto& slot : slots)
            if (slot.Thread.joinable())
                slot.Thread.join();
        slots.clear();

        // Acceptors before their io_context; pending handlers go with it.
        Listeners.clear();
        ListenIoc.reset();
        {
            std::lock_guard lock(Mutex);
            Ports.clear();
        }
        IsActive = false;
    }

    // Binds one acceptor; AOptional lets a missing IPv6 stack skip it instead of failing Start.
    void Listen(const net::ip::address& AAddress, int APort, const std::string& AText, bool AOptional) {
        auto listener = std::make_unique<TListener>(*ListenIoc);
        const tcp::endpoint endpoint(AAddress, static_cast<unsigned short>(APort));
        auto& acceptor = listener->Acceptor;
        error_code ec;
        acceptor.open(endpoint.protocol(), ec);
        if (!ec)
            acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        // IPv6 acceptors take only IPv6, so an IPv4 wildcard on the same port can bind beside
        // them.
        if (!ec && AAddress.is_v6())
            acceptor.set_option(net::ip::v6_only(true), ec);
        if (!ec)
            acceptor.bind(endpoint, ec);
        if (!ec)
            acceptor.listen(net::socket_base::max_listen_connections, ec);
        // Reading the port back turns a requested 0 into the port the system assigned.
        if (!ec)
            listener->Port = acceptor.local_endpoint(ec).port();
        if (ec) {
            // Without IPv6 on the machine the default IPv6 listener is left out.
            if (AOptional &&
                (ec == net::error::address_family_not_supported ||
                 ec == boost::system::errc::address_not_available || ec == net::error::no_protocol_option))
                return;
            throw std::runtime_error("Could not bind " + EndpointText(AText, APort, AAddress.is_v6()) + ": " +
                                     ec.message());
        }
        Listeners.push_back(std::move(listener));
    }

    // run returns once the io_context is stopped; an exception from a handler leaves run, and the
    // loop enters it again.
    void RunListener() {
        for (;;) {
            try {
                ListenIoc->run();
                return;
            } catch (...) {
                // A failing handler must not end listening.
            }
        }
    }

    void Accept(TListener& AListener) {
        // Each accept gets a fresh state, so the accepted socket belongs to that connection's
        // io_context from the start.
        auto state = std::make_shared<TConnState>();
        state->LocalPort = AListener.Port;
        // The socket lands directly on the connection's own io_context.
        const net::any_io_executor executor = state->Ioc.get_executor();
        AListener.Acceptor.async_accept(
            executor, [this, &AListener, state](const error_code& AEc, tcp::socket ASocket) {
                OnAccepted(AListener, state, AEc, std::move(ASocket));
            });
    }

    void OnAccepted(TListener& AListener, const std::shared_ptr<TConnState>& AState, const error_code& AEc,
                    tcp::socket ASocket) {
        if (AEc) {
            // An aborted accept or a closed acceptor ends this listener's accept chain.
            if (AEc == net::error::operation_aborted || !AListener.Acceptor.is_open())
                return;
            // E.g. out of descriptors: try again shortly instead of spinning.
            auto timer = std::make_shared<net::steady_timer>(*ListenIoc, std::chrono::milliseconds(100));
            timer->async_wait([this, &AListener, timer](const error_code& ATimerEc) {
                if (!ATimerEc && AListener.Acceptor.is_open())
                    Accept(AListener);
            });
            return;
        }
        // Reaping frees finished slots on the listener thread; it does not change Connections,
        // which each thread lowers itself.
        ReapFinished();
        // A MaxConnections of 0 or less means no limit; with 2, a third connection arriving while
        // two run gets the 503.
        if (Owner.MaxConnections > 0 && Connections >= Owner.MaxConnections) {
            Reject(std::move(ASocket));
        } else {
            // Counted before the thread exists; RunConnection lowers the count when the thread
            // ends.
            ++Connections;
            std::lock_guard lock(Mutex);
            try {
                // The slot exists before the thread, so a running thread is
                // never left without one.
                Slots.push_back(TSlot{AState, std::thread()});
                Slots.back().Thread = std::thread([this, AState, socket = std::move(ASocket)]() mutable {
                    RunConnection(*AState, std::move(socket));
                });
            } catch (...) {
                // If starting the thread throws, the slot pushed above is removed and the count
                // restored.
                if (!Slots.empty() && Slots.back().State == AState)
                    Slots.pop_back();
                --Connections;
            }
        }
        // The next accept is posted in every case, after a reject or a failed thread start too.
        Accept(AListener);
    }

    void RunConnection(TConnState& AState, tcp::socket ASocket) {
        try {
            HttpDetail::ServeConnection(Owner, AState, std::move(ASocket));
        } catch (...) {
            // The connection ends; the server goes on.
        }
        // Lowered before Finished is set, so a thread that can be reaped is already off the count.
        --Connections;
        AState.Finished = true;
    }

    void Reject(tcp::socket ASocket) {
        // Move the socket onto the listener's io_context so that the answer is
        // written without a thread of its own.
        error_code ec;
        // The protocol is taken from the socket, so the descriptor is assigned again as IPv4 or
        // IPv6.
        const auto protocol = ASocket.local_endpoint(ec).protocol();
        if (ec)
            return;
        // release hands over the descriptor without closing it, so it can move to ListenIoc; a
        // failure at any step drops the connection unanswered.
        const auto native = ASocket.release(ec);
        if (ec)
            return;
        tcp::socket socket(*ListenIoc);
        socket.assign(protocol, native, ec);
        if (ec)
            return;
        static const std::string Answer = BusyAnswer();
        auto rejected = std::make_shared<TRejected>(std::move(socket));
        // Writing the 503 gets at most 2 seconds; after it, the send side is shut and draining
        // gets 1 second.
        rejected->Stream.expires_after(std::chrono::seconds(2));
        net::async_write(rejected->Stream, net::buffer(Answer),
                         [rejected](const error_code& AEc, std::size_t) {
                             if (AEc)
                                 return;
                             error_code ignored;
                             rejected->Stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                             rejected->Stream.expires_after(std::chrono::seconds(1));
                             DrainRejected(rejected);
                         });
    }

    // Joins happen outside the lock; a thread that set Finished has only to return, so each join
    // is short.
    void ReapFinished() {
        std::vector<std::thread> done;
        {
            std::lock_guard lock(Mutex);
            for (auto it = Slots.begin(); it != Slots.end();) {
                if (it->State->Finished) {
                    done.push_back(std::move(it->Thread));
                    it = Slots.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& thread : done)
            if (thread.joinable())
                thread.join();
    }
};

THttpServer::THttpServer() : FImpl(std::make_unique<TImpl>(*this)) {}

// Stopping here joins every thread before TImpl is destroyed.
THttpServer::~THttpServer() {
    try {
        SetActive(false);
    } catch (...) {
        // A destructor must not throw.
    }
}

void THttpServer::SetActive(bool AValue) {
    if (AValue)
        FImpl->Start();
    else
        FImpl->Stop();
}

bool THttpServer::Active() const {
    return FImpl->IsActive;
}

// A copy taken under the lock; empty while the server is inactive.
std::vector<int> THttpServer::ListeningPorts() const {
    std::lock_guard lock(FImpl->Mutex);
    return FImpl->Ports;
}

int THttpServer::ConnectionCount() const {
    return FImpl->Connections;
}
