// One application object for the whole test process, without a display.

#include "DorvikApplication.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TDorvikApplication App(argc, argv);
    return RUN_ALL_TESTS();
}
