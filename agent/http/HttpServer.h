#pragma once
// An HTTP/1.1 server on Boost.Beast: one thread per connection, keep-alive,
// optional TLS, and events that let the owner decide on a request once its
// header is known and before its body is read.

#include "http/HttpTypes.h"

#include <boost/beast/http/fields.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// One address the server listens on.
struct THttpBinding {
    std::string IP; // "0.0.0.0", "127.0.0.1", "::1", "::" ...
    int Port = 0;
    bool IPv6 = false;
};

namespace boost::asio::ssl {
class context;
} // namespace boost::asio::ssl

// Raised by an event handler to end the connection without another byte
// being written by the server.
class EHttpConnectionClosed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The connection a request came on, as the events see it. Only valid on the
// connection's own thread and during the event call.
class THttpConnection {
public:
    virtual ~THttpConnection() = default;
    virtual std::string PeerIP() const = 0; // empty when unknown
    virtual bool Encrypted() const = 0;
    // Writes the bytes as they stand (used for answers the server must not
    // shape); throws on a write error or when the write takes too long.
    virtual void WriteRaw(const std::string& ABytes) = 0;
    // Shuts down the sending side of the socket.
    virtual void ShutdownSend() = 0;
    // Waits up to AWaitMs for incoming bytes and discards up to AMaxBytes of
    // them. Returns the number read; -1 when the peer closed or an error
    // happened, 0 when nothing came in time.
    virtual long long DiscardIncoming(int AWaitMs, long long AMaxBytes) = 0;
};

struct THttpRequestInfo {
    std::string Command;     // method as sent: "GET", "post", ...
    std::string Document;    // path without query, percent-decoded (undecodable: as sent)
    std::string QueryParams; // raw query string after "?", empty when none
    std::string Target;      // the request target as sent
    THttpHeaders Headers;
    std::string Body;      // the body bytes
    std::string CharSet;   // charset parameter of Content-Type, empty when none
    unsigned Version = 11; // 10 for HTTP/1.0, 11 for HTTP/1.1
    std::string PeerIP;
    bool AuthExists = false;  // an Authorization header was present
    std::string AuthUsername; // decoded from a Basic header (see OnParseAuthentication)
    std::string AuthPassword;
};

struct THttpResponseInfo {
    int StatusCode = 200;
    std::string ContentType;      // empty: no Content-Type header
    std::string ContentText;      // the body, unless ContentBytes are set
    std::string ContentBytes;     // binary body; wins over ContentText when not empty
    bool HasBody = true;          // false: no body at all (204, 304)
    THttpHeaders CustomHeaders;   // extra headers, written as given
    bool CloseConnection = false; // close after this answer
};

// An event slot that remembers who bound it, so that an owner can tell later
// whether its own handler is still the one in place.
template <class Signature> class THttpEvent {
public:
    std::function<Signature> Fn;
    const void* Object = nullptr;
    const void* Code = nullptr;

    template <auto Method, class C> void Bind(C* AObject) {
        Object = AObject;
        Code = &CodeTag<Method>;
        Fn = [AObject](auto&&... AArgs) {
            return (AObject->*Method)(std::forward<decltype(AArgs)>(AArgs)...);
        };
    }
    // Any other callable; the slot then belongs to no object.
    void Set(std::function<Signature> AFn) {
        Fn = std::move(AFn);
        Object = nullptr;
        Code = nullptr;
    }
    template <auto Method, class C> bool IsBoundTo(const C* AObject) const {
        return Fn && Object == AObject && Code == &CodeTag<Method>;
    }
    explicit operator bool() const { return static_cast<bool>(Fn); }

private:
    template <auto Method> static inline const char CodeTag = 0;
};

class THttpServer {
public:
    THttpServer();
    ~THttpServer(); // deactivates
    THttpServer(const THttpServer&) = delete;
    THttpServer& operator=(const THttpServer&) = delete;

    // Listening address. Without bindings the server listens on DefaultPort
    // on every IPv4 and (where available) every IPv6 interface.
    int DefaultPort = 80;
    std::vector<THttpBinding> Bindings;

    // Protective limits. A timeout or MaxConnections of 0 or less means no
    // limit.
    std::size_t MaxHeaderBytes = 64 * 1024; // request line and headers
    int HeaderTimeoutMs = 15000;            // a new connection's first header; every header; TLS handshake
    int IdleTimeoutMs = 60000;              // keep-alive wait for the next request
    int BodyTimeoutMs = 120000;             // to read one request body
    int WriteTimeoutMs = 60000;             // to write one answer
    int MaxConnections = 64;                // beyond: answered 503 and closed

    // Events. OnCommandGet serves GET and HEAD, OnCommandOther every other
    // method. Exceptions escaping them go to OnCommandError (without one: 500).
    THttpEvent<void(THttpConnection&, THttpRequestInfo&, THttpResponseInfo&)> OnCommandGet;
    THttpEvent<void(THttpConnection&, THttpRequestInfo&, THttpResponseInfo&)> OnCommandOther;
    // Called for an Authorization header: (scheme, the rest of the header,
    // user, password, handled). With handled left false and the scheme Basic
    // the server decodes user and password itself; a Basic header it cannot
    // decode, or any other unhandled scheme, is answered 400.
    THttpEvent<void(const std::string& AScheme, const std::string& AData, std::string& AUser,
                    std::string& APassword, bool& AHandled)>
        OnParseAuthentication;
    // After the header, before the body: may change the headers; false stops
    // the request (then OnHeadersBlocked).
    THttpEvent<bool(THttpConnection&, THttpHeaders&)> OnHeadersAvailable;
    // A request stopped on its headers: the handler sets status, reason text
    // and body of the answer the server writes (then closes), or writes the
    // answer itself and throws EHttpConnectionClosed.
    THttpEvent<void(THttpConnection&, const THttpHeaders&, int& AStatus, std::string& AText,
                    std::string& AContent)>
        OnHeadersBlocked;
    THttpEvent<void(THttpConnection&, THttpRequestInfo&, THttpResponseInfo&, std::exception_ptr)>
        OnCommandError;

    // TLS: with a context every connection is TLS, unless OnQuerySSLPort
    // (port, use TLS) says otherwise for the port of a binding.
    std::shared_ptr<boost::asio::ssl::context> TlsContext;
    THttpEvent<void(int APort, bool& AUseTls)> OnQuerySSLPort;

    // Listening. SetActive(true) binds every address (throws when one cannot
    // be bound; then nothing listens); SetActive(false) closes the listeners,
    // ends every connection and joins every connection thread.
    void SetActive(bool AValue);
    bool Active() const;

    // The ports actually listened on (useful with port 0).
    std::vector<int> ListeningPorts() const;
    int ConnectionCount() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
