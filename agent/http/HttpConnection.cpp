/*
 * Serves one accepted TCP connection of THttpServer on the calling thread, plain or over TLS, as a
 * loop of HTTP/1.1 requests and answers. ServeConnection publishes the socket descriptor in
 * TConnState so that RequestClose, from another thread, can set Stop and shut the socket down to
 * wake a blocked call. TConnection reads each request in two steps: the header first, so the
 * OnHeadersAvailable hook can turn the request away before its body is read, then the body. The
 * request then passes through the server's authorization hook and its GET/HEAD or other command
 * handler, and WriteAnswer frames the result itself. Answers the server makes on its own end the
 * connection with a graceful close that lets the client read them.
 */
#include "http/HttpConnection.h"

#include "http/HttpUtil.h"
#include "http/SocketStream.h"

#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

#include <sys/socket.h>

namespace HttpDetail {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;

// Content type of every JSON answer the server writes itself, and of a blocked answer that carries
// content.
constexpr const char* JsonType = "application/json; charset=utf-8";
// After a final answer, unread request bytes are drained for a moment so that
// closing does not reset the connection before the client has read the answer.
constexpr int LingerMs = 1000;
// 1 << 20 is 1048576 bytes; at ReadChunk per read, draining that much takes at least 64 reads.
constexpr long long LingerBytes = 1 << 20;
// Size of one read, both for the first bytes of a request and for each drain read.
constexpr std::size_t ReadChunk = 16 * 1024;

// Same characters without a copy; the result is valid only as long as the source is.
std::string_view View(beast::string_view AText) {
    return {AText.data(), AText.size()};
}

bool HasLineBreak(std::string_view AText) {
    return AText.find_first_of("\r\n") != std::string_view::npos;
}

// Errors that mean the request bytes were wrong, as opposed to the peer
// going away or a timeout.
bool IsParseError(const error_code& AEc) {
    // Every Beast HTTP error shares one category, so comparing with the category of bad_method
    // separates HTTP errors from socket or TLS errors, which never count as parse errors.
    if (AEc.category() != http::make_error_code(http::error::bad_method).category())
        return false;
    // These HTTP errors report running out of input or a reused parser rather than bad bytes, so
    // they end the connection without a 400.
    return AEc != http::error::end_of_stream && AEc != http::error::partial_message &&
           AEc != http::error::need_more && AEc != http::error::need_buffer &&
           AEc != http::error::short_read && AEc != http::error::stale_parser;
}

bool AsksForClose(const THttpHeaders& AHeaders) {
    const auto it = AHeaders.find(http::field::connection);
    if (it == AHeaders.end())
        return false;
    // Copied and lowered by ASCII (c + 32 for A to Z) so the search ignores case; as a substring
    // match, "Close" and "keep-alive, close" both count.
    std::string value(View(it->value()));
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return value.find("close") != std::string::npos;
}

// One header line of an answer.
void AppendField(std::string& AHead, std::string_view AName, std::string_view AValue) {
    AHead.append(AName).append(": ").append(AValue).append("\r\n");
}

// Generic over the plain socket stream and the TLS stream layered on it; one object lives for one
// connection and keeps bytes read past a request in FBuffer, so a pipelined next request is parsed
// from them.
template <class Stream> class TConnection final : public THttpConnection {
public:
    // True for any Stream other than TSocketStream, that is, for the TLS stream built in
    // ServeConnection.
    static constexpr bool IsTls = !std::is_same_v<Stream, TSocketStream>;

    TConnection(const THttpServer& AServer, TConnState& AState, Stream& AStream, std::string APeer)
        : FServer(AServer), FState(AState), FStream(AStream), FPeer(std::move(APeer)) {}

    void Run() {
        if constexpr (IsTls) {
            // The handshake is bounded by the header time-out; a failed handshake ends the
            // connection without an answer.
            SetTimeout(FServer.HeaderTimeoutMs);
            error_code ec;
            FStream.handshake(net::ssl::stream_base::server, ec);
            if (ec)
                return;
        }
        // First makes ServeRequest wait with the header time-out instead of the idle time-out;
        // Stop is checked before each request.
        bool First = true;
        while (!FState.Stop && ServeRequest(First))
            First = false;
    }

    std::string PeerIP() const override { return FPeer; }
    bool Encrypted() const override { return IsTls; }

    // Writes all bytes or throws boost::system::system_error, bounded by the write time-out.
    void WriteRaw(const std::string& ABytes) override {
        SetTimeout(FServer.WriteTimeoutMs);
        error_code ec;
        net::write(FStream, net::buffer(ABytes), ec);
        if (ec)
            throw boost::system::system_error(ec, "Writing to the connection failed");
    }

    // On TLS this too only ends the TCP sending side: a TLS close_notify
    // would wait for the peer's answer, and the owner wants to read on.
    void ShutdownSend() override { ::shutdown(Lowest().NativeHandle(), SHUT_WR); }

    // Returns the bytes dropped, at most AMaxBytes, or -1 when the peer ended or failed before one
    // byte was dropped. Example: 5000 bytes buffered with AMaxBytes 3000 returns 3000 without a
    // read.
    long long DiscardIncoming(int AWaitMs, long long AMaxBytes) override {
        if (AMaxBytes <= 0)
            return 0;
        long long count = 0;
        // Bytes that arrived together with the request count first.
        const auto buffered =
            static_cast<std::size_t>(std::min<long long>(static_cast<long long>(FBuffer.size()), AMaxBytes));
        FBuffer.consume(buffered);
        count += static_cast<long long>(buffered);
        if (count >= AMaxBytes)
            return count;

        // A deadline that runs out fails only the read: the connection stays
        // usable.
        SetTimeout(std::max(1, AWaitMs));
        bool closed = false;
        std::array<char, ReadChunk> scratch;
        while (count < AMaxBytes) {
            // Each read asks for no more than the remainder, so count never passes AMaxBytes: with
            // 8576 bytes left it asks for 8576, not 16384.
            const auto want = static_cast<std::size_t>(
                std::min<long long>(static_cast<long long>(scratch.size()), AMaxBytes - count));
            error_code ec;
            count += static_cast<long long>(FStream.read_some(net::buffer(scratch.data(), want), ec));
            if (ec) {
                // A time-out means the peer only went quiet; any other error, such as end of
                // stream or a reset, counts as closed.
                closed = ec != beast::error::timeout;
                break;
            }
        }
        // A time-out with nothing read returns 0, not -1.
        if (closed && count == 0)
            return -1;
        return count;
    }

private:
    // References held, not owned: the server, the shared state and the stream must outlive this
    // object.
    const THttpServer& FServer;
    TConnState& FState;
    Stream& FStream;
    std::string FPeer;
    // Bytes read past the current request stay here for the next one.
    beast::flat_buffer FBuffer;

    // Deadlines and the send shutdown act on the plain socket under the TLS layer.
    TSocketStream& Lowest() {
        if constexpr (IsTls)
            return FStream.next_layer();
        else
            return FStream;
    }

    void SetTimeout(int AMs) { Lowest().SetDeadline(AMs); }

    // One request and its answer; false when the connection is to end.
    bool ServeRequest(bool AFirst) {
        // Leftover pipelined bytes skip the wait; otherwise the first byte is awaited with a
        // time-out that depends on whether a request came before.
        if (FBuffer.size() == 0) {
            // A new connection owes its request at once; a kept-alive one may rest.
            SetTimeout(AFirst ? FServer.HeaderTimeoutMs : FServer.IdleTimeoutMs);
            error_code ec;
            const auto bytes = FStream.read_some(FBuffer.prepare(ReadChunk), ec);
            if (ec)
                return false;
            FBuffer.commit(bytes);
        }
        // A stop raised during the wait ends the connection before any parsing or answer.
        if (FState.Stop)
            return false;

        http::request_parser<http::empty_body> headerParser;
        // Beast takes a 32-bit header limit, so a larger MaxHeaderBytes is clamped to the uint32
        // maximum.
        headerParser.header_limit(static_cast<std::uint32_t>(
            std::min<std::size_t>(FServer.MaxHeaderBytes, std::numeric_limits<std::uint32_t>::max())));
        // The owner judges the announced length once the header is known.
        headerParser.body_limit(boost::none);
        // Set again once bytes have arrived, so the header time-out covers the rest of the header.
        SetTimeout(FServer.HeaderTimeoutMs);
        error_code ec;
        http::read_header(FStream, FBuffer, headerParser, ec);
        if (ec) {
            // Too long a header is answered 431 and a malformed one 400; a time-out, a closed peer
            // or a socket error ends the connection silently.
            if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
                AnswerAndClose(431, "Request header too large");
            else if (IsParseError(ec))
                AnswerAndClose(400, "Malformed request");
            return false;
        }

        // Copied from the header parser before that parser is moved into the body parser below.
        THttpHeaders headers(static_cast<const http::fields&>(headerParser.get()));
        if (FServer.OnHeadersAvailable) {
            bool accepted = true;
            try {
                // Returning false turns the request away before its body is read; throwing
                // EHttpConnectionClosed ends the connection without another byte.
                accepted = FServer.OnHeadersAvailable.Fn(*this, headers);
            } catch (const EHttpConnectionClosed&) {
                return false;
            } catch (...) {
                AnswerAndClose(500, "Internal server error");
                return false;
            }
            if (!accepted) {
                AnswerBlocked(headers);
                return false;
            }
        }

        // The interim 100 answer goes out only when a body is still to come and the client asked
        // for it, so the client then starts sending the body.
        if (!headerParser.is_done() &&
            IEquals(Trim(View(headerParser.get()[http::field::expect])), "100-continue")) {
            static constexpr std::string_view Continue = "HTTP/1.1 100 Continue\r\n\r\n";
            SetTimeout(FServer.WriteTimeoutMs);
            net::write(FStream, net::buffer(Continue.data(), Continue.size()), ec);
            if (ec)
                return false;
        }

        // Moving keeps the parsed header and the parser's progress; only the body type changes.
        http::request_parser<http::string_body> parser(std::move(headerParser));
        // The owner checks the announced length on the headers.
        parser.body_limit(boost::none);
        if (!parser.is_done()) {
            SetTimeout(FServer.BodyTimeoutMs);
            // The body time-out covers reading the rest of the body; a failure that is not a parse
            // error ends the connection without an answer.
            http::read(FStream, FBuffer, parser, ec);
            if (ec) {
                if (IsParseError(ec))
                    AnswerAndClose(400, "Malformed request body");
                return false;
            }
        }
        auto& message = parser.get();

        THttpRequestInfo info;
        info.Command = std::string(View(message.method_string()));
        info.Target = std::string(View(message.target()));
        // Target keeps the raw path and query; SplitTarget fills Document and QueryParams from it.
        SplitTarget(info.Target, info.Document, info.QueryParams);
        info.Headers = std::move(headers);
        info.Body = std::move(message.body());
        info.CharSet = CharSetOf(View(info.Headers[http::field::content_type]));
        // Only two versions are told apart: 1.0 stays 10, while 1.1 and anything above become 11.
        info.Version = message.version() >= 11 ? 11 : 10;
        info.PeerIP = FPeer;
        // On false, the request was already answered or the connection ended, so nothing more is
        // written.
        if (!ParseAuthorization(info))
            return false;

        // HEAD goes to the GET handler; WriteAnswer later leaves out its body.
        const bool isGet = message.method() == http::verb::get || message.method() == http::verb::head;
        const auto& handler = isGet ? FServer.OnCommandGet : FServer.OnCommandOther;
        THttpResponseInfo response;
        // With no handler for the method, the answer is a 404, framed like any other.
        if (!handler) {
            response.StatusCode = 404;
        } else {
            try {
                handler.Fn(*this, info, response);
            } catch (const EHttpConnectionClosed&) {
                return false;
            } catch (...) {
                // HandleCommandError replaces the response; on false the connection ends with no
                // answer.
                if (!HandleCommandError(info, response, std::current_exception()))
                    return false;
            }
        }

        const bool version10 = message.version() < 11;
        // The connection ends after this answer when the handler asks for it, the client did not
        // keep it alive (Beast's keep_alive, which for 1.0 needs an explicit keep-alive), the
        // server is stopping, or the handler's own Connection header contains close.
        const bool close = response.CloseConnection || !message.keep_alive() || FState.Stop ||
                           AsksForClose(response.CustomHeaders);
        // An HTTP/1.0 client kept alive gets an explicit Connection: keep-alive, since 1.0 closes
        // by default; the empty reason selects ReasonPhrase of the status.
        const bool written =
            WriteAnswer(response, {}, message.method() == http::verb::head, close, version10 && !close);
        if (!written)
            return false;
        if (close) {
            CloseGracefully();
            return false;
        }
        return true;
    }

    // False when the connection is to end without another byte.
    bool HandleCommandError(THttpRequestInfo& AInfo, THttpResponseInfo& AResponse,
                            std::exception_ptr AError) {
        // Whatever the failed handler put into the response is dropped, so a half-filled answer is
        // never sent.
        AResponse = THttpResponseInfo{};
        AResponse.StatusCode = 500;
        if (!FServer.OnCommandError) {
            SetServerError(AResponse, 500, "Internal server error");
            return true;
        }
        try {
            // The hook receives the exception and a response preset to 500 that it may change.
            FServer.OnCommandError.Fn(*this, AInfo, AResponse, AError);
        } catch (const EHttpConnectionClosed&) {
            return false;
        } catch (...) {
            // A failing hook falls back to the server's own JSON 500.
            AResponse = THttpResponseInfo{};
            SetServerError(AResponse, 500, "Internal server error");
        }
        return true;
    }

    // Fills the user and password from an Authorization header. False when
    // the request was answered (or the connection ended) instead.
    bool ParseAuthorization(THttpRequestInfo& AInfo) {
        const auto it = AInfo.Headers.find(http::field::authorization);
        if (it == AInfo.Headers.end())
            return true;
        AInfo.AuthExists = true;
        // The scheme is everything before the first space and the data is the trimmed rest; a
        // value with no space leaves the data empty.
        const std::string_view value = Trim(View(it->value()));
        const auto blank = value.find(' ');
        const std::string scheme(value.substr(0, blank));
        const std::string data(blank == std::string_view::npos ? std::string_view{}
                                                               : Trim(value.substr(blank + 1)));
        bool handled = false;
        // The hook may decode the credentials itself and set handled, which skips the Basic
        // handling below.
        if (FServer.OnParseAuthentication) {
            try {
                FServer.OnParseAuthentication.Fn(scheme, data, AInfo.AuthUsername, AInfo.AuthPassword,
                                                 handled);
            } catch (const EHttpConnectionClosed&) {
                return false;
            } catch (...) {
                AnswerAndClose(500, "Internal server error");
                return false;
            }
        }
        if (handled)
            return true;
        // Any other scheme the hook did not handle is answered 400, and the connection ends.
        if (!IEquals(scheme, "Basic")) {
            AnswerAndClose(400, "Unsupported authorization scheme");
            return false;
        }
        const auto decoded = Base64Decode(data);
        if (!decoded) {
            AnswerAndClose(400, "Malformed Basic authorization");
            return false;
        }
        // The user name ends at the first colon, so a password may hold colons: "user:a:b" gives
        // user "user" and password "a:b"; with no colon, the whole text is the user and the
        // password is empty.
        const auto colon = decoded->find(':');
        AInfo.AuthUsername = decoded->substr(0, colon);
        AInfo.AuthPassword = colon == std::string::npos ? std::string() : decoded->substr(colon + 1);
        return true;
    }

    // A request turned away by OnHeadersAvailable is answered 400 with its standard reason by
    // default; OnHeadersBlocked may change the status and the reason text and add content, which
    // is then sent as JSON.
    void AnswerBlocked(const THttpHeaders& AHeaders) {
        int status = 400;
        std::string text = ReasonPhrase(status);
        std::string content;
        if (FServer.OnHeadersBlocked) {
            try {
                FServer.OnHeadersBlocked.Fn(*this, AHeaders, status, text, content);
            } catch (const EHttpConnectionClosed&) {
                return;
            } catch (...) {
                AnswerAndClose(500, "Internal server error");
                return;
            }
        }
        THttpResponseInfo response;
        response.StatusCode = status;
        response.ContentText = std::move(content);
        if (!response.ContentText.empty())
            response.ContentType = JsonType;
        // The reason text is used as given unless it is empty or holds a line break; the
        // connection always closes afterwards.
        if (WriteAnswer(response, text, false, true, false))
            CloseGracefully();
    }

    // JsonError turns the message into the JSON body.
    static void SetServerError(THttpResponseInfo& AResponse, int AStatus, std::string_view AMessage) {
        AResponse.StatusCode = AStatus;
        AResponse.ContentType = JsonType;
        AResponse.ContentText = JsonError(AMessage);
    }

    // An answer the server makes itself, after which the connection ends.
    void AnswerAndClose(int AStatus, std::string_view AMessage) {
        THttpResponseInfo response;
        SetServerError(response, AStatus, AMessage);
        if (WriteAnswer(response, {}, false, true, false))
            CloseGracefully();
    }

    // The head is written here and sent with the body in one gathered
    // write, so the body is not copied.
    bool WriteAnswer(const THttpResponseInfo& AResponse, std::string_view AReason, bool AHeadOnly,
                     bool AClose, bool AKeepAlive10) {
        // Codes outside three digits become 500, so the status line always carries three digits:
        // 42 or 1000 are sent as 500.
        int status = AResponse.StatusCode;
        if (status < 100 || status > 999)
            status = 500;
        std::string head;
        head.reserve(256);
        head.append("HTTP/1.1 ").append(std::to_string(status)).append(" ");
        head.append(AReason.empty() || HasLineBreak(AReason) ? ReasonPhrase(status) : std::string(AReason));
        head.append("\r\n");
        if (!AResponse.ContentType.empty() && !HasLineBreak(AResponse.ContentType))
            AppendField(head, "Content-Type", AResponse.ContentType);
        for (const auto& field : AResponse.CustomHeaders) {
            // The server owns the framing of its answers.
            const auto name = field.name();
            // Content-Length, Transfer-Encoding and Connection from the handler are dropped and
            // set below from the body and the close decision.
            if (name == http::field::content_length || name == http::field::transfer_encoding ||
                name == http::field::connection)
                continue;
            // A line break would let a name or value add header lines of its own.
            if (HasLineBreak(View(field.name_string())) || HasLineBreak(View(field.value())))
                continue;
            AppendField(head, View(field.name_string()), View(field.value()));
        }
        if (AClose)
            AppendField(head, "Connection", "close");
        else if (AKeepAlive10)
            AppendField(head, "Connection", "keep-alive");
        // ContentBytes is sent when it is not empty; otherwise ContentText is sent.
        const std::string& body =
            AResponse.ContentBytes.empty() ? AResponse.ContentText : AResponse.ContentBytes;
        // Content-Length comes only with HasBody, and for HEAD it still gives the size of the body
        // that is not sent.
        if (AResponse.HasBody)
            AppendField(head, "Content-Length", std::to_string(body.size()));
        head.append("\r\n");

        SetTimeout(FServer.WriteTimeoutMs);
        error_code ec;
        // The head goes alone when there is no body to send; otherwise head and body go as two
        // buffers in one write call.
        if (!AResponse.HasBody || AHeadOnly || body.empty())
            net::write(FStream, net::buffer(head), ec);
        else
            net::write(FStream,
                       std::array{net::const_buffer(net::buffer(head)), net::const_buffer(net::buffer(body))},
                       ec);
        // False on any write error, a write time-out included.
        return !ec;
    }

    void CloseGracefully() {
        // While the server stops, the linger is skipped, so joining this thread is not delayed.
        if (FState.Stop)
            return;
        if constexpr (IsTls) {
            // close_notify tells the client the answer is complete; the wait
            // for its reply is bounded by the linger time.
            SetTimeout(LingerMs);
            error_code ignored;
            // Any failure, the linger time-out included, is ignored: the connection ends either
            // way.
            FStream.shutdown(ignored);
        } else {
            // Sending ends first, so the client sees the end of the answer; then up to LingerBytes
            // are read and dropped for up to LingerMs.
            ShutdownSend();
            DiscardIncoming(LingerMs, LingerBytes);
        }
    }
};

// Builds the connection for the chosen stream type and runs it until it ends.
template <class Stream>
void Serve(const THttpServer& AServer, TConnState& AState, Stream& AStream, std::string APeer) {
    TConnection<Stream> connection(AServer, AState, AStream, std::move(APeer));
    // A stop that came before the socket was known is seen here.
    if (!AState.Stop)
        connection.Run();
}

} // namespace

void ServeConnection(const THttpServer& AServer, TConnState& AState, tcp::socket ASocket) {
    std::string peer;
    error_code ec;
    // The peer address stays empty when it cannot be read, for example when the client has already
    // gone.
    const auto remote = ASocket.remote_endpoint(ec);
    if (!ec)
        peer = remote.address().to_string();

    // Answers go out at once instead of waiting for the client's ACK.
    ASocket.set_option(tcp::no_delay(true), ec);

    // TLS is used when the server has a context; OnQuerySSLPort can turn it off for the listener's
    // local port.
    bool useTls = static_cast<bool>(AServer.TlsContext);
    if (useTls && AServer.OnQuerySSLPort)
        AServer.OnQuerySSLPort.Fn(AState.LocalPort, useTls);

    // plain is declared before forget, so forget's destructor runs first and clears the descriptor
    // under the mutex before plain closes it.
    TSocketStream plain(std::move(ASocket));
    {
        std::lock_guard lock(AState.SocketMutex);
        AState.Socket = plain.NativeHandle();
    }
    // Whatever happens, a stop must not shut down a descriptor reused after
    // this one is closed.
    struct TForget {
        TConnState& State;
        ~TForget() {
            std::lock_guard lock(State.SocketMutex);
            State.Socket = -1;
        }
    } forget{AState};

    if (useTls) {
        // The TLS stream holds plain by reference; both end when this function returns.
        net::ssl::stream<TSocketStream&> secure(plain, *AServer.TlsContext);
        Serve(AServer, AState, secure, std::move(peer));
    } else {
        Serve(AServer, AState, plain, std::move(peer));
    }
}

// Stop is set before the shutdown, so a thread woken by it sees the stop; under the mutex, Socket
// is either the live descriptor or -1.
void RequestClose(TConnState& AState) {
    AState.Stop = true;
    std::lock_guard lock(AState.SocketMutex);
    if (AState.Socket >= 0)
        ::shutdown(AState.Socket, SHUT_RDWR);
}

} // namespace HttpDetail
