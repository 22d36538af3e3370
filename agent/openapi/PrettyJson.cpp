/*
 * Writes a JSON value as indented text. AppendValue recurses through objects and arrays, putting
 * one member per line indented two spaces per level. It hands strings to AppendString and writes
 * every other scalar through the value's own dump.
 */
#include "PrettyJson.h"

namespace Dorvik {

namespace {

// Goes between lines only: nothing follows the outermost closing bracket.
const char LineBreak[] = "\r\n";

void AppendIndent(std::string& AOut, int ALevel) {
    AOut.append(std::size_t(ALevel) * 2, ' ');
}

// Every other byte goes out as it stands: other control characters and
// non-ASCII text included.
void AppendString(std::string& AOut, const std::string& AText) {
    AOut += '"';
    for (const char C : AText) {
        // The cast keeps bytes of 0x80 and above from turning negative. A null result means the
        // byte has no short escape.
        const char* Escape = ShortEscape(static_cast<unsigned char>(C));
        if (Escape)
            AOut += Escape;
        else
            AOut += C;
    }
    AOut += '"';
}

void AppendValue(std::string& AOut, const TJson& AValue, int ALevel) {
    const bool IsObject = AValue.is_object();
    if (IsObject || AValue.is_array()) {
        AOut += IsObject ? '{' : '[';
        AOut += LineBreak;
        bool First = true;
        // Object members come out in the order the iterator yields them.
        for (auto It = AValue.begin(); It != AValue.end(); ++It) {
            if (!First) {
                AOut += ',';
                AOut += LineBreak;
            }
            First = false;
            AppendIndent(AOut, ALevel + 1);
            if (IsObject) {
                AppendString(AOut, It.key());
                AOut += ": ";
            }
            AppendValue(AOut, It.value(), ALevel + 1);
        }
        // An empty container still breaks its line: an empty object at level 0 gives "{\r\n}", and
        // at level 1 it gives "{\r\n  }".
        if (!First)
            AOut += LineBreak;
        AppendIndent(AOut, ALevel);
        AOut += IsObject ? '}' : ']';
    } else if (AValue.is_string()) {
        AppendString(AOut, AValue.get_ref<const std::string&>());
    } else if (AValue.is_binary()) {
        // Binary values have no JSON text, so they are written as null.
        AOut += "null";
    } else {
        AOut += AValue.dump();
    }
}

} // namespace

std::string PrettyJsonText(const TJson& AValue) {
    std::string Out;
    AppendValue(Out, AValue, 0);
    return Out;
}

} // namespace Dorvik
