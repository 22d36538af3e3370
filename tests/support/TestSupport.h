#pragma once
// Helpers shared by the tests: running work on another thread while the
// main thread keeps its event loop going, and a raw HTTP client.

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <string>

namespace TestSupport {

// Runs AWork on a new thread while the main thread serves events and the
// synchronize queue; returns when AWork has finished.
void RunWhileServing(const std::function<void()>& AWork);

// Serves events on the main thread until ACondition holds or ATimeout ends;
// returns whether the condition held.
bool ServeUntil(const std::function<bool()>& ACondition,
                std::chrono::milliseconds ATimeout = std::chrono::seconds(10));

struct THttpAnswer {
    int Status = 0;
    std::string StatusLine;
    std::multimap<std::string, std::string> Headers; // names in lower case
    std::string Body;
    std::string Raw;
    bool Closed = false; // the server closed the connection after it
    std::string Header(const std::string& ALowerName) const;
};

// Sends the bytes as they stand and reads one answer (by Content-Length, or
// until the server closes; with AReadToClose always until it closes).
// Throws on a connection error or after 10 s.
THttpAnswer SendRaw(const std::string& AHost, int APort, const std::string& ARequest,
                    bool AReadToClose = false);
// A GET with Host and Connection: close.
THttpAnswer Get(int APort, const std::string& ATarget);

// Parses one answer from the bytes; false when incomplete.
bool ParseAnswer(const std::string& ARaw, THttpAnswer& AAnswer, std::size_t& AConsumed);

} // namespace TestSupport
