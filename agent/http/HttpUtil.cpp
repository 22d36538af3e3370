/*
 * Decodes and inspects the pieces of HTTP text the server meets: percent-escaped paths, base64
 * credentials and the charset parameter of Content-Type. It also builds reason phrases and JSON
 * error bodies. Every function is stateless, reads a string_view and returns a new value; the
 * anonymous-namespace helpers map single characters to digit values or to lower case, and
 * CharSetOf leans on Trim and IEquals defined at the end.
 */
#include "http/HttpUtil.h"

// Boost 1.81 string_view.hpp streams without including <ostream> itself.
#include <ostream>

#include <boost/beast/http/status.hpp>

#include <array>
#include <cstdint>

namespace HttpDetail {

namespace {

int HexValue(char AChar) {
    if (AChar >= '0' && AChar <= '9')
        return AChar - '0';
    if (AChar >= 'a' && AChar <= 'f')
        return AChar - 'a' + 10;
    if (AChar >= 'A' && AChar <= 'F')
        return AChar - 'A' + 10;
    return -1;
}

int Base64Value(char AChar) {
    if (AChar >= 'A' && AChar <= 'Z')
        return AChar - 'A';
    if (AChar >= 'a' && AChar <= 'z')
        return AChar - 'a' + 26;
    if (AChar >= '0' && AChar <= '9')
        return AChar - '0' + 52;
    if (AChar == '+')
        return 62;
    if (AChar == '/')
        return 63;
    return -1;
}

char LowerAscii(char AChar) {
    return (AChar >= 'A' && AChar <= 'Z') ? static_cast<char>(AChar - 'A' + 'a') : AChar;
}

} // namespace

std::string PercentDecode(std::string_view AText) {
    std::string result;
    result.reserve(AText.size());
    for (std::size_t i = 0; i < AText.size(); ++i) {
        // Both hex digits must lie inside the text: in "a%41" (size 4) at i=1, 3 < 4 holds and
        // "%41" becomes 'A'. A trailing "%4", or "%zz", is copied as it stands, one character at a
        // time.
        if (AText[i] == '%' && i + 2 < AText.size()) {
            const int high = HexValue(AText[i + 1]);
            const int low = HexValue(AText[i + 2]);
            if (high >= 0 && low >= 0) {
                // For example "%2F" gives 2*16+15 = 47, a "/"; any byte value can come out,
                // including "/" and NUL.
                result.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        result.push_back(AText[i]);
    }
    return result;
}

void SplitTarget(std::string_view ATarget, std::string& ADocument, std::string& AQuery) {
    const auto question = ATarget.find('?');
    if (question == std::string_view::npos) {
        ADocument = PercentDecode(ATarget);
        AQuery.clear();
        return;
    }
    // Only the first "?" splits, so "/a?x=1?y" gives query "x=1?y"; the query keeps its escapes.
    ADocument = PercentDecode(ATarget.substr(0, question));
    AQuery = std::string(ATarget.substr(question + 1));
}

std::optional<std::string> Base64Decode(std::string_view AText) {
    std::size_t length = AText.size();
    // Up to two "=" of padding, and only at the very end.
    std::size_t padding = 0;
    // At most two "=" are stripped; a third stays inside length and fails later in Base64Value.
    while (length > 0 && AText[length - 1] == '=' && padding < 2) {
        --length;
        ++padding;
    }
    // Padded text must total a multiple of 4: "QQ==" (2+2) passes, "QQ=" (2+1) fails. Unpadded
    // text is not held to this.
    if (padding > 0 && (length + padding) % 4 != 0)
        return std::nullopt;
    // A lone final character carries only 6 bits, too few for a byte.
    if (length % 4 == 1)
        return std::nullopt;
    std::string result;
    result.reserve(length * 3 / 4);
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const int value = Base64Value(AText[i]);
        if (value < 0)
            return std::nullopt;
        // bitCount never exceeds 13, so the mask keeps only unsent bits. For example "QQ": 16,
        // then 16<<6|16 = 1040 with 12 bits, giving (1040>>4)&0xFF = 65 ('A'); the 4 leftover bits
        // are dropped unchecked.
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            result.push_back(static_cast<char>((bits >> bitCount) & 0xFF));
        }
    }
    return result;
}

std::string CharSetOf(std::string_view AContentType) {
    std::size_t pos = AContentType.find(';');
    while (pos != std::string_view::npos) {
        const std::size_t next = AContentType.find(';', pos + 1);
        // Each parameter runs from one ";" to the next, so "text/plain; charset=\"utf-8\"" gives
        // "utf-8". The first charset wins; parameters without "=" are skipped.
        const std::string_view param = Trim(AContentType.substr(
            pos + 1, next == std::string_view::npos ? std::string_view::npos : next - pos - 1));
        const auto equals = param.find('=');
        if (equals != std::string_view::npos && IEquals(Trim(param.substr(0, equals)), "charset")) {
            std::string_view value = Trim(param.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return std::string(value);
        }
        pos = next;
    }
    return {};
}

std::string ReasonPhrase(int AStatus) {
    namespace http = boost::beast::http;
    // A negative status would wrap when cast to unsigned, so it is answered before the cast.
    if (AStatus < 0)
        return "Unknown";
    const auto status = http::int_to_status(static_cast<unsigned>(AStatus));
    if (status == http::status::unknown)
        return "Unknown";
    return std::string(http::obsolete_reason(status));
}

std::string JsonError(std::string_view AMessage) {
    std::string escaped;
    for (const char c : AMessage) {
        if (c == '"' || c == '\\') {
            escaped.push_back('\\');
            escaped.push_back(c);
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static constexpr std::array<char, 16> Hex{'0', '1', '2', '3', '4', '5', '6', '7',
                                                      '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
            escaped += "\\u00";
            escaped.push_back(Hex[(static_cast<unsigned char>(c) >> 4) & 0xF]);
            escaped.push_back(Hex[static_cast<unsigned char>(c) & 0xF]);
        } else {
            escaped.push_back(c);
        }
    }
    return R"({"ok":false,"error":")" + escaped + R"("})";
}

std::string_view Trim(std::string_view AText) {
    // Only blanks and tabs are trimmed; an all-blank text yields an empty view.
    const auto first = AText.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = AText.find_last_not_of(" \t");
    return AText.substr(first, last - first + 1);
}

bool IEquals(std::string_view A, std::string_view B) {
    if (A.size() != B.size())
        return false;
    for (std::size_t i = 0; i < A.size(); ++i)
        if (LowerAscii(A[i]) != LowerAscii(B[i]))
            return false;
    return true;
}

} // namespace HttpDetail
