#pragma once
// How long a connection thread waits for the main thread. By default it
// waits as long as it takes; a limit lets a client tell a busy or frozen
// program from a slow one instead of hanging with it.

#include <optional>
#include <stdexcept>

namespace Dorvik {

// For the calling thread, while the object lives: RunSync gives up on work
// the main thread has not taken within AMs (0 or less: no limit). Work the
// main thread has taken is waited for to its end.
class TMainThreadLimit {
public:
    explicit TMainThreadLimit(int AMs);
    ~TMainThreadLimit();
    TMainThreadLimit(const TMainThreadLimit&) = delete;
    TMainThreadLimit& operator=(const TMainThreadLimit&) = delete;

private:
    int FOuter;
};

// Raised by RunSync past the limit; the work was withdrawn and never runs.
class EMainThreadTimeout : public std::runtime_error {
public:
    explicit EMainThreadTimeout(int AMs);
    int Ms() const { return FMs; }

private:
    int FMs;
};

struct TMainThreadState {
    // How long the work the main thread runs for a caller has run; none
    // when it runs none.
    std::optional<double> RunningMs;
    // How long the oldest work waiting for the main thread has waited.
    double WaitingMs = 0;
};

// Any thread, without waiting.
TMainThreadState MainThreadState();

// Whether the main thread ran an empty job within AWithinMs; AAnsweredMs is
// how long the question took.
bool MainThreadAnswers(int AWithinMs, double& AAnsweredMs);

} // namespace Dorvik
