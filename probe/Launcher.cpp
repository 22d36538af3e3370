// dorvik-run: starts an unmodified Qt Widgets program with the agent's probe
// preloaded, hands it the settings, and ends with the program's exit code.

#include "LaunchSettings.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace DorvikProbe;

namespace {

constexpr const char* ProbeFileName = "libdorvikprobe.so";

const char* const Usage =
    "usage: dorvik-run [--port N] [--token T] [--bind ADDRESS] [--open AREA[=LEVEL],...]\n"
    "                  [--file-root DIR] [--main-thread-timeout MS] PROGRAM [ARGUMENTS...]\n"
    "  --port N          the agent's port (default 8377; 0 chooses a free one)\n"
    "  --token T         the bearer token (default: a fresh random one, printed here)\n"
    "  --bind ADDRESS    the address to listen on (default 127.0.0.1, loopback only)\n"
    "  --open LIST       areas to open: inspect, control, dataset, files, diagnostic,\n"
    "                    lifecycle, custom; each with =full (default), =readonly or =denied\n"
    "  --file-root DIR   the directory released to /file and /directory (in or below\n"
    "                    the program's own directory)\n"
    "  --main-thread-timeout MS  a request the program's main thread has not taken\n"
    "                    within MS answers 503 (default 0: it waits as long as it takes)\n";

pid_t Child = 0;
// What reaches the launcher of these goes on to the program.
constexpr int ForwardedSignals[] = {SIGINT, SIGTERM, SIGHUP};

void Forward(int ASignal) {
    if (Child > 0)
        kill(Child, ASignal);
}

// The probe beside the launcher (the build tree), else at its installed place.
std::string FindProbe() {
    std::error_code Error;
    const fs::path Self = fs::read_symlink("/proc/self/exe", Error);
    if (Error)
        return {};
    const fs::path Here = Self.parent_path();
    for (const fs::path& Candidate : {Here / ProbeFileName, Here / DORVIK_PROBE_RELATIVE_DIR / ProbeFileName})
        if (fs::is_regular_file(Candidate, Error))
            return fs::weakly_canonical(Candidate, Error).string();
    return {};
}

bool IsLoopback(const std::string& AAddress) {
    return AAddress == "127.0.0.1" || AAddress == "::1" || AAddress == "localhost";
}

} // namespace

int main(int argc, char** argv) {
    TLaunchOptions Options;
    std::string Error;
    if (!ParseLaunchArguments(std::vector<std::string>(argv + 1, argv + argc), Options, Error)) {
        std::fprintf(stderr, "dorvik-run: %s\n%s", Error.c_str(), Usage);
        return 2;
    }
    const std::string Probe = FindProbe();
    if (Probe.empty()) {
        std::fprintf(stderr, "dorvik-run: %s is neither beside this program nor in %s\n", ProbeFileName,
                     DORVIK_PROBE_RELATIVE_DIR);
        return 1;
    }
    const bool TokenGiven = !Options.Token.empty();
    if (!TokenGiven) {
        try {
            Options.Token = RandomToken();
        } catch (const std::exception& E) {
            std::fprintf(stderr, "dorvik-run: %s\n", E.what());
            return 1;
        }
    }

    const std::string Host = Options.BindAddress.find(':') != std::string::npos
                                 ? "[" + Options.BindAddress + "]"
                                 : Options.BindAddress;
    if (Options.Port == 0)
        std::fprintf(stderr, "dorvik-run: the agent chooses a free port on %s and names it at start\n",
                     Host.c_str());
    else
        std::fprintf(stderr, "dorvik-run: agent at http://%s:%d (MCP at http://%s:%d/mcp)\n", Host.c_str(),
                     Options.Port, Host.c_str(), Options.Port);
    if (TokenGiven)
        std::fprintf(stderr, "dorvik-run: token as given\n");
    else
        std::fprintf(stderr, "dorvik-run: token %s\n", Options.Token.c_str());
    if (!IsLoopback(Options.BindAddress))
        std::fprintf(stderr, "dorvik-run: listening on %s: other machines can reach the agent\n",
                     Options.BindAddress.c_str());

    const char* Preload = std::getenv("LD_PRELOAD");
    const std::string Before = Preload ? WithoutPreloadEntry(Preload, Probe) : std::string();
    // What was preloaded before stays first (a sanitizer's runtime must be).
    setenv("LD_PRELOAD", (Before.empty() ? Probe : Before + ":" + Probe).c_str(), 1);
    setenv(PortVariable, std::to_string(Options.Port).c_str(), 1);
    setenv(TokenVariable, Options.Token.c_str(), 1);
    setenv(BindVariable, Options.BindAddress.c_str(), 1);
    setenv(OpenVariable, Options.Open.c_str(), 1);
    setenv(FileRootVariable, Options.FileRoot.c_str(), 1);
    setenv(MainThreadTimeoutVariable, std::to_string(Options.MainThreadTimeout).c_str(), 1);

    // Signals that arrive before the child exists are held, then forwarded.
    sigset_t Forwarded, Previous;
    sigemptyset(&Forwarded);
    for (const int S : ForwardedSignals)
        sigaddset(&Forwarded, S);
    sigprocmask(SIG_BLOCK, &Forwarded, &Previous);
    const pid_t Parent = getpid();
    Child = fork();
    if (Child < 0) {
        std::fprintf(stderr, "dorvik-run: fork: %s\n", std::strerror(errno));
        return 1;
    }
    if (Child == 0) {
        // The program ends with the launcher, even when the launcher is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != Parent)
            _exit(1);
        sigprocmask(SIG_SETMASK, &Previous, nullptr);
        std::vector<char*> Arguments;
        for (std::string& A : Options.Command)
            Arguments.push_back(A.data());
        Arguments.push_back(nullptr);
        execvp(Arguments[0], Arguments.data());
        std::fprintf(stderr, "dorvik-run: cannot start %s: %s\n", Arguments[0], std::strerror(errno));
        _exit(127);
    }
    struct sigaction Action {};
    Action.sa_handler = Forward;
    sigemptyset(&Action.sa_mask);
    for (const int S : ForwardedSignals)
        sigaction(S, &Action, nullptr);
    sigprocmask(SIG_SETMASK, &Previous, nullptr);

    int Status = 0;
    while (waitpid(Child, &Status, 0) < 0)
        if (errno != EINTR) {
            std::fprintf(stderr, "dorvik-run: waitpid: %s\n", std::strerror(errno));
            return 1;
        }
    if (WIFSIGNALED(Status))
        return 128 + WTERMSIG(Status);
    return WEXITSTATUS(Status);
}
