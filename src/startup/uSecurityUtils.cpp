/*
 * Binds advapi32's security entry points at run time and keeps them in file-level state.
 * BindSecurityFunctions loads the library once and resolves all eight entry points;
 * UnbindSecurityFunctions resets them and frees the library. The public functions bind on demand.
 * They find the current account and an account's SID string, start the program elevated
 * (optionally waiting for its exit code), and create a directory whose entries allow full access
 * only to the user, SYSTEM and Administrators.
 */
#include "startup/uSecurityUtils.h"
#include "base/CodePage.h"
#include "win32/uHandle.h"
#include "win32/uProcess.h"
#include "win32/uSecurity.h"
#include "win32/uSystemLibrary.h"
#include "win32/uWindowsVersion.h"
#include <shellapi.h>
#include <cstring>
#include <memory>

namespace {

// The entry points bound at run time, all or none.
struct TSecurityFunctions {
    BOOL(WINAPI* LookupAccountNameW)(LPCWSTR, LPCWSTR, PSID, LPDWORD, LPWSTR, LPDWORD, PSID_NAME_USE) = nullptr;
    BOOL(WINAPI* ConvertSidToStringSidW)(PSID, LPWSTR*) = nullptr;
    BOOL(WINAPI* InitializeSecurityDescriptor)(PSECURITY_DESCRIPTOR, DWORD) = nullptr;
    BOOL(WINAPI* InitializeAcl)(PACL, DWORD, DWORD) = nullptr;
    BOOL(WINAPI* GetAce)(PACL, DWORD, LPVOID*) = nullptr;
    BOOL(WINAPI* AddAccessAllowedAce)(PACL, DWORD, DWORD, PSID) = nullptr;
    BOOL(WINAPI* SetSecurityDescriptorDacl)(PSECURITY_DESCRIPTOR, BOOL, PACL, BOOL) = nullptr;
    BOOL(WINAPI* SetSecurityDescriptorControl)(PSECURITY_DESCRIPTOR, SECURITY_DESCRIPTOR_CONTROL,
                                               SECURITY_DESCRIPTOR_CONTROL) = nullptr;
};

// The library handle and the entry points, from the first binding to the end of the program.
TSystemLibrary Advapi;
// Every pointer stays null unless SecurityBound is true.
TSecurityFunctions Security;
bool SecurityBound = false;

// The user of the process token into a buffer of 260 bytes (a TOKEN_USER).
bool ReadTokenUser(void* buffer) {
    TProcessToken token;
    DWORD returned = 0;
    return token.Open(TOKEN_READ) && GetTokenInformation(token.Get(), TokenUser, buffer, 260, &returned);
}

bool ShellRunAs(const std::string& executable, const std::string& parameters, ULONG mask, HANDLE* process) {
    // From 6.0 on, the "runas" verb asks for elevation; earlier systems get the default verb.
    return ShellExecuteWait(WindowsVersion().Major >= 6 ? "runas" : nullptr, executable, parameters, mask, process);
}

}  // namespace

bool ResolveSecurityFunctions(HMODULE library) {
    // The bindings are gathered in a local and copied only when all eight succeeded, so Security
    // never holds a partial set.
    TSecurityFunctions f;
    SecurityBound = BindProc(library, f.LookupAccountNameW, "LookupAccountNameW") &&
                    BindProc(library, f.ConvertSidToStringSidW, "ConvertSidToStringSidW") &&
                    BindProc(library, f.InitializeSecurityDescriptor, "InitializeSecurityDescriptor") &&
                    BindProc(library, f.InitializeAcl, "InitializeAcl") && BindProc(library, f.GetAce, "GetAce") &&
                    BindProc(library, f.AddAccessAllowedAce, "AddAccessAllowedAce") &&
                    BindProc(library, f.SetSecurityDescriptorDacl, "SetSecurityDescriptorDacl") &&
                    BindProc(library, f.SetSecurityDescriptorControl, "SetSecurityDescriptorControl");
    Security = SecurityBound ? f : TSecurityFunctions();
    return SecurityBound;
}

bool BindSecurityFunctions() {
    // The library is loaded once and reused by later calls.
    if (!Advapi.Loaded() && !Advapi.Load("advapi32.dll")) return false;
    return SecurityBound || ResolveSecurityFunctions(Advapi.Handle());
}

void UnbindSecurityFunctions() {
    // The bindings are reset before the library is freed, so no pointer into it is kept
    // afterwards.
    ResolveSecurityFunctions(nullptr);
    Advapi.Free();
}

bool GetCurrentUserAccount(std::string& domain, std::string& accountName) {
    domain.clear();
    accountName.clear();
    if (!BindSecurityFunctions()) return false;
    alignas(8) char tokenInfo[260];
    wchar_t name[260], domainName[260];
    // These lengths count characters, not bytes.
    DWORD nameLength = 260, domainLength = 260;
    if (!ReadTokenUser(tokenInfo)) return false;
    SID_NAME_USE use;
    auto* user = reinterpret_cast<TOKEN_USER*>(tokenInfo);
    // On success the lengths exclude the terminator. On failure both strings stay empty, and the
    // function returns false.
    if (LookupAccountSidW(nullptr, user->User.Sid, name, &nameLength, domainName, &domainLength, &use)) {
        // Cut at the terminator whatever length is returned, or the name never equals the one
        // the relaunch passed on.
        if (nameLength < 260) accountName = Utf8Text(name, wcsnlen(name, nameLength));
        if (domainLength < 260) domain = Utf8Text(domainName, wcsnlen(domainName, domainLength));
    }
    return !accountName.empty() && !domain.empty();
}

std::string GetAccountSidString(const std::string& domain, const std::string& accountName) {
    if (!BindSecurityFunctions() || accountName.empty()) return std::string();
    auto lookup = Security.LookupAccountNameW;
    const std::wstring account = WideText(accountName);
    std::wstring domainBuffer = WideText(domain);
    DWORD sidSize = 0;
    DWORD domainSize = static_cast<DWORD>(domainBuffer.size());
    SID_NAME_USE use;
    // This first call has no SID buffer; it only reports the sizes needed. A sidSize of 0 means
    // the account was not found.
    lookup(nullptr, account.c_str(), nullptr, &sidSize, domainBuffer.empty() ? nullptr : &domainBuffer[0],
           &domainSize, &use);
    if (sidSize == 0) return std::string();
    // The reported domain size counts the terminator; keep room for it.
    domainBuffer.assign(domainSize + 1, L'\0');
    domainSize = static_cast<DWORD>(domainBuffer.size());
    std::unique_ptr<char[]> sid(new char[sidSize]);
    if (!lookup(nullptr, account.c_str(), sid.get(), &sidSize, &domainBuffer[0], &domainSize, &use))
        return std::string();
    std::string result;
    wchar_t* text = nullptr;
    // The string allocated by the conversion is released with LocalFree.
    if (Security.ConvertSidToStringSidW(sid.get(), &text) && text) {
        result = Utf8Text(text);
        LocalFree(text);
    }
    return result;
}

std::string RunAsAdminCommandLine(const std::string& executable, const std::string& parameters) {
    // Only the executable is quoted; the parameters are passed as given.
    return "\"" + executable + "\" " + parameters;
}

bool RunAsAdmin(const std::string& executable, const std::string& parameters) {
    if (WindowsVersion().Major >= 6) return ShellRunAs(executable, parameters, 0, nullptr);
    // Before 6.0 the command is run directly, and only a result above 31 counts as started.
    return ExecuteCommand(RunAsAdminCommandLine(executable, parameters), SW_SHOWNORMAL) > 31;
}

bool RunAsAdminAndWait(const std::string& executable, const std::string& parameters, DWORD& exitCode) {
    exitCode = 0;
    HANDLE process = nullptr;
    if (!ShellRunAs(executable, parameters, SEE_MASK_NOCLOSEPROCESS, &process)) return false;
    if (!process) return false;  // started through DDE: nothing to wait for, no code to pass on
    THandle owned(process);
    // The handle is closed when owned goes out of scope. The result is false if the wait or the
    // exit code read fails.
    return WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &exitCode);
}

bool CreatePrivateDirectory(const std::string& path) {
    // Systems outside the NT platform have no access lists, so a plain directory is made.
    if (WindowsVersion().Platform != VER_PLATFORM_WIN32_NT) return CreateDirectoryW(WideText(path).c_str(), nullptr) != FALSE;
    if (!BindSecurityFunctions()) return false;
    alignas(8) char user[260];
    TSid system, administrators;
    if (!ReadTokenUser(user) || !system.SetLocalSystem() || !administrators.SetAdministrators()) return false;
    const PSID owners[3] = {reinterpret_cast<TOKEN_USER*>(user)->User.Sid, system.Get(), administrators.Get()};
    alignas(8) char aclBuffer[512];  // room for three entries of the largest identifier
    auto* acl = reinterpret_cast<PACL>(aclBuffer);
    if (!Security.InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION)) return false;
    for (DWORD i = 0; i < 3; ++i) {
        void* ace = nullptr;
        // Entries are appended in order, so entry i is the one just added.
        if (!Security.AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, owners[i]) ||
            !Security.GetAce(acl, i, &ace))
            return false;
        // The files made inside get the same entries.
        static_cast<ACE_HEADER*>(ace)->AceFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    }
    SECURITY_DESCRIPTOR descriptor;
    // SE_DACL_PROTECTED keeps the parent's inheritable entries out, so only these three apply.
    if (!Security.InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !Security.SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) ||
        !Security.SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED,
                                                                            SE_DACL_PROTECTED))
        return false;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, FALSE};
    return CreateDirectoryW(WideText(path).c_str(), &attributes) != FALSE;
}
