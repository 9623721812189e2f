// The help entry. No help viewer exists here: a request is recorded
// (command, data and the application's help file at the time) for whoever
// needs to know what help was asked for, and the user is told, in one
// message naming the help file, that it cannot be shown. A file of that
// name being there changes nothing: nothing could show it.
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

// Always false (after the message): no help is shown.
bool HelpCommand(Word Command, Integer Data);
const THelpRequest& LastHelpRequest();
// The one message a help request shows.
AnsiString NoHelpViewerText(const AnsiString& HelpFile);
