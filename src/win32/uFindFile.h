// The first file a directory search finds; the search is closed when the object goes.
#pragma once
#include "base/CodePage.h"
#include <windows.h>
#include <string>

class TFindFile {
public:
    explicit TFindFile(const std::string& pattern) : FHandle(FindFirstFileW(WideText(pattern).c_str(), &FData)) {}
    ~TFindFile() { if (Found()) FindClose(FHandle); }
    TFindFile(const TFindFile&) = delete;
    TFindFile& operator=(const TFindFile&) = delete;

    bool Found() const { return FHandle != INVALID_HANDLE_VALUE; }
    const WIN32_FIND_DATAW& Data() const { return FData; }
    std::string FileName() const { return Utf8Text(FData.cFileName); }

private:
    WIN32_FIND_DATAW FData = {};
    HANDLE FHandle;
};
