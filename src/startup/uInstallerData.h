// The program's own data block, read and checked on a worker thread while the GUI thread decides
// how to start and builds the wizard's window. The worker only reads the file and computes; it
// touches no window. It reads the items first; the payload's check only once it is asked for, so
// that a run that ends at its start-up decision (or installs silently, checking as it writes)
// does not read it. The screensaver is never held whole: the installation streams it again.
#pragma once
#include "container/uInstallerSettings.h"
#include "container/uPayload.h"
#include "win32/uEvent.h"
#include "win32/uThread.h"
#include <memory>
#include <string>

class TInstallerData {
public:
    explicit TInstallerData(std::string fileName);
    ~TInstallerData();
    TInstallerData(const TInstallerData&) = delete;
    TInstallerData& operator=(const TInstallerData&) = delete;

    // Waits until the items are read. An unreadable or absent block gives the defaults.
    const TInstallerSettings& Settings();
    // Lets the worker go on with the payload's check.
    void ReadPayload();
    // Waits for the check (asking for it first). An unreadable or absent block, or damaged
    // screensaver values, give a check that fails.
    void Wait();
    TPayloadCheck Check;
    // The screensaver, every one of its values in stored order, into `out`, digested again on a
    // second thread: the check of what was streamed (a failing one without a readable block).
    // Raises for a damaged value and for what `out` raises.
    TPayloadCheck StreamPayload(TByteSink& out);

private:
    void ReadItems();
    void ReadValues();
    void Fail();
    std::string FFileName;
    std::unique_ptr<TDataBlockReader> FReader;
    TPayloadPlan FPlan;
    TInstallerSettings FSettings;
    TManualEvent FItemsReady, FPayloadWanted;
    bool FPayloadAsked = false;  // written before FPayloadWanted is set, read after it
    bool FThreaded = false;
    TThread FWorker;
};
