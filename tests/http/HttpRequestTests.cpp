// Requests and answers over real sockets on 127.0.0.1.

#include "HttpTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

using namespace HttpTest;

namespace {

// Requests as the handlers saw them; handlers run on connection threads.
class TSeen {
public:
    void Add(const THttpRequestInfo& AInfo) {
        std::lock_guard lock(FMutex);
        FRequests.push_back(AInfo);
    }
    std::size_t Count() const {
        std::lock_guard lock(FMutex);
        return FRequests.size();
    }
    THttpRequestInfo At(std::size_t AIndex) const {
        std::lock_guard lock(FMutex);
        return FRequests.at(AIndex);
    }

private:
    mutable std::mutex FMutex;
    std::vector<THttpRequestInfo> FRequests;
};

std::string Header(const THttpHeaders& AHeaders, const std::string& AName) {
    const auto it = AHeaders.find(AName);
    return it == AHeaders.end() ? std::string("<none>") : std::string(it->value());
}

class HttpRequests : public ::testing::Test {
protected:
    THttpServer Server;
    TSeen Seen;
    TRawClient Client;

    // Both handlers record the request and answer "<method> <document>".
    void RecordAndEcho() {
        auto handler = [this](THttpConnection&, THttpRequestInfo& AInfo, THttpResponseInfo& AResponse) {
            Seen.Add(AInfo);
            AResponse.ContentType = "text/plain";
            AResponse.ContentText = AInfo.Command + " " + AInfo.Document;
        };
        Server.OnCommandGet.Set(handler);
        Server.OnCommandOther.Set(handler);
    }

    void Connect() {
        const int port = StartLocal(Server);
        ASSERT_TRUE(Client.Connect("127.0.0.1", port));
    }
};

} // namespace

TEST_F(HttpRequests, GetHandlerAnswersAndSeesTheRequestFields) {
    RecordAndEcho();
    Connect();
    const std::string target = "/a%20b/c%2Fd/%zz+e?x=1%20&y=+";
    ASSERT_TRUE(Client.Send(Request("GET", target, "X-Custom-Header: Value1\r\n")));
    const auto reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->StatusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(reply->Get("content-type"), "text/plain");
    EXPECT_EQ(reply->Body, "GET /a b/c/d/%zz+e");
    EXPECT_EQ(reply->Get("content-length"), std::to_string(reply->Body.size()));
    EXPECT_FALSE(reply->Has("connection"));

    ASSERT_EQ(Seen.Count(), 1u);
    const auto info = Seen.At(0);
    EXPECT_EQ(info.Command, "GET");
    EXPECT_EQ(info.Target, target);
    EXPECT_EQ(info.Document, "/a b/c/d/%zz+e");
    EXPECT_EQ(info.QueryParams, "x=1%20&y=+");
    EXPECT_EQ(info.Version, 11u);
    EXPECT_EQ(info.PeerIP, "127.0.0.1");
    EXPECT_EQ(Header(info.Headers, "x-custom-header"), "Value1");
    EXPECT_EQ(Header(info.Headers, "X-CUSTOM-HEADER"), "Value1");
    EXPECT_EQ(info.Body, "");
    EXPECT_EQ(info.CharSet, "");
    EXPECT_FALSE(info.AuthExists);
}

TEST_F(HttpRequests, PostBodyAndCharSetReachOnCommandOther) {
    int getCalls = 0;
    Server.OnCommandGet.Set([&](THttpConnection&, THttpRequestInfo&, THttpResponseInfo&) { ++getCalls; });
    Server.OnCommandOther.Set(
        [this](THttpConnection&, THttpRequestInfo& AInfo, THttpResponseInfo& AResponse) {
            Seen.Add(AInfo);
            AResponse.StatusCode = 201;
            AResponse.ContentType = "application/octet-stream";
            AResponse.ContentText = "not this";
            AResponse.ContentBytes = std::string("\x00\x01\xff", 3);
        });
    Connect();
    const std::string body("name=x&v=\x00\x7f", 12);
    ASSERT_TRUE(
        Client.Send(Request("POST", "/items", "Content-Type: text/plain; charset=\"ISO-8859-1\"\r\n", body)));
    const auto reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->StatusLine, "HTTP/1.1 201 Created");
    EXPECT_EQ(reply->Body, std::string("\x00\x01\xff", 3));
    EXPECT_EQ(reply->Get("content-type"), "application/octet-stream");

    ASSERT_EQ(Seen.Count(), 1u);
    EXPECT_EQ(Seen.At(0).Command, "POST");
    EXPECT_EQ(Seen.At(0).Body, body);
    EXPECT_EQ(Seen.At(0).CharSet, "ISO-8859-1");
    Server.SetActive(false); // joins the handler threads before their variables are read
    EXPECT_EQ(getCalls, 0);
}

TEST_F(HttpRequests, UnknownAndLowerCaseMethodsReachOnCommandOtherAsSent) {
    RecordAndEcho();
    Connect();
    ASSERT_TRUE(Client.Send(Request("PATCH", "/p", "", "{}")));
    auto reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Body, "PATCH /p");
    ASSERT_TRUE(Client.Send(Request("FOO", "/f")));
    reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Body, "FOO /f");
    ASSERT_TRUE(Client.Send(Request("get", "/g")));
    reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Body, "get /g");

    ASSERT_EQ(Seen.Count(), 3u);
    EXPECT_EQ(Seen.At(0).Body, "{}");
    EXPECT_EQ(Seen.At(1).Command, "FOO");
    EXPECT_EQ(Seen.At(2).Command, "get");
}

TEST_F(HttpRequests, WithoutHandlersTheAnswerIs404WithAnEmptyBody) {
    Connect();
    ASSERT_TRUE(Client.Send(Request("GET", "/x") + Request("DELETE", "/y")));
    for (int i = 0; i < 2; ++i) {
        const auto reply = Client.ReadReply();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->StatusLine, "HTTP/1.1 404 Not Found");
        EXPECT_EQ(reply->Get("content-length"), "0");
        EXPECT_EQ(reply->Body, "");
    }
}

TEST_F(HttpRequests, CustomHeadersAreWrittenButNotFramingOrLineBreaks) {
    Server.OnCommandGet.Set([](THttpConnection&, THttpRequestInfo&, THttpResponseInfo& AResponse) {
        AResponse.StatusCode = 299;
        AResponse.ContentText = "abc";
        AResponse.CustomHeaders.insert("X-Trace", "t-1");
        AResponse.CustomHeaders.insert("Set-Cookie", "a=1");
        AResponse.CustomHeaders.insert("Set-Cookie", "b=2");
        AResponse.CustomHeaders.insert("Content-Length", "999");
        AResponse.CustomHeaders.insert("X-Evil", "x\r\nInjected: yes");
    });
    Connect();
    ASSERT_TRUE(Client.Send(Request("GET", "/")));
    const auto reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->StatusLine, "HTTP/1.1 299 Unknown");
    EXPECT_EQ(reply->Get("x-trace"), "t-1");
    EXPECT_NE(reply->Raw.find("Set-Cookie: a=1\r\nSet-Cookie: b=2\r\n"), std::string::npos);
    EXPECT_EQ(reply->Get("content-length"), "3");
    EXPECT_EQ(reply->Body, "abc");
    EXPECT_FALSE(reply->Has("x-evil"));
    EXPECT_FALSE(reply->Has("injected"));
}

// Keep-alive

TEST_F(HttpRequests, KeepAliveServesSeveralRequestsOnOneConnection) {
    RecordAndEcho();
    Connect();
    ASSERT_TRUE(Client.Send(Request("GET", "/one")));
    auto reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Body, "GET /one");
    ASSERT_TRUE(Client.Send(Request("GET", "/two")));
    reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Body, "GET /two");
    // Pipelined requests are answered in order.
    ASSERT_TRUE(Client.Send(Request("GET", "/three") + Request("POST", "/four", "", "x")));
    reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Body, "GET /three");
    reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Body, "POST /four");
    EXPECT_EQ(Server.ConnectionCount(), 1);
}

TEST_F(HttpRequests, ConnectionCloseRequestIsAnsweredThenClosed) {
    RecordAndEcho();
    Connect();
    ASSERT_TRUE(Client.Send(Request("GET", "/bye", "Connection: close\r\n")));
    const auto reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Body, "GET /bye");
    EXPECT_EQ(reply->Get("connection"), "close");
    EXPECT_TRUE(Client.WaitClosed());
    EXPECT_EQ(Client.Pending(), "");
}

TEST_F(HttpRequests, Http10ClosesByDefaultAndKeepsAliveOnlyWhenAsked) {
    RecordAndEcho();
    const int port = StartLocal(Server);
    ASSERT_TRUE(Client.Connect("127.0.0.1", port));
    ASSERT_TRUE(Client.Send("GET /old HTTP/1.0\r\n\r\n"));
    auto reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Body, "GET /old");
    EXPECT_EQ(reply->Get("connection"), "close");
    EXPECT_TRUE(Client.WaitClosed());

    TRawClient kept;
    ASSERT_TRUE(kept.Connect("127.0.0.1", port));
    for (const char* path : {"/k1", "/k2"}) {
        ASSERT_TRUE(kept.Send(std::string("GET ") + path + " HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"));
        reply = kept.ReadReply();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Body, std::string("GET ") + path);
        EXPECT_EQ(reply->Get("connection"), "keep-alive");
    }
    ASSERT_EQ(Seen.Count(), 3u);
    EXPECT_EQ(Seen.At(0).Version, 10u);
    EXPECT_EQ(Seen.At(2).Version, 10u);
}

TEST_F(HttpRequests, CloseConnectionFlagClosesAfterTheAnswer) {
    Server.OnCommandGet.Set([](THttpConnection&, THttpRequestInfo&, THttpResponseInfo& AResponse) {
        AResponse.ContentText = "last";
        AResponse.CloseConnection = true;
    });
    Connect();
    ASSERT_TRUE(Client.Send(Request("GET", "/")));
    const auto reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Body, "last");
    EXPECT_EQ(reply->Get("connection"), "close");
    EXPECT_TRUE(Client.WaitClosed());
}

// HEAD and answers without a body

TEST_F(HttpRequests, HeadGetsTheContentLengthButNoBody) {
    Server.OnCommandGet.Set([this](THttpConnection&, THttpRequestInfo& AInfo, THttpResponseInfo& AResponse) {
        Seen.Add(AInfo);
        AResponse.ContentType = "text/plain";
        AResponse.ContentText = "0123456789";
    });
    Connect();
    // The GET right behind shows where the HEAD answer ends.
    ASSERT_TRUE(Client.Send(Request("HEAD", "/h") + Request("GET", "/h")));
    const auto head = Client.ReadReply(true);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->Status, 200);
    EXPECT_EQ(head->Get("content-length"), "10");
    EXPECT_EQ(head->Get("content-type"), "text/plain");
    const auto get = Client.ReadReply();
    ASSERT_TRUE(get);
    EXPECT_EQ(get->StatusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(get->Body, "0123456789");
    ASSERT_EQ(Seen.Count(), 2u);
    EXPECT_EQ(Seen.At(0).Command, "HEAD");
}

TEST_F(HttpRequests, NoContentAnswerHasNeitherBodyNorContentLength) {
    Server.OnCommandOther.Set([](THttpConnection&, THttpRequestInfo& AInfo, THttpResponseInfo& AResponse) {
        if (AInfo.Document == "/none") {
            AResponse.StatusCode = 204;
            AResponse.HasBody = false;
            AResponse.ContentText = "never sent";
        } else {
            AResponse.ContentText = "after";
        }
    });
    Connect();
    ASSERT_TRUE(Client.Send(Request("DELETE", "/none") + Request("DELETE", "/next")));
    const auto none = Client.ReadReply();
    ASSERT_TRUE(none);
    EXPECT_EQ(none->StatusLine, "HTTP/1.1 204 No Content");
    EXPECT_FALSE(none->Has("content-length"));
    EXPECT_EQ(none->Body, "");
    const auto next = Client.ReadReply();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->StatusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(next->Body, "after");
}

// Header events, 100-continue, chunked bodies

TEST_F(HttpRequests, BlockedHeadersGetTheBlockedAnswerBeforeAnyBodyAndClose) {
    int presetStatus = 0;
    Server.OnHeadersAvailable.Set([](THttpConnection&, THttpHeaders& AHeaders) {
        return std::string(AHeaders["Content-Length"]).size() < 4;
    });
    Server.OnHeadersBlocked.Set([&](THttpConnection&, const THttpHeaders& AHeaders, int& AStatus,
                                    std::string& AText, std::string& AContent) {
        presetStatus = AStatus;
        EXPECT_EQ(std::string(AHeaders["Content-Length"]), "1000000");
        AStatus = 413;
        AText = "Too Big Here";
        AContent = R"({"ok":false})";
    });
    RecordAndEcho();
    Connect();
    // The announced body never comes: the answer must not wait for it.
    ASSERT_TRUE(Client.Send("POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\nabc"));
    const auto reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->StatusLine, "HTTP/1.1 413 Too Big Here");
    EXPECT_EQ(reply->Get("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(reply->Body, R"({"ok":false})");
    EXPECT_EQ(reply->Get("connection"), "close");
    EXPECT_TRUE(Client.WaitClosed());
    Server.SetActive(false);
    EXPECT_EQ(presetStatus, 400);
    EXPECT_EQ(Seen.Count(), 0u);
}

TEST_F(HttpRequests, BlockedHeadersWithoutBlockedHandlerGet400) {
    Server.OnHeadersAvailable.Set([](THttpConnection&, THttpHeaders&) { return false; });
    RecordAndEcho();
    Connect();
    ASSERT_TRUE(Client.Send(Request("GET", "/")));
    const auto reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->StatusLine, "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(reply->Get("connection"), "close");
    EXPECT_TRUE(Client.WaitClosed());
    EXPECT_EQ(Seen.Count(), 0u);
}

TEST_F(HttpRequests, HeaderChangesOfOnHeadersAvailableReachTheRequestInfo) {
    Server.OnHeadersAvailable.Set([](THttpConnection& AConnection, THttpHeaders& AHeaders) {
        if (AHeaders.find("Host") == AHeaders.end())
            AHeaders.set("Host", "added.local");
        AHeaders.set("X-Peer", AConnection.PeerIP());
        return true;
    });
    RecordAndEcho();
    Connect();
    ASSERT_TRUE(Client.Send("GET /nohost HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"));
    ASSERT_TRUE(Client.ReadReply());
    ASSERT_EQ(Seen.Count(), 1u);
    EXPECT_EQ(Header(Seen.At(0).Headers, "host"), "added.local");
    EXPECT_EQ(Header(Seen.At(0).Headers, "x-peer"), "127.0.0.1");
}

TEST_F(HttpRequests, BlockedHandlerWritingItsOwnBytesIsAllTheClientGets) {
    const std::string raw = "HTTP/1.1 401 Who\r\nContent-Length: 2\r\nX-Own: 1\r\n\r\nno";
    Server.OnHeadersAvailable.Set([](THttpConnection&, THttpHeaders&) { return false; });
    Server.OnHeadersBlocked.Set(
        [&](THttpConnection& AConnection, const THttpHeaders&, int&, std::string&, std::string&) {
            AConnection.WriteRaw(raw);
            throw EHttpConnectionClosed("answered");
        });
    Connect();
    ASSERT_TRUE(Client.Send(Request("GET", "/")));
    const auto received = Client.ReadUntilClosed();
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, raw);
    Server.SetActive(false);
}

TEST_F(HttpRequests, HandlerCanWriteRawShutDownAndDiscardIncoming) {
    const std::string raw = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nraw!";
    std::promise<std::vector<long long>> counts;
    Server.OnCommandGet.Set([&](THttpConnection& AConnection, THttpRequestInfo&, THttpResponseInfo&) {
        std::vector<long long> result;
        AConnection.WriteRaw(raw);
        // The client sends nothing until it sees the end of the stream.
        result.push_back(AConnection.DiscardIncoming(100, 10));
        AConnection.ShutdownSend();
        result.push_back(AConnection.DiscardIncoming(WaitMs, 3));
        result.push_back(AConnection.DiscardIncoming(WaitMs, 10));
        counts.set_value(result);
        throw EHttpConnectionClosed("done");
    });
    Connect();
    ASSERT_TRUE(Client.Send(Request("GET", "/")));
    const auto received = Client.ReadUntilClosed();
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, raw);
    ASSERT_TRUE(Client.Send("xyz"));
    Client.Close();
    auto future = counts.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::milliseconds(3 * WaitMs)), std::future_status::ready);
    EXPECT_EQ(future.get(), (std::vector<long long>{0, 3, -1}));
    Server.SetActive(false);
}

TEST_F(HttpRequests, ExpectContinueGets100BeforeTheBodyIsSent) {
    RecordAndEcho();
    Connect();
    ASSERT_TRUE(
        Client.Send("PUT /up HTTP/1.1\r\nHost: x\r\nExpect: 100-Continue\r\nContent-Length: 5\r\n\r\n"));
    const auto interim = Client.ReadUntil("\r\n\r\n");
    ASSERT_TRUE(interim);
    EXPECT_EQ(*interim, "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(Client.Send("hello"));
    const auto reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Body, "PUT /up");
    ASSERT_EQ(Seen.Count(), 1u);
    EXPECT_EQ(Seen.At(0).Body, "hello");
}

TEST_F(HttpRequests, ChunkedBodyIsDecoded) {
    RecordAndEcho();
    Connect();
    ASSERT_TRUE(Client.Send("POST /c HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                            "5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\n\r\n"));
    const auto reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 200);
    ASSERT_EQ(Seen.Count(), 1u);
    EXPECT_EQ(Seen.At(0).Body, "hello world");
}

// Authorization

TEST_F(HttpRequests, BasicAuthorizationIsDecodedWithAColonInThePassword) {
    RecordAndEcho();
    Connect();
    // "alice:pa:ss"
    ASSERT_TRUE(Client.Send(Request("GET", "/", "Authorization: basic   YWxpY2U6cGE6c3M=  \r\n")));
    ASSERT_TRUE(Client.ReadReply());
    ASSERT_EQ(Seen.Count(), 1u);
    EXPECT_TRUE(Seen.At(0).AuthExists);
    EXPECT_EQ(Seen.At(0).AuthUsername, "alice");
    EXPECT_EQ(Seen.At(0).AuthPassword, "pa:ss");
}

TEST_F(HttpRequests, SchemeHandledByTheOwnerLeavesTheUserEmpty) {
    std::string scheme, data;
    Server.OnParseAuthentication.Set([&](const std::string& AScheme, const std::string& AData, std::string&,
                                         std::string&, bool& AHandled) {
        EXPECT_FALSE(AHandled);
        scheme = AScheme;
        data = AData;
        AHandled = AScheme == "Bearer";
    });
    RecordAndEcho();
    Connect();
    ASSERT_TRUE(Client.Send(Request("GET", "/", "Authorization: Bearer tok123 \r\n")));
    const auto reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 200);
    Server.SetActive(false);
    EXPECT_EQ(scheme, "Bearer");
    EXPECT_EQ(data, "tok123");
    ASSERT_EQ(Seen.Count(), 1u);
    EXPECT_TRUE(Seen.At(0).AuthExists);
    EXPECT_EQ(Seen.At(0).AuthUsername, "");
    EXPECT_EQ(Seen.At(0).AuthPassword, "");
}

TEST_F(HttpRequests, UnsupportedSchemeOrBrokenBasicIsAnswered400AndClosed) {
    RecordAndEcho();
    const int port = StartLocal(Server);
    for (const std::string header : {"Authorization: Digest abc\r\n", "Authorization: Basic !!!!\r\n"}) {
        TRawClient client;
        const auto reply = Exchange(client, port, Request("GET", "/", header));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->StatusLine, "HTTP/1.1 400 Bad Request");
        EXPECT_EQ(reply->Get("connection"), "close");
        EXPECT_TRUE(client.WaitClosed());
        if (header.find("Digest") != std::string::npos) {
            EXPECT_NE(reply->Body.find("Unsupported authorization scheme"), std::string::npos);
        }
    }
    EXPECT_EQ(Seen.Count(), 0u);
}

// Failing handlers

namespace {
class TTestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
} // namespace

TEST_F(HttpRequests, HandlerExceptionReachesOnCommandErrorWithItsClass) {
    Server.OnCommandGet.Set([](THttpConnection&, THttpRequestInfo&, THttpResponseInfo& AResponse) {
        AResponse.ContentText = "half done";
        AResponse.StatusCode = 202;
        throw TTestError("boom");
    });
    Server.OnCommandError.Set([](THttpConnection&, THttpRequestInfo& AInfo, THttpResponseInfo& AResponse,
                                 std::exception_ptr AError) {
        EXPECT_EQ(AResponse.StatusCode, 500);
        EXPECT_EQ(AResponse.ContentText, "");
        try {
            std::rethrow_exception(AError);
        } catch (const TTestError& AException) {
            AResponse.StatusCode = 418;
            AResponse.ContentText = std::string("caught ") + AException.what() + " at " + AInfo.Document;
        } catch (...) {
            AResponse.ContentText = "wrong class";
        }
    });
    Connect();
    ASSERT_TRUE(Client.Send(Request("GET", "/fail")));
    const auto reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 418);
    EXPECT_EQ(reply->Body, "caught boom at /fail");
}

TEST_F(HttpRequests, HandlerExceptionWithoutOrWithFailingErrorHandlerGives500) {
    Server.OnCommandGet.Set(
        [](THttpConnection&, THttpRequestInfo&, THttpResponseInfo&) { throw std::logic_error("bad"); });
    Connect();
    ASSERT_TRUE(Client.Send(Request("GET", "/")));
    auto reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->StatusLine, "HTTP/1.1 500 Internal Server Error");

    Server.SetActive(false);
    Server.OnCommandError.Set(
        [](THttpConnection&, THttpRequestInfo&, THttpResponseInfo& AResponse, std::exception_ptr) {
            AResponse.StatusCode = 299;
            throw 42;
        });
    Connect();
    ASSERT_TRUE(Client.Send(Request("GET", "/")));
    reply = Client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 500);
}

TEST_F(HttpRequests, ConnectionClosedFromACommandHandlerWritesNothing) {
    Server.OnCommandGet.Set([](THttpConnection&, THttpRequestInfo&, THttpResponseInfo& AResponse) {
        AResponse.ContentText = "must not be sent";
        throw EHttpConnectionClosed("gone");
    });
    Connect();
    ASSERT_TRUE(Client.Send(Request("GET", "/")));
    const auto received = Client.ReadUntilClosed();
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, "");
}
