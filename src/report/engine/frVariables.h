// TfrVariables: named Variants (dictionary variables, script variables, the
// script constants). Names compare without regard to case; a sorted list
// finds by halves and keeps the first entry of a name.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Variant.h"

#include <memory>
#include <vector>

class TfrVariables : public TObject {
    K_CLASS(TfrVariables, TObject)
public:
    void Assign(const TfrVariables* Source);
    void Clear();
    // Adds the name or overwrites its value.
    void SetVariable(const AnsiString& Name, const Variant& Value);
    // Null when the name is missing.
    Variant GetVariable(const AnsiString& Name) const;
    Integer IndexOf(const AnsiString& Name) const;
    // Index-based operations ignore an index out of range; reading one gives
    // the integer 0 (the name "").
    AnsiString GetName(Integer Index) const;
    void SetName(Integer Index, const AnsiString& Name);
    Variant GetValueByIndex(Integer Index) const;
    void SetValueByIndex(Integer Index, const Variant& Value);
    // Adds Name with the integer value 0 at Position (a sorted list puts it
    // in its place and ignores a name it has).
    void Insert(Integer Position, const AnsiString& Name);
    void Delete(Integer Index);
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    bool GetSorted() const { return FSorted; }
    void SetSorted(bool Value);

private:
    struct TItem {
        AnsiString Name;
        std::unique_ptr<Variant> Value;
    };
    bool Valid(Integer Index) const { return Index >= 0 && Index < GetCount(); }
    // Sorted lists: the first index whose name is not below Name.
    Integer LowerBound(const AnsiString& Name) const;
    void Resort();

    std::vector<TItem> FItems;
    bool FSorted = false;
};
