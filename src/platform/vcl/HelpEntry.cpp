/*
 * Keeps the latest help request in one module variable, which each new request overwrites, and
 * answers with a message box instead of help.
 */
#include "platform/vcl/HelpEntry.h"

#include "platform/rtl/Files.h"
#include "platform/vcl/Forms.h"

namespace {
THelpRequest Last;
} // namespace

AnsiString NoHelpViewerText(const AnsiString& HelpFile) {
    return HelpFile.empty()
               ? AnsiString("There is no help file.")
               : "Cannot show the help file " + ExtractFileName(HelpFile) + ": there is no help viewer.";
}

bool HelpCommand(Word Command, Integer Data) {
    // The count is carried over by hand because Last is replaced whole below.
    const Integer Count = Last.Count + 1;
    const AnsiString File = Application ? Application->GetHelpFile() : AnsiString();
    Last = THelpRequest{Command, Data, File, Count};
    if (Application) Application->MessageBox(NoHelpViewerText(File), "Help", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

const THelpRequest& LastHelpRequest() {
    return Last;
}
