#include "install/uInstallation.h"
#include "base/CodePage.h"
#include "base/FileOps.h"
#include "base/StrUtils.h"
#include "base/TextLog.h"
#include "container/uExeAdder.h"
#include "container/uFileEmbedderData.h"
#include "container/uInstallerContract.h"
#include "container/uResourceTree.h"
#include "install/uUndoLog.h"
#include "startup/uInstallerData.h"
#include "system/uPathUtils.h"
#include "system/uSetScreenSaver.h"
#include "system/uUtils.h"
#include "win32/uRegistry.h"
#include "win32/uSystemError.h"

namespace {

void Log(const TInstallJob& job, const std::string& line) {
    if (job.Log) job.Log->Line(line);
}

uint64_t FileSize(const std::string& fileName) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(WideText(fileName).c_str(), GetFileExInfoStandard, &data)) return 0;
    return uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

void LogWritten(const TInstallJob& job, const std::string& fileName) {
    if (job.Log) Log(job, "file written: " + fileName + " (" + std::to_string(FileSize(fileName)) + " bytes)");
}

// Tells a failure of the disk from one of the block it reads.
class TFileSink : public TByteSink {
public:
    explicit TFileSink(TStream& file) : FFile(file) {}
    void Put(const uint8_t* data, size_t size) override {
        try {
            FFile.WriteBuffer(data, size);
        } catch (...) {
            Failed = true;
            throw;
        }
    }
    bool Failed = false;
private:
    TStream& FFile;
};

// The new screensaver beside its target, streamed from the block and digested as it is written:
// whether what was written is the screensaver. A file that cannot be written raises.
bool PrepareScreensaver(const TInstallJob& job, const std::string& target) {
    TFileStream file(NewFileName(target), fmCreate);
    TFileSink sink(file);
    TPayloadCheck check;
    try {
        check = job.Data.StreamPayload(sink);
    } catch (...) {
        if (sink.Failed) throw;
        Log(job, "check: the screensaver's data as written is intact: no (it cannot be read)");
        return false;
    }
    Log(job, std::string("check: the screensaver's data as written is intact: ") + (check.Ok() ? "yes" : "no") + " (" +
                 std::to_string(check.Length) + " bytes digested)");
    file.Flush();
    return check.Ok();
}

void PrepareReadme(const std::string& readme, const std::string& target) {
    TFileStream file(NewFileName(target), fmCreate);
    file.WriteBuffer(readme.data(), readme.size());
    file.Flush();
}

void PrepareUninstaller(const TInstallJob& job, const std::string& target) {
    const std::string fileName = NewFileName(target);
    {
        TFileStream file(fileName, fmCreate);
        job.Uninstaller.SaveToStream(file);
    }
    // The icon goes in before the block: rewriting the image drops what follows it.
    const std::string& icon = job.Settings.UninstallerIcon;
    if (!icon.empty()) {
        TMemoryStream stream;
        stream.WriteBuffer(icon.data(), icon.size());
        stream.SetPosition(0);
        ReplaceIconFromStream(fileName, stream, UninstallerIconGroup);
    }
    TWriteHelper helper;
    helper.AddUncompressed(ItemName::Guid, job.Settings.Guid.data(), job.Settings.Guid.size());
    helper.SaveToExe(fileName, 0);
    TFileStream(fileName, fmOpenReadWrite | fmShareExclusive).Flush();
}

void MakeCurrent(const TInstallJob& job, TInstallResult& r, TUndoLog& undo) {
    const TSavedScreenSaver saved = SaveScreenSaver(job.Account);
    undo.Add("the screensaver setting", [&job, saved] { return RestoreScreenSaver(job.Account, saved); });
    r.ScreenSaverSet = SetScreenSaver(r.ScrPath, job.Account);
    Log(job, "screensaver setting: " + r.ScrPath + (job.Account.empty() ? "" : " for " + job.Account) +
                 (r.ScreenSaverSet ? " made current" : " could not be made current"));
}

// Every value the entry may have: what an earlier installation left of them is put back when
// this one fails.
const char* const EntryValues[] = {UninstallStringValue, "DisplayName",   "DisplayIcon",    "QuietUninstallString",
                                   "InstallLocation",    "EstimatedSize", "NoModify",       "NoRepair",
                                   "Publisher",          "DisplayVersion", "URLInfoAbout",  "InstallDate"};

void SaveEntry(const std::string& key, TUndoLog& undo) {
    TRegKey existing;
    if (!existing.Open(HKEY_LOCAL_MACHINE, key, KEY_QUERY_VALUE)) {
        undo.Add("HKEY_LOCAL_MACHINE\\" + key, [key] { return DeleteRegTree(HKEY_LOCAL_MACHINE, key); });
        return;
    }
    struct TValue {
        std::string Name;
        bool Present;
        DWORD Type = REG_NONE;
        std::vector<uint8_t> Bytes;
    };
    std::vector<TValue> values;
    for (const char* name : EntryValues) {
        TValue v{name, false, REG_NONE, {}};
        v.Present = existing.ReadRaw(name, v.Type, v.Bytes);
        values.push_back(std::move(v));
    }
    undo.Add("HKEY_LOCAL_MACHINE\\" + key, [key, values] {
        TRegKey k;
        if (!k.Open(HKEY_LOCAL_MACHINE, key, KEY_SET_VALUE | KEY_QUERY_VALUE)) return false;
        bool ok = true;
        for (const TValue& v : values) {
            if (v.Present) {
                ok = k.WriteRaw(v.Name, v.Type, v.Bytes) && ok;
            } else if (!k.DeleteValue(v.Name)) {
                DWORD type;
                std::vector<uint8_t> bytes;
                ok = !k.ReadRaw(v.Name, type, bytes) && ok;  // never there is as good as removed
            }
        }
        return ok;
    });
}

void RegisterUninstaller(const TInstallJob& job, const TInstallResult& r, TUndoLog& undo) {
    const TInstallerSettings& s = job.Settings;
    const std::string key = UninstallKeyPath(s.ScrName);
    SaveEntry(key, undo);
    TRegKey k;
    if (!k.Create(HKEY_LOCAL_MACHINE, key, KEY_SET_VALUE | KEY_QUERY_VALUE))
        throw EFCreateError("HKEY_LOCAL_MACHINE\\" + key + " cannot be opened");
    const TUninstallTexts t = UninstallTextsFor(r.UninstallerPath, job.DisplayName);
    auto logged = [&](const std::string& name, const std::string& value, bool ok) {
        Log(job, "registry: HKEY_LOCAL_MACHINE\\" + key + "\\" + name + " = " + value + (ok ? "" : " (not written)"));
    };
    // Without this value the entry cannot remove what was installed: the installation fails.
    if (!k.SetText(UninstallStringValue, t.UninstallString, false))
        throw EFCreateError("HKEY_LOCAL_MACHINE\\" + key + "\\" + UninstallStringValue + " cannot be written");
    logged(UninstallStringValue, t.UninstallString, true);
    auto counted = [&](const std::string& name, const std::string& value, bool countNul) {
        logged(name, value, k.SetText(name, value, countNul));
    };
    auto number = [&](const std::string& name, DWORD value) { logged(name, std::to_string(value), k.SetDWord(name, value)); };
    counted("DisplayName", t.DisplayName, false);
    counted("DisplayIcon", t.DisplayIcon, false);
    // What the system's list of programs shows and deployment tools use besides.
    counted("QuietUninstallString", t.QuietUninstallString, true);
    counted("InstallLocation", t.InstallLocation, true);
    number("EstimatedSize", KiloBytes(FileSize(r.ScrPath)) + KiloBytes(FileSize(r.UninstallerPath)) +
                                (r.ReadmeWritten ? KiloBytes(FileSize(r.ReadmePath)) : 0));
    number("NoModify", 1);
    number("NoRepair", 1);
    // What Settings' list of apps and package managers read besides: written only when given
    // (and none left from an older installation that gave it).
    for (auto [name, value] : {std::pair{"Publisher", &s.Publisher}, std::pair{"DisplayVersion", &s.Version},
                               std::pair{"URLInfoAbout", &s.Url}}) {
        if (value->empty())
            k.DeleteValue(name);
        else
            counted(name, *value, true);
    }
    SYSTEMTIME today;
    GetLocalTime(&today);
    counted("InstallDate", InstallDateText(today.wYear, today.wMonth, today.wDay), true);
}

}  // namespace

std::string InstallationDirectory(const TInstallerSettings& settings, bool& fixed, std::string& made) {
    fixed = false;
    made.clear();
    if (!settings.InstallPath.empty()) {
        const std::string expanded = Trim(ExpandEnvironment(settings.InstallPath, 260));
        if (expanded.find('%') == std::string::npos && !expanded.empty() && ForceDirectories(expanded, made)) {
            fixed = true;
            return expanded;
        }
    }
    return IncludeTrailingPathDelimiter(GetSpecialFolder(sfWindows));
}

bool DirectoryFromSwitch(const std::string& given, std::string& directory, std::string& made) {
    directory.clear();
    made.clear();
    const std::string expanded = Trim(ExpandEnvironment(given, 32768));
    const bool drive = expanded.size() >= 3 && expanded[1] == ':' && (expanded[2] == '\\' || expanded[2] == '/') &&
                       ((expanded[0] >= 'A' && expanded[0] <= 'Z') || (expanded[0] >= 'a' && expanded[0] <= 'z'));
    const bool share = expanded.size() > 2 && expanded.compare(0, 2, "\\\\") == 0;
    if (!(drive || share) || expanded.find('%') != std::string::npos) return false;
    if (!ForceDirectories(expanded, made)) return false;
    directory = expanded;
    return true;
}

TInstallResult Install(const TInstallJob& job, const std::function<void()>& between) {
    TInstallResult r;
    r.Directory = IncludeTrailingPathDelimiter(job.Directory);
    if (!DirectoryExists(r.Directory)) {
        Log(job, "failed: the directory " + r.Directory + " does not exist");
        r.Outcome = TInstallOutcome::DirectoryMissing;
        return r;
    }
    Log(job, "directory: " + r.Directory);
    const std::string& name = job.Settings.ScrName;
    r.ScrPath = r.Directory + ScrFileName(name);
    r.ReadmePath = r.Directory + ReadmeFileName(name);
    r.UninstallerPath = r.Directory + UninstallerFileName(name);
    const std::string& readme = job.Settings.Readme;
    std::vector<std::string> files{r.ScrPath, r.UninstallerPath};
    if (!readme.empty()) files.insert(files.begin() + 1, r.ReadmePath);
    TUndoLog undo;
    std::string current;  // the file or step under way, for the log of a failure
    try {
        for (const std::string& file : {r.ScrPath, r.ReadmePath, r.UninstallerPath}) RemoveSideFiles(file);
        between();
        // Everything that can fail is prepared before anything is replaced.
        if (!PrepareScreensaver(job, current = r.ScrPath)) {
            r.Outcome = TInstallOutcome::DataDamaged;
            throw EReadError("the screensaver's data is damaged");
        }
        between();
        if (!readme.empty()) PrepareReadme(readme, current = r.ReadmePath);
        PrepareUninstaller(job, current = r.UninstallerPath);
        for (const std::string& file : files) CheckReplaceable(current = file);
        between();
        // Then each change in one step, remembered so that a later failure can take it back.
        for (const std::string& file : files) {
            CommitFile(current = file, undo);
            LogWritten(job, file);
        }
        r.ReadmeWritten = !readme.empty();
        if (job.MakeCurrent) MakeCurrent(job, r, undo);
        current = "the Uninstall entry";
        RegisterUninstaller(job, r, undo);
        between();
    } catch (const std::exception& e) {
        const DWORD error = GetLastError();
        Log(job, "failed: " + current + " could not be written: " + e.what() + "; " + SystemErrorText(error));
        for (const std::string& left : undo.Replay()) Log(job, "not undone: " + left);
        for (const std::string& file : files) RemoveSideFiles(file);
        RemoveMadeDirectories(r.Directory, job.MadeDirectory);
        r.ReadmeWritten = false;
        r.ScreenSaverSet = true;
        return r;  // WriteFailed or DataDamaged
    }
    undo.Clear();
    // The previous versions were kept until now.
    for (const std::string& file : files) RemoveSideFiles(file);
    r.Outcome = TInstallOutcome::Installed;
    return r;
}
