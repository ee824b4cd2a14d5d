/*
 * Records what an installation changes and undoes it when a later step fails. SaveValues captures
 * registry values before they are written. CheckReplaceable tests a target before anything
 * changes. CommitFile keeps the replaced file aside as its previous file, moves the new file onto
 * the target and records it. Replay puts back the values, then the screensaver setting, then the
 * files, newest commit first, and returns the names it could not restore.
 */
#include "install/uUndoLog.h"
#include "base/CodePage.h"
#include "base/FileOps.h"
#include "base/SysUtils.h"
#include "container/uInstallerContract.h"
#include "win32/uHandle.h"
#include "win32/uRegistry.h"
#include <windows.h>

// Returns KeyExisted false and no values when the key cannot be opened. Otherwise it keeps one
// entry per name, in the given order; for example, with {"A", "B"} and only A stored,
// Values[0].Present is true and Values[1].Present is false.
TSavedValues SaveValues(HKEY root, const std::string& key, std::initializer_list<const char*> names) {
    TSavedValues saved;
    TRegKey k;
    saved.KeyExisted = k.Open(root, key, KEY_QUERY_VALUE);
    if (!saved.KeyExisted) return saved;
    saved.Values.resize(names.size());
    // Values is resized before the walk, so this pointer stays valid while it steps through the
    // entries.
    TSavedValues::TValue* v = saved.Values.data();
    for (const char* name : names) {
        v->Name = name;
        v->Present = k.ReadRaw(name, v->Type, v->Bytes);
        ++v;
    }
    return saved;
}

// The two arrays have room for three files, and Replay walks them back from the last one.
void TUndoLog::FileCommitted(const std::string& target, bool hadPrevious) {
    FHadPrevious[FFileCount] = hadPrevious;
    // Only the address is kept, so the caller's string must live as long as the log.
    FFiles[FFileCount++] = &target;
}

// Only the latest saved state is kept; a second call replaces the first.
void TUndoLog::ScreenSaverChanged(const std::string& account, TSavedScreenSaver&& saved) {
    FScreenSaver = std::move(saved);
    FAccount = &account;
}

void TUndoLog::ValuesWritten(HKEY root, const std::string& key, TSavedValues&& saved) {
    FRoot = root;
    FValues = std::move(saved);
    FKey = key;
}

namespace {

bool RestoreValues(HKEY root, const std::string& key, const TSavedValues& saved) {
    // A key this run made has nothing below it.
    if (!saved.KeyExisted) return RegDeleteKeyW(root, WideText(key).c_str()) == ERROR_SUCCESS;
    TRegKey k;
    if (!k.Open(root, key, KEY_SET_VALUE | KEY_QUERY_VALUE)) return false;
    bool ok = true;
    for (const TSavedValues::TValue& v : saved.Values) {
        DWORD type;
        std::string bytes;
        // A value that was never there is as good as removed.
        if (v.Present ? !k.WriteRaw(v.Name, v.Type, v.Bytes) : !k.DeleteValue(v.Name) && k.ReadRaw(v.Name, type, bytes))
            ok = false;
    }
    return ok;
}

}  // namespace

std::string TUndoLog::Replay() {
    std::string failed;
    auto note = [&](const std::string& what) { failed += (failed.empty() ? "" : ", ") + what; };
    // This undoes the changes in reverse of their order: the values first, then the screensaver,
    // then the files.
    if (!FKey.empty() && !RestoreValues(FRoot, FKey, FValues)) note(FKey);
    if (FAccount && !RestoreScreenSaver(*FAccount, FScreenSaver)) note("SCRNSAVE.EXE");
    while (FFileCount > 0) {
        // The count is decremented before the index is used, so the index names the last file
        // committed.
        const std::string& file = *FFiles[--FFileCount];
        // A replaced file gets its previous copy moved back; a new file with no previous copy is
        // deleted.
        if (!(FHadPrevious[FFileCount] ? MoveFileReplacing(PreviousFileName(file), file) : RemoveFile(file)))
            note(file);
    }
    // Clearing the log makes a second Replay a no-op.
    Clear();
    return failed;
}

namespace {

[[noreturn]] void CannotReplace(const std::string& target) { throw EFCreateError("Cannot replace \"" + target + "\""); }

bool KeepPrevious(const std::string& target, const std::string& previous) {
    const std::wstring from = WideText(target), to = WideText(previous);
    // The link fails where the volume has no links or the previous name already exists; the copy
    // then overwrites any leftover.
    return CreateHardLinkW(to.c_str(), from.c_str(), nullptr) || CopyFileW(from.c_str(), to.c_str(), FALSE);
}

}  // namespace

void RemoveSideFiles(const std::string& target) {
    RemoveFile(NewFileName(target));
    RemoveFile(PreviousFileName(target));
}

void CheckReplaceable(const std::string& target) {
    const std::wstring wide = WideText(target);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // An absent target has nothing to replace.
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // Replacing needs what deleting needs: a holder that does not share deletion refuses it, and
    // so does a read-only file (which the system does not replace, and whose kept copy would be
    // read-only too).
    THandle file(CreateFileW(wide.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) || !file.Valid()) CannotReplace(target);
}

void CommitFile(const std::string& target, TUndoLog& undo) {
    const bool existed = GetFileAttributesW(WideText(target).c_str()) != INVALID_FILE_ATTRIBUTES;
    if ((existed && !KeepPrevious(target, PreviousFileName(target))) ||
        !MoveFileExW(WideText(NewFileName(target)).c_str(), WideText(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        CannotReplace(target);
    // The commit is recorded only after the move succeeded, so Replay never rolls back a target
    // that was not replaced.
    undo.FileCommitted(target, existed);
}
