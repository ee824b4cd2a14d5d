// The real system behind the start-up decision; an object of its own, so that a program that
// only splits its command line does not link the installer's data block.
#include "startup/uAdministrator.h"
#include "startup/uInstallerData.h"
#include "startup/uInternationalUtils.h"
#include "startup/uMessageDialog.h"
#include "startup/uSecurityUtils.h"
#include "startup/uStartup.h"
#include "win32/uModule.h"
#include "win32/uProcess.h"
#include "win32/uWindowsVersion.h"

// Only the major number of the running system's version is handed on.
unsigned TSystemStartupEnvironment::WindowsMajorVersion() { return WindowsVersion().Major; }
std::string TSystemStartupEnvironment::FirstArgument() { return ParamStr(1); }
std::string TSystemStartupEnvironment::CommandLine() { return CommandLineText(); }
std::string TSystemStartupEnvironment::ExePath() { return ModuleFileName(); }
bool TSystemStartupEnvironment::IsJapanese() { return ::IsJapanese(); }
// The admin check is a setting of the installer's own data block in FData, not of the command line
// or the system.
bool TSystemStartupEnvironment::ReadCheckAdmin() { return FData.Settings().CheckAdmin; }
// Each member forwards to the global function of the same name; the :: prefix is needed, since the
// unqualified name inside a member would find the member itself and call it again without end.
bool TSystemStartupEnvironment::IsAdministrator() { return ::IsAdministrator(); }
bool TSystemStartupEnvironment::GetCurrentUserAccount(std::string& domain, std::string& accountName) {
    return ::GetCurrentUserAccount(domain, accountName);
}
bool TSystemStartupEnvironment::RunAsAdmin(const std::string& executable, const std::string& parameters) {
    return ::RunAsAdmin(executable, parameters);
}
void TSystemStartupEnvironment::ErrorBox(const std::string& text) { ::ErrorBox(text); }
// Read from the same settings block as ReadCheckAdmin.
bool TSystemStartupEnvironment::ReadSilent() { return FData.Settings().Silent; }
bool TSystemStartupEnvironment::RunAsAdminAndWait(const std::string& executable, const std::string& parameters,
                                                  DWORD& exitCode) {
    // exitCode is passed by reference, so the global function's exit code reaches the caller
    // through it.
    return ::RunAsAdminAndWait(executable, parameters, exitCode);
}
