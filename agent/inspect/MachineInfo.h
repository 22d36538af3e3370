#pragma once
// /machine: the computer the application runs on, read from Linux's own
// sources (/proc, the kernel's interface list, Qt's screens). Information
// that cannot be read gives an empty or left-out value, never an error.
// The readers of the system's texts are here so that they can be tested on
// texts of other machines.

#include "Core.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace Dorvik {

TDorvikResponse HandleMachine();

struct TCpuSummary {
    QString ModelName; // empty when the text names none
    int LogicalCores = 0;
};
// From the text of /proc/cpuinfo: the first model name, one core per
// "processor" entry.
TCpuSummary ParseCpuInfo(const QByteArray& AText);

struct TMemorySummary {
    qint64 TotalKiB = 0;
    qint64 AvailableKiB = 0;
};
// From the text of /proc/meminfo; false without both MemTotal and
// MemAvailable (or with a total of 0).
bool ParseMemInfo(const QByteArray& AText, TMemorySummary& AMemory);
// The share of memory in use, rounded to whole percent.
int UsedPercent(const TMemorySummary& AMemory);

// From the text of /proc/net/route: for each interface the gateway of its
// first default route, as dotted IPv4 text.
QHash<QString, QString> DefaultGateways(const QByteArray& AText);

// Hardware address bytes as upper-case hexadecimal pairs joined by "-".
QString HardwareAddressText(const unsigned char* ABytes, int ACount);

struct TKernelVersion {
    int Major = 0;
    int Minor = 0;
    int Build = 0;
};
// The leading numbers of a kernel release such as "6.1.0-18-amd64".
TKernelVersion ParseKernelRelease(const QString& ARelease);

} // namespace Dorvik
