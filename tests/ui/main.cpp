#include "ScriptedDesktop.h"
#include "app/TarnwickApplication.h"

#include <gtest/gtest.h>

#include <cstring>

// Arguments "--env=NAME=VALUE" set NAME before anything starts and are taken out of the
// list (a test that gtest_discover_tests writes out keeps one environment variable at
// most; the end-to-end runs need two).
static void TakeEnvironmentArguments(int& argc, char** argv) {
    const char* prefix = "--env=";
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        const char* argument = argv[i];
        const char* assignment = i > 0 && std::strncmp(argument, prefix, std::strlen(prefix)) == 0
                                     ? argument + std::strlen(prefix) : nullptr;
        const char* equals = assignment ? std::strchr(assignment, '=') : nullptr;
        if (equals && equals != assignment)
            qputenv(QByteArray(assignment, int(equals - assignment)).constData(), QByteArray(equals + 1));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
}

int main(int argc, char** argv) {
    TakeEnvironmentArguments(argc, argv);
    // The Windows build's Qt has its "windows" platform plugin only (and wine does not
    // hand QT_QPA_PLATFORM on): asked for "offscreen", it would stop at a message box.
#ifndef _WIN32
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    ::testing::InitGoogleTest(&argc, argv);
    TScriptedDesktop desktop;
    TTarnwickApplication application(argc, argv, desktop);
    return RUN_ALL_TESTS();
}
