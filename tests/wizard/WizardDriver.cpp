/*
 * Lets tests drive the wizard form of another process from outside, as a user would. TProcess
 * starts and owns a process handle, and finds its child, top-level windows, form and dialogs by
 * polling. The form is recognised by its client size at one of five scalings. TWizard then finds
 * each control by its class and its 96-ppi spot scaled to that scaling, and works out the page
 * from which controls are shown. The picture, dialog-text, button and folder helpers read the
 * screen and the process's dialogs in the same way.
 */
#include "WizardDriver.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <cstdlib>
#include <tlhelp32.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace wizard {

namespace {

// Goes through UTF-16 in two passes, each first asking for the size with a null buffer and then
// filling. An empty text returns at once because a zero-length input makes the calls fail. A
// failing call reports 0 and leaves an empty result.
std::string Convert(const std::string& text, UINT from, UINT to) {
    if (text.empty()) return text;
    int n = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    int m = WideCharToMultiByte(to, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(m), '\0');
    WideCharToMultiByte(to, 0, wide.data(), n, out.data(), m, nullptr, nullptr);
    return out;
}

// Window class names are case-insensitive, so "button" and "Button" name the same class.
bool SameClass(const std::string& a, const char* b) { return lstrcmpiA(a.c_str(), b) == 0; }

// Enumeration callback whose LPARAM is a std::vector<HWND>*; returning TRUE keeps the enumeration
// going to the last window.
BOOL CALLBACK CollectWindow(HWND w, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
    return TRUE;
}

// EnumChildWindows also visits children of children, so controls inside page panels are found as
// well.
std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> all;
    EnumChildWindows(parent, &CollectWindow, reinterpret_cast<LPARAM>(&all));
    return all;
}

// Where each control's window sits in the form's client area at 96 pixels per inch (from the
// form's layout: the pages fill the area above the button bar, the right-hand panels of the
// welcome, finish and failure pages start at x = 164, the button bar at y = 296).
struct TSpot {
    // The class the control must have; X and Y give its top-left corner in form client coordinates
    // at 96 ppi.
    const char* Class;
    int X, Y;
};
// Some spots are shared: LicenceExplain and OptionsExplain at 32,24, ChangePath and
// SetCurrentMovedUp at 24,76, FinishText and FailureText at 180,60. Find cannot tell these pairs
// apart by place alone.
TSpot SpotOf(TControl c) {
    switch (c) {
    case TControl::Back: return {"Button", 294, 306};
    case TControl::Next: return {"Button", 382, 306};
    case TControl::Cancel: return {"Button", 482, 306};
    case TControl::WelcomeTitle: return {"Edit", 180, 16};
    case TControl::WelcomeText: return {"Edit", 180, 76};
    case TControl::WelcomeHint: return {"Edit", 180, 240};
    case TControl::LicenceExplain: return {"Edit", 32, 24};
    case TControl::LicenceText: return {"Edit", 16, 70};
    case TControl::Agree: return {"Button", 16, 248};
    case TControl::Disagree: return {"Button", 16, 268};
    case TControl::OptionsExplain: return {"Edit", 32, 24};
    case TControl::ChangePath: return {"Button", 24, 76};
    case TControl::Path: return {"Edit", 40, 100};
    case TControl::Browse: return {"Button", 468, 99};
    case TControl::PathCaution: return {"Edit", 40, 130};
    case TControl::SetCurrent: return {"Button", 24, 196};
    case TControl::SetCurrentMovedUp: return {"Button", 24, 76};
    case TControl::FinishText: return {"Edit", 180, 60};
    case TControl::ShowReadme: return {"Button", 180, 200};
    case TControl::OpenSettings: return {"Button", 180, 224};
    case TControl::FailureText: return {"Edit", 180, 60};
    case TControl::GetPlayer: return {"Button", 180, 190};
    case TControl::FailureHint: return {"Edit", 180, 250};
    }
    // Reached only for a value outside the listed enumerators.
    return {"", -1, -1};
}

// Indexing by the enumerator's value needs TControl declared from 0 in exactly this order, with
// the same 23 names.
const char* ControlName(TControl c) {
    static const char* const names[] = {
        "Back", "Next", "Cancel", "WelcomeTitle", "WelcomeText", "WelcomeHint", "LicenceExplain", "LicenceText",
        "Agree", "Disagree", "OptionsExplain", "ChangePath", "Path", "Browse", "PathCaution", "SetCurrent",
        "SetCurrentMovedUp", "FinishText", "ShowReadme", "OpenSettings", "FailureText", "GetPlayer", "FailureHint"};
    return names[static_cast<int>(c)];
}

// A shown descendant of the form, with its top-left corner in the form's client coordinates.
struct TFound {
    HWND Window;
    std::string Class;
    POINT At;
};

// IsWindowVisible is false when any ancestor is hidden, so the controls of hidden pages drop out.
std::vector<TFound> VisibleControls(HWND form) {
    std::vector<TFound> found;
    for (HWND w : Descendants(form)) {
        if (!IsWindowVisible(w)) continue;
        RECT r;
        GetWindowRect(w, &r);
        POINT p{r.left, r.top};
        // Screen to client coordinates, so positions compare directly with SpotOf's scaled spots.
        ScreenToClient(form, &p);
        found.push_back({w, ClassName(w), p});
    }
    return found;
}

// KESTRIN_SHOTS_DIR when the demo asks for the pictures elsewhere.
std::filesystem::path PagesDir() {
    if (std::getenv("KESTRIN_SHOTS_DIR")) return testing_support::EnvPath("KESTRIN_SHOTS_DIR");
    return testing_support::EnvPath("KESTRIN_BIN_DIR") / "wizard-pages";
}

}  // namespace

// GetEnvironmentVariableA returns the length without the terminator, or a larger size when the
// value does not fit 16 chars; such values count as 1. Only factors 2 to 100 apply: "3" turns 500
// into 1500 ms, while "0", "abc" or "500" leave 500.
int ScaledWait(int ms) {
    char text[16] = {};
    const DWORD n = GetEnvironmentVariableA("KESTRIN_WAIT_SCALE", text, sizeof text);
    const int scale = n > 0 && n < sizeof text ? atoi(text) : 1;
    return scale > 1 && scale <= 100 ? ms * scale : ms;
}

// CP_ACP is the system's ANSI code page; characters it lacks come out replaced.
std::string Utf8ToAnsi(const std::string& utf8) { return Convert(utf8, CP_UTF8, CP_ACP); }
std::string AnsiToUtf8(const std::string& ansi) { return Convert(ansi, CP_ACP, CP_UTF8); }


// Splits at every CR or LF and drops empty lines, so "a\r\n\r\nb" gives {"a", "b"}. Blank lines
// between paragraphs are not counted.
std::vector<std::string> ShownLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!line.empty()) lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Turns expected UTF-8 lines into ANSI so they compare with what Text reads.
std::vector<std::string> ShownLinesUtf8(const std::vector<std::string>& utf8Lines) {
    std::vector<std::string> out;
    for (const std::string& l : utf8Lines) out.push_back(Utf8ToAnsi(l));
    return out;
}

// A name longer than 63 chars is cut, and a failed call leaves "".
std::string ClassName(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// SMTO_ABORTIFHUNG with 5 s keeps a hung window from blocking the test; it yields "<no answer>"
// instead. The buffer gets one extra char for the terminator, and resizing to the copied count
// drops any surplus the length message reported.
std::string Text(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return "<no answer>";
    std::string text(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             5000, &copied))
        return "<no answer>";
    text.resize(copied);
    return text;
}

// The same through the wide messages, so characters outside the ANSI code page survive; Utf8Text
// converts the result.
std::string TextUtf8(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return "<no answer>";
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             5000, &copied))
        return "<no answer>";
    text.resize(copied);
    return Utf8Text(text);
}

// A failed or timed-out message leaves state 0, which reads as unchecked, as does
// BST_INDETERMINATE.
bool Checked(HWND window) {
    DWORD_PTR state = 0;
    SendMessageTimeoutA(window, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
    return state == BST_CHECKED;
}

// x and y are screen pixels. Absolute input is scaled to 0..65535 over the primary screen: on a
// 1024-wide screen x = 512 gives 512*65535/1023 = 32799. Move, press and release go in separately
// with pauses between them.
void ClickPoint(int x, int y) {
    SetCursorPos(x, y);
    INPUT in[3] = {};
    in[0].type = INPUT_MOUSE;
    in[0].mi.dx = x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    in[0].mi.dy = y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    in[1].type = in[2].type = INPUT_MOUSE;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &in[0], sizeof(INPUT));
    Sleep(80);
    SendInput(1, &in[1], sizeof(INPUT));
    Sleep(40);
    SendInput(1, &in[2], sizeof(INPUT));
    Sleep(150);
}

// modifier 0 means none. The events go down modifier, key down, key up, modifier up, in one
// SendInput call so other input cannot come between them.
void PressKey(WORD vk, WORD modifier) {
    INPUT in[4] = {};
    UINT n = 0;
    auto key = [&](WORD code, DWORD flags) {
        in[n].type = INPUT_KEYBOARD;
        in[n].ki.wVk = code;
        in[n++].ki.dwFlags = flags;
    };
    if (modifier) key(modifier, 0);
    key(vk, 0);
    key(vk, KEYEVENTF_KEYUP);
    if (modifier) key(modifier, KEYEVENTF_KEYUP);
    SendInput(n, in, sizeof(INPUT));
    Sleep(150);
}

// KEYEVENTF_UNICODE sends the character code itself, whatever the keyboard layout. Each byte
// becomes that code point, so only ASCII arrives as written.
void TypeText(const std::string& ascii) {
    for (char c : ascii) {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wScan = in[1].ki.wScan = static_cast<WORD>(static_cast<unsigned char>(c));
        in[0].ki.dwFlags = KEYEVENTF_UNICODE;
        in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof(INPUT));
        Sleep(10);
    }
    Sleep(150);
}

// ---- processes --------------------------------------------------------------------------------

TProcess::TProcess(const std::string& exe, const std::string& arguments) {
    // The program path is quoted so spaces in it survive. CreateProcessA may write into the
    // command line, hence the writable buffer. On failure no handle is stored.
    std::string command = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
    // Only the process handle is needed, for waiting, exit codes and termination.
    CloseHandle(pi.hThread);
    FHandle = pi.hProcess;
    FId = pi.dwProcessId;
}

// Takes UTF-8 and starts the process through the wide API, so paths outside the ANSI code page
// work.
TProcess TProcess::StartUtf8(const std::string& exe, const std::string& arguments) {
    std::wstring command = WideText("\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments));
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    TProcess process;
    if (!CreateProcessW(WideText(exe).c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return process;
    CloseHandle(pi.hThread);
    process.FHandle = pi.hProcess;
    process.FId = pi.dwProcessId;
    return process;
}

// Emptying the source leaves a single owner to close the handle.
TProcess::TProcess(TProcess&& other) noexcept : FHandle(other.FHandle), FId(other.FId) {
    other.FHandle = nullptr;
    other.FId = 0;
}

// Swapping hands this object's old handle to other; its destructor ends that process if it still
// runs, then closes the handle.
TProcess& TProcess::operator=(TProcess&& other) noexcept {
    std::swap(FHandle, other.FHandle);
    std::swap(FId, other.FId);
    return *this;
}

TProcess::~TProcess() {
    if (!FHandle) return;
    if (Running()) {
        // A test that failed half-way leaves no installer behind for the next one.
        TerminateProcess(FHandle, 99);
        // Up to 5 s, so the process has ended before the handle is closed and the next test
        // starts.
        WaitForSingleObject(FHandle, 5000);
    }
    CloseHandle(FHandle);
}

// A zero wait that times out means the process has not yet ended.
bool TProcess::Running() const { return FHandle && WaitForSingleObject(FHandle, 0) == WAIT_TIMEOUT; }

// Gives -1 with no handle, when ms pass first, or when the wait fails; otherwise the exit code.
int TProcess::Wait(int ms) {
    if (!FHandle || WaitForSingleObject(FHandle, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(FHandle, &code);
    return static_cast<int>(code);
}

// Polls process snapshots for up to ms, looking for one whose parent is FId. It skips an entry
// whose own id equals FId. The first match ends the scan even if OpenProcess fails, and the next
// poll tries again. The rights asked for cover Wait, the exit code and the destructor's
// TerminateProcess.
TProcess TProcess::Child(int ms) const {
    TProcess child;
    WaitFor(
        [&] {
            HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
            if (snapshot == INVALID_HANDLE_VALUE) return false;
            PROCESSENTRY32 entry = {};
            entry.dwSize = sizeof entry;
            for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
                if (entry.th32ParentProcessID != FId || entry.th32ProcessID == FId) continue;
                child.FHandle = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE,
                                            entry.th32ProcessID);
                if (child.FHandle) child.FId = entry.th32ProcessID;
                break;
            }
            CloseHandle(snapshot);
            return child.FHandle != nullptr;
        },
        ms);
    return child;
}

// Only top-level windows are enumerated, kept when visible, owned by this process and of the given
// class.
std::vector<HWND> TProcess::Windows(const char* className) const {
    std::vector<HWND> all, found;
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&all));
    for (HWND w : all) {
        DWORD id = 0;
        GetWindowThreadProcessId(w, &id);
        if (id == FId && IsWindowVisible(w) && SameClass(ClassName(w), className)) found.push_back(w);
    }
    return found;
}

// Unlike Windows, hidden windows count too; the ANSI text must match exactly.
bool TProcess::HasWindowTitled(const std::string& text) const {
    std::vector<HWND> all;
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&all));
    for (HWND w : all) {
        DWORD id = 0;
        GetWindowThreadProcessId(w, &id);
        if (id == FId && Text(w) == text) return true;
    }
    return false;
}

// Polls for a visible "KestrinWindow" whose client size matches a known scaling; the last match
// wins. It stops early with nullptr once the process has ended.
HWND TProcess::WaitForForm(int ms) const {
    HWND form = nullptr;
    WaitFor(
        [&] {
            for (HWND w : Windows("KestrinWindow")) {
                RECT r;
                GetClientRect(w, &r);
                if (FormScaling(w)) form = w;
            }
            return form != nullptr || !Running();
        },
        ms);
    return form;
}

// "#32770" is the system dialog class used by message boxes and common dialogs; the first one
// found is returned.
HWND TProcess::WaitForDialog(int ms) const {
    HWND dialog = nullptr;
    WaitFor(
        [&] {
            std::vector<HWND> found = Windows("#32770");
            if (!found.empty()) dialog = found.front();
            return dialog != nullptr || !Running();
        },
        ms);
    return dialog;
}

// ---- the form ---------------------------------------------------------------------------------

const char* PageName(TPage page) {
    switch (page) {
    case TPage::Welcome: return "welcome";
    case TPage::Licence: return "licence";
    case TPage::Options: return "options";
    case TPage::Finish: return "finish";
    case TPage::Failure: return "failure";
    case TPage::Unknown: break;
    }
    return "unknown";
}

// At 96 ppi the client area is 580 by 335. At 144 ppi, MulDiv expects 870 by 503 (502.5 rounded),
// and each side may be 2 pixels off. It returns 0 when nothing matches.
int FormScaling(HWND window) {
    RECT r;
    if (!GetClientRect(window, &r)) return 0;
    for (int ppi : {96, 120, 144, 168, 192})
        if (std::abs(r.right - MulDiv(580, ppi, 96)) <= 2 && std::abs(r.bottom - MulDiv(335, ppi, 96)) <= 2) return ppi;
    return 0;
}

// At 120 ppi, Next at 382,306 is looked for at 478,383 (477.5 and 382.5 rounded), plus or minus 1.
// The class must match too, so a Button and an Edit on one spot stay apart.
HWND TWizard::Find(TControl control) const {
    TSpot spot = SpotOf(control);
    // Each bound is rounded on its own when the form scales: a place may be a pixel off the product.
    const int x = MulDiv(spot.X, FPpi, 96), y = MulDiv(spot.Y, FPpi, 96), slack = FPpi == 96 ? 0 : 1;
    for (const TFound& f : VisibleControls(FForm))
        if (std::abs(f.At.x - x) <= slack && std::abs(f.At.y - y) <= slack && SameClass(f.Class, spot.Class)) return f.Window;
    return nullptr;
}

// A missing control is a non-fatal failure that lists the form's contents. nullptr still comes
// back, and the readers below answer false or "" for it.
HWND TWizard::Get(TControl control) const {
    HWND w = Find(control);
    EXPECT_NE(w, nullptr) << ControlName(control) << " is not shown; the form has:\n" << Describe();
    return w;
}

bool TWizard::Enabled(TControl control) const {
    HWND w = Get(control);
    return w && IsWindowEnabled(w);
}

bool TWizard::IsChecked(TControl control) const {
    HWND w = Get(control);
    return w && Checked(w);
}

std::string TWizard::TextOf(TControl control) const {
    HWND w = Get(control);
    return w ? Text(w) : std::string();
}

TPage TWizard::Page() const {
    // The failure and finish pages share the place of their first text panel.
    if (Find(TControl::FailureHint)) return TPage::Failure;
    if (Find(TControl::FinishText)) return TPage::Finish;
    if (Find(TControl::WelcomeTitle)) return TPage::Welcome;
    // Licence must be tested before Options: on the licence page LicenceExplain sits on
    // OptionsExplain's spot and would match.
    if (Find(TControl::LicenceText)) return TPage::Licence;
    if (Find(TControl::OptionsExplain)) return TPage::Options;
    return TPage::Unknown;
}

bool TWizard::WaitForPage(TPage page, int ms) const {
    return WaitFor(
        [&] {
            if (Page() != page) return false;
            // The page shows before its buttons are set: a message sent to the form is taken
            // only once the handler that switched the page has returned.
            DWORD_PTR result = 0;
            SendMessageTimeoutA(FForm, WM_NULL, 0, 0, SMTO_NORMAL, WaitMs, &result);
            // Checked again because the page may have changed while the message waited.
            return Page() == page;
        },
        ms);
}

// One line per shown control: class, place, disabled and checked marks, and text in UTF-8 for the
// test log.
std::string TWizard::Describe() const {
    std::ostringstream out;
    for (const TFound& f : VisibleControls(FForm)) {
        out << "  " << f.Class << " at " << f.At.x << "," << f.At.y << (IsWindowEnabled(f.Window) ? "" : " disabled");
        if (SameClass(f.Class, "Button")) out << (Checked(f.Window) ? " checked" : "");
        out << ": \"" << AnsiToUtf8(Text(f.Window)) << "\"\n";
    }
    // A message box or dialog in front of the form explains many a stuck page.
    std::vector<HWND> all;
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&all));
    DWORD formProcess = 0;
    GetWindowThreadProcessId(FForm, &formProcess);
    for (HWND d : all) {
        DWORD id = 0;
        GetWindowThreadProcessId(d, &id);
        if (id != formProcess || !IsWindowVisible(d) || !SameClass(ClassName(d), "#32770")) continue;
        out << "  dialog \"" << AnsiToUtf8(Text(d)) << "\":";
        for (const std::string& t : DialogTexts(d)) out << " \"" << AnsiToUtf8(t) << "\"";
        out << "\n";
    }
    return out.str();
}

// The message is sent, so the call returns only after the button's handler has run or WaitMs has
// passed. PostClick queues the same message and returns at once, so a handler that runs a modal
// loop does not hold the test.
void TWizard::Click(TControl control) const {
    HWND w = Get(control);
    if (!w) return;
    // ASSERT_TRUE in a void function returns from it on failure, so a disabled button is never
    // clicked.
    ASSERT_TRUE(IsWindowEnabled(w)) << ControlName(control) << " is disabled: a user could not press it";
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutA(w, BM_CLICK, 0, 0, SMTO_NORMAL, WaitMs, &result)) << ControlName(control);
}

void TWizard::PostClick(TControl control) const {
    HWND w = Get(control);
    if (!w) return;
    ASSERT_TRUE(IsWindowEnabled(w)) << ControlName(control) << " is disabled: a user could not press it";
    PostMessageA(w, BM_CLICK, 0, 0);
}

// Sets the text with a message rather than keystrokes; the result is not checked.
void TWizard::SetText(TControl control, const std::string& text) const {
    HWND w = Get(control);
    if (!w) return;
    DWORD_PTR result = 0;
    SendMessageTimeoutA(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL, WaitMs, &result);
}

// SetForegroundWindow can be refused; the wait gives up after 3 s without reporting.
void TWizard::Activate() const {
    SetForegroundWindow(FForm);
    WaitFor([&] { return GetForegroundWindow() == FForm; }, 3000);
}

// GetFocus would only see the calling thread. GetGUIThreadInfo reads the focus of the form's
// thread in the other process.
HWND TWizard::Focus() const {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(FForm, nullptr), &info) ? info.hwndFocus : nullptr;
}

// Screen coordinates of the control's middle; a missing control gives 0,0.
POINT TWizard::Centre(TControl control) const {
    RECT r{};
    if (HWND w = Get(control)) GetWindowRect(w, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// ---- pictures and dialogs -----------------------------------------------------------------------

namespace {
// A positive height makes the rows bottom-up.
BITMAPINFOHEADER Dib24(int w, int h) {
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    return info;
}

// The client area's pixels on the screen as a bottom-up 24-bit DIB; empty for an empty area.
std::vector<char> ClientBits(HWND window, int& w, int& h) {
    // Let the page finish painting before its picture is taken.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);
    // The client area only: with no window manager on the test display nobody draws the frame.
    RECT r;
    GetClientRect(window, &r);
    // Turns both corners of the client rectangle into screen coordinates, since the copy is taken
    // from the screen.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    w = r.right - r.left;
    h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return {};
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The pixels come from the screen, so anything covering the form shows in the picture.
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // GetDIBits needs the bitmap not to be selected into a device context.
    SelectObject(memory, old);
    BITMAPINFOHEADER info = Dib24(w, h);
    // Rows are padded to whole 4-byte units: w = 101 gives 303 bytes, stored as 304.
    const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
    std::vector<char> pixels(stride * static_cast<DWORD>(h));
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(h), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
              DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}
}  // namespace

// Flips the bottom-up rows and turns each blue, green, red triple into a TRGB with red in the low
// byte. Bytes 0x10, 0x20, 0x30 become 0x102030.
TPixelBuffer ClientPicture(HWND window) {
    int w = 0, h = 0;
    const std::vector<char> bits = ClientBits(window, w, h);
    if (bits.empty()) return {};
    TPixelBuffer picture(w, h);
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t(3);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(bits.data()) + stride * static_cast<size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x)
            picture.SetPixel(x, y, TRGB(row[3 * x + 2]) | TRGB(row[3 * x + 1]) << 8 | TRGB(row[3 * x]) << 16);
    }
    return picture;
}

// Writes a .bmp file: the 14-byte file header, the 40-byte info header, then the pixels, so the
// pixel offset is 54. A failure to create the folder is ignored.
void Screenshot(HWND window, const std::string& name) {
    int w = 0, h = 0;
    const std::vector<char> pixels = ClientBits(window, w, h);
    if (pixels.empty()) return;
    BITMAPINFOHEADER info = Dib24(w, h);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    const std::filesystem::path target = PagesDir() / (name + ".bmp");
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    std::ofstream out(testing_support::NativePath(target), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
}

void ForgetScreenshots(const std::string& prefix) {
    const std::filesystem::path stem = PagesDir() / prefix;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(stem.parent_path(), ec)) {
        const std::string file = entry.path().filename().string();
        if (file.rfind(stem.filename().string(), 0) == 0) std::filesystem::remove(entry.path(), ec);
    }
}

void Screenshot(const TWizard& w, const std::string& name) {
    Screenshot(w.Handle(), name);
    // Beside the picture, what the form showed, read back from its windows.
    std::ofstream notes(testing_support::NativePath(PagesDir() / (name + ".txt")), std::ios::binary | std::ios::trunc);
    notes << "page: " << PageName(w.Page()) << "\n" << AnsiToUtf8(w.Describe());
}

// Visible Static children with text, in enumeration order; an icon's Static has no text and is
// dropped.
std::vector<std::string> DialogTexts(HWND dialog) {
    std::vector<std::string> texts;
    for (HWND w : Descendants(dialog))
        if (SameClass(ClassName(w), "Static") && IsWindowVisible(w)) {
            std::string t = Text(w);
            if (!t.empty()) texts.push_back(t);
        }
    return texts;
}

// Posting returns without waiting for the dialog to react; true only means the message was queued.
bool PressDialogButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (!button) return false;
    return PostMessageA(button, BM_CLICK, 0, 0) != FALSE;
}

// Gives the label of the selected tree item, not a full path, or "" on any failure. With several
// tree views the last one found is used.
std::string SelectedFolder(HWND dialog) {
    HWND tree = nullptr;
    for (HWND w : Descendants(dialog))
        if (SameClass(ClassName(w), WC_TREEVIEWA)) tree = w;
    if (!tree) return "";
    auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!item) return "";
    // The item record and its text buffer must live in the tree's process.
    DWORD id = 0;
    GetWindowThreadProcessId(tree, &id);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
    if (!process) return "";
    struct TRemote {
        TVITEMA Item;
        char Text[MAX_PATH];
    };
    auto* remote = static_cast<TRemote*>(VirtualAllocEx(process, nullptr, sizeof(TRemote), MEM_COMMIT, PAGE_READWRITE));
    std::string text;
    if (remote) {
        TRemote local = {};
        local.Item.mask = TVIF_TEXT;
        local.Item.hItem = item;
        // The text pointer must point into the block in the tree's process, where the tree writes
        // the label.
        local.Item.pszText = remote->Text;
        local.Item.cchTextMax = MAX_PATH;
        SIZE_T done = 0;
        if (WriteProcessMemory(process, remote, &local, sizeof local, &done) &&
            SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&remote->Item)) &&
            ReadProcessMemory(process, remote, &local, sizeof local, &done)) {
            // Forces a terminator in case the label filled the buffer.
            local.Text[MAX_PATH - 1] = '\0';
            text = local.Text;
        }
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return text;
}

}  // namespace wizard
