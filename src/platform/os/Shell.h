// Opening outside targets: ShellExecute with the verb "open" (any case) on an
// http:// or https:// URL, a bare "www." address (opened as http://) or a
// "mailto:" link starts the desktop's opener, `xdg-open`, as a child process
// with the target as its one argument (no shell reads it). Blanks around the
// target are dropped. Anything else is refused: other verbs, other targets
// (files, programs, other schemes), and parameters (which would be
// arguments of a program). The child is reaped in the background; the call
// does not wait for it.
#pragma once

#include "platform/os/WinTypes.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <vector>

// Success: a value above 32 (42). Refused: SE_ERR_NOASSOC (31). The opener
// could not be started: SE_ERR_FNF (2).
HINSTANCE ShellExecuteA(HWND Window, LPCSTR Operation, LPCSTR File, LPCSTR Parameters, LPCSTR Directory,
                        INT ShowCmd);
inline HINSTANCE ShellExecute(HWND Window, LPCSTR Operation, LPCSTR File, LPCSTR Parameters, LPCSTR Directory,
                              INT ShowCmd) {
    return ShellExecuteA(Window, Operation, File, Parameters, Directory, ShowCmd);
}

// True when ShellExecute would open the target (the verb and target rule).
bool IsShellOpenTarget(const AnsiString& Operation, const AnsiString& File);
// What the opener would be given for the target (blanks dropped, a bare
// "www." address as http://), or empty when it is refused.
AnsiString ShellOpenTarget(const AnsiString& Operation, const AnsiString& File);

// Starts Argv[0] (searched in PATH) with the arguments, without a shell;
// returns the child's process id or -1. With Wait the call waits for the
// child and returns its exit status (or -1) instead.
int ShellSpawn(const std::vector<AnsiString>& Argv, bool Wait);

// Replaces how the opener is started (tests); null restores xdg-open.
// The launcher gets the target and answers whether it started.
using TShellLauncher = std::function<bool(const AnsiString& Target)>;
void SetShellLauncher(TShellLauncher Launcher);

// Sees every ShellExecute call as it arrives, refused or not (tests): the
// verb, the target and the show command. Null stops the recording.
using TShellExecuteRecorder = std::function<void(const AnsiString& Verb, const AnsiString& File, INT ShowCmd)>;
void SetShellExecuteRecorder(TShellExecuteRecorder Recorder);
