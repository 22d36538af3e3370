// The Actions API: the input sources' actions are read tick by tick into
// gestures a person makes (click, double click when two clicks follow
// within the double-click time, drag, hover, typed text, key chords), which
// the agent then performs.

#include "CommandTable.h"
#include "Errors.h"
#include "WebDriverKeys.h"

#include <algorithm>
#include <cmath>

namespace WebDriver {

namespace {

using TJson = nlohmann::json;

constexpr long long DoubleClickMs = 500;

struct TPoint {
    int X = 0, Y = 0; // on the screen
    bool operator==(const TPoint&) const = default;
};

enum TGestureKind { gkClick, gkDrag, gkHover, gkText, gkKey };

struct TGesture {
    TGestureKind Kind = gkClick;
    TPoint At, To;
    std::string Button = "left";
    bool Double = false;
    std::vector<std::string> Modifiers;
    std::string Value;  // text, key name or chord
    long long Time = 0; // ms since the start, for double clicks
};

const char* ButtonName(const TJson& AAction) {
    const int Button = AAction.value("button", 0);
    if (Button < 0 || Button > 4)
        throw EWebDriverError(InvalidArgument, "button must be from 0 to 4");
    return Button == 1 ? "middle" : Button == 2 ? "right" : "left";
}

int Coordinate(const TJson& AAction, const char* AKey) {
    const TJson Value = AAction.value(AKey, TJson(0));
    if (!Value.is_number())
        throw EWebDriverError(InvalidArgument, std::string(AKey) + " must be a number");
    return int(std::lround(Value.get<double>()));
}

long long Duration(const TJson& AAction) {
    const TJson Value = AAction.value("duration", TJson(0));
    if (!Value.is_number() || Value.get<double>() < 0)
        throw EWebDriverError(InvalidArgument, "duration must be a number of milliseconds");
    return static_cast<long long>(Value.get<double>());
}

class TActionReader {
public:
    explicit TActionReader(TSession& ASession) : FSession(ASession) {}

    std::vector<TGesture> Read(const TJson& ASources) {
        if (!ASources.is_array())
            throw EWebDriverError(InvalidArgument, "actions must be an array");
        std::size_t Ticks = 0;
        for (const TJson& Source : ASources) {
            if (!Source.is_object() || !Source.value("actions", TJson()).is_array())
                throw EWebDriverError(InvalidArgument, "every input source needs its actions");
            const std::string Type = Source.value("type", "");
            if (Type != "pointer" && Type != "key" && Type != "none" && Type != "wheel")
                throw EWebDriverError(InvalidArgument, "Unknown input source type " + Type);
            Ticks = std::max(Ticks, Source["actions"].size());
        }
        for (std::size_t Tick = 0; Tick < Ticks; ++Tick) {
            long long Longest = 0;
            for (const TJson& Source : ASources)
                if (Tick < Source["actions"].size())
                    Longest = std::max(Longest, Action(Source.value("type", ""), Source["actions"][Tick]));
            FTime += Longest;
        }
        if (FMovedOnly)
            FGestures.push_back({gkHover, FAt, {}, "left", false, {}, {}, FTime});
        return FGestures;
    }

private:
    long long Action(const std::string& ASourceType, const TJson& A) {
        if (!A.is_object())
            throw EWebDriverError(InvalidArgument, "An action must be an object");
        const std::string Type = A.value("type", "");
        if (Type == "pause")
            return Duration(A);
        if (ASourceType == "key")
            return Key(Type, A);
        if (ASourceType != "pointer")
            throw EWebDriverError(InvalidArgument, "Action " + Type + " does not fit its source");
        if (Type == "pointerMove") {
            Move(A);
            return Duration(A);
        }
        if (Type == "pointerDown") {
            FDown = FAt;
            FPressed = true;
            FDragged = false;
            FButton = ButtonName(A);
            FMovedOnly = false;
            return 0;
        }
        if (Type == "pointerUp") {
            if (!FPressed)
                return 0;
            FPressed = false;
            if (FDragged) {
                FGestures.push_back({gkDrag, FDown, FAt, FButton, false, FHeld, {}, FTime});
            } else if (!FGestures.empty() && FGestures.back().Kind == gkClick && !FGestures.back().Double &&
                       FGestures.back().At == FDown && FGestures.back().Button == FButton &&
                       FTime - FGestures.back().Time <= DoubleClickMs) {
                FGestures.back().Double = true;
            } else {
                FGestures.push_back({gkClick, FDown, {}, FButton, false, FHeld, {}, FTime});
            }
            return 0;
        }
        if (Type == "pointerCancel")
            return FPressed = false, 0;
        throw EWebDriverError(InvalidArgument, "Unknown pointer action " + Type);
    }

    void Move(const TJson& A) {
        const TJson Origin = A.value("origin", TJson("viewport"));
        TPoint Base;
        if (Origin == "pointer") {
            Base = FAt;
        } else if (Origin == "viewport") {
            const TRect Window = WindowBounds();
            Base = {Window.X, Window.Y};
        } else if (Origin.is_object()) {
            const TRect Bounds = FSession.Element(ElementRefOf(Origin))->Bounds;
            Base = {Bounds.X + Bounds.Width / 2, Bounds.Y + Bounds.Height / 2};
        } else {
            throw EWebDriverError(InvalidArgument, "origin must be viewport, pointer or an element");
        }
        const TPoint To{Base.X + Coordinate(A, "x"), Base.Y + Coordinate(A, "y")};
        if (FPressed && !(To == FDown))
            FDragged = true;
        if (!FPressed)
            FMovedOnly = true;
        FAt = To;
    }

    long long Key(const std::string& AType, const TJson& A) {
        if (AType != "keyDown" && AType != "keyUp")
            throw EWebDriverError(InvalidArgument, "Unknown key action " + AType);
        const std::u32string Value = CodePoints(A.value("value", ""));
        if (Value.size() != 1)
            throw EWebDriverError(InvalidArgument, "A key action's value is one character");
        const std::string Modifier = ModifierName(Value[0]);
        if (!Modifier.empty()) {
            const auto At = std::find(FHeld.begin(), FHeld.end(), Modifier);
            if (AType == "keyDown" && At == FHeld.end())
                FHeld.push_back(Modifier);
            else if (AType == "keyUp" && At != FHeld.end())
                FHeld.erase(At);
            return 0;
        }
        if (AType == "keyUp")
            return 0;
        const std::string Name = IsWebDriverKey(Value[0]) ? QtKeyName(Value[0]) : Utf8(Value[0]);
        if (Name.empty())
            throw EWebDriverError(InvalidArgument, "A key without a counterpart in Qt");
        const bool OnlyShift = FHeld.size() == 1 && FHeld[0] == "Shift";
        if (!FHeld.empty() && !(OnlyShift && !IsWebDriverKey(Value[0])))
            FGestures.push_back({gkKey, {}, {}, {}, false, {}, Chord(FHeld, Name), FTime});
        else if (IsWebDriverKey(Value[0]) && Name.size() > 1)
            FGestures.push_back({gkKey, {}, {}, {}, false, {}, Name, FTime});
        else if (!FGestures.empty() && FGestures.back().Kind == gkText)
            FGestures.back().Value += OnlyShift ? Chord({}, Name) : Name;
        else
            FGestures.push_back({gkText, {}, {}, {}, false, {}, OnlyShift ? Chord({}, Name) : Name, FTime});
        return 0;
    }

    TRect WindowBounds() {
        if (!FWindow)
            FWindow = FSession.WindowBounds();
        return *FWindow;
    }

    TSession& FSession;
    std::optional<TRect> FWindow;
    std::vector<TGesture> FGestures;
    std::vector<std::string> FHeld;
    TPoint FAt, FDown;
    bool FPressed = false, FDragged = false, FMovedOnly = false;
    std::string FButton = "left";
    long long FTime = 0;
};

std::string Joined(const std::vector<std::string>& AParts) {
    std::string Result;
    for (const std::string& P : AParts) {
        std::string Lower = P;
        for (char& C : Lower)
            C = char(std::tolower(static_cast<unsigned char>(C)));
        if (!Result.empty())
            Result += ',';
        Result += Lower;
    }
    return Result;
}

std::string PointText(const TPoint& APoint) {
    return std::to_string(APoint.X) + "," + std::to_string(APoint.Y);
}

// The deepest visible element whose bounds hold the point.
const TXmlNode* ElementAt(const TXmlNode& ATree, const TPoint& APoint) {
    const TXmlNode* Found = nullptr;
    ForEachNode(ATree, [&](const TXmlNode& N) {
        const TRect& B = N.Bounds;
        if (N.Parent && N.Flag("visible") && APoint.X >= B.X && APoint.Y >= B.Y && APoint.X < B.X + B.Width &&
            APoint.Y < B.Y + B.Height)
            Found = &N;
    });
    return Found;
}

// Keys go to the current window's focus widget (the protocol's active
// element), whether or not the window is in front.
std::string FocusOf(TSession& S) {
    const std::unique_ptr<TXmlNode> Tree = S.WindowTree();
    std::string Ref;
    ForEachNode(*Tree, [&Ref](const TXmlNode& N) {
        if (Ref.empty() && N.Parent && N.Flag("focused"))
            Ref = N.Ref;
    });
    if (Ref.empty())
        throw EWebDriverError(NotInteractable, "No element of the window has the focus to take the keys");
    return Ref;
}

void Perform(TSession& S, const TGesture& G) {
    switch (G.Kind) {
    case gkClick: {
        const std::unique_ptr<TXmlNode> Tree = S.WindowTree();
        const TXmlNode* Under = ElementAt(*Tree, G.At);
        if (!Under)
            throw EWebDriverError("move target out of bounds",
                                  "No element of the window at " + PointText(G.At));
        TQuery Query = {{"ref", Under->Ref},
                        {"x", std::to_string(G.At.X - Under->Bounds.X)},
                        {"y", std::to_string(G.At.Y - Under->Bounds.Y)},
                        {"button", G.Button},
                        {"async", "true"}};
        if (G.Double)
            Query.emplace_back("double", "true");
        if (!G.Modifiers.empty())
            Query.emplace_back("modifiers", Joined(G.Modifiers));
        S.Link.Call("POST", "/click", Query);
        break;
    }
    case gkDrag: {
        TQuery Query = {
            {"op", "drag"}, {"from", PointText(G.At)}, {"to", PointText(G.To)}, {"button", G.Button}};
        if (!G.Modifiers.empty())
            Query.emplace_back("modifiers", Joined(G.Modifiers));
        S.Link.Call("POST", "/mouse", Query);
        break;
    }
    case gkHover:
        S.Link.Call("POST", "/mouse", {{"x", std::to_string(G.At.X)}, {"y", std::to_string(G.At.Y)}});
        break;
    case gkKey:
        S.Link.Call("POST", "/key", {{"ref", FocusOf(S)}, {"keys", G.Value}});
        break;
    case gkText:
        S.Link.Call("POST", "/key", {{"ref", FocusOf(S)}, {"text", G.Value}});
        break;
    }
}

TJson PerformActions(TCall& C) {
    const TJson Sources = C.Member("actions", TJson::value_t::array);
    for (const TGesture& G : TActionReader(*C.Session).Read(Sources))
        Perform(*C.Session, G);
    return nullptr;
}

// Nothing stays pressed between two Perform Actions: each ends its gestures.
TJson ReleaseActions(TCall&) {
    return nullptr;
}

} // namespace

void AddActionCommands(TCommandTable& T) {
    T.Add("POST", "/session/{sessionId}/actions", PerformActions);
    T.Add("DELETE", "/session/{sessionId}/actions", ReleaseActions);
}

} // namespace WebDriver
