/*
 * Gives the paths of the shell's special folders, compares paths, runs the folder-selection
 * dialog, and creates or removes chains of folders. GetSpecialFolder asks the shell through
 * SpecialFolderId and falls back to SpecialFolderFallback. The dialog hands a TCallBackData to
 * BrowseCallbackProc through its lParam, and the callback refuses selections that match a refused
 * special folder. ForceDirectories with a made argument records the outermost folder it created,
 * so that RemoveMadeDirectories can remove the new ones again.
 */
#include "system/uPathUtils.h"
#include "base/CodePage.h"
#include "system/uUtils.h"
#include <memory>
#include <vector>

namespace {

// Frees a shell item list when it goes.
struct TItemList {
    LPITEMIDLIST List = nullptr;
    // The holder owns List and frees it with CoTaskMemFree when it leaves scope.
    ~TItemList() { if (List) CoTaskMemFree(List); }
};

// Lets paths compare without regard to case: the text goes to UTF-16, is upper-cased in place and
// comes back as UTF-8.
std::string UpperCase(const std::string& text) {
    std::wstring s = WideText(text);
    if (!s.empty()) CharUpperBuffW(&s[0], static_cast<DWORD>(s.size()));  // the system's case rules
    return Utf8Text(s);
}

// Unlike IncludeTrailingPathDelimiter, an empty path stays empty, so a missing folder is not
// turned into "\".
std::string WithDelimiter(const std::string& path) {
    if (path.empty() || EndsWithPathDelimiter(path)) return path;
    return path + "\\";
}

// Disables the program's other windows while a modal shell dialog runs, and enables them after.
class TWindowsDisabled {
public:
    // Only the calling thread's top-level windows are enumerated; the destructor enables just the
    // ones disabled here, so a window that was already disabled stays so.
    TWindowsDisabled() { EnumThreadWindows(GetCurrentThreadId(), &Disable, reinterpret_cast<LPARAM>(this)); }
    ~TWindowsDisabled() {
        for (HWND w : FWindows) EnableWindow(w, TRUE);
    }
    TWindowsDisabled(const TWindowsDisabled&) = delete;
    TWindowsDisabled& operator=(const TWindowsDisabled&) = delete;
private:
    static BOOL CALLBACK Disable(HWND window, LPARAM self) {
        if (IsWindowVisible(window) && IsWindowEnabled(window)) {
            EnableWindow(window, FALSE);
            reinterpret_cast<TWindowsDisabled*>(self)->FWindows.push_back(window);
        }
        return TRUE;
    }
    std::vector<HWND> FWindows;
};

class TErrorMode {
public:
    explicit TErrorMode(UINT mode) : FOld(SetErrorMode(mode)) {}
    ~TErrorMode() { SetErrorMode(FOld); }
private:
    UINT FOld;
};

}  // namespace

int SpecialFolderId(TSpecialFolder folder) {
    int f = folder;
    if (f == sfDesktop) return CSIDL_DESKTOPDIRECTORY;  // the file-system folder, not the virtual desktop
    // The enum lists the folders without gaps, but the identifiers have some, so each range adds
    // its own offset: sfDrives (16) gives 17, sfCommonMusic (49) gives 53.
    if (f <= sfMyVideo) return f;
    if (f <= sfConnections) return f + 1;
    if (f <= sfCDBurnArea) return f + 4;
    return 0x3D;
}

UINT BrowseFlags(TBrowseOptions options) {
    // Bit i of the options selects Flags[i], in the order of TBrowseOption: boReturnOnlyFSDirs
    // with boNewDialogStyle (bits 0 and 3) gives 0x41.
    static const UINT Flags[8] = {0x1, 0x2, 0x8, 0x40, 0x80, 0x1000, 0x2000, 0x4000};
    UINT flags = 0;
    for (int i = 0; i < 8; ++i)
        if (options & (1u << i)) flags |= Flags[i];
    return flags;
}

std::string PathFromIDList(LPCITEMIDLIST list) {
    wchar_t buffer[MAX_PATH + 1] = {};
    if (!list || !SHGetPathFromIDListW(list, buffer)) return std::string();
    buffer[MAX_PATH] = L'\0';
    std::string path = Trim(Utf8Text(buffer));
    // Some shells answer a virtual folder with its parsing name ("::{...}"): no file-system path.
    if (path.compare(0, 2, "::") == 0) return std::string();
    return path;
}

std::string PathFromIDListWithDelimiter(LPCITEMIDLIST list) { return WithDelimiter(PathFromIDList(list)); }

std::string GetSpecialFolder(TSpecialFolder folder) {
    std::string path;
    {
        TItemList list;
        if (SUCCEEDED(SHGetSpecialFolderLocation(GetActiveWindow(), SpecialFolderId(folder), &list.List)))
            path = PathFromIDListWithDelimiter(list.List);
    }
    if (!path.empty()) return path;
    return SpecialFolderFallback(folder);
}

std::string SpecialFolderFallback(TSpecialFolder folder) {
    std::string path;
    // Only sfWindows and sfProgramFiles have a fallback; every other folder gives an empty text.
    if (folder == sfWindows)
        path = ExpandEnvironment("%windir%", MAX_PATH);
    else if (folder == sfProgramFiles)
        path = ReadRegValueByPath(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ProgramFilesDir");
    // An unexpanded variable is no folder.
    if (path.find('%') != std::string::npos) path.clear();
    return WithDelimiter(path);
}

std::string ShortPathName(const std::string& path) {
    if (path.empty()) return path;
    const std::wstring wide = WideText(path);
    std::unique_ptr<wchar_t[]> buffer(new wchar_t[wide.size() + 1]());
    DWORD n = GetShortPathNameW(wide.c_str(), buffer.get(), static_cast<DWORD>(wide.size() + 1));
    // 0 is failure; a count beyond the buffer means the short form did not fit.
    if (n == 0 || n > wide.size()) return path;
    std::string shortPath = Trim(Utf8Text(buffer.get(), n));
    return shortPath.empty() ? path : shortPath;
}

namespace {
std::string FullPathName(const std::string& path) {
    wchar_t buffer[MAX_PATH];
    wchar_t* name = nullptr;
    DWORD n = GetFullPathNameW(WideText(path).c_str(), MAX_PATH, buffer, &name);
    return n == 0 || n >= MAX_PATH ? path : Utf8Text(buffer, n);
}
}  // namespace

bool SamePath(const std::string& a, const std::string& b) {
    if (Trim(a).empty() || Trim(b).empty()) return false;
    const std::string fullA = FullPathName(a), fullB = FullPathName(b);
    // Example: C:\PROGRA~1\x and c:\program files\x differ in full form but can match in short
    // form when the file exists.
    return UpperCase(fullA) == UpperCase(fullB) || UpperCase(ShortPathName(fullA)) == UpperCase(ShortPathName(fullB));
}

int CALLBACK BrowseCallbackProc(HWND window, UINT message, LPARAM param, LPARAM data) {
    const auto* callback = reinterpret_cast<const TCallBackData*>(data);
    if (!callback) return 0;
    if (message == BFFM_INITIALIZED) {
        if (!callback->InitialDirectory.empty())
            SendMessageW(window, BFFM_SETSELECTIONW, 1, reinterpret_cast<LPARAM>(WideText(callback->InitialDirectory).c_str()));
    } else if (message == BFFM_SELCHANGED && param) {
        std::string selected = UpperCase(PathFromIDListWithDelimiter(reinterpret_cast<LPCITEMIDLIST>(param)));
        // A selection counts only when it has a file-system path that can become the current
        // directory; this changes the process's current directory as it goes.
        bool acceptable = !selected.empty() && SetCurrentDirectoryW(WideText(selected).c_str());
        for (int f = 0; acceptable && f < SpecialFolderCount; ++f) {
            if (!(callback->RefusedFolders & SpecialFolderBit(TSpecialFolder(f)))) continue;
            std::string refused = UpperCase(GetSpecialFolder(TSpecialFolder(f)));
            if (!refused.empty() && refused == selected) acceptable = false;
        }
        if (!acceptable) SendMessageW(window, BFFM_ENABLEOK, 0, 0);
    }
    return 0;
}

bool BrowseForFolder(const std::string& caption, TBrowseOptions options, TSpecialFolders refused,
                     std::string& directory) {
    // A start folder that does not exist is dropped; on cancel the caller gets this cleaned value
    // back.
    if (directory.empty() || !DirectoryExists(directory)) directory.clear();

    TCallBackData data;
    data.Options = options;
    data.InitialDirectory = directory;
    data.RefusedFolders = refused;
    wchar_t displayName[MAX_PATH] = {};
    const std::wstring title = WideText(caption);

    TItemList root;
    // boDontGoBelowDomain roots the dialog at the drives folder; when that fails, the root stays
    // null and the dialog shows its default root.
    if (options & BrowseOptionBit(boDontGoBelowDomain))
        if (FAILED(SHGetSpecialFolderLocation(GetActiveWindow(), CSIDL_DRIVES, &root.List))) root.List = nullptr;

    BROWSEINFOW info = {};
    info.hwndOwner = GetActiveWindow();
    info.pidlRoot = root.List;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = BrowseFlags(options);
    info.lpfn = &BrowseCallbackProc;
    info.lParam = reinterpret_cast<LPARAM>(&data);

    TItemList chosen;
    {
        // The block ends before the result is read, so windows are enabled again and the error
        // mode restored whatever the dialog returned.
        TWindowsDisabled disabled;
        TErrorMode errorMode(SEM_FAILCRITICALERRORS);
        chosen.List = SHBrowseForFolderW(&info);
    }
    if (!chosen.List) return false;
    // The path has no trailing delimiter, and a virtual folder gives an empty one while the result
    // is still true.
    directory = PathFromIDList(chosen.List);
    return true;
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
    if (!path.empty() && EndsWithPathDelimiter(path)) return path;
    return path + "\\";
}

bool DirectoryExists(const std::string& path) {
    DWORD a = GetFileAttributesW(WideText(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(const std::string& path) {
    std::string dir = path;
    while (dir.size() > 3 && EndsWithPathDelimiter(dir)) dir.pop_back();
    if (dir.empty()) return false;
    if (DirectoryExists(dir)) return true;
    size_t cut = dir.find_last_of("\\/");
    // A drive root or a name without a parent cannot be created here.
    if (cut == std::string::npos || dir.size() <= 3) return false;
    std::string parent = dir.substr(0, cut);
    if (!parent.empty() && parent.back() != ':' && !ForceDirectories(parent)) return false;
    return CreateDirectoryW(WideText(dir).c_str(), nullptr) || DirectoryExists(dir);
}

namespace {
std::string WithoutTrailingDelimiter(std::string dir) {
    while (dir.size() > 3 && EndsWithPathDelimiter(dir)) dir.pop_back();
    return dir;
}
}  // namespace

bool ForceDirectories(const std::string& path, std::string& made) {
    made.clear();
    // Walks up while folders are missing; the last one met is the outermost to make. Example:
    // C:\x\y\z with C:\x present leaves made as C:\x\y.
    for (std::string dir = WithoutTrailingDelimiter(path); dir.size() > 3 && !DirectoryExists(dir);) {
        made = dir;
        const size_t cut = dir.find_last_of("\\/");
        if (cut == std::string::npos) break;
        dir.resize(cut);
    }
    const bool ok = ForceDirectories(path);
    if (!ok) {
        // On failure, the folders made so far are removed again and made is emptied.
        RemoveMadeDirectories(path, made);
        made.clear();
    }
    return ok;
}

void RemoveMadeDirectories(const std::string& path, const std::string& made) {
    // `made` has no trailing delimiter and comes from the same text as `path`: a path spelt
    // otherwise keeps its folders. Each folder is cut at its last delimiter, which `made` has.
    if (made.empty() || path.compare(0, made.size(), made) != 0) return;
    // Each folder from path upward is removed until the text grows shorter than made; the first
    // failed removal, e.g. of a folder that is not empty, stops the walk.
    for (std::string dir = WithoutTrailingDelimiter(path); dir.size() >= made.size(); dir.resize(dir.find_last_of("\\/")))
        if (!RemoveDirectoryW(WideText(dir).c_str())) return;
}
