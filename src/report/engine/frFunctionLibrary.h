// Function libraries: objects that own a list of function names and evaluate
// a call by the name's position in it; and the catalogue of described
// functions the designer lists.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

#include <memory>
#include <vector>

class TfrFunctionLibrary : public TObject {
    K_CLASS(TfrFunctionLibrary, TObject)
public:
    TfrFunctionLibrary();
    ~TfrFunctionLibrary() override;

    // False when FName is not listed; otherwise DoFunction with its position.
    // P1 to P3 are the unevaluated argument texts.
    virtual bool OnFunction(const AnsiString& FName, const Variant& P1, const Variant& P2, const Variant& P3,
                            Variant& Val);
    virtual void DoFunction(Integer FNo, const Variant& P1, const Variant& P2, const Variant& P3,
                            Variant& Val) = 0;
    // Adds a description to the installed functions with this library.
    void DescribeFunction(const AnsiString& Name, const AnsiString& Category, const AnsiString& Description);

    TStringList* List;
};

struct TfrFunctionDesc {
    TfrFunctionLibrary* FunctionLibrary = nullptr;
    AnsiString FunName;
    AnsiString FunGroup;
    AnsiString FunDescription;
};

class TfrInstalledFunctions : public TObject {
    K_CLASS(TfrInstalledFunctions, TObject)
public:
    // Ignores an empty category and a name already listed (the first
    // description stays).
    void Add(TfrFunctionLibrary* FunctionLibrary, const AnsiString& FunName, const AnsiString& FunGroup,
             const AnsiString& FunDescription);
    // The first description of the name (any case); empty when none.
    AnsiString GetFunctionDescription(const AnsiString& FunName) const;
    // The distinct categories, sorted, replacing List's content.
    void GetCategoryList(TStrings* List) const;
    // The names of a category (any case), or of all for "" and "All
    // functions", sorted, replacing List's content.
    void GetFunctionList(const AnsiString& Category, TStrings* List) const;
    // Removes every description of a library of FunctionLibrary's class.
    void RemoveLibrary(TfrFunctionLibrary* FunctionLibrary);
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    const TfrFunctionDesc& GetItem(Integer Index) const { return FItems.at(size_t(Index)); }

private:
    std::vector<TfrFunctionDesc> FItems;
};

// The function-library table: at most 64 instances, one per class.
constexpr Integer MaxFunctionLibraries = 64;
// Creates one instance of ClassRef (a TfrFunctionLibrary class) unless that
// class is registered or the table is full.
void frRegisterFunctionLibrary(TClass ClassRef);
// Removes the class's descriptions from the installed functions and frees
// its instance.
void frUnregisterFunctionLibrary(TClass ClassRef);
Integer frFunctionLibraryCount();
TfrFunctionLibrary* frFunctionLibrary(Integer Index);
// Asks every registered library in turn; true when one knew the name.
bool frCallFunctionLibraries(const AnsiString& Name, const Variant& P1, const Variant& P2, const Variant& P3,
                             Variant& Val);
