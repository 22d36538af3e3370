// The file endpoints over a real loopback connection: bytes in as Base64,
// out as they are with their content type, and a hostile path in the URL.

#include "FileFixture.h"

#include "TestSupport.h"

using TestSupport::THttpAnswer;

namespace {

// Runs the agent on a real listening socket for each test, on top of the same released directory.
class FileHttp : public FileTests::TFileAgentTest {
protected:
    int Port = 0;

    void SetUp() override {
        FileTests::TFileAgentTest::SetUp();
        // Port 0 lets the system choose a free port; ListeningPort reads the chosen one back after
        // activation.
        Agent.SetPort(0);
        Agent.SetActive(true);
        Port = Agent.ListeningPort();
        ASSERT_GT(Port, 0);
    }
    // Stops listening so the next test can bind again.
    void TearDown() override { Agent.SetActive(false); }
};

} // namespace

TEST_F(FileHttp, BytesInAndOutOverLoopback) {
    std::string Bytes;
    // Every byte value once, in falling order.
    for (int B = 255; B >= 0; --B)
        Bytes += char(B);
    const std::string Body = QByteArray::fromStdString(Bytes).toBase64().toStdString();
    THttpAnswer Put, Raw, Outside;
    TestSupport::RunWhileServing([&] {
        // A hand-written request whose Content-Length is the length of the Base64 body.
        Put = TestSupport::SendRaw("127.0.0.1", Port,
                                   "PUT /file?path=data.bin&encoding=base64 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                   "Content-Type: text/plain\r\nContent-Length: " +
                                       std::to_string(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body);
        Raw = TestSupport::Get(Port, "/file?path=data.bin&raw=1");
        // The percent-encoded path climbs two levels up. The 403 shows that the escapes are
        // decoded before the root check.
        Outside = TestSupport::Get(Port, "/file?path=%2e%2e%2f%2e%2e%2fetc%2fpasswd");
    });
    ASSERT_EQ(Put.Status, 200) << Put.Body;
    EXPECT_EQ(FileTests::TReleasedDirectory::Bytes(In(u"data.bin"_qs)).toStdString(), Bytes);
    EXPECT_EQ(Raw.Status, 200);
    EXPECT_EQ(Raw.Header("content-type"), "application/octet-stream");
    EXPECT_EQ(Raw.Body, Bytes);
    EXPECT_EQ(Outside.Status, 403);
    EXPECT_EQ(Outside.Body, "{\"ok\":false,\"error\":\"Path lies outside the released directory.\"}");
}
