// Stock Manager's main form with its agent under load from client threads
// in the same process, and how late a 10 ms timer on the main thread fires
// meanwhile.
//   bench_load lateness [SECONDS]  16 clients: /ping and /components
//   bench_load soak [SECONDS]      64 clients mixing the tree, property
//                                  reads and writes, /ping and MCP tool
//                                  calls, and 1000 silent connections held
// Prints requests served, answers by status, resident memory at the start,
// after warm-up and at the end, and the timer's lateness (p50, p99, max).

#include "DemoClient.h"
#include "DemoData.h"
#include "DemoMain.h"
#include "DorvikAgent.h"
#include "DorvikApplication.h"

#include <QElapsedTimer>
#include <QTimer>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using boost::asio::ip::tcp;

struct TRequest {
    http::verb Verb;
    std::string Target;
    std::string Body;
};

std::vector<TRequest> Mix(bool ASoak, int AClient) {
    const std::string Mcp =
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_property","arguments":{"name":"lblStatus","prop":"text"}}})";
    if (!ASoak)
        return {{http::verb::get, "/ping", {}}, {http::verb::get, "/components", {}}};
    return {{http::verb::get, "/components", {}},
            {http::verb::get, "/property?name=lblStatus&prop=text", {}},
            {http::verb::post, "/property?name=lblStatus&prop=text&value=soak" + std::to_string(AClient), {}},
            {http::verb::get, "/ping", {}},
            {http::verb::post, "/mcp", Mcp}};
}

// Answers by status; 0 counts connections that failed or were closed.
class TTally {
public:
    void Add(int AStatus) {
        std::lock_guard Lock(FLock);
        ++FByStatus[AStatus];
    }
    std::map<int, long> Take() {
        std::lock_guard Lock(FLock);
        return FByStatus;
    }

private:
    std::mutex FLock;
    std::map<int, long> FByStatus;
};

// One client: kept-alive requests in its mix until told to stop; a closed
// connection is counted and opened again.
void RunClient(int APort, const std::vector<TRequest>& AMix, TTally& ATally, const std::atomic<bool>& AStop) {
    std::size_t Next = 0;
    while (!AStop) {
        try {
            TDemoClient Client(APort);
            while (!AStop) {
                const TRequest& R = AMix[Next++ % AMix.size()];
                const TDemoClient::TAnswer Answer = Client.Send(R.Verb, R.Target, R.Body);
                ATally.Add(Answer.result_int());
                if (Answer.result() == http::status::service_unavailable) // no busy loop on a full server
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (!Answer.keep_alive())
                    break;
            }
        } catch (const std::exception&) {
            if (!AStop)
                ATally.Add(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

long ResidentKiB() {
    std::ifstream Statm("/proc/self/statm");
    long Pages = 0, Resident = 0;
    Statm >> Pages >> Resident;
    return Resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Lateness of each firing of a 10 ms timer, in milliseconds.
class TLatenessProbe : public QObject {
public:
    static constexpr int IntervalMs = 10;
    TLatenessProbe() {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(IntervalMs);
        connect(&FTimer, &QTimer::timeout, this, [this] {
            const double Elapsed = FClock.nsecsElapsed() / 1e6;
            FClock.restart();
            if (FCounting)
                FLateness.push_back(std::max(0.0, Elapsed - IntervalMs));
        });
        FClock.start();
        FTimer.start();
    }
    void StartCounting() { FCounting = true; }
    void Report() {
        if (FLateness.empty())
            return;
        std::sort(FLateness.begin(), FLateness.end());
        const auto At = [&](double AShare) {
            return FLateness[std::min(FLateness.size() - 1,
                                      static_cast<std::size_t>(AShare * FLateness.size()))];
        };
        std::printf("timer lateness (ms, %zu firings): p50 %.2f  p99 %.2f  max %.2f\n", FLateness.size(),
                    At(0.5), At(0.99), FLateness.back());
    }

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    bool FCounting = false;
    std::vector<double> FLateness;
};

// Connections opened and never written to; at the end, how many the server
// still holds and how many it answered or closed.
class TSilentConnections {
public:
    explicit TSilentConnections(int APort, int ACount) {
        for (int I = 0; I < ACount; ++I) {
            FSockets.emplace_back(FIoc);
            boost::system::error_code Error;
            FSockets.back().connect(
                {boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(APort)}, Error);
        }
    }
    void Report() {
        std::map<std::string, int> Outcome;
        for (tcp::socket& Socket : FSockets) {
            if (!Socket.is_open()) {
                ++Outcome["not connected"];
                continue;
            }
            Socket.non_blocking(true);
            char Head[16] = {};
            boost::system::error_code Error;
            const std::size_t Got = Socket.read_some(boost::asio::buffer(Head, sizeof Head - 1), Error);
            if (Error == boost::asio::error::would_block)
                ++Outcome["still held"];
            else if (Got > 0)
                ++Outcome[std::string(Head, std::min<std::size_t>(Got, 12))];
            else
                ++Outcome["closed without an answer"];
        }
        std::printf("silent connections:");
        for (const auto& [What, Count] : Outcome)
            std::printf("  %s: %d", What.c_str(), Count);
        std::printf("\n");
    }

private:
    boost::asio::io_context FIoc;
    std::vector<tcp::socket> FSockets;
};

void RaiseFileLimit() {
    rlimit Limit{};
    if (getrlimit(RLIMIT_NOFILE, &Limit) == 0) {
        Limit.rlim_cur = Limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &Limit);
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool Soak = argc > 1 && std::string(argv[1]) == "soak";
    if (argc < 2 || (!Soak && std::string(argv[1]) != "lateness")) {
        std::fprintf(stderr, "usage: bench_load lateness|soak [SECONDS]\n");
        return 2;
    }
    const int Seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : (Soak ? 300 : 20);
    const int Clients = Soak ? 64 : 16;
    RaiseFileLimit();

    TDorvikApplication App(argc, argv);
    TStockData Data;
    TMainFormOptions Options;
    Options.AgentPort = 0;
    TMainForm Form(&Data, Options);
    Form.show();
    QCoreApplication::processEvents();
    const int Port = Form.Agent->ListeningPort();
    const long StartKiB = ResidentKiB();

    TLatenessProbe Lateness;
    std::atomic<bool> Stop{false};
    TTally Tally;
    std::vector<std::thread> Threads;
    for (int I = 0; I < Clients; ++I)
        Threads.emplace_back(RunClient, Port, Mix(Soak, I), std::ref(Tally), std::cref(Stop));
    // The silent ones come once the clients hold their connections: they
    // are what lies beyond the server's limit.
    std::unique_ptr<TSilentConnections> Silent;
    if (Soak)
        QTimer::singleShot(1000, [&] { Silent = std::make_unique<TSilentConnections>(Port, 1000); });

    // Warm-up: the first tenth of the run (at most 30 s) is not counted.
    const int WarmUpMs = std::min(30000, Seconds * 100);
    long WarmKiB = 0;
    std::map<int, long> AtWarmUp;
    QTimer::singleShot(WarmUpMs, [&] {
        WarmKiB = ResidentKiB();
        AtWarmUp = Tally.Take();
        Lateness.StartCounting();
    });
    // The clients stop while the main thread still serves: a request
    // waiting for it would never end otherwise.
    long EndKiB = 0;
    QTimer::singleShot(Seconds * 1000, [&] {
        EndKiB = ResidentKiB();
        Stop = true;
        if (Silent)
            Silent->Report();
        QCoreApplication::quit();
    });
    App.exec();
    std::thread Joiner([&] {
        for (std::thread& Thread : Threads)
            Thread.join();
        QMetaObject::invokeMethod(
            &App, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    App.exec();
    Joiner.join();

    const std::map<int, long> AtEnd = Tally.Take();
    long Served = 0;
    std::printf("%s, %d clients, %d s (warm-up %d ms not counted)\n", Soak ? "soak" : "lateness", Clients,
                Seconds, WarmUpMs);
    std::printf("answers by status after warm-up:");
    for (const auto& [Status, Count] : AtEnd) {
        const long Counted = Count - (AtWarmUp.count(Status) ? AtWarmUp.at(Status) : 0);
        Served += Status ? Counted : 0;
        std::printf("  %s: %ld", Status ? std::to_string(Status).c_str() : "failed connections", Counted);
    }
    std::printf("\nrequests served after warm-up: %ld (%.0f/s)\n", Served,
                Served / std::max(0.001, (Seconds * 1000 - WarmUpMs) / 1000.0));
    std::printf("resident memory (KiB): start %ld  after warm-up %ld  end %ld  (growth after warm-up %ld)\n",
                StartKiB, WarmKiB, EndKiB, EndKiB - WarmKiB);
    Lateness.Report();
    return 0;
}
