/*
 * Evaluates XPath expressions over a tree of TXmlNode to pick out elements. Tokenize cuts the text
 * into names, literals, numbers and symbols, and TParser turns those tokens into a tree of TExpr
 * nodes by recursive descent, with one method per precedence level. Each node's Eval takes a
 * TContext that holds the current item, its position, the set's size and the tree's root. It
 * returns a TValue: a node set, string, number or boolean, which StringOf, NumberOf and BoolOf
 * convert as the operators need. SelectElements parses the expression, evaluates it from the given
 * node and keeps only element results.
 */
#include "XPath.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace WebDriver {

namespace {

// ---- tokens ----------------------------------------------------------------

enum TTokenKind { tkEnd, tkName, tkLiteral, tkNumber, tkSymbol };

// At is the token's offset in the expression, which is quoted in error messages; the end token's
// offset is the text's length.
struct TToken {
    TTokenKind Kind = tkEnd;
    std::string Text;
    std::size_t At = 0;
};

bool IsNameStart(char C) {
    return std::isalpha(static_cast<unsigned char>(C)) || C == '_';
}

bool IsNameChar(char C) {
    return std::isalnum(static_cast<unsigned char>(C)) || C == '_' || C == '-' || C == '.';
}

std::vector<TToken> Tokenize(const std::string& AText) {
    // Two-character symbols come first, so the first match is the longest: "//" before "/", "<="
    // before "<", ".." before ".".
    static const char* const Symbols[] = {"//", "..", "::", "!=", "<=", ">=", "/", "(", ")", "[", "]",
                                          "@",  ",",  "|",  ".",  "=",  "<",  ">", "+", "-", "*"};
    std::vector<TToken> Tokens;
    std::size_t I = 0;
    while (I < AText.size()) {
        const char C = AText[I];
        if (std::isspace(static_cast<unsigned char>(C))) {
            ++I;
            continue;
        }
        TToken Token;
        Token.At = I;
        if (C == '"' || C == '\'') {
            // A literal runs to the next quote of the same kind, with no escapes, so it cannot
            // contain its own quote character.
            const std::size_t End = AText.find(C, I + 1);
            if (End == std::string::npos)
                throw EXPathError("XPath: unterminated string at " + std::to_string(I));
            Token.Kind = tkLiteral;
            Token.Text = AText.substr(I + 1, End - I - 1);
            I = End + 1;
        } else if (std::isdigit(static_cast<unsigned char>(C)) ||
                   (C == '.' && I + 1 < AText.size() &&
                    std::isdigit(static_cast<unsigned char>(AText[I + 1])))) {
            std::size_t End = I;
            // Any run of digits and dots is taken, so "1.2.3" is one token, which NumberOf later
            // turns into NaN.
            while (End < AText.size() &&
                   (std::isdigit(static_cast<unsigned char>(AText[End])) || AText[End] == '.'))
                ++End;
            Token.Kind = tkNumber;
            Token.Text = AText.substr(I, End - I);
            I = End;
        } else if (IsNameStart(C)) {
            std::size_t End = I;
            // Names may contain '-' and '.', so "starts-with" and "following-sibling" are single
            // names, and "a-b" is one name rather than a subtraction.
            while (End < AText.size() && IsNameChar(AText[End]))
                ++End;
            Token.Kind = tkName;
            Token.Text = AText.substr(I, End - I);
            I = End;
        } else {
            for (const char* Symbol : Symbols)
                if (AText.compare(I, std::strlen(Symbol), Symbol) == 0) {
                    Token.Kind = tkSymbol;
                    Token.Text = Symbol;
                    break;
                }
            if (Token.Kind != tkSymbol)
                throw EXPathError(std::string("XPath: unexpected '") + C + "' at " + std::to_string(I));
            I += Token.Text.size();
        }
        Tokens.push_back(Token);
    }
    // The end token closes every list, and the parser's Peek and Take clamp to it, so reads never
    // run past the tokens.
    Tokens.push_back(TToken{tkEnd, "", AText.size()});
    return Tokens;
}

// ---- values ----------------------------------------------------------------

// A member of a node set: an element, or one of its attributes (Value set).
struct TItem {
    // The element, or for an attribute item, the element that owns it.
    const TXmlNode* Node = nullptr;
    // Null for an element. For an attribute it points at the value stored in the node's
    // Attributes, and that address is the attribute's identity.
    const std::string* Value = nullptr;
    std::string StringValue() const { return Value ? *Value : Node->Text(); }
    bool operator<(const TItem& AOther) const {
        // Ordering by the two pointers lets items go into the std::set that removes duplicates in
        // a path step.
        return std::tie(Node, Value) < std::tie(AOther.Node, AOther.Value);
    }
    bool operator==(const TItem& AOther) const { return Node == AOther.Node && Value == AOther.Value; }
};

// Only the member that matches Kind carries meaning; a default TValue is an empty node set.
struct TValue {
    enum { vkNodes, vkString, vkNumber, vkBool } Kind = vkNodes;
    std::vector<TItem> Nodes;
    std::string String;
    double Number = 0;
    bool Bool = false;
};

TValue FromString(std::string AText) {
    TValue V;
    V.Kind = TValue::vkString;
    V.String = std::move(AText);
    return V;
}

TValue FromNumber(double ANumber) {
    TValue V;
    V.Kind = TValue::vkNumber;
    V.Number = ANumber;
    return V;
}

TValue FromBool(bool AValue) {
    TValue V;
    V.Kind = TValue::vkBool;
    V.Bool = AValue;
    return V;
}

// std::stod skips leading whitespace, and after the number only spaces, tabs and newlines may
// follow. " 12 " gives 12, but "12px" gives NaN, and text that stod cannot parse at all throws and
// also gives NaN.
double NumberOf(const std::string& AText) {
    try {
        std::size_t Used = 0;
        const double N = std::stod(AText, &Used);
        return AText.find_first_not_of(" \t\n", Used) == std::string::npos ? N : std::nan("");
    } catch (const std::exception&) {
        return std::nan("");
    }
}

std::string StringOf(const TValue& A) {
    switch (A.Kind) {
    case TValue::vkNodes:
        // A node set's string is its first member's string value, taken in the order the set
        // holds.
        return A.Nodes.empty() ? std::string() : A.Nodes.front().StringValue();
    case TValue::vkString:
        return A.String;
    case TValue::vkBool:
        return A.Bool ? "true" : "false";
    case TValue::vkNumber:
        // Whole numbers below 1e15 print without a fraction: 3.0 gives "3". Others go through
        // std::to_string, so 2.5 gives "2.500000".
        if (A.Number == std::floor(A.Number) && std::abs(A.Number) < 1e15)
            return std::to_string(static_cast<long long>(A.Number));
        return std::to_string(A.Number);
    }
    return {};
}

double NumberOf(const TValue& A) {
    switch (A.Kind) {
    case TValue::vkNumber:
        return A.Number;
    case TValue::vkBool:
        return A.Bool ? 1 : 0;
    default:
        // Strings and node sets become numbers by way of their string values.
        return NumberOf(StringOf(A));
    }
}

bool BoolOf(const TValue& A) {
    switch (A.Kind) {
    case TValue::vkNodes:
        return !A.Nodes.empty();
    case TValue::vkString:
        return !A.String.empty();
    case TValue::vkNumber:
        // NaN counts as false, as zero does.
        return A.Number != 0 && !std::isnan(A.Number);
    case TValue::vkBool:
        return A.Bool;
    }
    return false;
}

bool CompareAtoms(const TValue& A, const TValue& B, const std::string& AOp) {
    // For = and != a boolean on either side makes both sides booleans; failing that, a number
    // makes both numbers; otherwise both are compared as strings. For example, 1 = '1.0' is true,
    // because both become the number 1.
    if (AOp == "=" || AOp == "!=") {
        bool Equal;
        if (A.Kind == TValue::vkBool || B.Kind == TValue::vkBool)
            Equal = BoolOf(A) == BoolOf(B);
        else if (A.Kind == TValue::vkNumber || B.Kind == TValue::vkNumber)
            Equal = NumberOf(A) == NumberOf(B);
        else
            Equal = StringOf(A) == StringOf(B);
        return AOp == "=" ? Equal : !Equal;
    }
    // The ordering operators always compare numbers, so a NaN on either side makes each of them
    // false.
    const double X = NumberOf(A), Y = NumberOf(B);
    if (AOp == "<")
        return X < Y;
    if (AOp == "<=")
        return X <= Y;
    if (AOp == ">")
        return X > Y;
    return X >= Y;
}

// A node set compares true when one of its members does.
bool Compare(const TValue& A, const TValue& B, const std::string& AOp) {
    // A node set met with a string or number compares each member's string value in turn. An empty
    // set therefore gives false for = and for !=. When both sides are node sets, the recursion
    // tries every pair. Against a boolean, the set is converted as a whole by BoolOf.
    if (A.Kind == TValue::vkNodes && B.Kind != TValue::vkBool) {
        for (const TItem& Item : A.Nodes)
            if (Compare(FromString(Item.StringValue()), B, AOp))
                return true;
        return false;
    }
    if (B.Kind == TValue::vkNodes && A.Kind != TValue::vkBool) {
        for (const TItem& Item : B.Nodes)
            if (Compare(A, FromString(Item.StringValue()), AOp))
                return true;
        return false;
    }
    return CompareAtoms(A, B, AOp);
}

// ---- syntax tree -------------------------------------------------------------

struct TContext {
    // Position counts from 1 within the set being filtered, and Size is that set's length; both
    // serve position() and last().
    TItem Item;
    std::size_t Position = 1;
    std::size_t Size = 1;
    // The tree's root, which absolute paths start from and which document order is counted over.
    const TXmlNode* Document = nullptr;
};

struct TExpr {
    virtual ~TExpr() = default;
    virtual TValue Eval(const TContext& AContext) const = 0;
};
using TExprPtr = std::unique_ptr<TExpr>;

struct TLiteral : TExpr {
    TValue Value;
    TValue Eval(const TContext&) const override { return Value; }
};

struct TBinary : TExpr {
    std::string Op;
    TExprPtr Left, Right;
    TValue Eval(const TContext& C) const override {
        // or and and evaluate their right side only when the left does not settle the result.
        if (Op == "or")
            return FromBool(BoolOf(Left->Eval(C)) || BoolOf(Right->Eval(C)));
        if (Op == "and")
            return FromBool(BoolOf(Left->Eval(C)) && BoolOf(Right->Eval(C)));
        const TValue A = Left->Eval(C), B = Right->Eval(C);
        if (Op == "+")
            return FromNumber(NumberOf(A) + NumberOf(B));
        if (Op == "-")
            return FromNumber(NumberOf(A) - NumberOf(B));
        if (Op == "|") {
            if (A.Kind != TValue::vkNodes || B.Kind != TValue::vkNodes)
                throw EXPathError("XPath: | joins node sets only");
            // The union puts B's items after A's, as they come.
            TValue U = A;
            U.Nodes.insert(U.Nodes.end(), B.Nodes.begin(), B.Nodes.end());
            return U;
        }
        // The operators left over are the comparisons.
        return FromBool(Compare(A, B, Op));
    }
};

// The items every predicate keeps in turn: a number keeps the item at that
// position, anything else the items for which it is true.
std::vector<TItem> Filtered(std::vector<TItem> AItems, const std::vector<TExprPtr>& APredicates,
                            const TXmlNode* ADocument) {
    // Each predicate sees only the items the previous one kept, and positions are counted afresh.
    // For example, with items x y z, [position()>1][1] keeps y.
    for (const TExprPtr& Predicate : APredicates) {
        std::vector<TItem> Kept;
        for (std::size_t I = 0; I < AItems.size(); ++I) {
            const TValue V = Predicate->Eval(TContext{AItems[I], I + 1, AItems.size(), ADocument});
            // A number keeps only the item whose position equals it, so [2] keeps the second item
            // and [1.5] keeps none. Any other value is taken as a boolean.
            if (V.Kind == TValue::vkNumber ? V.Number == double(I + 1) : BoolOf(V))
                Kept.push_back(AItems[I]);
        }
        AItems = std::move(Kept);
    }
    return AItems;
}

enum TAxis {
    axChild,
    axDescendant,
    axDescendantOrSelf,
    axSelf,
    axParent,
    axAncestor,
    axAncestorOrSelf,
    axFollowingSibling,
    axPrecedingSibling,
    axAttribute
};

struct TStep {
    TAxis Axis = axChild;
    std::string Test; // a name, "*", "node()" or "text()"
    std::vector<TExprPtr> Predicates;
};

// Depth first with each parent before its children, so the items come out in document order.
void Descendants(const TXmlNode* ANode, std::vector<TItem>& AOut) {
    for (const auto& Child : ANode->Children) {
        AOut.push_back({Child.get(), nullptr});
        Descendants(Child.get(), AOut);
    }
}

// What an axis reaches from an element, nearest first on the reverse axes.
std::vector<TItem> AxisItems(TAxis AAxis, const TXmlNode* ANode) {
    std::vector<TItem> Items;
    switch (AAxis) {
    case axChild:
        // An element's children come in the order of its Children list.
        for (const auto& Child : ANode->Children)
            Items.push_back({Child.get(), nullptr});
        break;
    case axDescendantOrSelf:
        Items.push_back({ANode, nullptr});
        [[fallthrough]];
    case axDescendant:
        Descendants(ANode, Items);
        break;
    case axSelf:
        Items.push_back({ANode, nullptr});
        break;
    case axParent:
        if (ANode->Parent)
            Items.push_back({ANode->Parent, nullptr});
        break;
    case axAncestorOrSelf:
        Items.push_back({ANode, nullptr});
        [[fallthrough]];
    case axAncestor:
        for (const TXmlNode* Up = ANode->Parent; Up; Up = Up->Parent)
            Items.push_back({Up, nullptr});
        break;
    case axFollowingSibling:
    case axPrecedingSibling:
        if (ANode->Parent) {
            const auto& Siblings = ANode->Parent->Children;
            const auto Here = std::find_if(Siblings.begin(), Siblings.end(),
                                           [ANode](const auto& S) { return S.get() == ANode; });
            // Here is the node's own place among its parent's children, found by comparing
            // addresses.
            if (AAxis == axFollowingSibling)
                for (auto I = Here + 1; I < Siblings.end(); ++I)
                    Items.push_back({I->get(), nullptr});
            else
                for (auto I = Here; I != Siblings.begin();)
                    Items.push_back({(--I)->get(), nullptr});
        }
        break;
    case axAttribute:
        for (const auto& Attribute : ANode->Attributes)
            Items.push_back({ANode, &Attribute.second});
        break;
    }
    return Items;
}

bool Matches(const TStep& AStep, const TItem& AItem) {
    if (AStep.Test == "node()" || AStep.Test == "*")
        return true;
    // An attribute's name is found by looking for the attribute whose stored value has the item's
    // address.
    if (AItem.Value) {
        for (const auto& [Name, Value] : AItem.Node->Attributes)
            if (&Value == AItem.Value)
                return Name == AStep.Test;
        return false;
    }
    // An element matches when its tag equals the test exactly. For example, "text()" here never
    // matches an element.
    return AItem.Node->Tag == AStep.Test;
}

// Document order of the elements below a root, for sorting a result.
std::map<const TXmlNode*, std::size_t> DocumentOrder(const TXmlNode* ADocument) {
    std::map<const TXmlNode*, std::size_t> Order;
    // Each node's number is the count of nodes seen before it, in the order ForEachNode visits
    // them.
    ForEachNode(*ADocument, [&Order](const TXmlNode& N) { Order.emplace(&N, Order.size()); });
    return Order;
}

struct TPath : TExpr {
    TExprPtr Start; // a filter expression it starts from, if any
    bool Absolute = false;
    std::vector<TStep> Steps;

    TValue Eval(const TContext& C) const override {
        // The path starts from its filter's result, from the context item, or from the root item
        // of an absolute path.
        std::vector<TItem> Current;
        if (Start) {
            TValue First = Start->Eval(C);
            if (Steps.empty())
                return First;
            if (First.Kind != TValue::vkNodes)
                throw EXPathError("XPath: a path goes on from a node set only");
            Current = First.Nodes;
        } else if (!Absolute) {
            Current.push_back(C.Item);
        }
        // An absolute path starts above the document element, whose only
        // child it is (an empty item stands for that root).
        if (Absolute)
            Current.push_back(TItem{});
        for (const TStep& Step : Steps) {
            std::set<TItem> Seen;
            std::vector<TItem> Next;
            for (const TItem& From : Current) {
                // The attribute items are dropped at this step and yield nothing.
                if (From.Value)
                    continue; // attributes have no axes of their own here
                std::vector<TItem> Items;
                // From the root item, the child axis reaches the tree's root node, and the
                // descendant axes reach that node and everything below it; every other axis
                // reaches nothing. The step's test is applied here, and its predicates below.
                if (!From.Node) {
                    if (Step.Axis == axChild || Step.Axis == axDescendant || Step.Axis == axDescendantOrSelf)
                        Items.push_back({C.Document, nullptr});
                    if (Step.Axis == axDescendant || Step.Axis == axDescendantOrSelf)
                        Descendants(C.Document, Items);
                    std::erase_if(Items, [&Step](const TItem& I) { return !Matches(Step, I); });
                } else if (Step.Test == "text()") {
                    if (Step.Axis == axChild)
                        for (const auto& Attribute : From.Node->Attributes)
                            if (Attribute.first == "text" && !Attribute.second.empty())
                                Items.push_back({From.Node, &Attribute.second});
                } else {
                    for (const TItem& I : AxisItems(Step.Axis, From.Node))
                        if (Matches(Step, I))
                            Items.push_back(I);
                }
                // Predicates run on each source item's own results, so positions count per source.
                // For example, //li[1] keeps the first li of each parent.
                Items = Filtered(std::move(Items), Step.Predicates, C.Document);
                for (const TItem& I : Items)
                    if (Seen.insert(I).second)
                        Next.push_back(I);
            }
            Current = std::move(Next);
        }
        // The root item has no node, so "/" on its own gives an empty set.
        std::erase_if(Current, [](const TItem& I) { return !I.Node; });
        const auto Order = DocumentOrder(C.Document);
        // Attribute items share their element's number, and the stable sort keeps their relative
        // order.
        std::stable_sort(Current.begin(), Current.end(), [&Order](const TItem& A, const TItem& B) {
            return Order.at(A.Node) < Order.at(B.Node);
        });
        TValue Result;
        Result.Nodes = std::move(Current);
        return Result;
    }
};

// Predicates on a primary, such as (//a)[2], count positions over the whole set in the order it
// holds.
struct TFilter : TExpr {
    TExprPtr Primary;
    std::vector<TExprPtr> Predicates;
    TValue Eval(const TContext& C) const override {
        TValue V = Primary->Eval(C);
        if (Predicates.empty())
            return V;
        if (V.Kind != TValue::vkNodes)
            throw EXPathError("XPath: a predicate filters a node set only");
        V.Nodes = Filtered(std::move(V.Nodes), Predicates, C.Document);
        return V;
    }
};

struct TCall : TExpr {
    std::string Name;
    std::vector<TExprPtr> Arguments;

    std::string Arg(const TContext& C, std::size_t I) const {
        // A missing argument falls back to the context item's string value, so string() and
        // string-length() read the current item.
        return I < Arguments.size() ? StringOf(Arguments[I]->Eval(C)) : C.Item.StringValue();
    }

    TValue Eval(const TContext& C) const override {
        if (Name == "last")
            return FromNumber(double(C.Size));
        if (Name == "position")
            return FromNumber(double(C.Position));
        if (Name == "true" || Name == "false")
            return FromBool(Name == "true");
        if (Name == "not")
            return FromBool(!BoolOf(Arguments[0]->Eval(C)));
        if (Name == "count") {
            const TValue V = Arguments[0]->Eval(C);
            if (V.Kind != TValue::vkNodes)
                throw EXPathError("XPath: count() takes a node set");
            return FromNumber(double(V.Nodes.size()));
        }
        if (Name == "contains")
            return FromBool(Arg(C, 0).find(Arg(C, 1)) != std::string::npos);
        if (Name == "starts-with")
            return FromBool(Arg(C, 0).rfind(Arg(C, 1), 0) == 0);
        if (Name == "ends-with") {
            const std::string S = Arg(C, 0), End = Arg(C, 1);
            return FromBool(S.size() >= End.size() && S.compare(S.size() - End.size(), End.size(), End) == 0);
        }
        if (Name == "string")
            return FromString(Arg(C, 0));
        if (Name == "string-length")
            return FromNumber(double(Arg(C, 0).size()));
        if (Name == "concat") {
            std::string S;
            for (std::size_t I = 0; I < Arguments.size(); ++I)
                S += Arg(C, I);
            return FromString(S);
        }
        if (Name == "normalize-space") {
            std::string S, Word;
            // The added space flushes the last word. For example, "  a \n b " becomes "a b".
            for (const char Ch : Arg(C, 0) + ' ') {
                if (!std::isspace(static_cast<unsigned char>(Ch))) {
                    Word += Ch;
                } else if (!Word.empty()) {
                    if (!S.empty())
                        S += ' ';
                    S += Word;
                    Word.clear();
                }
            }
            return FromString(S);
        }
        // name() and local-name()
        const TItem Of = Arguments.empty() ? C.Item : [&] {
            const TValue V = Arguments[0]->Eval(C);
            return V.Kind == TValue::vkNodes && !V.Nodes.empty() ? V.Nodes.front() : TItem{};
        }();
        // name() and local-name() both give the tag. An attribute item or an empty set gives an
        // empty string.
        return FromString(Of.Node && !Of.Value ? Of.Node->Tag : std::string());
    }
};

// ---- parser ------------------------------------------------------------------

const std::map<std::string, std::pair<std::size_t, std::size_t>>& Functions() {
    // Each name maps to the fewest and most arguments it takes. The table also decides whether a
    // name followed by "(" is a function call; "node" and "text" are not in it, so they stay node
    // tests.
    static const std::map<std::string, std::pair<std::size_t, std::size_t>> Table = {
        {"last", {0, 0}},          {"position", {0, 0}},  {"count", {1, 1}},      {"contains", {2, 2}},
        {"starts-with", {2, 2}},   {"ends-with", {2, 2}}, {"not", {1, 1}},        {"true", {0, 0}},
        {"false", {0, 0}},         {"string", {0, 1}},    {"concat", {2, 99}},    {"normalize-space", {0, 1}},
        {"string-length", {0, 1}}, {"name", {0, 1}},      {"local-name", {0, 1}},
    };
    return Table;
}

const std::map<std::string, TAxis>& Axes() {
    // The axis names that may come before "::" in a step.
    static const std::map<std::string, TAxis> Table = {
        {"child", axChild},
        {"descendant", axDescendant},
        {"descendant-or-self", axDescendantOrSelf},
        {"self", axSelf},
        {"parent", axParent},
        {"ancestor", axAncestor},
        {"ancestor-or-self", axAncestorOrSelf},
        {"following-sibling", axFollowingSibling},
        {"preceding-sibling", axPrecedingSibling},
        {"attribute", axAttribute},
    };
    return Table;
}

// Precedence from lowest to highest: or, and, equality, relational, additive, union, then path.
// Each level loops, so operators of equal rank group to the left: 1 - 2 - 3 is (1 - 2) - 3.
class TParser {
public:
    explicit TParser(const std::string& AText) : FTokens(Tokenize(AText)) {}

    TExprPtr Parse() {
        TExprPtr E = Or();
        if (Peek().Kind != tkEnd)
            Fail("unexpected '" + Peek().Text + "'");
        return E;
    }

private:
    const TToken& Peek(std::size_t AAhead = 0) const {
        // Reads past the end return the final end token.
        return FTokens[std::min(FAt + AAhead, FTokens.size() - 1)];
    }
    bool IsSymbol(const char* AText, std::size_t AAhead = 0) const {
        return Peek(AAhead).Kind == tkSymbol && Peek(AAhead).Text == AText;
    }
    bool IsOperatorName(const char* AText) const { return Peek().Kind == tkName && Peek().Text == AText; }
    // Once the end token is reached, Take keeps returning it without moving on.
    TToken Take() { return FTokens[FAt < FTokens.size() - 1 ? FAt++ : FAt]; }
    [[noreturn]] void Fail(const std::string& AWhy) const {
        throw EXPathError("XPath: " + AWhy + " at " + std::to_string(Peek().At));
    }
    void Expect(const char* ASymbol) {
        if (!IsSymbol(ASymbol))
            Fail(std::string("expected '") + ASymbol + "'");
        Take();
    }

    TExprPtr Binary(std::string AOp, TExprPtr ALeft, TExprPtr ARight) {
        auto B = std::make_unique<TBinary>();
        B->Op = std::move(AOp);
        B->Left = std::move(ALeft);
        B->Right = std::move(ARight);
        return B;
    }

    TExprPtr Or() {
        TExprPtr E = And();
        // "or" and "and" are plain name tokens, and they count as operators only where an operand
        // has just ended.
        while (IsOperatorName("or")) {
            Take();
            E = Binary("or", std::move(E), And());
        }
        return E;
    }
    TExprPtr And() {
        TExprPtr E = Equality();
        while (IsOperatorName("and")) {
            Take();
            E = Binary("and", std::move(E), Equality());
        }
        return E;
    }
    TExprPtr Equality() {
        TExprPtr E = Relational();
        while (IsSymbol("=") || IsSymbol("!=")) {
            const std::string Op = Take().Text;
            E = Binary(Op, std::move(E), Relational());
        }
        return E;
    }
    TExprPtr Relational() {
        TExprPtr E = Additive();
        while (IsSymbol("<") || IsSymbol("<=") || IsSymbol(">") || IsSymbol(">=")) {
            const std::string Op = Take().Text;
            E = Binary(Op, std::move(E), Additive());
        }
        return E;
    }
    TExprPtr Additive() {
        TExprPtr E = Union();
        while (IsSymbol("+") || IsSymbol("-")) {
            const std::string Op = Take().Text;
            E = Binary(Op, std::move(E), Union());
        }
        return E;
    }
    TExprPtr Union() {
        TExprPtr E = PathExpr();
        while (IsSymbol("|")) {
            Take();
            E = Binary("|", std::move(E), PathExpr());
        }
        return E;
    }

    bool StartsPrimary() const {
        const TToken& T = Peek();
        if (T.Kind == tkLiteral || T.Kind == tkNumber || IsSymbol("("))
            return true;
        // A name counts as a function call only when "(" follows it and the name is in the
        // function table.
        return T.Kind == tkName && IsSymbol("(", 1) && Functions().count(T.Text);
    }

    TExprPtr PathExpr() {
        auto Path = std::make_unique<TPath>();
        if (StartsPrimary()) {
            auto Filter = std::make_unique<TFilter>();
            Filter->Primary = Primary();
            while (IsSymbol("["))
                Filter->Predicates.push_back(Predicate());
            // A filter with no "/" after it is the whole expression; otherwise it becomes the
            // start of a path.
            if (!IsSymbol("/") && !IsSymbol("//"))
                return Filter;
            Path->Start = std::move(Filter);
        } else if (IsSymbol("/")) {
            Take();
            Path->Absolute = true;
            // A "/" with no step after it is the root item on its own.
            if (!StartsStep())
                return Path;
        } else if (IsSymbol("//")) {
            // The "//" is left for the loop below, which turns it into a step.
            Path->Absolute = true;
        } else if (!StartsStep()) {
            Fail(Peek().Kind == tkEnd ? "the expression ends too soon" : "unexpected '" + Peek().Text + "'");
        }
        // After a filter, the steps all come through the loop, because each of them begins with a
        // slash.
        if (!Path->Start && !IsSymbol("//"))
            Path->Steps.push_back(Step());
        while (IsSymbol("/") || IsSymbol("//")) {
            if (Take().Text == "//")
                Path->Steps.push_back(TStep{axDescendantOrSelf, "node()", {}});
            Path->Steps.push_back(Step());
        }
        return Path;
    }

    bool StartsStep() const {
        return Peek().Kind == tkName || IsSymbol("*") || IsSymbol("@") || IsSymbol(".") || IsSymbol("..");
    }

    TStep Step() {
        TStep S;
        // "." and ".." return at once, with the self and parent axes and no predicates.
        if (IsSymbol(".")) {
            Take();
            return TStep{axSelf, "node()", {}};
        }
        if (IsSymbol("..")) {
            Take();
            return TStep{axParent, "node()", {}};
        }
        if (IsSymbol("@")) {
            Take();
            S.Axis = axAttribute;
        } else if (Peek().Kind == tkName && IsSymbol("::", 1)) {
            const auto Axis = Axes().find(Peek().Text);
            if (Axis == Axes().end())
                Fail("unknown axis " + Peek().Text);
            S.Axis = Axis->second;
            Take();
            Take();
        }
        if (IsSymbol("*")) {
            Take();
            S.Test = "*";
        } else if (Peek().Kind == tkName) {
            S.Test = Take().Text;
            if (IsSymbol("(")) {
                // Only node() and text() are accepted as node tests, so "a/count(b)" fails here.
                if (S.Test != "node" && S.Test != "text")
                    Fail("unknown node test " + S.Test + "()");
                Take();
                Expect(")");
                S.Test += "()";
            }
        } else {
            Fail("expected a name or *");
        }
        while (IsSymbol("["))
            S.Predicates.push_back(Predicate());
        return S;
    }

    TExprPtr Predicate() {
        Expect("[");
        TExprPtr E = Or();
        Expect("]");
        return E;
    }

    TExprPtr Primary() {
        if (IsSymbol("(")) {
            Take();
            TExprPtr E = Or();
            Expect(")");
            return E;
        }
        const TToken T = Take();
        if (T.Kind == tkLiteral || T.Kind == tkNumber) {
            auto L = std::make_unique<TLiteral>();
            // Number tokens go through NumberOf, so a malformed number such as "1.2.3" becomes NaN
            // rather than an error.
            L->Value = T.Kind == tkLiteral ? FromString(T.Text) : FromNumber(NumberOf(T.Text));
            return L;
        }
        auto Call = std::make_unique<TCall>();
        Call->Name = T.Text;
        Expect("(");
        while (!IsSymbol(")")) {
            Call->Arguments.push_back(Or());
            if (!IsSymbol(")"))
                Expect(",");
        }
        Take();
        // The name is in the table, because StartsPrimary let only listed names reach this point.
        const auto [Least, Most] = Functions().at(Call->Name);
        if (Call->Arguments.size() < Least || Call->Arguments.size() > Most)
            Fail(Call->Name + "() takes " + std::to_string(Least) +
                 (Most == Least ? "" : " to " + std::to_string(Most)) + " arguments");
        return Call;
    }

    std::vector<TToken> FTokens;
    std::size_t FAt = 0;
};

const TXmlNode* DocumentOf(const TXmlNode& ANode) {
    // The tree's root is found by climbing parents from the node.
    const TXmlNode* Root = &ANode;
    while (Root->Parent)
        Root = Root->Parent;
    return Root;
}

} // namespace

std::vector<const TXmlNode*> SelectElements(const std::string& AExpression, const TXmlNode& AContext) {
    // Each call parses the expression again; nothing is cached between calls.
    const TExprPtr Expression = TParser(AExpression).Parse();
    const TValue Result = Expression->Eval(TContext{TItem{&AContext, nullptr}, 1, 1, DocumentOf(AContext)});
    if (Result.Kind != TValue::vkNodes)
        throw EXPathError("XPath: the expression gives a " +
                          std::string(Result.Kind == TValue::vkString   ? "string"
                                      : Result.Kind == TValue::vkNumber ? "number"
                                                                        : "boolean") +
                          ", not elements");
    std::vector<const TXmlNode*> Elements;
    for (const TItem& Item : Result.Nodes) {
        // Any attribute in the result fails the whole call rather than being skipped.
        if (Item.Value)
            throw EXPathError("XPath: the expression selects attributes, not elements");
        if (Item.Node->Parent) // the document itself is no element
            Elements.push_back(Item.Node);
    }
    return Elements;
}

} // namespace WebDriver
