/*
 * Keeps the table of function libraries and the catalogue of described functions. A call by name
 * goes through the libraries in the order they were registered until one answers it. Libraries add
 * their descriptions to the catalogue found through frInstalledFunctions(), so that must exist
 * before they describe anything. Catalogue entries hold bare pointers to the libraries, which the
 * table owns, so a library's entries must go before the library does.
 */
#include "report/engine/frFunctionLibrary.h"

#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"

#include "platform/rtl/StrUtils.h"

#include <algorithm>

namespace {

constexpr Integer AllFunctionsText = 55348;

// A local static is made on first use, so registering does not depend on the order in which
// globals are initialised.
std::vector<std::unique_ptr<TfrFunctionLibrary>>& Libraries() {
    static std::vector<std::unique_ptr<TfrFunctionLibrary>> Table;
    return Table;
}

// Takes Names by value, so callers can move their list in and the sort never touches the
// catalogue. The comparison ignores case.
void FillSorted(TStrings* List, std::vector<AnsiString> Names) {
    std::sort(Names.begin(), Names.end(),
              [](const AnsiString& A, const AnsiString& B) { return CompareText(A, B) < 0; });
    FillStrings(List, Names);
}

} // namespace

TfrFunctionLibrary::TfrFunctionLibrary() : List(new TStringList) {}

TfrFunctionLibrary::~TfrFunctionLibrary() {
    delete List;
}

bool TfrFunctionLibrary::OnFunction(const AnsiString& FName, const Variant& P1, const Variant& P2,
                                    const Variant& P3, Variant& Val) {
    // The position in List is the function's number, so DoFunction's cases must keep step with the
    // order of the names; a name inserted in the middle renumbers those after it.
    Integer I = List->IndexOf(FName);
    if (I < 0) return false;
    DoFunction(I, P1, P2, P3, Val);
    return true;
}

void TfrFunctionLibrary::DescribeFunction(const AnsiString& Name, const AnsiString& Category,
                                          const AnsiString& Description) {
    // Without a catalogue the description is dropped silently; the library can still evaluate the
    // function.
    if (TfrInstalledFunctions* Functions = frInstalledFunctions())
        Functions->Add(this, Name, Category, Description);
}

void TfrInstalledFunctions::Add(TfrFunctionLibrary* FunctionLibrary, const AnsiString& FunName,
                                const AnsiString& FunGroup, const AnsiString& FunDescription) {
    if (FunGroup.empty()) return;
    for (const TfrFunctionDesc& D : FItems)
        if (D.FunName == FunName) return;
    FItems.push_back(TfrFunctionDesc{FunctionLibrary, FunName, FunGroup, FunDescription});
}

AnsiString TfrInstalledFunctions::GetFunctionDescription(const AnsiString& FunName) const {
    for (const TfrFunctionDesc& D : FItems)
        if (SameText(D.FunName, FunName)) return D.FunDescription;
    return AnsiString();
}

void TfrInstalledFunctions::GetCategoryList(TStrings* List) const {
    std::vector<AnsiString> Groups;
    for (const TfrFunctionDesc& D : FItems)
        if (std::none_of(Groups.begin(), Groups.end(),
                         [&](const AnsiString& G) { return SameText(G, D.FunGroup); }))
            Groups.push_back(D.FunGroup);
    FillSorted(List, std::move(Groups));
}

void TfrInstalledFunctions::GetFunctionList(const AnsiString& Category, TStrings* List) const {
    bool All = Category.empty() || Category == LoadReportString(AllFunctionsText);
    std::vector<AnsiString> Names;
    for (const TfrFunctionDesc& D : FItems)
        if (All || SameText(D.FunGroup, Category)) Names.push_back(D.FunName);
    FillSorted(List, std::move(Names));
}

void TfrInstalledFunctions::RemoveLibrary(TfrFunctionLibrary* FunctionLibrary) {
    // Matches by class name, not by pointer, so it reads every entry's library: those must still
    // be alive here. Entries without a library stay.
    AnsiString Name = FunctionLibrary->ClassName();
    std::erase_if(FItems, [&](const TfrFunctionDesc& D) {
        return D.FunctionLibrary && D.FunctionLibrary->ClassName() == Name;
    });
}

void frRegisterFunctionLibrary(TClass ClassRef) {
    auto& Table = Libraries();
    for (const auto& L : Table)
        if (L->ClassName() == ClassRef->ClassName()) return;
    // A full table refuses further libraries quietly, as the other tables do.
    if (Integer(Table.size()) >= MaxFunctionLibraries) return;
    // Held as a TObject until the cast succeeds, so an instance of a wrong class is freed when the
    // exception leaves.
    std::unique_ptr<TObject> Instance(ClassRef->NewInstance());
    auto* Library = dynamic_cast<TfrFunctionLibrary*>(Instance.get());
    if (!Library) throw EInvalidCast(ClassRef->ClassName() + " is not a function library");
    Instance.release();
    Table.emplace_back(Library);
}

void frUnregisterFunctionLibrary(TClass ClassRef) {
    auto& Table = Libraries();
    for (auto It = Table.begin(); It != Table.end(); ++It) {
        if ((*It)->ClassName() != ClassRef->ClassName()) continue;
        // Has to precede the erase, which frees the library that the catalogue entries point to.
        if (TfrInstalledFunctions* Functions = frInstalledFunctions()) Functions->RemoveLibrary(It->get());
        Table.erase(It);
        return;
    }
}

Integer frFunctionLibraryCount() {
    return static_cast<Integer>(Libraries().size());
}

TfrFunctionLibrary* frFunctionLibrary(Integer Index) {
    // A negative Index turns into a huge size_t, so at() throws for it as for one past the end.
    return Libraries().at(size_t(Index)).get();
}

bool frCallFunctionLibraries(const AnsiString& Name, const Variant& P1, const Variant& P2, const Variant& P3,
                             Variant& Val) {
    for (const auto& L : Libraries())
        if (L->OnFunction(Name, P1, P2, P3, Val)) return true;
    return false;
}
