// Starting programs, and the program's own command line, in wide characters: a path or an
// argument may hold any character, whatever the system's code page.
#pragma once
#include <windows.h>
#include <string>

// The command line the program was started with, in UTF-8.
std::string CommandLineText();
// A program by its command line, as WinExec starts it: greater than 31 when it started, else 0 or
// the error (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_BAD_FORMAT).
unsigned ExecuteCommand(const std::string& commandLine, int show);
// The shell's verb on a file or address: greater than 32 when done, else the error, as
// ShellExecute answers.
int ShellExecuteText(HWND owner, const char* verb, const std::string& file, const std::string& parameters, int show);
// ShellExecuteEx with the verb (none: the default), the parameters and further mask bits; the
// process handle, when asked for by SEE_MASK_NOCLOSEPROCESS, goes to `process`.
bool ShellExecuteWait(const char* verb, const std::string& file, const std::string& parameters, ULONG mask,
                      HANDLE* process);
int MessageBoxText(HWND owner, const std::string& text, const std::string& caption, UINT style);
