/*
 * Implements the location strategies by walking the widget tree. Each strategy becomes a test
 * applied to every node below the search root, except XPath, whose result from SelectElements is
 * trimmed to the root's subtree. A CSS selector is parsed into a chain of compounds, each a tag
 * plus attribute tests, joined by descendant or child combinators. The chain is matched right to
 * left up the ancestors, stopping before the search root. MatchesId serves the id strategy as well
 * as #x and [id=x] compounds.
 */
#include "Locators.h"

#include "Errors.h"
#include "XPath.h"

#include <algorithm>
#include <functional>

namespace WebDriver {

namespace {

using TTest = std::function<bool(const TXmlNode&)>;

// Strict: a node is not below itself.
bool IsBelow(const TXmlNode& ANode, const TXmlNode& ARoot) {
    for (const TXmlNode* Up = ANode.Parent; Up; Up = Up->Parent)
        if (Up == &ARoot)
            return true;
    return false;
}

// The root is skipped, so a search never returns the element it started from.
std::vector<const TXmlNode*> Below(const TXmlNode& ARoot, const TTest& ATest) {
    std::vector<const TXmlNode*> Found;
    ForEachNode(ARoot, [&](const TXmlNode& N) {
        if (&N != &ARoot && ATest(N))
            Found.push_back(&N);
    });
    return Found;
}

// ---- CSS selectors -----------------------------------------------------------

struct TCompound {
    std::string Tag; // empty or "*": any
    std::vector<std::pair<std::string, std::optional<std::string>>> Attributes;
    // The first compound's combinator is never read, since matching stops at index 0.
    char Combinator = ' '; // how it joins the compound before it: ' ' or '>'
};

[[noreturn]] void BadSelector(const std::string& ASelector) {
    throw EWebDriverError(InvalidSelector, "Cannot read the CSS selector " + ASelector);
}

bool IsIdentChar(char C) {
    // Bytes of 0x80 and above count, so UTF-8 names are read whole.
    return std::isalnum(static_cast<unsigned char>(C)) || C == '-' || C == '_' ||
           static_cast<unsigned char>(C) >= 0x80;
}

// An identifier with CSS escapes ("\." or "\31 " hex) read.
std::string Identifier(const std::string& S, std::size_t& I) {
    std::string Result;
    while (I < S.size()) {
        // A backslash as the last character is not an escape; the loop then stops on it, since it
        // is no identifier character.
        if (S[I] == '\\' && I + 1 < S.size()) {
            ++I;
            if (std::isxdigit(static_cast<unsigned char>(S[I]))) {
                std::size_t End = I;
                // Up to six hex digits, then one space is swallowed as the terminator: "\31 a"
                // reads as "1a".
                while (End < S.size() && End - I < 6 && std::isxdigit(static_cast<unsigned char>(S[End])))
                    ++End;
                Result += char(std::stoi(S.substr(I, End - I), nullptr, 16));
                I = End;
                if (I < S.size() && S[I] == ' ')
                    ++I;
            } else {
                Result += S[I++];
            }
        } else if (IsIdentChar(S[I])) {
            Result += S[I++];
        } else {
            break;
        }
    }
    return Result;
}

std::vector<TCompound> ParseCss(const std::string& S) {
    std::vector<TCompound> Compounds;
    std::size_t I = 0;
    char Combinator = ' ';
    while (true) {
        // Spaces and '>' between compounds are skipped; a '>' anywhere in the run makes the next
        // compound a child. "a > b" marks b with '>', and a selector of only spaces or '>' ends
        // with no compounds and is refused.
        while (I < S.size() && (S[I] == ' ' || S[I] == '>')) {
            if (S[I] == '>')
                Combinator = '>';
            ++I;
        }
        if (I >= S.size())
            break;
        TCompound C;
        C.Combinator = Combinator;
        Combinator = ' ';
        // The tag is optional: ".x" leaves it empty, which matches any tag.
        if (S[I] == '*') {
            C.Tag = "*";
            ++I;
        } else if (IsIdentChar(S[I]) || S[I] == '\\') {
            C.Tag = Identifier(S, I);
        }
        // Any other character inside a compound is refused, so pseudo-classes (":") and selector
        // lists (",") give invalid selector.
        while (I < S.size() && S[I] != ' ' && S[I] != '>') {
            if (S[I] == '#' || S[I] == '.') {
                const char Kind = S[I++];
                const std::string Name = Identifier(S, I);
                if (Name.empty())
                    BadSelector(S);
                C.Attributes.emplace_back(Kind == '#' ? "id" : "class", Name);
            } else if (S[I] == '[') {
                ++I;
                const std::string Name = Identifier(S, I);
                if (Name.empty())
                    BadSelector(S);
                // "[name]" is a presence test, stored without a value.
                if (I < S.size() && S[I] == ']') {
                    ++I;
                    C.Attributes.emplace_back(Name, std::nullopt);
                    continue;
                }
                if (I >= S.size() || S[I] != '=')
                    BadSelector(S);
                ++I;
                std::string Value;
                // A backslash inside quotes takes the next character literally; an unclosed quote
                // is refused.
                if (I < S.size() && (S[I] == '"' || S[I] == '\'')) {
                    const char Quote = S[I++];
                    while (I < S.size() && S[I] != Quote) {
                        if (S[I] == '\\' && I + 1 < S.size())
                            ++I;
                        Value += S[I++];
                    }
                    if (I >= S.size())
                        BadSelector(S);
                    ++I;
                } else {
                    // An unquoted value is read as an identifier and may be empty: "[name=]" tests
                    // for an empty value.
                    Value = Identifier(S, I);
                }
                if (I >= S.size() || S[I] != ']')
                    BadSelector(S);
                ++I;
                C.Attributes.emplace_back(Name, Value);
            } else {
                BadSelector(S);
            }
        }
        Compounds.push_back(std::move(C));
    }
    if (Compounds.empty())
        BadSelector(S);
    return Compounds;
}

bool MatchesCompound(const TXmlNode& N, const TCompound& C) {
    if (!C.Tag.empty() && C.Tag != "*" && N.Tag != C.Tag)
        return false;
    for (const auto& [Name, Value] : C.Attributes) {
        // id tests go through MatchesId, so #x matches an object name or a path. "[id]" without a
        // value never matches.
        if (Name == "id") {
            if (!Value || !MatchesId(N, *Value))
                return false;
            continue;
        }
        const std::optional<std::string> Own = N.Attribute(Name);
        // Other attributes need to be present, and equal when a value is given.
        if (!Own || (Value && *Own != *Value))
            return false;
    }
    return true;
}

// The compounds up to AIndex match ANode and its ancestors below ARoot.
bool MatchesChain(const TXmlNode& ANode, const std::vector<TCompound>& AChain, std::size_t AIndex,
                  const TXmlNode& ARoot) {
    if (!MatchesCompound(ANode, AChain[AIndex]))
        return false;
    if (AIndex == 0)
        return true;
    const char Combinator = AChain[AIndex].Combinator;
    // Example "a > b c", stored as a(' '), b('>'), c(' '): c must match the node, then any
    // ancestor may match b. From b, only its direct parent is tried for a, since b's combinator is
    // '>'. Ancestors stop before ARoot, so the root never matches a compound.
    for (const TXmlNode* Up = ANode.Parent; Up && Up != &ARoot; Up = Up->Parent) {
        if (MatchesChain(*Up, AChain, AIndex - 1, ARoot))
            return true;
        if (Combinator == '>')
            break;
    }
    return false;
}

} // namespace

bool MatchesId(const TXmlNode& ANode, const std::string& AId) {
    // An empty id never matches, even a node with an empty object name.
    if (AId.empty())
        return false;
    if (ANode.Attribute("objectName") == AId)
        return true;
    const std::string Path = ANode.Attribute("path").value_or("");
    // A suffix match needs a dot in the id and a dot before it in the path: path "main.form.ok"
    // matches "form.ok" but not "ok".
    return Path == AId ||
           (Path.size() > AId.size() && Path.compare(Path.size() - AId.size(), AId.size(), AId) == 0 &&
            Path[Path.size() - AId.size() - 1] == '.' && AId.find('.') != std::string::npos);
}

std::optional<std::string> SingleId(const std::string& AStrategy, const std::string& AValue) {
    // The id strategy returns its value as it stands, even when empty.
    if (AStrategy == "id")
        return AValue;
    if (AStrategy != "css selector")
        return std::nullopt;
    const std::vector<TCompound> Chain = ParseCss(AValue);
    // Only a lone id test qualifies: "#x", "*#x" and "[id='x']" do, while "button#x", "#x.y" and
    // "[id]" do not. ParseCss can throw invalid selector before this test is reached.
    if (Chain.size() != 1 || (!Chain[0].Tag.empty() && Chain[0].Tag != "*") ||
        Chain[0].Attributes.size() != 1 || Chain[0].Attributes[0].first != "id" ||
        !Chain[0].Attributes[0].second)
        return std::nullopt;
    return Chain[0].Attributes[0].second;
}

std::vector<const TXmlNode*> Locate(const std::string& AStrategy, const std::string& AValue,
                                    const TXmlNode& ARoot) {
    const auto Equals = [&AValue](const char* AAttribute) {
        // A missing attribute compares as an empty optional and so never equals AValue.
        return [&AValue, AAttribute](const TXmlNode& N) { return N.Attribute(AAttribute) == AValue; };
    };
    if (AStrategy == "id")
        return Below(ARoot, [&AValue](const TXmlNode& N) { return MatchesId(N, AValue); });
    if (AStrategy == "name")
        return Below(ARoot, Equals("name"));
    if (AStrategy == "class name")
        return Below(ARoot, Equals("class"));
    if (AStrategy == "tag name")
        return Below(ARoot, [&AValue](const TXmlNode& N) { return N.Tag == AValue; });
    if (AStrategy == "link text")
        return Below(ARoot, [&AValue](const TXmlNode& N) { return N.Text() == AValue; });
    if (AStrategy == "partial link text")
        return Below(ARoot,
                     [&AValue](const TXmlNode& N) { return N.Text().find(AValue) != std::string::npos; });
    if (AStrategy == "css selector") {
        const std::vector<TCompound> Chain = ParseCss(AValue);
        // ParseCss never returns an empty chain, so size() - 1 is a valid index.
        return Below(ARoot,
                     [&](const TXmlNode& N) { return MatchesChain(N, Chain, Chain.size() - 1, ARoot); });
    }
    if (AStrategy == "xpath") {
        // A root without a parent is the window's root; the trimming below applies only to element
        // roots.
        std::vector<const TXmlNode*> Found = SelectElements(AValue, ARoot);
        // An absolute path starts at the document: only what lies below the
        // element searched from counts.
        if (ARoot.Parent)
            Found.erase(std::remove_if(Found.begin(), Found.end(),
                                       [&ARoot](const TXmlNode* N) { return !IsBelow(*N, ARoot); }),
                        Found.end());
        return Found;
    }
    // Reached by any strategy name not tested above.
    throw EWebDriverError(InvalidArgument, "Unknown location strategy: " + AStrategy);
}

} // namespace WebDriver
