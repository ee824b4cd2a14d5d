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

class TFileSink : public TByteSink {
public:
    explicit TFileSink(TStream& file) : FFile(file) {}
    void Put(const uint8_t* data, size_t size) override { FFile.WriteBuffer(data, size); }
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
    } catch (const EWriteError&) {
        throw;  // the disk's fault
    } catch (...) {
        check = TPayloadCheck();  // the block's: a check that fails
        check.Computed = "unreadable";
    }
    Log(job, std::string("check: the screensaver's data is intact: ") + (check.Ok() ? "yes" : "no") + " (" +
                 std::to_string(check.Length) + " bytes digested as written)");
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
    helper.SaveToExe(fileName, 0);  // flushed there
}

void MakeCurrent(const TInstallJob& job, TInstallResult& r, TUndoLog& undo) {
    undo.ScreenSaverChanged(job.Account, SaveScreenSaver(job.Account));
    r.ScreenSaverSet = SetScreenSaver(r.ScrPath, job.Account);
    Log(job, "screensaver setting: " + r.ScrPath + (job.Account.empty() ? "" : " for " + job.Account) +
                 (r.ScreenSaverSet ? " made current" : " could not be made current"));
}

void RegisterUninstaller(const TInstallJob& job, const TInstallResult& r, TUndoLog& undo) {
    const TInstallerSettings& s = job.Settings;
    const std::string key = UninstallKeyPath(s.ScrName);
    // Every value the entry may have: what an earlier installation left of them is put back when
    // this one fails.
    undo.ValuesWritten(HKEY_LOCAL_MACHINE, key,
                       SaveValues(HKEY_LOCAL_MACHINE, key,
                                  {UninstallStringValue, "DisplayName", "DisplayIcon", "QuietUninstallString",
                                   "InstallLocation", "EstimatedSize", "NoModify", "NoRepair", "Publisher",
                                   "DisplayVersion", "URLInfoAbout", "InstallDate"}));
    const TUninstallTexts t = UninstallTextsFor(r.UninstallerPath, job.DisplayName);
    TRegKey k;
    // Without its UninstallString the entry cannot remove what was installed: the installation fails.
    if (!k.Create(HKEY_LOCAL_MACHINE, key, KEY_SET_VALUE | KEY_QUERY_VALUE) ||
        !k.SetText(UninstallStringValue, t.UninstallString, false))
        throw EFCreateError("HKEY_LOCAL_MACHINE\\" + key + " cannot be written");
    auto logged = [&](const std::string& name, const std::string& value, bool ok) {
        Log(job, "registry: HKEY_LOCAL_MACHINE\\" + key + "\\" + name + " = " + value + (ok ? "" : " (not written)"));
    };
    logged(UninstallStringValue, t.UninstallString, true);
    SYSTEMTIME today;
    GetLocalTime(&today);
    const std::string date = InstallDateText(today.wYear, today.wMonth, today.wDay);
    // The first two as the list of programs has always read them; then what it shows and
    // deployment tools use besides; the last four written only when given (and none left from an
    // older installation that gave them).
    const std::pair<const char*, const std::string*> texts[] = {
        {"DisplayName", &t.DisplayName},   {"DisplayIcon", &t.DisplayIcon},       {"QuietUninstallString", &t.QuietUninstallString},
        {"InstallLocation", &t.InstallLocation}, {"Publisher", &s.Publisher}, {"DisplayVersion", &s.Version},
        {"URLInfoAbout", &s.Url},          {"InstallDate", &date}};
    for (const auto& [name, value] : texts) {
        if (value->empty())
            k.DeleteValue(name);
        else
            logged(name, *value, k.SetText(name, *value, value != &t.DisplayName && value != &t.DisplayIcon));
    }
    const DWORD size = KiloBytes(FileSize(r.ScrPath)) + KiloBytes(FileSize(r.UninstallerPath)) +
                       (r.ReadmeWritten ? KiloBytes(FileSize(r.ReadmePath)) : 0);
    for (const auto& [name, value] : {std::pair{"EstimatedSize", size}, std::pair{"NoModify", DWORD(1)}, std::pair{"NoRepair", DWORD(1)}})
        logged(name, std::to_string(value), k.SetDWord(name, value));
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

TInstallResult Install(const TInstallJob& job, TFunctionRef<void()> between) {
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
    // The files this run writes, in order; scratch and backup files are looked for beside all three.
    const std::string* const files[] = {&r.ScrPath, &r.ReadmePath, &r.UninstallerPath};
    const auto writes = [&](const std::string* file) { return file != &r.ReadmePath || !readme.empty(); };
    const auto removeSideFiles = [&] {
        for (const std::string* file : files) RemoveSideFiles(*file);
    };
    TUndoLog undo;
    std::string current;  // the file or step under way, for the log of a failure
    bool done = false;
    try {
        removeSideFiles();  // a killed run's
        between();
        // Everything that can fail is prepared before anything is replaced.
        if (!PrepareScreensaver(job, current = r.ScrPath)) {
            r.Outcome = TInstallOutcome::DataDamaged;
        } else {
            between();
            if (writes(&r.ReadmePath)) PrepareReadme(readme, current = r.ReadmePath);
            PrepareUninstaller(job, current = r.UninstallerPath);
            for (const std::string* file : files)
                if (writes(file)) CheckReplaceable(current = *file);
            between();
            // Then each change in one step, remembered so that a later failure can take it back.
            for (const std::string* file : files) {
                if (!writes(file)) continue;
                current = *file;
                CommitFile(*file, undo);  // the undo log keeps the name: not `current`, which changes
                LogWritten(job, *file);
            }
            r.ReadmeWritten = !readme.empty();
            if (job.MakeCurrent) MakeCurrent(job, r, undo);
            current = "the Uninstall entry";
            RegisterUninstaller(job, r, undo);
            between();
            done = true;
        }
    } catch (const std::exception& e) {
        const DWORD error = GetLastError();
        Log(job, "failed: " + current + " could not be written: " + e.what() + "; " + SystemErrorText(error));
    }
    if (!done) {
        const std::string left = undo.Replay();
        if (!left.empty()) Log(job, "not undone: " + left);
        removeSideFiles();
        RemoveMadeDirectories(r.Directory, job.MadeDirectory);
        r.ReadmeWritten = false;
        r.ScreenSaverSet = true;
        return r;  // WriteFailed or DataDamaged
    }
    undo.Clear();
    removeSideFiles();  // the previous versions were kept until now
    r.Outcome = TInstallOutcome::Installed;
    return r;
}
