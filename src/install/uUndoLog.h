// What an installation has changed so far, and what was there before: undone latest first when a
// later step fails, so that the system is as it was before the run.
#pragma once
#include "system/uSetScreenSaver.h"
#include <initializer_list>
#include <string>
#include <vector>

// Values of a registry key as they were: each named one's bytes or its absence, or no key.
struct TSavedValues {
    struct TValue {
        std::string Name;
        bool Present = false;
        DWORD Type = REG_NONE;
        std::string Bytes;
    };
    bool KeyExisted = false;
    std::vector<TValue> Values;
};
TSavedValues SaveValues(HKEY root, const std::string& key, std::initializer_list<const char*> names);

// The changes come in a fixed order (the files, the screensaver setting, the entry's values) and
// are undone in the reverse one. The file names and the account stay the caller's: they must
// outlive the log.
class TUndoLog {
public:
    // A new file moved onto `target`; the one it replaced, if any, kept as its previous file.
    void FileCommitted(const std::string& target, bool hadPrevious);
    void ScreenSaverChanged(const std::string& account, TSavedScreenSaver&& saved);
    void ValuesWritten(HKEY root, const std::string& key, TSavedValues&& saved);
    // Undoes every change, latest first; returns what could not be undone ("" when all was).
    std::string Replay();
    // The installation is complete: nothing is to be undone.
    void Clear() { FFileCount = 0, FAccount = nullptr, FKey.clear(); }

private:
    const std::string* FFiles[3];
    bool FHadPrevious[3];
    int FFileCount = 0;
    const std::string* FAccount = nullptr;  // set once the screensaver setting changed
    TSavedScreenSaver FScreenSaver;
    std::string FKey;  // set once the values were written
    HKEY FRoot = nullptr;
    TSavedValues FValues;
};

// Removes the new and the previous file beside a target.
void RemoveSideFiles(const std::string& target);
// Raises EFCreateError when the target is a folder, or a file that another program holds open so
// that it cannot be replaced now.
void CheckReplaceable(const std::string& target);
// Moves the new file onto the target in one step, the previous file kept aside first (a link to
// it where the volume has links, else a copy). Raises EFCreateError when the target cannot be
// replaced (CheckReplaceable, called before, finds that before anything is changed).
void CommitFile(const std::string& target, TUndoLog& undo);
