// /machine and /time: the readers of the system's texts on samples of other
// machines, then the live answers on this one.

#include "AgentCalls.h"
#include "MachineInfo.h"
#include "TestSupport.h"
#include "TimeEndpoint.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>

#include <unistd.h>

namespace {

using Strings = std::vector<std::string>;

// Each cpuinfo text goes to ParseCpuInfo; the core count follows the processor entries (2 for the
// Intel text, 4 for the ARM one), and the name is empty when no model name line exists.
TEST(MachineReaders, CpuInfo) {
    struct TCase {
        const char* Text;
        const char* Name;
        int Cores;
    };
    const TCase Cases[] = {
        {"processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) Processor\n\n"
         "processor\t: 1\nmodel name\t: Intel(R) Xeon(R) Processor\n",
         "Intel(R) Xeon(R) Processor", 2},
        // ARM names no model per processor.
        {"processor\t: 0\nBogoMIPS\t: 48.00\n\nprocessor\t: 1\n\nprocessor\t: 2\n\nprocessor\t: "
         "3\nHardware\t: BCM2835\n",
         "", 4},
        {"", "", 0},
    };
    for (const TCase& Case : Cases) {
        const Dorvik::TCpuSummary Cpu = Dorvik::ParseCpuInfo(Case.Text);
        EXPECT_EQ(Cpu.ModelName, QString::fromLatin1(Case.Name)) << Case.Text;
        EXPECT_EQ(Cpu.LogicalCores, Case.Cores) << Case.Text;
    }
}

// Used is (total - available) / total: 16316412 - 4079103 = 12237309, exactly 75% of 16316412;
// 1536 of 2048 gives 75; equal values give 0. The second case lists MemAvailable first, so key
// order must not matter; a missing MemAvailable or a zero MemTotal makes the text unreadable.
TEST(MachineReaders, MemInfo) {
    struct TCase {
        const char* Text;
        bool Readable;
        qint64 Total, Available;
        int UsedPercent;
    };
    const TCase Cases[] = {
        {"MemTotal:       16316412 kB\nMemFree:         1000000 kB\nMemAvailable:    4079103 kB\n", true,
         16316412, 4079103, 75},
        {"MemAvailable: 512 kB\nMemTotal: 2048 kB\n", true, 2048, 512, 75},
        {"MemTotal: 1000 kB\nMemAvailable: 1000 kB\n", true, 1000, 1000, 0},
        // Kernels before 3.14 have no MemAvailable.
        {"MemTotal: 2048 kB\nMemFree: 512 kB\n", false, 0, 0, 0},
        {"MemTotal: 0 kB\nMemAvailable: 0 kB\n", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const TCase& Case : Cases) {
        Dorvik::TMemorySummary Memory;
        // ASSERT stops at this case, since the fields are meaningless when readability is wrong.
        ASSERT_EQ(Dorvik::ParseMemInfo(Case.Text, Memory), Case.Readable) << Case.Text;
        if (!Case.Readable)
            continue;
        EXPECT_EQ(Memory.TotalKiB, Case.Total) << Case.Text;
        EXPECT_EQ(Memory.AvailableKiB, Case.Available) << Case.Text;
        EXPECT_EQ(Dorvik::UsedPercent(Memory), Case.UsedPercent) << Case.Text;
    }
}

// Only eth0 and tun0 are expected: wlan0's default row has Flags 0001, without the 0x2 gateway bit
// that 0003 carries. Of eth0's two default rows the first, with metric 0, wins; the header and the
// line with too few fields add nothing, as the size of 2 confirms.
TEST(MachineReaders, DefaultGatewaysFromTheRouteTable) {
    const QByteArray Routes =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
        "eth0\t00000000\t020200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        "wlan0\t00000000\t0100A8C0\t0001\t0\t0\t0\t00000000\t0\t0\t0\n"
        "tun0\t00000000\t0101000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
        "broken line\n";
    const QHash<QString, QString> Gateways = Dorvik::DefaultGateways(Routes);
    EXPECT_EQ(Gateways.value(QStringLiteral("eth0")), QStringLiteral("192.0.2.1"))
        << "the first default route";
    EXPECT_FALSE(Gateways.contains(QStringLiteral("wlan0"))) << "a route without the gateway flag";
    EXPECT_EQ(Gateways.value(QStringLiteral("tun0")), QStringLiteral("10.0.1.1"));
    EXPECT_EQ(Gateways.size(), 2);
    EXPECT_TRUE(Dorvik::DefaultGateways(QByteArray()).isEmpty());
}

TEST(MachineReaders, HardwareAddressAndKernelRelease) {
    const unsigned char Mac[] = {0x02, 0xfc, 0x00, 0x0a, 0xbc, 0xff};
    EXPECT_EQ(Dorvik::HardwareAddressText(Mac, 6), QStringLiteral("02-FC-00-0A-BC-FF"));
    EXPECT_EQ(Dorvik::HardwareAddressText(Mac, 0), QString());
    struct TCase {
        const char* Release;
        int Major, Minor, Build;
    };
    const TCase Cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
        {"4.19", 4, 19, 0},
        {"unknown", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const TCase& Case : Cases) {
        const Dorvik::TKernelVersion V = Dorvik::ParseKernelRelease(QString::fromLatin1(Case.Release));
        // Comparing one tuple reports all three parts in a single failure message.
        EXPECT_EQ(std::tie(V.Major, V.Minor, V.Build), std::tie(Case.Major, Case.Minor, Case.Build))
            << Case.Release;
    }
}

class LiveSystem : public ::testing::Test {
protected:
    TDorvikAgent Agent;
    TAgentAnswer Get(const char* APath) { return CallAgent(Agent, rmGet, QString::fromLatin1(APath)); }

    // Returns the tool's output without its trailing newline; waitForFinished uses Qt's default of
    // 30 seconds, and a tool that cannot start yields an empty string.
    static QString Run(const QString& AProgram, const QStringList& AArgs) {
        QProcess P;
        P.start(AProgram, AArgs);
        P.waitForFinished();
        return QString::fromLocal8Bit(P.readAllStandardOutput()).trimmed();
    }
};

// Compares /machine with what the system's own tools and files report; KeysOf checks names and
// order together, so adding or reordering a key breaks the test.
TEST_F(LiveSystem, MachineHasEveryKeyInOrderWithThisMachinesValues) {
    const TAgentAnswer A = Get("/machine");
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    const TJson& D = A.Data();
    EXPECT_EQ(KeysOf(D), (Strings{"computer", "user", "processor", "memory", "os", "monitors", "adapters",
                                  "application"}));
    EXPECT_EQ(D["computer"], Run(QStringLiteral("hostname"), {}).toStdString());
    EXPECT_EQ(D["user"], Run(QStringLiteral("id"), {QStringLiteral("-un")}).toStdString());

    const TJson& Cpu = D["processor"];
    EXPECT_EQ(KeysOf(Cpu), (Strings{"name", "cores", "architecture", "processBits"}));
    // Every logical processor of the machine, not only those this process
    // may run on.
    EXPECT_EQ(Cpu["cores"], Run(QStringLiteral("nproc"), {QStringLiteral("--all")}).toInt());
    const QString Machine = Run(QStringLiteral("uname"), {QStringLiteral("-m")});
    EXPECT_EQ(Cpu["architecture"], Machine == u"aarch64" ? "arm64" : Machine.toStdString()); // Qt's name
    // Holds only for a 64-bit test binary.
    EXPECT_EQ(Cpu["processBits"], 64);

    QFile MemInfo(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(MemInfo.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch Total = QRegularExpression(QStringLiteral("MemTotal:\\s+(\\d+) kB"))
                                              .match(QString::fromLatin1(MemInfo.readAll()));
    ASSERT_TRUE(Total.hasMatch());
    // MemTotal is in KiB; 16316412 kB gives 15934 MB, with a tolerance of 1%, about 159 MB.
    const double TotalMB = Total.captured(1).toDouble() / 1024.0;
    const TJson& Memory = D["memory"];
    EXPECT_EQ(KeysOf(Memory), (Strings{"totalMB", "availableMB", "usedPercent"}));
    EXPECT_NEAR(Memory["totalMB"].get<double>(), TotalMB, TotalMB / 100.0);
    EXPECT_LE(Memory["availableMB"].get<qint64>(), Memory["totalMB"].get<qint64>());
    EXPECT_GE(Memory["usedPercent"].get<int>(), 0);
    EXPECT_LE(Memory["usedPercent"].get<int>(), 100);

    const TJson& Os = D["os"];
    EXPECT_EQ(KeysOf(Os), (Strings{"name", "major", "minor", "build"}));
    EXPECT_FALSE(Os["name"].get<std::string>().empty());
    const QString Release = Run(QStringLiteral("uname"), {QStringLiteral("-r")});
    // A release must start with "major.minor": major 6 and minor 1 need a release starting "6.1".
    EXPECT_TRUE(
        Release.startsWith(QStringLiteral("%1.%2").arg(Os["major"].get<int>()).arg(Os["minor"].get<int>())))
        << qPrintable(Release);

    ASSERT_FALSE(D["monitors"].empty());
    int Primaries = 0;
    for (const TJson& M : D["monitors"]) {
        EXPECT_EQ(KeysOf(M), (Strings{"index", "width", "height", "left", "top", "primary", "ppi"}));
        EXPECT_GT(M["width"].get<int>(), 0);
        EXPECT_GT(M["ppi"].get<int>(), 0);
        // Adding the bool counts primaries; exactly one is expected.
        Primaries += M["primary"].get<bool>();
    }
    EXPECT_EQ(Primaries, 1);
    EXPECT_EQ(D["monitors"][0]["index"], 0);

    // Accepts an empty string or uppercase hex pairs joined by dashes, so an adapter without a
    // hardware address still passes.
    const QRegularExpression MacForm(QStringLiteral("^([0-9A-F]{2}(-[0-9A-F]{2})*)?$"));
    for (const TJson& Adapter : D["adapters"]) {
        EXPECT_EQ(KeysOf(Adapter), (Strings{"name", "description", "mac", "addresses", "gateway"}));
        EXPECT_NE(Adapter["name"], "lo") << "the loopback interface is no adapter";
        EXPECT_TRUE(MacForm.match(QString::fromStdString(Adapter["mac"])).hasMatch()) << Adapter.dump();
        for (const TJson& Address : Adapter["addresses"])
            EXPECT_NE(Address, "0.0.0.0");
    }

    const TJson& App = D["application"];
    EXPECT_EQ(KeysOf(App), (Strings{"executable", "directory", "processId"}));
    EXPECT_EQ(App["executable"], QCoreApplication::applicationFilePath().toStdString());
    EXPECT_EQ(App["directory"], QCoreApplication::applicationDirPath().toStdString());
    EXPECT_EQ(App["processId"], qint64(getpid()));
}

// Sets TZ for one test and puts the old value back.
class TZoneScope {
public:
    // The old value is copied because getenv's pointer may not outlive setenv; tzset makes the C
    // library reread TZ at once.
    explicit TZoneScope(const char* AZone) {
        if (const char* Old = std::getenv("TZ"))
            FOld = Old;
        setenv("TZ", AZone, 1);
        tzset();
    }
    // Restores the saved zone, or removes TZ if none was set, then rereads it so later tests see
    // the original zone.
    ~TZoneScope() {
        if (FOld)
            setenv("TZ", FOld->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was unset, which differs from TZ set to an empty string.
    std::optional<std::string> FOld;
};

// Both strings are read as local times in a zone that keeps one offset all year, so their
// difference is exactly the offset: Asia/Kolkata's 330 minutes is 19800000 ms, and Bogota's local
// time is 18000000 ms behind. The exact match also needs both strings taken from one instant.
TEST_F(LiveSystem, TimeInZonesWithoutDaylightSaving) {
    struct TCase {
        const char* Zone;
        int OffsetMinutes;
    };
    // Zones that keep one offset all year, so the answer does not depend on
    // the season the test runs in.
    const TCase Cases[] = {{"Africa/Lagos", 60}, {"UTC", 0}, {"Asia/Kolkata", 330}, {"America/Bogota", -300}};
    for (const TCase& Case : Cases) {
        // Scoped to one pass, so the zone is restored before the next case sets its own.
        TZoneScope Zone(Case.Zone);
        const TAgentAnswer A = Get("/time");
        ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
        const TJson& D = A.Data();
        EXPECT_EQ(KeysOf(D),
                  (Strings{"local", "utc", "utcOffsetMinutes", "timeZone", "daylightSaving", "tickCount"}));
        EXPECT_EQ(D["utcOffsetMinutes"], Case.OffsetMinutes) << Case.Zone;
        EXPECT_EQ(D["daylightSaving"], false) << Case.Zone;
        EXPECT_FALSE(D["timeZone"].get<std::string>().empty()) << Case.Zone;
        const QString Local = QString::fromStdString(D["local"]);
        const QString Utc = QString::fromStdString(D["utc"]);
        const QString Form = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
        ASSERT_TRUE(Utc.endsWith(u'Z')) << qPrintable(Utc);
        const QDateTime LocalTime = QDateTime::fromString(Local, Form);
        const QDateTime UtcTime = QDateTime::fromString(Utc.chopped(1), Form);
        ASSERT_TRUE(LocalTime.isValid() && UtcTime.isValid()) << qPrintable(Local + u' ' + Utc);
        EXPECT_EQ(UtcTime.msecsTo(LocalTime), qint64(Case.OffsetMinutes) * 60000) << Case.Zone;
    }
}

TEST_F(LiveSystem, TickCountIsTheTimeSinceBoot) {
    QFile Uptime(QStringLiteral("/proc/uptime"));
    ASSERT_TRUE(Uptime.open(QIODevice::ReadOnly));
    // The first field is seconds since boot; it is read before the call, so tickCount can only be
    // larger, and the 10 ms slack matches the hundredths of a second the file gives.
    const double Before = Uptime.readAll().split(' ').value(0).toDouble() * 1000.0;
    const qint64 Ticks = Get("/time").Data()["tickCount"];
    EXPECT_GE(double(Ticks), Before - 10.0);
    EXPECT_LT(double(Ticks), Before + 60000.0);
}

// The worker thread runs SafeDispatch while the main thread blocks in wait_for. If 20 seconds
// pass, ServeUntil lets the main thread serve until the future is ready, so get() returns and the
// test fails on Answered instead of hanging.
TEST_F(LiveSystem, TimeAnswersWhileTheMainThreadIsBusy) {
    // The main thread serves nothing while it waits here: a handler that
    // needed it would not come back until it did.
    auto Answer = std::async(std::launch::async, [this] {
        return Agent.SafeDispatch(QStringLiteral("GET"), QStringLiteral("/time"), TDorvikParams(), QString());
    });
    const bool Answered = Answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!Answered)
        TestSupport::ServeUntil(
            [&] { return Answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_TRUE(Answered);
    EXPECT_EQ(Answer.get().StatusCode, 200);
}

} // namespace
