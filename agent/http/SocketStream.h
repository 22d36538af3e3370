#pragma once
// A connected TCP socket read and written with plain blocking calls, for a
// connection that has a thread of its own. When data is ready a read or a
// write is one system call: no reactor and no timer per operation. The
// deadline of an operation is kept by the socket's own receive and send
// time-outs, which are set only when the one in place would overrun it.
// Usable wherever Asio or Beast take a synchronous stream, TLS included.

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include <array>
#include <chrono>
#include <cstddef>

#include <sys/uio.h>

namespace HttpDetail {

class TSocketStream {
public:
    using lowest_layer_type = boost::asio::ip::tcp::socket;
    using executor_type = lowest_layer_type::executor_type;

    explicit TSocketStream(lowest_layer_type ASocket);

    executor_type get_executor() { return FSocket.get_executor(); }
    lowest_layer_type& lowest_layer() { return FSocket; }
    const lowest_layer_type& lowest_layer() const { return FSocket; }
    int NativeHandle() { return FSocket.native_handle(); }

    // Every read and write from now on ends within AMs (0 or less: no limit);
    // one that would overrun fails with beast's timeout error.
    void SetDeadline(int AMs);

    template <class Buffers> std::size_t read_some(const Buffers& ABuffers, boost::system::error_code& AEc) {
        for (auto it = boost::asio::buffer_sequence_begin(ABuffers);
             it != boost::asio::buffer_sequence_end(ABuffers); ++it) {
            const boost::asio::mutable_buffer buffer(*it);
            if (buffer.size() > 0)
                return Receive(buffer.data(), buffer.size(), AEc);
        }
        AEc = {};
        return 0;
    }

    template <class Buffers> std::size_t write_some(const Buffers& ABuffers, boost::system::error_code& AEc) {
        std::array<iovec, MaxGather> parts;
        std::size_t count = 0;
        for (auto it = boost::asio::buffer_sequence_begin(ABuffers);
             it != boost::asio::buffer_sequence_end(ABuffers) && count < parts.size(); ++it) {
            const boost::asio::const_buffer buffer(*it);
            if (buffer.size() > 0)
                parts[count++] = iovec{const_cast<void*>(buffer.data()), buffer.size()};
        }
        if (count == 0) {
            AEc = {};
            return 0;
        }
        return Send(parts.data(), count, AEc);
    }

    template <class Buffers> std::size_t read_some(const Buffers& ABuffers) {
        return OrThrow([&](boost::system::error_code& AEc) { return read_some(ABuffers, AEc); });
    }

    template <class Buffers> std::size_t write_some(const Buffers& ABuffers) {
        return OrThrow([&](boost::system::error_code& AEc) { return write_some(ABuffers, AEc); });
    }

private:
    static constexpr std::size_t MaxGather = 16;
    using TClock = std::chrono::steady_clock;

    lowest_layer_type FSocket;
    bool FHasDeadline = false;
    TClock::time_point FDeadline;
    // The time-outs now set on the socket, in ms; 0: none.
    int FReceiveLimitMs = 0;
    int FSendLimitMs = 0;

    template <class Operation> static std::size_t OrThrow(Operation&& AOperation) {
        boost::system::error_code ec;
        const auto bytes = AOperation(ec);
        if (ec)
            throw boost::system::system_error(ec);
        return bytes;
    }

    std::size_t Receive(void* AData, std::size_t ASize, boost::system::error_code& AEc);
    std::size_t Send(const iovec* AParts, std::size_t ACount, boost::system::error_code& AEc);
    // Fits the socket's time-out (SO_RCVTIMEO or SO_SNDTIMEO) to what is left
    // of the deadline; false when nothing is left.
    bool FitLimit(int AOption, int& ALimitMs, boost::system::error_code& AEc);
};

} // namespace HttpDetail
