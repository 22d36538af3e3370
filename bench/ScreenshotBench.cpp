// Screenshots of Stock Manager's main form (1120x700): the capture alone,
// the PNG encoders side by side (Qt's writer, libspng with a low compression
// level and a cheap filter, the agent's writer that GraphicToPngBytes uses,
// on one slice and on slices side by side), and the whole GET /screenshot
// over HTTP on a kept-alive connection.
// Each encoder reports its file size as the counter "bytes". Run a Release
// build: bench_screenshot --benchmark_min_time=1; on a busy machine the CPU
// column is the fairer one.

#include "BenchProcess.h"
#include "DemoForm.h"
#include "DorvikAgent.h"
#include "MainThread.h"
#include "Pictures.h"
#include "PngEncoder.h"
#include "WindowCapture.h"

#include <QBuffer>
#include <QImageWriter>

#include <benchmark/benchmark.h>
#include <spng.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

const QImage& Picture() {
    static const QImage Captured = Dorvik::CaptureWindow(BenchDemo().Form.get());
    return Captured;
}

void CountBytes(benchmark::State& AState, qsizetype ABytes) {
    AState.counters["bytes"] = double(ABytes);
    AState.counters["width"] = Picture().width();
    AState.counters["height"] = Picture().height();
}

void BM_Capture(benchmark::State& AState) {
    for (auto _ : AState)
        benchmark::DoNotOptimize(Dorvik::CaptureWindow(BenchDemo().Form.get()));
    CountBytes(AState, 0);
}
BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond);

// Qt's writer at a quality (-1: its default).
void BM_QtWriter(benchmark::State& AState) {
    QByteArray Bytes;
    for (auto _ : AState) {
        Bytes.clear();
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::WriteOnly);
        QImageWriter Writer(&Buffer, "png");
        Writer.setQuality(int(AState.range(0)));
        if (!Writer.write(Picture()))
            AState.SkipWithError("Qt's writer failed");
    }
    CountBytes(AState, Bytes.size());
}
BENCHMARK(BM_QtWriter)->Arg(-1)->Arg(80)->Unit(benchmark::kMillisecond);

// libspng at a zlib level with one filter: the picture converted to packed
// RGB first, as libspng wants it.
void BM_Spng(benchmark::State& AState) {
    const int Level = int(AState.range(0));
    const int Filter = int(AState.range(1));
    std::size_t Size = 0;
    for (auto _ : AState) {
        const QImage Rgb = Picture().convertToFormat(QImage::Format_RGB888);
        std::string Packed;
        Packed.reserve(std::size_t(Rgb.width()) * 3 * Rgb.height());
        for (int Y = 0; Y < Rgb.height(); ++Y)
            Packed.append(reinterpret_cast<const char*>(Rgb.constScanLine(Y)), std::size_t(Rgb.width()) * 3);
        const std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> Ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                                      spng_ctx_free);
        spng_set_option(Ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
        spng_set_option(Ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, Level);
        spng_set_option(Ctx.get(), SPNG_FILTER_CHOICE, Filter);
        spng_ihdr Header{};
        Header.width = std::uint32_t(Rgb.width());
        Header.height = std::uint32_t(Rgb.height());
        Header.bit_depth = 8;
        Header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
        spng_set_ihdr(Ctx.get(), &Header);
        if (spng_encode_image(Ctx.get(), Packed.data(), Packed.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE)) {
            AState.SkipWithError("libspng failed");
            break;
        }
        int Error = 0;
        void* Png = spng_get_png_buffer(Ctx.get(), &Size, &Error);
        benchmark::DoNotOptimize(Png);
        free(Png);
    }
    CountBytes(AState, qsizetype(Size));
}
BENCHMARK(BM_Spng)
    ->Args({1, SPNG_FILTER_CHOICE_NONE})
    ->Args({1, SPNG_FILTER_CHOICE_UP})
    ->Args({1, SPNG_FILTER_CHOICE_SUB})
    ->ArgNames({"level", "filter"})
    ->Unit(benchmark::kMillisecond);

// The agent's writer at a zlib level with one filter (0 none, 1 sub, 2 up),
// in a number of slices side by side.
void BM_Deflate(benchmark::State& AState) {
    Dorvik::TPngOptions Options;
    Options.Level = int(AState.range(0));
    Options.Filter = Dorvik::TPngFilter(AState.range(1));
    Options.Parts = int(AState.range(2));
    QByteArray Bytes;
    for (auto _ : AState)
        Bytes = Dorvik::EncodePng(Picture(), Options);
    CountBytes(AState, Bytes.size());
}
BENCHMARK(BM_Deflate)
    ->Args({1, 0, 1})
    ->Args({1, 0, 2})
    ->Args({1, 1, 2})
    ->Args({1, 2, 2})
    ->Args({2, 0, 2})
    ->Args({4, 0, 2})
    ->Args({6, 0, 2})
    ->ArgNames({"level", "filter", "parts"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What the agent uses.
void BM_GraphicToPngBytes(benchmark::State& AState) {
    QByteArray Bytes;
    for (auto _ : AState)
        Bytes = Dorvik::GraphicToPngBytes(Picture());
    CountBytes(AState, Bytes.size());
}
BENCHMARK(BM_GraphicToPngBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// A kept-alive loopback connection that reads whole answers.
class TClient {
public:
    explicit TClient(int APort) {
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_port = htons(std::uint16_t(APort));
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (FSocket < 0 || connect(FSocket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0)
            throw std::runtime_error("no connection to the agent");
    }
    ~TClient() { close(FSocket); }
    TClient(const TClient&) = delete;
    TClient& operator=(const TClient&) = delete;

    // Sends ARequest and returns the status and the body's size.
    std::pair<int, std::size_t> Exchange(const std::string& ARequest) {
        if (send(FSocket, ARequest.data(), ARequest.size(), MSG_NOSIGNAL) != ssize_t(ARequest.size()))
            throw std::runtime_error("send failed");
        std::size_t HeaderEnd;
        while ((HeaderEnd = FBuffer.find("\r\n\r\n")) == std::string::npos)
            Receive();
        const std::string Header = FBuffer.substr(0, HeaderEnd);
        const int Status = std::stoi(Header.substr(9, 3));
        const std::size_t LengthAt = Header.find("Content-Length: ");
        const std::size_t Length =
            LengthAt == std::string::npos ? 0 : std::stoul(Header.substr(LengthAt + 16));
        while (FBuffer.size() < HeaderEnd + 4 + Length)
            Receive();
        FBuffer.erase(0, HeaderEnd + 4 + Length);
        return {Status, Length};
    }

private:
    int FSocket = -1;
    std::string FBuffer;

    void Receive() {
        char Chunk[65536];
        const ssize_t Got = recv(FSocket, Chunk, sizeof Chunk, 0);
        if (Got <= 0)
            throw std::runtime_error("connection closed");
        FBuffer.append(Chunk, std::size_t(Got));
    }
};

// The whole request: the client waits on its own thread while the main
// thread serves the agent's queue, as an application's event loop does.
void BM_ScreenshotOverHttp(benchmark::State& AState) {
    TDorvikAgent* Agent = BenchDemo().Form->findChild<TDorvikAgent*>();
    if (!Agent || Agent->ListeningPort() <= 0) {
        AState.SkipWithError("the demo's agent does not listen");
        return;
    }
    TClient Client(Agent->ListeningPort());
    const std::string Request = std::string("GET /screenshot?name=MainForm") +
                                (AState.range(0) ? "&raw=1" : "") +
                                " HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer bench\r\n\r\n";
    std::size_t Bytes = 0;
    for (auto _ : AState) {
        std::atomic<bool> Done{false};
        int Status = 0;
        std::thread Worker([&] {
            try {
                std::tie(Status, Bytes) = Client.Exchange(Request);
            } catch (...) {
            }
            Done = true;
        });
        while (!Done)
            Dorvik::CheckSynchronize(1);
        Worker.join();
        if (Status != 200) {
            AState.SkipWithError("the screenshot failed");
            break;
        }
    }
    CountBytes(AState, qsizetype(Bytes));
}
BENCHMARK(BM_ScreenshotOverHttp)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("raw")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    TBenchProcess Process(argc, argv);
    const int Result = Process.RunHere();
    BenchDemo().Form.reset();
    return Result;
}
