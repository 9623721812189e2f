#include "platform/vcl/HelpEntry.h"

#include "platform/vcl/Forms.h"

namespace {
THelpRequest Last;
} // namespace

bool HelpCommand(Word Command, Integer Data) {
    const Integer Count = Last.Count + 1;
    Last = THelpRequest{Command, Data, Application ? Application->GetHelpFile() : AnsiString(), Count};
    return true;
}

const THelpRequest& LastHelpRequest() {
    return Last;
}
