/*
 * Decides how the program starts, and parses its command line. The decision reads everything
 * through TStartupEnvironment. From 6.0 on, a run with no argument or only installer switches
 * relaunches itself elevated, passing the user's account and the switches. A run that needs
 * administrator rights and lacks them is refused. Any other run goes on to the wizard.
 */
#include "startup/uStartup.h"
#include "base/StrUtils.h"
#include "container/uInstallerContract.h"
#include "startup/StringIds.h"
#include "startup/uAdministrator.h"
#include "startup/uInternationalUtils.h"
#include "startup/uMessageDialog.h"
#include "startup/uSecurityUtils.h"
#include "win32/uModule.h"
#include "win32/uProcess.h"
#include "win32/uWindowsVersion.h"
#include <windows.h>

std::string AdminRequiredMessage(bool japanese) {
    // The program's string table has the text; a program without one still gets it.
    std::string text = LoadLangString(japanese ? SID_JA_ADMIN_REQUIRED : SID_EN_ADMIN_REQUIRED);
    if (!text.empty()) return text;
    if (japanese)
        return "管理者権限で起動できませんでした\r\n管理者権限を持ったユーザーで起動してください";
    return "Please start by the user who has the Administrator authority.";
}

std::string RelaunchParameters(const std::string& accountName) {
    // Account names cannot hold a double quote; drop any so the quoting stays intact.
    std::string name;
    // For example, a"b becomes ab, giving /AsAdmin "ab".
    for (char c : accountName)
        if (c != '"') name += c;
    return "/AsAdmin \"" + name + "\"";
}

std::string ParamStr(const std::string& commandLine, int index) {
    size_t p = 0;
    // Each step skips one argument, so index 2 skips the program and the first argument.
    for (int i = 0; i < index; ++i) p = NextArgument(commandLine, p);
    std::string arg;
    NextArgument(commandLine, p, &arg);
    return arg;
}

int ParamCount(const std::string& commandLine) {
    int count = 0;  // the program too
    // The program is counted too and taken off at the end: "prog a b" counts 3 and returns 2; an
    // empty line returns 0.
    for (size_t p = 0;; ++count) {
        while (p < commandLine.size() && static_cast<unsigned char>(commandLine[p]) <= ' ') ++p;
        if (p >= commandLine.size()) return count > 0 ? count - 1 : 0;
        p = NextArgument(commandLine, p);
    }
}

std::string ParamStr(int index) {
    // Index 0 is the module's file name, not the command line's first token.
    if (index == 0) return ModuleFileName();
    return ParamStr(CommandLineText(), index);
}

bool IsRunAsAdmin() { return CheckWin32Version(6) && ParamStr(1) == "/AsAdmin"; }

namespace {
bool IsInstallerSwitch(const std::string& argument) {
    // An argument is a switch only if parsing ignores none of it.
    return !argument.empty() && ParseInstallerSwitches(argument).Ignored.empty();
}
}  // namespace

TStartupOutcome DecideStartup(TStartupEnvironment& env, DWORD& relaunchExitCode) {
    relaunchExitCode = 0;
    const std::string message = AdminRequiredMessage(env.IsJapanese());
    const TInstallerSwitches switches = SwitchesOfCommandLine(env.CommandLine());
    auto refuse = [&](TStartupOutcome outcome) {
        if (!switches.Silent) env.ErrorBox(message);  // silent: the exit code says it
        return outcome;
    };
    const std::string first = env.FirstArgument();
    // A first argument of /AsAdmin marks the elevated instance, and any other argument that is not
    // a switch also skips the relaunch. Both fall through to the administrator check.
    if (env.WindowsMajorVersion() >= 6 && (first.empty() || (first != "/AsAdmin" && IsInstallerSwitch(first)))) {
        std::string domain, account;
        // The first instance waits only when the account is known and the run is silent.
        const bool wait = env.GetCurrentUserAccount(domain, account) && (switches.Silent || env.ReadSilent());
        std::string parameters = RelaunchParameters(account);
        if (!switches.Text.empty()) parameters += " " + switches.Text;
        // An unknown account is refused without trying to relaunch.
        if (account.empty() ||
            !(wait ? env.RunAsAdminAndWait(env.ExePath(), parameters, relaunchExitCode)
                   : env.RunAsAdmin(env.ExePath(), parameters)))
            return refuse(TStartupOutcome::RelaunchFailed);
        return TStartupOutcome::Relaunched;
    }
    if (env.ReadCheckAdmin() && !env.IsAdministrator()) return refuse(TStartupOutcome::Refused);
    return TStartupOutcome::Wizard;
}
