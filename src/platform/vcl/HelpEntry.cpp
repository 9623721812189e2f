#include "platform/vcl/HelpEntry.h"

#include "platform/rtl/Files.h"
#include "platform/vcl/Forms.h"

namespace {
THelpRequest Last;

// A name without a folder is looked for where the system's help looks
// first: the current folder, then the program's.
bool HelpFilePresent(const AnsiString& File) {
    if (File.empty()) return false;
    if (FileExists(File)) return true;
    return ExtractFilePath(File).empty() && FileExists(ExtractFilePath(ParamStr(0)) + File);
}
} // namespace

AnsiString MissingHelpFileText(const AnsiString& HelpFile) {
    return HelpFile.empty() ? AnsiString("There is no help file.")
                            : "Cannot find the help file " + ExtractFileName(HelpFile) + ".";
}

bool HelpCommand(Word Command, Integer Data) {
    const Integer Count = Last.Count + 1;
    const AnsiString File = Application ? Application->GetHelpFile() : AnsiString();
    Last = THelpRequest{Command, Data, File, Count};
    if (HelpFilePresent(File)) return true;
    if (Application) Application->MessageBox(MissingHelpFileText(File), "Help", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

const THelpRequest& LastHelpRequest() {
    return Last;
}
