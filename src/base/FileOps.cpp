/*
 * Renames and deletes files on both platforms, and writes a file through a scratch copy renamed
 * over the target, so a reader sees the old or the new file whole.
 */
#include "FileOps.h"
#include "SysUtils.h"
#include "CodePage.h"

#ifdef _WIN32
#include <windows.h>

bool MoveFileReplacing(const std::string& from, const std::string& to) {
    return MoveFileExW(WideText(from).c_str(), WideText(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool RemoveFile(const std::string& fileName) { return DeleteFileW(WideText(fileName).c_str()) != 0; }

bool RemoveIfPresent(const std::string& path) {
    const std::wstring wide = WideText(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    // DeleteFileW refuses read-only files, so the flag is cleared first; a file gone by the check
    // also counts as removed.
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    return RemoveFile(path) || GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES;
}

#else
#include <cerrno>
#include <cstdio>
#include <unistd.h>

bool MoveFileReplacing(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& fileName) { return ::unlink(fileName.c_str()) == 0; }

bool RemoveIfPresent(const std::string& path) { return RemoveFile(path) || errno == ENOENT; }

#endif

// data.bin gives data.bin.part in the same directory, so the final move stays on one volume.
std::string ScratchFileName(const std::string& fileName) { return fileName + ".part"; }

void WriteFileReplacing(const std::string& fileName, const std::function<void(const std::string& scratch)>& make) {
    const std::string scratch = ScratchFileName(fileName);
    try {
        make(scratch);
        if (!MoveFileReplacing(scratch, fileName)) throw EFCreateError("Cannot create file \"" + fileName + "\"");
    } catch (...) {
        // Also reached when make throws before the scratch file exists; the failed removal is then
        // ignored.
        RemoveFile(scratch);
        throw;
    }
}
