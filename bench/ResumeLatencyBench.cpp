// How long a hold on the main thread takes to notice /resume: from sending
// the request over loopback until the held thread goes on. Each repetition
// is one hold; run with --benchmark_repetitions=15 for the median.

#include "DorvikAgent.h"
#include "DorvikApplication.h"
#include "ExceptionMonitor.h"
#include "MainThread.h"

#include <QWidget>

#include <benchmark/benchmark.h>

#include <boost/asio.hpp>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

TDorvikAgent* Agent = nullptr;
int Round = 0;

void PostResume(int APort) {
    namespace asio = boost::asio;
    asio::io_context Context;
    asio::ip::tcp::socket Socket(Context);
    Socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(APort)});
    const std::string Request =
        "POST /resume HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    asio::write(Socket, asio::buffer(Request));
    boost::system::error_code Error;
    std::string Answer;
    asio::read(Socket, asio::dynamic_buffer(Answer), Error); // until the server closes
    if (Answer.rfind("HTTP/1.1 200", 0) != 0)
        throw std::runtime_error("resume refused: " + Answer);
}

void BM_HoldNoticesResume(benchmark::State& AState) {
    TDorvikExceptionMonitor* Monitor = Agent->ExceptionMonitor();
    const int Port = Agent->ListeningPort();
    for (auto _ : AState) {
        // The main thread meets an exception and holds.
        Dorvik::ForceQueue(
            [] { Agent->ReportException(std::make_exception_ptr(std::runtime_error("held"))); });
        while (!Monitor->Holding())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Land the request anywhere in the hold loop's pass.
        std::this_thread::sleep_for(std::chrono::milliseconds(7 * (Round++ % 7)));
        const auto Start = std::chrono::steady_clock::now();
        PostResume(Port);
        while (Monitor->Holding())
            std::this_thread::yield();
        AState.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
    }
}
BENCHMARK(BM_HoldNoticesResume)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TDorvikApplication App(argc, argv);
    QWidget Form;
    Agent = new TDorvikAgent(&Form);
    Agent->SetPort(0);
    Agent->SetLogRequests(false);
    Agent->SetHoldOnException(true);
    Agent->SetHoldIdleTimeout(-1);
    Agent->SetActive(true);
    benchmark::Initialize(&argc, argv);
    // The benchmark drives from a worker thread; the main thread holds.
    std::thread Worker([] {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        Dorvik::ForceQueue([] { QCoreApplication::quit(); });
    });
    const int Result = App.exec();
    Worker.join();
    return Result;
}
