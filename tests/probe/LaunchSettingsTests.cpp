// The launcher's command line, the --open list, the token and the removal
// of the probe from LD_PRELOAD.

#include "LaunchSettings.h"

#include <gtest/gtest.h>

#include <set>

using namespace DorvikProbe;

namespace {

// The pairs come in the order the text names the areas. A bare area gets level 2, the same as
// custom=full; readonly gives 1 and denied gives 0.
struct TOpenCase {
    const char* Text;
    std::vector<TAreaAccess> Expected; // empty: refused
};

TEST(LaunchSettings, OpenAreas) {
    // Area names are case-sensitive ("Files" is refused), and "system" is no area. An empty or
    // unknown level, a stray comma and an empty text are all refused.
    const TOpenCase Cases[] = {
        {"files", {{4, 2}}},
        {"files,lifecycle", {{4, 2}, {6, 2}}},
        {"control=readonly", {{2, 1}}},
        {"inspect=denied,custom=full,dataset", {{1, 0}, {7, 2}, {3, 2}}},
        {"diagnostic", {{5, 2}}},
        {"system", {}},
        {"Files", {}},
        {"files=", {}},
        {"files=write", {}},
        {"files,", {}},
        {",files", {}},
        {"", {}},
    };
    for (const TOpenCase& C : Cases) {
        std::vector<TAreaAccess> Areas;
        std::string Error;
        const bool Ok = ParseOpenAreas(C.Text, Areas, Error);
        // A case expects success exactly when it lists areas. An empty Expected therefore doubles
        // as "refused", and a refusal must come with a message.
        EXPECT_EQ(Ok, !C.Expected.empty()) << C.Text << ": " << Error;
        if (Ok)
            EXPECT_EQ(Areas, C.Expected) << C.Text;
        else
            EXPECT_FALSE(Error.empty()) << C.Text;
    }
}

struct TArgumentsCase {
    std::vector<std::string> Arguments;
    const char* Error; // null: accepted; else a part of the message
};

TEST(LaunchSettings, CommandLineRefusals) {
    // The cases cover a missing program, a missing or malformed value (above 65535, negative,
    // trailing letters), an empty token or bind, an unknown area, level or option, and a timeout
    // that is negative or over 3600000.
    const TArgumentsCase Cases[] = {
        {{}, "no program"},
        {{"--port", "80"}, "no program"},
        {{"--port"}, "--port needs a value"},
        {{"--port", "x", "p"}, "--port needs a number"},
        {{"--port", "65536", "p"}, "--port needs a number"},
        {{"--port=-1", "p"}, "--port needs a number"},
        {{"--port", "12ab", "p"}, "--port needs a number"},
        {{"--token=", "p"}, "--token must not be empty"},
        {{"--bind", "", "p"}, "--bind must not be empty"},
        {{"--open", "everything", "p"}, "--open: unknown area 'everything'"},
        {{"--open=files=some", "p"}, "unknown level 'some'"},
        {{"--verbose", "p"}, "unknown option --verbose"},
        {{"--main-thread-timeout", "-5", "p"}, "--main-thread-timeout needs milliseconds"},
        {{"--main-thread-timeout=3600001", "p"}, "--main-thread-timeout needs milliseconds"},
        {{
             "--",
         },
         "no program"},
    };
    for (const TArgumentsCase& C : Cases) {
        TLaunchOptions Options;
        std::string Error;
        EXPECT_FALSE(ParseLaunchArguments(C.Arguments, Options, Error)) << C.Error;
        // Only part of the message is looked for, with find, so the wording around it can change
        // without breaking the test.
        EXPECT_NE(Error.find(C.Error), std::string::npos)
            << "'" << Error << "' should name '" << C.Error << "'";
    }
}

TEST(LaunchSettings, CommandLineValues) {
    TLaunchOptions Options;
    std::string Error;
    // Options may be given with = or as a separate argument. The first argument that is no option
    // ends option parsing, so the later "--port 9" belongs to the program and Port stays 0.
    ASSERT_TRUE(ParseLaunchArguments({"--port", "0", "--token=abc", "--bind", "0.0.0.0", "--open",
                                      "files,control=readonly", "--file-root=/srv/x", "--main-thread-timeout",
                                      "2500", "prog", "--port", "9"},
                                     Options, Error))
        << Error;
    EXPECT_EQ(Options.Port, 0);
    EXPECT_EQ(Options.Token, "abc");
    EXPECT_EQ(Options.BindAddress, "0.0.0.0");
    EXPECT_EQ(Options.Open, "files,control=readonly");
    EXPECT_EQ(Options.FileRoot, "/srv/x");
    EXPECT_EQ(Options.MainThreadTimeout, 2500);
    // What follows the program is the program's own.
    EXPECT_EQ(Options.Command, (std::vector<std::string>{"prog", "--port", "9"}));

    TLaunchOptions Defaults;
    // "--" ends the options even when the next argument starts with dashes. Options that are not
    // given keep the defaults checked below.
    ASSERT_TRUE(ParseLaunchArguments({"--", "--prog", "-x"}, Defaults, Error)) << Error;
    EXPECT_EQ(Defaults.Port, 8377);
    EXPECT_EQ(Defaults.BindAddress, "127.0.0.1");
    EXPECT_TRUE(Defaults.Token.empty());
    EXPECT_EQ(Defaults.MainThreadTimeout, 0);
    EXPECT_EQ(Defaults.Command, (std::vector<std::string>{"--prog", "-x"}));
}

// Each token must be 32 lowercase hex characters, and twenty draws must give twenty different
// values.
TEST(LaunchSettings, RandomTokensDiffer) {
    std::set<std::string> Seen;
    for (int I = 0; I < 20; ++I) {
        const std::string Token = RandomToken();
        EXPECT_EQ(Token.size(), 32u);
        EXPECT_EQ(Token.find_first_not_of("0123456789abcdef"), std::string::npos) << Token;
        Seen.insert(Token);
    }
    EXPECT_EQ(Seen.size(), 20u);
}

TEST(LaunchSettings, PreloadEntryRemoved) {
    // Entries may be split by colons or by spaces and come back joined by colons, with empty
    // entries dropped. An entry is removed only when it equals the whole given path, so the same
    // file name under /q stays.
    const struct {
        const char* List;
        const char* Expected;
    } Cases[] = {
        {"/p/libdorvikprobe.so", ""},
        {"/asan/libasan.so:/p/libdorvikprobe.so", "/asan/libasan.so"},
        {"/p/libdorvikprobe.so:/other.so", "/other.so"},
        {"/a.so /p/libdorvikprobe.so /b.so", "/a.so:/b.so"},
        {"/a.so::/p/libdorvikprobe.so", "/a.so"},
        {"/q/libdorvikprobe.so", "/q/libdorvikprobe.so"},
        {"", ""},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(WithoutPreloadEntry(C.List, "/p/libdorvikprobe.so"), C.Expected) << C.List;
}

} // namespace
