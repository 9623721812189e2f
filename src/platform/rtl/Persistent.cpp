/*
 * Copies between objects by double dispatch: Assign hands over to the source's AssignTo, whose
 * base version turns back to the destination to throw.
 */
#include "platform/rtl/Persistent.h"

#include "platform/rtl/Exceptions.h"

void TPersistent::Assign(TPersistent* Source) {
    if (Source)
        Source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) {
    // Raised on Dest, so the message names it as the target.
    Dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* Source) {
    AnsiString SourceName = Source ? Source->ClassName() : AnsiString("nil");
    throw EConvertError("Cannot assign a %s to a %s", {SourceName, ClassName()});
}

AnsiString TPersistent::GetNamePath() {
    AnsiString Result = ClassName();
    if (TPersistent* Owner = GetOwner()) {
        AnsiString S = Owner->GetNamePath();
        if (!S.empty()) Result = S + "." + Result;
    }
    return Result;
}

void TPersistent::DefineProperties(TFiler*) {}
