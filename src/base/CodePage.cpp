/*
 * Converts text between UTF-8, UTF-16 and 8-bit code pages. UTF-8 and UTF-16 are converted by hand
 * on every platform. Code pages go through the system converters with UTF-16 in between on
 * Windows, and through iconv elsewhere. DecodeCodePage builds on CodePageToUtf8, using the offset
 * of the first bad byte it reports to replace that byte and go on.
 */
#include "CodePage.h"
#include <algorithm>
#include <cstdint>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

namespace {

// Expects a code point below 0x110000, as both callers give; U+00E9 takes the two-byte branch:
// 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

#ifdef _WIN32
// Two passes: the first call gives the length, the second fills a string of that size. Empty text
// gives an empty result with ok true; a first call yielding nothing (unknown code page, or an
// invalid sequence under MB_ERR_INVALID_CHARS) gives one with ok false.
std::u16string ToUtf16(const std::string& text, UINT codePage, DWORD flags, bool& ok) {
    ok = true;
    if (text.empty()) return std::u16string();
    int n = MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) {
        ok = false;
        return std::u16string();
    }
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()),
                        reinterpret_cast<wchar_t*>(&out[0]), n);
    return out;
}

// The same two passes the other way; lossy, when given, is set when a character had no form and
// the default character stood in. A failed call gives an empty string.
std::string FromUtf16(const std::u16string& text, UINT codePage, BOOL* lossy) {
    if (text.empty()) return std::string();
    const wchar_t* w = reinterpret_cast<const wchar_t*>(text.data());
    int n = WideCharToMultiByte(codePage, 0, w, static_cast<int>(text.size()), nullptr, 0, nullptr, lossy);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, w, static_cast<int>(text.size()), &out[0], n, nullptr, lossy);
    return out;
}
#endif

}  // namespace

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // A high surrogate followed by a low one joins into one point: 0xD83D 0xDE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600; a surrogate without its partner becomes 0xFFFD.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string Utf8ToUtf16(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        // The lead byte gives the length, a stray byte from 0x80 to 0xBF counting as one bad byte;
        // C3 A9 gives (0xC3 & 0x1F) << 6 | 0x29 = 0xE9. A sequence cut off at the end stays 0xFFFD
        // and i steps past the end.
        size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (n == 1) {
            cp = c < 0x80 ? c : 0xFFFD;
        } else if (i + n <= s.size()) {
            cp = c & (0x3F >> (n - 1));
            for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        i += n;
        if (cp >= 0x110000) cp = 0xFFFD;
        // 0x1F600 - 0x10000 = 0xF600 splits into 0xD800|0x3D and 0xDC00|0x200.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 | (cp >> 10));
            out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

#ifdef _WIN32

std::u16string AnsiToUtf16(const std::string& text) {
    bool ok;
    return ToUtf16(text, CP_ACP, 0, ok);
}

std::string Utf16ToAnsi(const std::u16string& text) { return FromUtf16(text, CP_ACP, nullptr); }

bool Utf8ToCodePage(const std::string& utf8, unsigned codePage, std::string& out) {
    out.clear();
    bool ok;
    // The UTF-8 is checked even when the target is UTF-8 itself, so invalid input fails either
    // way.
    std::u16string wide = ToUtf16(utf8, CP_UTF8, MB_ERR_INVALID_CHARS, ok);
    if (!ok) return false;
    if (codePage == CP_UTF8) {
        out = utf8;
        return true;
    }
    BOOL lossy = FALSE;
    out = FromUtf16(wide, codePage, &lossy);
    // Non-empty input that comes out empty means the conversion failed, for instance on an unknown
    // code page.
    return !lossy && (wide.empty() || !out.empty());
}

namespace {
// The system maps the holes of the single-byte code pages (0x81 in 1252) to C1 controls, where
// iconv refuses them: refused here too, so that both builds of the tool judge a file alike.
bool HasC1Control(const std::u16string& wide) {
    return std::any_of(wide.begin(), wide.end(), [](char16_t c) { return c >= 0x80 && c <= 0x9F; });
}

size_t CharacterLength(const std::string& text, size_t i, UINT codePage) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // For UTF-8 the lead byte's high bits give the length, bytes below 0xC0 counting as one;
    // otherwise the system says whether the byte starts a two-byte character.
    if (codePage == CP_UTF8) return c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return IsDBCSLeadByteEx(codePage, c) ? 2 : 1;
}
}  // namespace

bool CodePageToUtf8(const std::string& text, unsigned codePage, std::string& out, size_t* badAt) {
    if (badAt) *badAt = std::string::npos;
    out.clear();
    if (!IsValidCodePage(codePage)) return false;
    bool ok;
    std::u16string wide = ToUtf16(text, codePage, MB_ERR_INVALID_CHARS, ok);
    // UTF-8 input skips the C1 test, as there those points come from valid two-byte sequences.
    if (ok && (codePage == CP_UTF8 || !HasC1Control(wide))) {
        out = Utf16ToUtf8(wide);
        return true;
    }
    // The system converter does not say where it failed: one character at a time, to find it.
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharacterLength(text, i, codePage);
        // A lead byte whose partner lies past the end is bad at its own offset.
        bool one = i + n <= text.size();
        if (one) {
            const std::u16string w = ToUtf16(text.substr(i, n), codePage, MB_ERR_INVALID_CHARS, one);
            one = one && (codePage == CP_UTF8 || !HasC1Control(w));
        }
        if (!one) {
            if (badAt) *badAt = i;
            return false;
        }
        i += n;
    }
    // Every character converts alone yet the whole did not: badAt stays npos.
    return false;
}

#else

std::u16string AnsiToUtf16(const std::string& text) { return Utf8ToUtf16(text); }
std::string Utf16ToAnsi(const std::u16string& text) { return Utf16ToUtf8(text); }

namespace {

// 932 becomes CP932, so whether a code page is known is up to the iconv in use.
std::string IconvName(unsigned codePage) { return codePage == 65001 ? "UTF-8" : "CP" + std::to_string(codePage); }

// One whole conversion; false at the first sequence that is not valid in the source or has no
// form in the target.
bool Convert(const std::string& from, const std::string& to, const std::string& in, std::string& out,
             size_t* badAt) {
    out.clear();
    if (badAt) *badAt = std::string::npos;
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    struct TClose {
        iconv_t Cd;
        ~TClose() { iconv_close(Cd); }
    } close{cd};
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    std::vector<char> buf(in.size() * 2 + 16);
    while (left > 0) {
        char* dst = buf.data();
        size_t room = buf.size();
        size_t rc = iconv(cd, &src, &left, &dst, &room);
        out.append(buf.data(), static_cast<size_t>(dst - buf.data()));
        // On E2BIG what fit was appended and the loop goes on with the buffer free again; any
        // other error leaves src at the offending sequence, so in.size() - left is its offset.
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            if (badAt) *badAt = in.size() - left;
            out.clear();
            return false;
        }
    }
    return true;
}

}  // namespace

bool Utf8ToCodePage(const std::string& utf8, unsigned codePage, std::string& out) {
    return Convert("UTF-8", IconvName(codePage), utf8, out, nullptr);
}

bool CodePageToUtf8(const std::string& text, unsigned codePage, std::string& out, size_t* badAt) {
    return Convert(IconvName(codePage), "UTF-8", text, out, badAt);
}

#endif

std::string DecodeCodePage(const std::string& text, unsigned codePage) {
    std::string out, piece;
    size_t badAt = 0;
    for (size_t at = 0; at < text.size();) {
        const std::string rest = text.substr(at);
        if (CodePageToUtf8(rest, codePage, piece, &badAt)) return out + piece;
        // Where the converter does not tell, nothing more can be trusted.
        if (badAt == std::string::npos || badAt >= rest.size()) return out + "\xEF\xBF\xBD";
        std::string good;
        CodePageToUtf8(rest.substr(0, badAt), codePage, good);
        out += good + "\xEF\xBF\xBD";
        at += badAt + 1;
    }
    return out;
}

#ifdef _WIN32
// wchar_t is 16 bits on Windows, so the UTF-16 units are reused as they are.
std::wstring WideText(const std::string& utf8) {
    const std::u16string wide = Utf8ToUtf16(utf8);
    return std::wstring(reinterpret_cast<const wchar_t*>(wide.data()), wide.size());
}

std::string Utf8Text(const wchar_t* text, size_t length) {
    return text ? Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text), length)) : std::string();
}

std::string Utf8Text(const wchar_t* text) { return text ? Utf8Text(text, wcslen(text)) : std::string(); }
#endif
