#pragma once
// The process of a benchmark program: an application object, without a
// display unless a platform is chosen, and the benchmarks the command line
// picks.

#include "DorvikApplication.h"

class TBenchProcess {
public:
    TBenchProcess(int& AArgc, char** AArgv);
    // On this, the main thread: the handlers run inline.
    int RunHere();
    // On a worker thread while the main thread serves its event loop, for
    // benchmarks that wait for the main thread.
    int RunWhileServing();

private:
    static int& ChooseOffscreen(int& AArgc);
    TDorvikApplication FApp;
};
