/*
 * Gathers the /machine answer from Linux sources: files under /proc and /sys, getifaddrs,
 * getpwuid_r, QSysInfo and Qt's screens. HandleMachine runs every collector inside RunSyncResponse
 * and puts their JSON pieces into one object. A source that cannot be read yields an empty or zero
 * value, and memory is left out entirely when /proc/meminfo does not parse. The collectors in the
 * anonymous namespace only read files and kernel lists, then hand the raw text to the exported
 * parsers, which take plain bytes or strings.
 */
#include "MachineInfo.h"

#include "MainThread.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace Dorvik {

namespace {

// A file of /proc in full; empty when it cannot be read. (Their size is
// unknown before reading, so no size check.)
QByteArray ReadSystemFile(const QString& APath) {
    QFile File(APath);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    return File.readAll();
}

// "key<blanks>: value" lines; the key and the value trimmed.
bool SplitKeyValue(const QByteArray& ALine, QByteArray& AKey, QByteArray& AValue) {
    // Only the first colon splits the line, so a value containing colons keeps them. A line
    // without a colon, such as a blank separator, makes the callers skip it.
    const qsizetype Colon = ALine.indexOf(':');
    if (Colon < 0)
        return false;
    AKey = ALine.left(Colon).trimmed();
    AValue = ALine.mid(Colon + 1).trimmed();
    return true;
}

QString LoginName() {
    // The account of the process: a program started without a terminal has
    // no login session to ask.
    std::array<char, 4096> Buffer{};
    passwd Entry{};
    passwd* Found = nullptr;
    // The entry's strings live in Buffer, so the name is copied into a QString before Buffer goes
    // out of scope. Any failure, including a missing entry, falls back to USER, then LOGNAME, then
    // an empty string.
    if (getpwuid_r(getuid(), &Entry, Buffer.data(), Buffer.size(), &Found) == 0 && Found && Found->pw_name)
        return QString::fromLocal8Bit(Found->pw_name);
    return qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
}

TJson ProcessorJson() {
    TCpuSummary Cpu = ParseCpuInfo(ReadSystemFile(QStringLiteral("/proc/cpuinfo")));
    // When no processor lines were counted, the configured processor count is used instead; max
    // with 1 also covers sysconf's -1 on error.
    if (Cpu.LogicalCores <= 0)
        Cpu.LogicalCores = int(std::max(1L, sysconf(_SC_NPROCESSORS_CONF)));
    TJson P = TJson::object();
    P["name"] = Utf8(Cpu.ModelName);
    P["cores"] = Cpu.LogicalCores;
    P["architecture"] = Utf8(QSysInfo::currentCpuArchitecture());
    // processBits is the word size of this build of the application.
    P["processBits"] = QSysInfo::WordSize;
    return P;
}

TJson MemoryJson(const TMemorySummary& AMemory) {
    TJson M = TJson::object();
    // Integer division truncates, so 16316412 KiB gives 15933 MB.
    M["totalMB"] = AMemory.TotalKiB / 1024;
    M["availableMB"] = AMemory.AvailableKiB / 1024;
    M["usedPercent"] = UsedPercent(AMemory);
    return M;
}

TJson OsJson() {
    const TKernelVersion Kernel = ParseKernelRelease(QSysInfo::kernelVersion());
    TJson Os = TJson::object();
    Os["name"] = Utf8(QSysInfo::prettyProductName());
    Os["major"] = Kernel.Major;
    Os["minor"] = Kernel.Minor;
    Os["build"] = Kernel.Build;
    return Os;
}

TJson MonitorsJson() {
    TJson Monitors = TJson::array();
    // Screens exist only under a QGuiApplication; a console-only process answers an empty array.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Monitors;
    const QScreen* Primary = QGuiApplication::primaryScreen();
    int Index = 0;
    for (const QScreen* Screen : QGuiApplication::screens()) {
        const QRect Geometry = Screen->geometry();
        TJson M = TJson::object();
        // index follows the order of QGuiApplication::screens().
        M["index"] = Index++;
        M["width"] = Geometry.width();
        M["height"] = Geometry.height();
        M["left"] = Geometry.left();
        M["top"] = Geometry.top();
        M["primary"] = Screen == Primary;
        M["ppi"] = int(std::lround(Screen->physicalDotsPerInch()));
        Monitors.push_back(std::move(M));
    }
    return Monitors;
}

struct TAdapter {
    QString Name;
    QString Mac;
    QStringList Addresses;
};

// The kernel names no description; the driver behind the interface is the
// nearest thing to one, else the interface's own name.
QString AdapterDescription(const QString& AName) {
    const QFileInfo Driver(QStringLiteral("/sys/class/net/") + AName + QStringLiteral("/device/driver"));
    // symLinkTarget is empty when the driver link is absent, which makes the interface's name the
    // description. Otherwise the last element of the link target is used.
    const QString Target = Driver.symLinkTarget();
    return Target.isEmpty() ? AName : QFileInfo(Target).fileName();
}

TJson AdaptersJson() {
    TJson Result = TJson::array();
    ifaddrs* First = nullptr;
    // A failed getifaddrs gives an empty list rather than an error.
    if (getifaddrs(&First) != 0)
        return Result;
    // Guard frees the list on each return path.
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> Guard(First, freeifaddrs);
    // One adapter per interface name, in the order the kernel lists them;
    // the loopback interface is no network adapter.
    QList<TAdapter> Adapters;
    for (const ifaddrs* A = First; A; A = A->ifa_next) {
        if (!A->ifa_name || (A->ifa_flags & IFF_LOOPBACK))
            continue;
        const QString Name = QString::fromLocal8Bit(A->ifa_name);
        // getifaddrs lists an interface once per address, so entries with the same name merge into
        // one adapter. The adapter is added before the address check, so an interface with no
        // address is still listed.
        auto It =
            std::find_if(Adapters.begin(), Adapters.end(), [&](const TAdapter& X) { return X.Name == Name; });
        if (It == Adapters.end()) {
            Adapters.append(TAdapter{Name, {}, {}});
            It = Adapters.end() - 1;
        }
        if (!A->ifa_addr)
            continue;
        if (A->ifa_addr->sa_family == AF_PACKET) {
            const auto* Link = reinterpret_cast<const sockaddr_ll*>(A->ifa_addr);
            // sll_halen is clamped to the array's size, so no more bytes are read than sll_addr
            // holds.
            It->Mac =
                HardwareAddressText(Link->sll_addr, std::min<int>(Link->sll_halen, sizeof Link->sll_addr));
        } else if (A->ifa_addr->sa_family == AF_INET) {
            const auto* In = reinterpret_cast<const sockaddr_in*>(A->ifa_addr);
            char Text[INET_ADDRSTRLEN] = {};
            if (inet_ntop(AF_INET, &In->sin_addr, Text, sizeof Text) && qstrcmp(Text, "0.0.0.0") != 0)
                It->Addresses.append(QString::fromLatin1(Text));
        }
    }
    // An interface without a default route gets an empty gateway text from the hash lookup.
    const QHash<QString, QString> Gateways =
        DefaultGateways(ReadSystemFile(QStringLiteral("/proc/net/route")));
    for (const TAdapter& A : Adapters) {
        TJson J = TJson::object();
        J["name"] = Utf8(A.Name);
        J["description"] = Utf8(AdapterDescription(A.Name));
        J["mac"] = Utf8(A.Mac);
        TJson Addresses = TJson::array();
        for (const QString& Address : A.Addresses)
            Addresses.push_back(Utf8(Address));
        J["addresses"] = std::move(Addresses);
        J["gateway"] = Utf8(Gateways.value(A.Name));
        Result.push_back(std::move(J));
    }
    return Result;
}

TJson ApplicationJson() {
    TJson App = TJson::object();
    App["executable"] = Utf8(QCoreApplication::applicationFilePath());
    App["directory"] = Utf8(QCoreApplication::applicationDirPath());
    App["processId"] = QCoreApplication::applicationPid();
    return App;
}

} // namespace

TCpuSummary ParseCpuInfo(const QByteArray& AText) {
    TCpuSummary Cpu;
    QByteArray Key, Value;
    // Each "processor" line counts one logical core. Only the first model name is kept, since the
    // file repeats it for every core.
    for (const QByteArray& Line : AText.split('\n')) {
        if (!SplitKeyValue(Line, Key, Value))
            continue;
        if (Key == "processor")
            ++Cpu.LogicalCores;
        else if (Key == "model name" && Cpu.ModelName.isEmpty())
            Cpu.ModelName = QString::fromUtf8(Value);
    }
    return Cpu;
}

bool ParseMemInfo(const QByteArray& AText, TMemorySummary& AMemory) {
    bool HasTotal = false, HasAvailable = false;
    QByteArray Key, Value;
    for (const QByteArray& Line : AText.split('\n')) {
        if (!SplitKeyValue(Line, Key, Value))
            continue;
        // Values are in KiB: "16316412 kB".
        bool Ok = false;
        // The number is the first space-separated token of the value. Lines whose value does not
        // start with a number are ignored.
        const qint64 KiB = Value.split(' ').value(0).toLongLong(&Ok);
        if (!Ok)
            continue;
        if (Key == "MemTotal") {
            AMemory.TotalKiB = KiB;
            HasTotal = true;
        } else if (Key == "MemAvailable") {
            AMemory.AvailableKiB = KiB;
            HasAvailable = true;
        }
    }
    // AMemory may already hold a value read before false is returned; HandleMachine uses it only
    // on true.
    return HasTotal && HasAvailable && AMemory.TotalKiB > 0;
}

int UsedPercent(const TMemorySummary& AMemory) {
    // A total of 0 or less gives 0 instead of dividing by zero.
    if (AMemory.TotalKiB <= 0)
        return 0;
    // For example, a total of 16000000 KiB and 4000000 KiB available give 75. An available amount
    // above the total would go negative, and the clamp turns that into 0.
    const double Used = double(AMemory.TotalKiB - AMemory.AvailableKiB) * 100.0 / double(AMemory.TotalKiB);
    return int(std::lround(std::clamp(Used, 0.0, 100.0)));
}

QHash<QString, QString> DefaultGateways(const QByteArray& AText) {
    // Columns: Iface Destination Gateway Flags ...; addresses are 32-bit
    // hexadecimal numbers in the machine's byte order.
    constexpr unsigned RouteUp = 0x1, RouteGateway = 0x2;
    QHash<QString, QString> Result;
    const QList<QByteArray> Lines = AText.split('\n');
    // Starting at 1 skips the header line. simplified collapses the tab separators so that split('
    // ') yields the columns.
    for (qsizetype I = 1; I < Lines.size(); ++I) {
        const QList<QByteArray> Columns = Lines[I].simplified().split(' ');
        if (Columns.size() < 4)
            continue;
        bool DestOk = false, GatewayOk = false, FlagsOk = false;
        const quint32 Destination = Columns[1].toUInt(&DestOk, 16);
        const quint32 Gateway = Columns[2].toUInt(&GatewayOk, 16);
        const unsigned Flags = Columns[3].toUInt(&FlagsOk, 16);
        // Only default routes are kept: a destination of 0 with both the up flag and the gateway
        // flag set.
        if (!DestOk || !GatewayOk || !FlagsOk || Destination != 0 ||
            (Flags & (RouteUp | RouteGateway)) != (RouteUp | RouteGateway))
            continue;
        const QString Name = QString::fromLocal8Bit(Columns[0]);
        // The first default route of each interface wins, and later ones are ignored.
        if (Result.contains(Name))
            continue;
        in_addr Address{};
        // The parsed number goes into s_addr unconverted, matching the byte order noted above. On
        // a little-endian machine the text 0101A8C0 gives 192.168.1.1.
        Address.s_addr = Gateway;
        char Text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &Address, Text, sizeof Text))
            Result.insert(Name, QString::fromLatin1(Text));
    }
    return Result;
}

QString HardwareAddressText(const unsigned char* ABytes, int ACount) {
    QStringList Pairs;
    for (int I = 0; I < ACount; ++I)
        Pairs.append(QStringLiteral("%1").arg(ABytes[I], 2, 16, QLatin1Char('0')).toUpper());
    return Pairs.join(u'-');
}

TKernelVersion ParseKernelRelease(const QString& ARelease) {
    // Static, so it is compiled once. It is anchored at the start, and the minor and build groups
    // are optional.
    static const QRegularExpression Numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch M = Numbers.match(ARelease.trimmed());
    TKernelVersion V;
    if (!M.hasMatch())
        return V;
    V.Major = M.captured(1).toInt();
    // A group that did not take part captures an empty string, whose toInt is 0. So "5.15" gives
    // 5, 15, 0, and text without leading digits gives all zeros.
    V.Minor = M.captured(2).toInt();
    V.Build = M.captured(3).toInt();
    return V;
}

TDorvikResponse HandleMachine() {
    return RunSyncResponse([] {
        TJson Data = TJson::object();
        Data["computer"] = Utf8(QSysInfo::machineHostName());
        Data["user"] = Utf8(LoginName());
        Data["processor"] = ProcessorJson();
        TMemorySummary Memory;
        // Memory is added only when both values parse, so otherwise the key is missing rather than
        // zero.
        if (ParseMemInfo(ReadSystemFile(QStringLiteral("/proc/meminfo")), Memory))
            Data["memory"] = MemoryJson(Memory);
        Data["os"] = OsJson();
        Data["monitors"] = MonitorsJson();
        Data["adapters"] = AdaptersJson();
        Data["application"] = ApplicationJson();
        return OkResponse(Data);
    });
}

} // namespace Dorvik
