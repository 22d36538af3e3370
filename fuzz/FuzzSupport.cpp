/*
 * Helpers every fuzz target shares: the raw input as bytes, UTF-8 text or line-separated fields,
 * one offscreen application object created on demand, and the failure path behind FUZZ_CHECK,
 * which prints and aborts.
 */
#include "FuzzSupport.h"

#include "DorvikApplication.h"

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

QByteArray Bytes(const uint8_t* AData, size_t ASize) {
    return QByteArray(reinterpret_cast<const char*>(AData), qsizetype(ASize));
}

QString Text(const uint8_t* AData, size_t ASize) {
    return QString::fromUtf8(Bytes(AData, ASize));
}

QList<QByteArray> Fields(const uint8_t* AData, size_t ASize, int ACount) {
    QList<QByteArray> Result;
    QByteArray Rest = Bytes(AData, ASize);
    // One slot is held back for the remainder: "a\nb\nc" with ACount 2 gives "a" and "b\nc", and
    // with ACount 4 gives "a", "b", "c" and an empty field; ACount 0 or 1 still gives one field
    // holding everything.
    while (Result.size() + 1 < ACount) {
        const qsizetype Feed = Rest.indexOf('\n');
        if (Feed < 0)
            break;
        Result.append(Rest.left(Feed));
        Rest.remove(0, Feed + 1);
    }
    Result.append(Rest);
    while (Result.size() < ACount)
        Result.append(QByteArray());
    return Result;
}

void EnsureApplication() {
    if (QCoreApplication::instance())
        return;
    // A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives as long as the process: libFuzzer never returns from its loop.
    static int Argc = 1;
    // The arguments are static because the application object keeps referring to argc and argv.
    static char Name[] = "fuzz";
    static char* Argv[] = {Name, nullptr};
    static TDorvikApplication* App = new TDorvikApplication(Argc, Argv);
    (void)App;
}

void Fail(const char* ACondition, const QString& ADetail, const char* AFile, int ALine) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n  %s\n", AFile, ALine, ACondition,
                 ADetail.toUtf8().constData());
    // Aborting makes libFuzzer record the input as a crash.
    std::abort();
}

} // namespace Fuzz
