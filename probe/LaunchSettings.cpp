#include "LaunchSettings.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace DorvikProbe {

namespace {

struct TNamed {
    const char* Name;
    int Value;
};

// The areas a caller may open, at their positions in TDorvikArea (the
// system area is always open and not listed).
constexpr std::array<TNamed, 7> AreaNames{{{"inspect", 1},
                                           {"control", 2},
                                           {"dataset", 3},
                                           {"files", 4},
                                           {"diagnostic", 5},
                                           {"lifecycle", 6},
                                           {"custom", 7}}};
// The levels at their positions in TDorvikAccess.
constexpr std::array<TNamed, 3> AccessNames{{{"denied", 0}, {"readonly", 1}, {"full", 2}}};

template <std::size_t N>
bool Lookup(const std::array<TNamed, N>& ATable, const std::string& AName, int& AValue) {
    for (const TNamed& Entry : ATable)
        if (AName == Entry.Name) {
            AValue = Entry.Value;
            return true;
        }
    return false;
}

} // namespace

bool ParseWholeNumber(const std::string& AText, int AMinimum, int AMaximum, int& AValue) {
    int Value = -1;
    const auto [End, Error] = std::from_chars(AText.data(), AText.data() + AText.size(), Value);
    if (Error != std::errc() || End != AText.data() + AText.size() || Value < AMinimum || Value > AMaximum)
        return false;
    AValue = Value;
    return true;
}

bool ParseOpenAreas(const std::string& AText, std::vector<TAreaAccess>& AAreas, std::string& AError) {
    AAreas.clear();
    std::size_t Start = 0;
    for (;;) {
        const std::size_t Comma = AText.find(',', Start);
        const std::string Item =
            AText.substr(Start, Comma == std::string::npos ? std::string::npos : Comma - Start);
        const std::size_t Equals = Item.find('=');
        const std::string AreaName = Item.substr(0, Equals);
        TAreaAccess Entry{0, 2};
        if (!Lookup(AreaNames, AreaName, Entry.Area)) {
            AError = "unknown area '" + AreaName +
                     "' (areas: inspect, control, dataset, files, diagnostic, lifecycle, custom)";
            return false;
        }
        if (Equals != std::string::npos && !Lookup(AccessNames, Item.substr(Equals + 1), Entry.Access)) {
            AError = "unknown level '" + Item.substr(Equals + 1) + "' for " + AreaName +
                     " (levels: full, readonly, denied)";
            return false;
        }
        AAreas.push_back(Entry);
        if (Comma == std::string::npos)
            return true;
        Start = Comma + 1;
    }
}

bool ParseLaunchArguments(const std::vector<std::string>& AArguments, TLaunchOptions& AOptions,
                          std::string& AError) {
    std::size_t I = 0;
    for (; I < AArguments.size(); ++I) {
        const std::string& Argument = AArguments[I];
        if (Argument == "--") {
            ++I;
            break;
        }
        if (Argument.size() < 2 || Argument.compare(0, 2, "--") != 0)
            break; // the program
        // --name value or --name=value
        std::string Name = Argument, Value;
        bool HasValue = false;
        if (const std::size_t Equals = Argument.find('='); Equals != std::string::npos) {
            Name = Argument.substr(0, Equals);
            Value = Argument.substr(Equals + 1);
            HasValue = true;
        }
        static const std::array<const char*, 6> Known{"--port", "--token",     "--bind",
                                                      "--open", "--file-root", "--main-thread-timeout"};
        bool IsKnown = false;
        for (const char* K : Known)
            IsKnown = IsKnown || Name == K;
        if (!IsKnown) {
            AError = "unknown option " + Name;
            return false;
        }
        if (!HasValue) {
            if (I + 1 >= AArguments.size()) {
                AError = Name + " needs a value";
                return false;
            }
            Value = AArguments[++I];
        }
        if (Name == "--port") {
            if (!ParseWholeNumber(Value, 0, 65535, AOptions.Port)) {
                AError = "--port needs a number from 0 to 65535, not '" + Value + "'";
                return false;
            }
        } else if (Name == "--main-thread-timeout") {
            if (!ParseWholeNumber(Value, 0, MaxMainThreadTimeout, AOptions.MainThreadTimeout)) {
                AError = "--main-thread-timeout needs milliseconds from 0 to " +
                         std::to_string(MaxMainThreadTimeout) + ", not '" + Value + "'";
                return false;
            }
        } else if (Value.empty()) {
            AError = Name + " must not be empty";
            return false;
        } else if (Name == "--token") {
            AOptions.Token = Value;
        } else if (Name == "--bind") {
            AOptions.BindAddress = Value;
        } else if (Name == "--open") {
            std::vector<TAreaAccess> Areas;
            if (!ParseOpenAreas(Value, Areas, AError)) {
                AError = "--open: " + AError;
                return false;
            }
            AOptions.Open = Value;
        } else {
            AOptions.FileRoot = Value;
        }
    }
    AOptions.Command.assign(AArguments.begin() + static_cast<std::ptrdiff_t>(I), AArguments.end());
    if (AOptions.Command.empty()) {
        AError = "no program to start";
        return false;
    }
    return true;
}

std::string RandomToken() {
    unsigned char Bytes[16];
    std::FILE* Source = std::fopen("/dev/urandom", "rb");
    const bool Read = Source && std::fread(Bytes, 1, sizeof Bytes, Source) == sizeof Bytes;
    if (Source)
        std::fclose(Source);
    if (!Read)
        throw std::runtime_error("cannot read /dev/urandom for a token");
    static constexpr char Hex[] = "0123456789abcdef";
    std::string Token;
    for (const unsigned char Byte : Bytes) {
        Token += Hex[Byte >> 4];
        Token += Hex[Byte & 0xF];
    }
    return Token;
}

std::string WithoutPreloadEntry(const std::string& AList, const std::string& APath) {
    std::string Result;
    std::size_t Start = 0;
    while (Start <= AList.size()) {
        std::size_t End = AList.find_first_of(": ", Start);
        if (End == std::string::npos)
            End = AList.size();
        const std::string Entry = AList.substr(Start, End - Start);
        if (!Entry.empty() && Entry != APath) {
            if (!Result.empty())
                Result += ':';
            Result += Entry;
        }
        Start = End + 1;
    }
    return Result;
}

} // namespace DorvikProbe
