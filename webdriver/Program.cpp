/*
 * Starts a session's program in a child process, either through the launcher with port 0 or
 * directly when the program has an agent of its own, and waits until that agent answers. The
 * child's stdout and stderr go into a pipe, and a reader thread appends what arrives to FOutput
 * under FLock. In launcher mode, FindAgentAddress scans that text for the token line and the
 * service start line to learn the token, host and port. The constructor retries every 100 ms until
 * /nop returns 200, the child ends, or the deadline passes; Fail ends the child, stops the reader
 * and throws with the output's tail.
 */
#include "Program.h"

#include "AgentLink.h"
#include "Errors.h"
#include "LaunchSettings.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace WebDriver {

namespace {

// Once the output grows past 64 KiB it is cut back to its last 32 KiB, so memory stays bounded for
// a long-running program.
constexpr std::size_t OutputKept = 64 * 1024;

// An empty token leaves the text unchanged.
std::string Blanked(std::string AText, const std::string& AToken) {
    if (AToken.empty())
        return AText;
    for (std::size_t At = AText.find(AToken); At != std::string::npos; At = AText.find(AToken, At))
        AText.replace(At, AToken.size(), "(token)");
    return AText;
}

} // namespace

// A set but empty DORVIK_RUN is skipped. When /proc/self/exe cannot be read, Here is empty and the
// candidates become the relative paths "dorvik-run" and "../probe/dorvik-run".
std::string FindLauncher(const std::string& AGiven) {
    if (!AGiven.empty())
        return AGiven;
    if (const char* Variable = std::getenv("DORVIK_RUN"); Variable && *Variable)
        return Variable;
    std::error_code Error;
    const fs::path Here = fs::read_symlink("/proc/self/exe", Error).parent_path();
    for (const fs::path& Candidate : {Here / "dorvik-run", Here / ".." / "probe" / "dorvik-run"})
        if (fs::is_regular_file(Candidate, Error))
            return Candidate.string();
    // A bare name makes execvp search the PATH.
    return "dorvik-run";
}

TProgram::TProgram(const TProgramStart& AStart) {
    // With an agent of its own, the port is known and the token is made here; in launcher mode
    // both are read from the output later.
    FOwnAgent = AStart.OwnAgentPort > 0;
    std::vector<std::string> Command;
    if (FOwnAgent) {
        FPort = AStart.OwnAgentPort;
        FToken = DorvikProbe::RandomToken();
    } else {
        // The launcher makes the token and names it on its standard error,
        // which only this driver reads: it never shows in a process list.
        Command = {AStart.Launcher, "--port", "0"};
        if (!AStart.Open.empty())
            Command.insert(Command.end(), {"--open", AStart.Open});
    }
    // The program and its arguments always come last: after the launcher's options, or as the
    // whole command.
    Command.push_back(AStart.Program);
    Command.insert(Command.end(), AStart.Arguments.begin(), AStart.Arguments.end());

    int Pipe[2];
    // O_CLOEXEC keeps both pipe ends out of the exec'd program; the copies that dup2 puts on 1 and
    // 2 do not carry the flag, so they survive exec.
    if (pipe2(Pipe, O_CLOEXEC) != 0)
        throw EWebDriverError(SessionNotCreated, "No pipe for the program's output");
    // The pid is taken before fork so that the child can tell whether the driver died before prctl
    // was set.
    const pid_t Parent = getpid();
    FPid = fork();
    if (FPid < 0) {
        close(Pipe[0]);
        close(Pipe[1]);
        throw EWebDriverError(SessionNotCreated, "Cannot fork");
    }
    if (FPid == 0) {
        // The program ends with the driver, even when the driver is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent has already gone, the death signal would never come, so the child quits at
        // once.
        if (getppid() != Parent)
            _exit(1);
        dup2(Pipe[1], 1);
        dup2(Pipe[1], 2);
        // Standard input comes from /dev/null so the program never waits for the driver's input.
        const int Null = open("/dev/null", O_RDONLY);
        if (Null >= 0)
            dup2(Null, 0);
        if (FOwnAgent && !AStart.TokenVariable.empty())
            setenv(AStart.TokenVariable.c_str(), FToken.c_str(), 1);
        // The pointers point into Command's strings, which live until execvp replaces the process.
        std::vector<char*> Arguments;
        for (std::string& A : Command)
            Arguments.push_back(A.data());
        Arguments.push_back(nullptr);
        execvp(Arguments[0], Arguments.data());
        // Only reached when execvp fails; the message goes into the pipe, so it shows in the
        // output that Fail reports.
        const std::string Message = "cannot start " + Command[0] + "\n";
        [[maybe_unused]] const auto Written = write(2, Message.data(), Message.size());
        _exit(127);
    }
    // The parent closes its write end so that the reader sees end of file once the child's copies
    // are closed.
    close(Pipe[1]);
    FReader = std::thread([this, File = Pipe[0]] { ReadOutput(File); });

    const auto Deadline = std::chrono::steady_clock::now() + AStart.StartTimeout;
    while (true) {
        if (!Running())
            Fail("The program ended before its agent answered");
        // Once both are known, each round tries /nop with a 2 s timeout. Connection errors are
        // swallowed and retried, but 401 or 403 fails at once because retrying cannot help.
        if (FPort > 0 && !FToken.empty()) {
            try {
                TAgentLink Probe(FHost, FPort, FToken);
                Probe.Timeout = std::chrono::milliseconds(2000);
                const TAgentAnswer Answer = Probe.Request("GET", "/nop");
                if (Answer.Status == 200)
                    return;
                if (Answer.Status == 401 || Answer.Status == 403)
                    Fail("The agent refuses the session's token (" + std::to_string(Answer.Status) + ")");
            } catch (const std::runtime_error&) {
            }
        } else {
            // Launcher mode before the address is known: the output is scanned again each round.
            FindAgentAddress();
        }
        // The deadline is checked only after the round's attempt.
        if (std::chrono::steady_clock::now() > Deadline)
            Fail("The program's agent did not answer within " + std::to_string(AStart.StartTimeout.count()) +
                 " ms");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

TProgram::~TProgram() {
    End();
    FStopReading = true;
    if (FReader.joinable())
        FReader.join();
}

bool TProgram::FindAgentAddress() {
    // The patterns are compiled once for all calls.
    static const std::regex Started(R"(REST service started: http://([^:/\s]+):(\d+))");
    static const std::regex Token(R"(dorvik-run: token (\S+))");
    // The output is copied under the lock so the regex searches do not block the reader thread.
    const std::string Text = [this] {
        const std::lock_guard<std::mutex> Guard(FLock);
        return FOutput;
    }();
    std::smatch Match;
    // The token is read only once and only when none is set, so in own-agent mode the output is
    // never searched for it.
    if (FToken.empty() && std::regex_search(Text, Match, Token))
        FToken = Match[1];
    if (std::regex_search(Text, Match, Started)) {
        FHost = Match[1] == "0.0.0.0" ? std::string("127.0.0.1") : std::string(Match[1]);
        FPort = std::stoi(Match[2]);
    }
    return FPort > 0;
}

// The 200 ms poll lets the stop flag be seen even when no data comes; a read of 0 (all writers
// closed) or an error ends the loop.
void TProgram::ReadOutput(int AFile) {
    char Buffer[4096];
    // A child of the program may hold the pipe open after the program ends:
    // the reader stops when told to.
    while (!FStopReading) {
        pollfd Wait{AFile, POLLIN, 0};
        if (poll(&Wait, 1, 200) <= 0)
            continue;
        const ssize_t Count = read(AFile, Buffer, sizeof Buffer);
        if (Count <= 0)
            break;
        const std::lock_guard<std::mutex> Guard(FLock);
        FOutput.append(Buffer, std::size_t(Count));
        if (FOutput.size() > OutputKept)
            FOutput.erase(0, FOutput.size() - OutputKept / 2);
    }
    close(AFile);
}

// A non-blocking reap; once the child is reaped, FPid becomes -1 and every later call returns
// false.
bool TProgram::Running() {
    if (FPid <= 0)
        return false;
    int Status = 0;
    if (waitpid(FPid, &Status, WNOHANG) == FPid) {
        FPid = -1;
        return false;
    }
    return true;
}

// Gives the program up to 100 × 50 ms = 5 s after TERM, then sends KILL and waits for the child so
// it is reaped.
void TProgram::End() {
    if (!Running())
        return;
    kill(FPid, SIGTERM);
    for (int I = 0; I < 100 && Running(); ++I)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (Running()) {
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
        FPid = -1;
    }
}

std::string TProgram::Output() const {
    const std::lock_guard<std::mutex> Guard(FLock);
    return Blanked(FOutput, FToken);
}

// The reader is joined first so that FOutput no longer changes; the tail keeps the last 2000
// characters, with the token already blanked by Output.
void TProgram::Fail(const std::string& AWhy) {
    End();
    FStopReading = true;
    if (FReader.joinable())
        FReader.join();
    std::string Tail = Output();
    if (Tail.size() > 2000)
        Tail = "..." + Tail.substr(Tail.size() - 2000);
    throw EWebDriverError(SessionNotCreated, AWhy + "; its output:\n" + Tail);
}

} // namespace WebDriver
