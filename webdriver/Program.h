#pragma once
// A session's program: started through dorvik-run with a free port and a
// fresh token (or, for a program with an agent of its own, directly with the
// token in the variable it reads), its output kept, waited for until its
// agent answers, and ended with the session.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace WebDriver {

struct TProgramStart {
    std::string Program;
    std::vector<std::string> Arguments;
    std::string Open;          // access areas for dorvik-run's --open
    int OwnAgentPort = 0;      // >0: the program has an agent of its own on this port
    std::string TokenVariable; // with OwnAgentPort: where it reads its token
    std::string Launcher;      // dorvik-run
    std::chrono::milliseconds StartTimeout{60000};
};

class TProgram {
public:
    // Starts the program and waits until its agent answers /nop; throws
    // EWebDriverError "session not created" with the output's tail when it
    // ends first or does not answer in time.
    explicit TProgram(const TProgramStart& AStart);
    ~TProgram(); // ends the program
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    const std::string& Host() const { return FHost; }
    int Port() const { return FPort; }
    const std::string& Token() const { return FToken; }
    pid_t Pid() const { return FPid; }
    // Ends the program: TERM, KILL after the grace time.
    void End();
    // The output so far, with the token blanked.
    std::string Output() const;

private:
    void ReadOutput(int AFile);
    bool Running();
    void Fail(const std::string& AWhy);
    bool FindAgentAddress();

    pid_t FPid = -1;
    std::string FHost = "127.0.0.1";
    int FPort = 0;
    std::string FToken;
    bool FOwnAgent = false;
    mutable std::mutex FLock;
    std::string FOutput;
    std::atomic<bool> FStopReading{false};
    std::thread FReader;
};

// dorvik-run: the given path, else $DORVIK_RUN, else beside this program,
// else in the build tree's probe folder, else on the PATH.
std::string FindLauncher(const std::string& AGiven);

} // namespace WebDriver
