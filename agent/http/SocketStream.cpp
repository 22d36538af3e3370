/*
 * Reads and writes a connected socket with blocking recv and sendmsg calls, each bounded by a
 * deadline. SetDeadline stores an absolute steady-clock deadline. Receive and Send each call
 * FitLimit before every system call, which narrows SO_RCVTIMEO or SO_SNDTIMEO to what is left, and
 * retry after EINTR or an expired socket time-out until FitLimit reports that nothing is left.
 * FReceiveLimitMs and FSendLimitMs hold the values last set, so setsockopt is skipped while the
 * time-out in place is still close enough.
 */
#include "http/SocketStream.h"

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>

#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>

namespace HttpDetail {

namespace {

boost::system::error_code LastError() {
    return {errno, boost::system::system_category()};
}

bool WouldBlock(int AErrno) {
    return AErrno == EAGAIN || AErrno == EWOULDBLOCK;
}

} // namespace

TSocketStream::TSocketStream(lowest_layer_type ASocket) : FSocket(std::move(ASocket)) {
    // The calls below block; the socket's time-outs bound them.
    const int fd = FSocket.native_handle();
    // Clearing O_NONBLOCK makes recv and sendmsg block; if F_GETFL fails, the flags are left
    // alone.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

void TSocketStream::SetDeadline(int AMs) {
    FHasDeadline = AMs > 0;
    if (FHasDeadline)
        FDeadline = TClock::now() + std::chrono::milliseconds(AMs);
}

bool TSocketStream::FitLimit(int AOption, int& ALimitMs, boost::system::error_code& AEc) {
    int wanted = 0;
    if (FHasDeadline) {
        // Rounding up counts 0.3 ms left as 1 ms instead of a timeout.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(FDeadline - TClock::now()).count();
        if (left <= 0) {
            AEc = boost::beast::error::timeout;
            return false;
        }
        wanted = static_cast<int>(left);
        // A limit shorter than what is left only means another round; one far
        // shorter would turn a long wait into many.
        if (ALimitMs > 0 && ALimitMs <= wanted && ALimitMs * 4 >= wanted)
            return true;
    } else if (ALimitMs == 0) {
        // Without a deadline but with a time-out still set, wanted stays 0 and the zero timeval
        // below clears it.
        return true;
    }
    timeval limit{};
    limit.tv_sec = wanted / 1000;
    limit.tv_usec = (wanted % 1000) * 1000;
    // For example wanted 2500 gives 2 s and 500000 µs.
    if (::setsockopt(FSocket.native_handle(), SOL_SOCKET, AOption, &limit, sizeof limit) != 0) {
        AEc = LastError();
        return false;
    }
    ALimitMs = wanted;
    return true;
}

std::size_t TSocketStream::Receive(void* AData, std::size_t ASize, boost::system::error_code& AEc) {
    AEc = {};
    for (;;) {
        if (!FitLimit(SO_RCVTIMEO, FReceiveLimitMs, AEc))
            return 0;
        const auto got = ::recv(FSocket.native_handle(), AData, ASize, 0);
        if (got > 0)
            return static_cast<std::size_t>(got);
        // A return of 0 is the peer's orderly shutdown, reported as eof.
        if (got == 0) {
            AEc = boost::asio::error::eof;
            return 0;
        }
        // The socket's time-out ran out; the deadline decides.
        if (errno == EINTR || WouldBlock(errno))
            continue;
        AEc = LastError();
        return 0;
    }
}

std::size_t TSocketStream::Send(const iovec* AParts, std::size_t ACount, boost::system::error_code& AEc) {
    AEc = {};
    msghdr message{};
    message.msg_iov = const_cast<iovec*>(AParts);
    message.msg_iovlen = ACount;
    for (;;) {
        if (!FitLimit(SO_SNDTIMEO, FSendLimitMs, AEc))
            return 0;
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a signal; a
        // partial count is returned as it is.
        const auto sent = ::sendmsg(FSocket.native_handle(), &message, MSG_NOSIGNAL);
        if (sent >= 0)
            return static_cast<std::size_t>(sent);
        if (errno == EINTR || WouldBlock(errno))
            continue;
        AEc = LastError();
        return 0;
    }
}

} // namespace HttpDetail
