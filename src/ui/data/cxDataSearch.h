// The incremental search: moves the focus to the next record whose text of
// one item begins with what the user typed.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

class TcxCustomDataController;
class TcxCustomDataField;

class TcxDataControllerSearch : public TObject {
    K_CLASS(TcxDataControllerSearch, TObject)
public:
    explicit TcxDataControllerSearch(TcxCustomDataController* ADataController)
        : FDataController(ADataController) {}

    // False for an empty text or when nothing matches; a match is focused.
    bool Locate(Integer ItemIndex, const AnsiString& Text);
    // The next (or previous) match from the focused record, without wrapping.
    bool LocateNext(bool Forward);
    void Cancel();
    Integer GetItemIndex() const;
    bool GetSearching() const { return FSearching; }
    AnsiString GetSearchText() const { return FSearchText; }
    bool GetLocked() const { return FLocked; }
    // The controller lost the field.
    void FieldRemoved(TcxCustomDataField* Field);

private:
    bool Matches(Integer Position, const AnsiString& Text);
    void FocusMatch(Integer Position);
    void Found(const AnsiString& Text);

    TcxCustomDataController* FDataController;
    bool FLocked = false;
    TcxCustomDataField* FField = nullptr;
    bool FSearching = false;
    AnsiString FSearchText;
};
