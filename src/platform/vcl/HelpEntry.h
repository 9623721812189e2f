// The help entry. No help viewer exists here: a request is recorded
// (command, data and the application's help file at the time) for whoever
// needs to know what help was asked for, and answered as taken.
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

bool HelpCommand(Word Command, Integer Data);
const THelpRequest& LastHelpRequest();
