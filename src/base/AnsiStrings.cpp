/*
 * Orders UTF-8 strings for sorting: on Windows by the user's locale on the wide text, elsewhere by
 * bytes with ASCII letters folded, so both builds sort ASCII names alike.
 */
#include "AnsiStrings.h"

#ifdef _WIN32
#include "CodePage.h"
#include <windows.h>

static int Compare(DWORD flags, const std::string& a, const std::string& b) {
    const std::wstring wa = WideText(a), wb = WideText(b);
    int r = CompareStringW(LOCALE_USER_DEFAULT, flags, wa.data(), static_cast<int>(wa.size()), wb.data(),
                           static_cast<int>(wb.size()));
    // CompareStringW gives 1, 2 or 3 for less, equal or greater, so subtracting CSTR_EQUAL yields
    // -1, 0 or 1; a failed call (0) falls back to byte order.
    return r == 0 ? a.compare(b) : r - CSTR_EQUAL;
}

int AnsiCompareText(const std::string& a, const std::string& b) { return Compare(NORM_IGNORECASE, a, b); }
int AnsiCompareStr(const std::string& a, const std::string& b) { return Compare(0, a, b); }

#else

static unsigned char Fold(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

int AnsiCompareText(const std::string& a, const std::string& b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = Fold(a[i]), y = Fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int AnsiCompareStr(const std::string& a, const std::string& b) {
    if (int r = AnsiCompareText(a, b)) return r;
    // Reached only when the folded strings are equal, so both have one length and b[i] is in
    // range; for "a" against "A" the 0x61 byte is larger, giving -1.
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        // Same letter in another case: the lower-case one sorts first, as the locale does it.
        return static_cast<unsigned char>(a[i]) > static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
    return 0;
}

#endif
