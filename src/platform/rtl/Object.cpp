/*
 * Answers class questions by following parent pointers until the root's null parent.
 */
#include "platform/rtl/Object.h"

#include "platform/rtl/Exceptions.h"

#include <strings.h>

bool TMetaClass::InheritsFrom(TClass AClass) const {
    for (TClass C = this; C; C = C->FParent)
        if (C == AClass) return true;
    return false;
}

bool TMetaClass::ClassNameIs(const AnsiString& AName) const { return strcasecmp(FName, AName.c_str()) == 0; }

TClass TObject::ClassRef() {
    // Built on first use, so a derived class's ClassRef can pass it on as parent.
    static const TMetaClass::Impl<TObject, TMetaClass> Meta("TObject", nullptr);
    return &Meta;
}

void RaiseInvalidCast() { throw EInvalidCast("Invalid class typecast"); }
