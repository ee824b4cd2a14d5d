// What an installation has changed so far, and how to take each change back: replayed latest
// first when a later step fails, so that the system is as it was before the run.
#pragma once
#include <functional>
#include <string>
#include <vector>

class TUndoLog {
public:
    // `what` names the change for the log when it cannot be undone.
    void Add(std::string what, std::function<bool()> undo);
    // Undoes every change, latest first; returns those that could not be undone.
    std::vector<std::string> Replay();
    // The installation is complete: nothing is to be undone.
    void Clear() { FSteps.clear(); }

private:
    std::vector<std::pair<std::string, std::function<bool()>>> FSteps;
};

// Removes the new and the previous file beside a target (a read-only one too).
void RemoveSideFiles(const std::string& target);

// Raises EFCreateError when the target is a folder, or a file that another program holds open so
// that it cannot be replaced now.
void CheckReplaceable(const std::string& target);
// Moves the new file onto the target in one step, the previous file kept aside first (a link to
// it where the volume has links, else a copy); the undo puts it back, or removes the new file
// where there was none. Raises EFCreateError when the target cannot be replaced.
void CommitFile(const std::string& target, TUndoLog& undo);
