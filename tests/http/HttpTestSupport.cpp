#include "HttpTestSupport.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace HttpTest {

namespace {

std::string Lower(std::string AText) {
    std::transform(AText.begin(), AText.end(), AText.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return AText;
}

std::string Trimmed(const std::string& AText) {
    const auto first = AText.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = AText.find_last_not_of(" \t");
    return AText.substr(first, last - first + 1);
}

int Remaining(std::chrono::steady_clock::time_point ADeadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(ADeadline - std::chrono::steady_clock::now())
            .count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

bool THttpReply::Has(const std::string& AName) const {
    return Headers.count(Lower(AName)) > 0;
}

std::string THttpReply::Get(const std::string& AName) const {
    const auto it = Headers.find(Lower(AName));
    return it == Headers.end() ? std::string() : it->second;
}

TRawClient::~TRawClient() {
    Close();
}

TRawClient::TRawClient(TRawClient&& AOther) noexcept
    : FSocket(std::exchange(AOther.FSocket, -1)), FPending(std::move(AOther.FPending)) {}

TRawClient& TRawClient::operator=(TRawClient&& AOther) noexcept {
    if (this != &AOther) {
        Close();
        FSocket = std::exchange(AOther.FSocket, -1);
        FPending = std::move(AOther.FPending);
    }
    return *this;
}

bool TRawClient::Connect(const std::string& AIP, int APort) {
    Close();
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_INET;
    if (AIP.find(':') != std::string::npos) {
        family = AF_INET6;
        auto* address = reinterpret_cast<sockaddr_in6*>(&storage);
        address->sin6_family = AF_INET6;
        address->sin6_port = htons(static_cast<uint16_t>(APort));
        if (inet_pton(AF_INET6, AIP.c_str(), &address->sin6_addr) != 1)
            return false;
        length = sizeof(sockaddr_in6);
    } else {
        auto* address = reinterpret_cast<sockaddr_in*>(&storage);
        address->sin_family = AF_INET;
        address->sin_port = htons(static_cast<uint16_t>(APort));
        if (inet_pton(AF_INET, AIP.c_str(), &address->sin_addr) != 1)
            return false;
        length = sizeof(sockaddr_in);
    }
    FSocket = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FSocket < 0)
        return false;
    if (::connect(FSocket, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
        Close();
        return false;
    }
    return true;
}

bool TRawClient::Send(std::string_view ABytes) {
    while (!ABytes.empty()) {
        const auto sent = ::send(FSocket, ABytes.data(), ABytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        ABytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void TRawClient::ShutdownSend() {
    if (FSocket >= 0)
        ::shutdown(FSocket, SHUT_WR);
}

void TRawClient::Close() {
    if (FSocket >= 0)
        ::close(FSocket);
    FSocket = -1;
}

void TRawClient::Reset() {
    if (FSocket >= 0) {
        const linger abort{1, 0};
        ::setsockopt(FSocket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    Close();
}

int TRawClient::Receive(int ATimeoutMs) {
    if (FSocket < 0)
        return -1;
    pollfd descriptor{FSocket, POLLIN, 0};
    const int ready = ::poll(&descriptor, 1, ATimeoutMs);
    if (ready <= 0)
        return -1;
    char buffer[16384];
    const auto received = ::recv(FSocket, buffer, sizeof buffer, 0);
    if (received > 0) {
        FPending.append(buffer, static_cast<std::size_t>(received));
        return 1;
    }
    if (received == 0 || errno == ECONNRESET)
        return 0;
    return -1;
}

std::optional<THttpReply> TRawClient::ReadReply(bool AHeadOnly, int ATimeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ATimeoutMs);
    std::size_t headerEnd;
    while ((headerEnd = FPending.find("\r\n\r\n")) == std::string::npos)
        if (Receive(Remaining(deadline)) != 1)
            return std::nullopt;
    THttpReply reply;
    const std::string head = FPending.substr(0, headerEnd + 2);
    std::size_t lineEnd = head.find("\r\n");
    reply.StatusLine = head.substr(0, lineEnd);
    const auto firstBlank = reply.StatusLine.find(' ');
    if (firstBlank == std::string::npos)
        return std::nullopt;
    const auto secondBlank = reply.StatusLine.find(' ', firstBlank + 1);
    reply.Status = std::atoi(reply.StatusLine.substr(firstBlank + 1, secondBlank - firstBlank - 1).c_str());
    if (secondBlank != std::string::npos)
        reply.Reason = reply.StatusLine.substr(secondBlank + 1);
    std::size_t position = lineEnd + 2;
    while (position < head.size()) {
        const auto next = head.find("\r\n", position);
        const std::string line = head.substr(position, next - position);
        const auto colon = line.find(':');
        if (colon != std::string::npos)
            reply.Headers[Lower(line.substr(0, colon))] = Trimmed(line.substr(colon + 1));
        position = next + 2;
    }
    std::size_t bodyLength = 0;
    if (!AHeadOnly && reply.Has("content-length"))
        bodyLength = static_cast<std::size_t>(std::stoull(reply.Get("content-length")));
    const std::size_t total = headerEnd + 4 + bodyLength;
    while (FPending.size() < total)
        if (Receive(Remaining(deadline)) != 1)
            return std::nullopt;
    reply.Raw = FPending.substr(0, total);
    reply.Body = FPending.substr(headerEnd + 4, bodyLength);
    FPending.erase(0, total);
    return reply;
}

std::optional<std::string> TRawClient::ReadUntilClosed(int ATimeoutMs) {
    if (!WaitClosed(ATimeoutMs))
        return std::nullopt;
    return std::exchange(FPending, {});
}

std::optional<std::string> TRawClient::ReadUntil(std::string_view AText, int ATimeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ATimeoutMs);
    std::size_t found;
    while ((found = FPending.find(AText)) == std::string::npos)
        if (Receive(Remaining(deadline)) != 1)
            return std::nullopt;
    std::string head = FPending.substr(0, found + AText.size());
    FPending.erase(0, head.size());
    return head;
}

bool TRawClient::WaitClosed(int ATimeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ATimeoutMs);
    for (;;) {
        const int result = Receive(Remaining(deadline));
        if (result == 0)
            return true;
        if (result < 0)
            return false;
    }
}

std::optional<THttpReply> Exchange(TRawClient& AClient, int APort, std::string_view ARequest) {
    if (!AClient.Connect("127.0.0.1", APort) || !AClient.Send(ARequest))
        return std::nullopt;
    return AClient.ReadReply();
}

int StartLocal(THttpServer& AServer) {
    AServer.Bindings = {THttpBinding{"127.0.0.1", 0, false}};
    AServer.SetActive(true);
    const auto ports = AServer.ListeningPorts();
    if (ports.size() != 1)
        throw std::runtime_error("expected one listening port");
    return ports.front();
}

void AnswerOk(THttpServer& AServer) {
    AServer.OnCommandGet.Set(
        [](THttpConnection& AConnection, THttpRequestInfo& AInfo, THttpResponseInfo& AResponse) {
            AResponse.ContentText = AInfo.PeerIP + (AConnection.Encrypted() ? " tls" : " plain");
        });
}

bool WaitUntil(const std::function<bool()>& ACondition, int ATimeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ATimeoutMs);
    while (!ACondition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string Request(const std::string& AMethod, const std::string& ATarget, const std::string& AHeaders,
                    const std::string& ABody, const std::string& AVersion) {
    std::string text = AMethod + " " + ATarget + " " + AVersion + "\r\nHost: localhost\r\n" + AHeaders;
    if (!ABody.empty())
        text += "Content-Length: " + std::to_string(ABody.size()) + "\r\n";
    return text + "\r\n" + ABody;
}

std::shared_ptr<boost::asio::ssl::context> MakeServerTlsContext() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    if (!key)
        throw std::runtime_error("key generation failed");
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), &X509_free);
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("certificate signing failed");

    auto toPem = [](auto AWrite) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
        AWrite(bio.get());
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio.get(), &data);
        return std::string(data, static_cast<std::size_t>(size));
    };
    const std::string certificatePem = toPem([&](BIO* ABio) { PEM_write_bio_X509(ABio, certificate.get()); });
    const std::string keyPem = toPem(
        [&](BIO* ABio) { PEM_write_bio_PrivateKey(ABio, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });

    namespace ssl = boost::asio::ssl;
    auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
    context->use_certificate(boost::asio::buffer(certificatePem), ssl::context::pem);
    context->use_private_key(boost::asio::buffer(keyPem), ssl::context::pem);
    return context;
}

std::optional<std::string> TlsExchange(int APort, const std::string& ARequest) {
    namespace net = boost::asio;
    namespace beast = boost::beast;
    using error_code = boost::system::error_code;
    net::io_context ioc;
    net::ssl::context context(net::ssl::context::tls_client);
    context.set_verify_mode(net::ssl::verify_none);
    net::ssl::stream<beast::tcp_stream> stream(ioc, context);
    auto& lowest = beast::get_lowest_layer(stream);

    // Each step runs the io_context until its operation is done; the stream
    // timeout bounds it.
    auto step = [&](auto AStart) {
        error_code result = net::error::operation_aborted;
        lowest.expires_after(std::chrono::milliseconds(WaitMs));
        AStart([&result](const error_code& AEc, auto...) { result = AEc; });
        ioc.restart();
        ioc.run();
        return result;
    };
    const net::ip::tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"),
                                          static_cast<unsigned short>(APort));
    if (step([&](auto AHandler) { lowest.async_connect(endpoint, std::move(AHandler)); }))
        return std::nullopt;
    if (step([&](auto AHandler) {
            stream.async_handshake(net::ssl::stream_base::client, std::move(AHandler));
        }))
        return std::nullopt;
    if (step([&](auto AHandler) { net::async_write(stream, net::buffer(ARequest), std::move(AHandler)); }))
        return std::nullopt;
    std::string answer;
    const error_code readResult = step(
        [&](auto AHandler) { net::async_read(stream, net::dynamic_buffer(answer), std::move(AHandler)); });
    // The server ends with a plain TCP close, which TLS reports as a
    // truncated stream.
    if (readResult != net::error::eof && readResult != net::ssl::error::stream_truncated)
        return std::nullopt;
    return answer;
}

bool HasIPv6Loopback() {
    const int probe = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool ok = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return ok;
}

} // namespace HttpTest
