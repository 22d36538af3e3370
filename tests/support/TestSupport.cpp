#include "TestSupport.h"

#include "MainThread.h"

#include <QCoreApplication>

#include <boost/asio.hpp>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace TestSupport {

namespace asio = boost::asio;
using asio::ip::tcp;

void RunWhileServing(const std::function<void()>& AWork) {
    std::atomic<bool> Done{false};
    std::exception_ptr Error;
    std::thread Worker([&] {
        try {
            AWork();
        } catch (...) {
            Error = std::current_exception();
        }
        Done = true;
    });
    while (!Done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Dorvik::CheckSynchronize(5);
    }
    Worker.join();
    QCoreApplication::processEvents();
    if (Error)
        std::rethrow_exception(Error);
}

bool ServeUntil(const std::function<bool()>& ACondition, std::chrono::milliseconds ATimeout) {
    const auto End = std::chrono::steady_clock::now() + ATimeout;
    while (!ACondition()) {
        if (std::chrono::steady_clock::now() > End)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Dorvik::CheckSynchronize(5);
    }
    return true;
}

std::string THttpAnswer::Header(const std::string& ALowerName) const {
    const auto It = Headers.find(ALowerName);
    return It == Headers.end() ? std::string() : It->second;
}

bool ParseAnswer(const std::string& AInput, THttpAnswer& AAnswer, std::size_t& AConsumed) {
    // Interim answers (100 Continue) come before the real one.
    std::size_t Skipped = 0;
    while (AInput.compare(Skipped, 10, "HTTP/1.1 1") == 0) {
        const std::size_t End = AInput.find("\r\n\r\n", Skipped);
        if (End == std::string::npos)
            return false;
        Skipped = End + 4;
    }
    const std::string ARaw = AInput.substr(Skipped);
    const std::size_t HeaderEnd = ARaw.find("\r\n\r\n");
    if (HeaderEnd == std::string::npos)
        return false;
    AAnswer = THttpAnswer();
    const std::string Head = ARaw.substr(0, HeaderEnd);
    std::size_t LineEnd = Head.find("\r\n");
    AAnswer.StatusLine = Head.substr(0, LineEnd);
    AAnswer.Status = std::stoi(AAnswer.StatusLine.substr(9, 3));
    while (LineEnd != std::string::npos) {
        const std::size_t Start = LineEnd + 2;
        LineEnd = Head.find("\r\n", Start);
        const std::string Line =
            Head.substr(Start, LineEnd == std::string::npos ? std::string::npos : LineEnd - Start);
        const std::size_t Colon = Line.find(':');
        if (Colon == std::string::npos)
            continue;
        std::string Name = Line.substr(0, Colon);
        for (char& C : Name)
            C = char(std::tolower(static_cast<unsigned char>(C)));
        std::string Value = Line.substr(Colon + 1);
        Value.erase(0, Value.find_first_not_of(' '));
        AAnswer.Headers.emplace(Name, Value);
    }
    const std::string Length = AAnswer.Header("content-length");
    const std::size_t BodyStart = HeaderEnd + 4;
    const std::size_t BodyLength = Length.empty() ? ARaw.size() - BodyStart : std::stoul(Length);
    if (ARaw.size() < BodyStart + BodyLength)
        return false;
    AAnswer.Body = ARaw.substr(BodyStart, BodyLength);
    AAnswer.Raw = ARaw.substr(0, BodyStart + BodyLength);
    AConsumed = Skipped + BodyStart + BodyLength;
    return true;
}

THttpAnswer SendRaw(const std::string& AHost, int APort, const std::string& ARequest, bool AReadToClose) {
    asio::io_context Context;
    tcp::socket Socket(Context);
    Socket.connect(tcp::endpoint(asio::ip::make_address(AHost), static_cast<unsigned short>(APort)));
    boost::system::error_code WriteError;
    asio::write(Socket, asio::buffer(ARequest), WriteError); // a refusal may cut the upload short
    std::string Raw;
    THttpAnswer Answer;
    std::size_t Consumed = 0;
    char Buffer[16384];
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Socket.non_blocking(true);
    for (;;) {
        boost::system::error_code Error;
        const std::size_t N = Socket.read_some(asio::buffer(Buffer), Error);
        if (Error == asio::error::would_block) {
            if (std::chrono::steady_clock::now() > Deadline)
                throw std::runtime_error("no answer within 10 s");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        Raw.append(Buffer, N);
        // A complete answer with a length ends the read, unless the caller
        // wants to see the server close; without a length the close does.
        if (!Error && !AReadToClose && ParseAnswer(Raw, Answer, Consumed) &&
            !Answer.Header("content-length").empty())
            return Answer;
        if (Error) {
            if (!ParseAnswer(Raw, Answer, Consumed))
                throw std::runtime_error("connection ended before a whole answer: " + Error.message());
            Answer.Closed = true;
            return Answer;
        }
    }
}

THttpAnswer Get(int APort, const std::string& ATarget) {
    return SendRaw("127.0.0.1", APort,
                   "GET " + ATarget + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(APort) +
                       "\r\nConnection: close\r\n\r\n");
}

} // namespace TestSupport
