// dorvik-webdriver: a W3C WebDriver driver for Qt programs. Each session
// starts a program through dorvik-run and drives it through its agent.

#include "DriverServer.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const Usage =
    "usage: dorvik-webdriver [--port N] [--bind ADDRESS] [--launcher PATH]\n"
    "  --port N          the port to listen on (default 4444; 0 chooses a free one)\n"
    "  --bind ADDRESS    the address to listen on (default 127.0.0.1, loopback only)\n"
    "  --launcher PATH   dorvik-run (default: $DORVIK_RUN, beside this program, the PATH)\n";

bool ReadPort(const std::string& AText, int& APort) {
    // At most five digits, so stoi cannot overflow; "70000" passes this check and is then refused
    // by the range test, while "0" is accepted.
    if (AText.empty() || AText.find_first_not_of("0123456789") != std::string::npos || AText.size() > 5)
        return false;
    APort = std::stoi(AText);
    return APort <= 65535;
}

} // namespace

int main(int argc, char** argv) {
    int Port = 4444;
    std::string Bind = "127.0.0.1";
    std::string Launcher;
    for (int I = 1; I < argc; ++I) {
        const std::string Option = argv[I];
        if (Option == "--help" || Option == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        // Every option except --help takes a value; an unknown option, or one given last without a
        // value, ends with status 2.
        if (I + 1 >= argc || (Option != "--port" && Option != "--bind" && Option != "--launcher")) {
            std::fprintf(stderr, "dorvik-webdriver: %s %s\n%s", Option.c_str(),
                         I + 1 >= argc ? "needs a value" : "is no option", Usage);
            return 2;
        }
        const std::string Value = argv[++I];
        // Options may repeat, and the last value given wins.
        if (Option == "--port" && !ReadPort(Value, Port)) {
            std::fprintf(stderr, "dorvik-webdriver: --port takes a number from 0 to 65535\n%s", Usage);
            return 2;
        }
        if (Option == "--bind")
            Bind = Value;
        if (Option == "--launcher")
            Launcher = Value;
    }
    // Wait for the end in the main thread; the server's threads answer.
    sigset_t Ending;
    // Blocked before the server starts so that its threads inherit the mask; the signals then
    // reach only sigwait in this thread.
    sigemptyset(&Ending);
    for (const int S : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&Ending, S);
    pthread_sigmask(SIG_BLOCK, &Ending, nullptr);
    try {
        WebDriver::TDriverServer Server(Bind, Port, Launcher);
        // An IPv6 address is printed in brackets so the URL stays readable.
        std::fprintf(stderr, "dorvik-webdriver: listening on http://%s:%d\n",
                     Bind.find(':') != std::string::npos ? ("[" + Bind + "]").c_str() : Bind.c_str(),
                     Server.Port());
        std::fflush(stderr);
        int Signal = 0;
        // Blocks until SIGINT, SIGTERM or SIGHUP. Leaving the block then destroys Server, which
        // stops it and ends every session.
        sigwait(&Ending, &Signal);
        std::fprintf(stderr, "dorvik-webdriver: ending every session\n");
    } catch (const std::exception& E) {
        // An exception from constructing or starting the server ends the program with status 1.
        std::fprintf(stderr, "dorvik-webdriver: %s\n", E.what());
        return 1;
    }
    return 0;
}
