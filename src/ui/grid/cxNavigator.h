// What the record navigator asks of its target: the table view answers it,
// and the grid control forwards it to its focused view.
#pragma once

#include "platform/rtl/Interfaces.h"

class TcxNavigatorControlNotifier;

class IcxNavigator : public virtual IInterface {
    K_INTERFACE(IcxNavigator, "{A15F80CA-DE56-47CB-B0EB-035D0BF90E9D}")
    virtual bool CanDelete() = 0;
    virtual bool CanEdit() = 0;
    virtual bool CanInsert() = 0;
    virtual bool IsBof() = 0;
    virtual bool IsBookmarkAvailable() = 0;
    virtual bool IsEditing() = 0;
    virtual bool IsEof() = 0;
    virtual void ClearBookmark() = 0;
    virtual void DoAction(int AButtonIndex) = 0;
    virtual TcxNavigatorControlNotifier* GetNotifier() = 0;
    virtual bool IsActive() = 0;
};
