// The help entry. No help viewer exists here: a request is recorded
// (command, data and the application's help file at the time) for whoever
// needs to know what help was asked for. When the help file is not there
// the user is told so, as the system's help does, in one message naming
// the file; a help file that is there has no viewer to show it.
#pragma once

#include "platform/rtl/Types.h"

constexpr Word HELP_CONTEXT = 0x0001;
constexpr Word HELP_CONTEXTPOPUP = 0x0008;
constexpr Word HELP_FINDER = 0x000B;

struct THelpRequest {
    Word Command = 0;
    Integer Data = 0;
    AnsiString HelpFile;
    // Requests made so far.
    Integer Count = 0;
};

// False when the help file is missing (after the message).
bool HelpCommand(Word Command, Integer Data);
const THelpRequest& LastHelpRequest();
// The message shown for a help file that is not there.
AnsiString MissingHelpFileText(const AnsiString& HelpFile);
