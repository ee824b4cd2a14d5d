#include "install/uUndoLog.h"
#include "base/CodePage.h"
#include "base/FileOps.h"
#include "base/SysUtils.h"
#include "container/uInstallerContract.h"
#include "win32/uHandle.h"
#include <windows.h>

void TUndoLog::Add(std::string what, std::function<bool()> undo) { FSteps.emplace_back(std::move(what), std::move(undo)); }

std::vector<std::string> TUndoLog::Replay() {
    std::vector<std::string> failed;
    for (auto step = FSteps.rbegin(); step != FSteps.rend(); ++step)
        if (!step->second()) failed.push_back(step->first);
    FSteps.clear();
    return failed;
}

namespace {

bool KeepPrevious(const std::string& target, const std::string& previous) {
    const std::wstring from = WideText(target), to = WideText(previous);
    return CreateHardLinkW(to.c_str(), from.c_str(), nullptr) || CopyFileW(from.c_str(), to.c_str(), FALSE);
}

}  // namespace

void RemoveSideFiles(const std::string& target) {
    // A copy or link of a read-only file is read-only too.
    RemoveIfPresent(NewFileName(target));
    RemoveIfPresent(PreviousFileName(target));
}

void CheckReplaceable(const std::string& target) {
    const std::wstring wide = WideText(target);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // Replacing needs what deleting needs: a holder that does not share deletion refuses it.
    THandle file(CreateFileW(wide.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || !file.Valid()) throw EFCreateError("Cannot replace \"" + target + "\"");
}

void CommitFile(const std::string& target, TUndoLog& undo) {
    CheckReplaceable(target);
    const bool existed = GetFileAttributesW(WideText(target).c_str()) != INVALID_FILE_ATTRIBUTES;
    const std::string previous = PreviousFileName(target);
    if (existed && !KeepPrevious(target, previous)) throw EFCreateError("Cannot replace \"" + target + "\"");
    if (!MoveFileExW(WideText(NewFileName(target)).c_str(), WideText(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw EFCreateError("Cannot create file \"" + target + "\"");
    if (existed)
        undo.Add(target, [=] { return MoveFileReplacing(previous, target); });
    else
        undo.Add(target, [=] { return RemoveFile(target) || GetFileAttributesW(WideText(target).c_str()) == INVALID_FILE_ATTRIBUTES; });
}
