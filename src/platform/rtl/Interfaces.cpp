/*
 * Maps interface GUIDs to cast functions, and builds interface queries, reference counting and a
 * locked list of interfaces on that map. An interface enters the shared table on the first call of
 * its IID(); a later query finds the entry and runs its cast, which gives null when the object
 * lacks the interface. GetInterface counts the reference for the pointer it returns and
 * QueryInterfaceOf passes that on, so the caller owes a _Release. The list's removing methods let
 * references go after dropping their own lock.
 */
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Interfaces.h"

#include "platform/rtl/Exceptions.h"

#include <cstdio>
#include <random>

namespace {

// FromObject and FromInterface are the dynamic casts from K_INTERFACE and may give null. ToUnknown
// casts a void* statically, so it must receive a pointer of exactly this interface type.
struct TInterfaceEntry {
    TGUID IID;
    const char* Name;
    InterfaceDetail::TObjectCaster FromObject;
    InterfaceDetail::TInterfaceCaster FromInterface;
    InterfaceDetail::TUnknownCaster ToUnknown;
};

std::mutex& RegistryLock() {
    static std::mutex M;
    return M;
}

std::vector<TInterfaceEntry>& Registry() {
    static std::vector<TInterfaceEntry> R;
    return R;
}

const TInterfaceEntry* FindEntry(const TGUID& IID) {
    std::lock_guard<std::mutex> L(RegistryLock());
    for (const TInterfaceEntry& E : Registry())
        if (E.IID == IID) return &E;
    return nullptr;
}

} // namespace

AnsiString GUIDToString(const TGUID& G) {
    char Buf[40];
    std::snprintf(Buf, sizeof(Buf), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", G.D1, G.D2, G.D3,
                  G.D4[0], G.D4[1], G.D4[2], G.D4[3], G.D4[4], G.D4[5], G.D4[6], G.D4[7]);
    return Buf;
}

// Guid is written only after the whole text has parsed, so a failed call leaves the caller's value
// as it was.
bool TryStringToGUID(const AnsiString& S, TGUID& Guid) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: 38 characters.
    if (S.size() != 38 || S[0] != '{' || S[37] != '}' || S[9] != '-' || S[14] != '-' || S[19] != '-' ||
        S[24] != '-')
        return false;
    size_t Pos = 1;
    auto Hex = [&](int Digits, uint64_t& Out) {
        Out = 0;
        for (int I = 0; I < Digits; ++I) {
            int D = HexDigitValue(S[Pos++]);
            if (D < 0) return false;
            Out = Out * 16 + static_cast<uint64_t>(D);
        }
        return true;
    };
    TGUID G;
    uint64_t V;
    if (!Hex(8, V)) return false;
    G.D1 = static_cast<Cardinal>(V);
    // Eight digits from position 1 leave Pos at 9, the first dash. The dashes at 14, 19 and 24 are
    // stepped over likewise.
    ++Pos;
    if (!Hex(4, V)) return false;
    G.D2 = static_cast<Word>(V);
    ++Pos;
    if (!Hex(4, V)) return false;
    G.D3 = static_cast<Word>(V);
    ++Pos;
    for (int I = 0; I < 8; ++I) {
        if (I == 2) ++Pos;
        if (!Hex(2, V)) return false;
        G.D4[I] = static_cast<Byte>(V);
    }
    Guid = G;
    return true;
}

TGUID StringToGUID(const AnsiString& S) {
    TGUID G;
    if (!TryStringToGUID(S, G)) throw EConvertError("'%s' is not a valid GUID value", {S});
    return G;
}

// The random words are all drawn before Guid is touched, so a throwing random_device gives the
// failure code with Guid unchanged.
HRESULT CreateGUID(TGUID& Guid) {
    try {
        std::random_device Rd;
        Cardinal W[4];
        for (Cardinal& X : W)
            X = Rd();
        Guid.D1 = W[0];
        Guid.D2 = static_cast<Word>(W[1]);
        // Uses the upper half of W[1], as the lower half went to D2, and sets the top four bits to
        // version 4: 0xABCD becomes 0x4BCD.
        Guid.D3 = static_cast<Word>(((W[1] >> 16) & 0x0FFF) | 0x4000);
        for (int I = 0; I < 4; ++I) {
            Guid.D4[I] = static_cast<Byte>(W[2] >> (8 * I));
            Guid.D4[4 + I] = static_cast<Byte>(W[3] >> (8 * I));
        }
        Guid.D4[0] = static_cast<Byte>((Guid.D4[0] & 0x3F) | 0x80);
        return S_OK;
    } catch (const std::exception&) {
        return static_cast<HRESULT>(0x80004005u); // E_FAIL
    }
}

bool IsEqualGUID(const TGUID& A, const TGUID& B) {
    return A == B;
}

// Malformed GuidText raises EConvertError before the table is touched. Search and insertion share
// one lock, so two threads cannot both add a GUID.
TGUID InterfaceDetail::RegisterInterface(const char* GuidText, const char* Name, TObjectCaster FromObject,
                                         TInterfaceCaster FromInterface, TUnknownCaster ToUnknown) {
    TGUID G = StringToGUID(GuidText);
    std::lock_guard<std::mutex> L(RegistryLock());
    for (TInterfaceEntry& E : Registry())
        if (E.IID == G) return G; // declared twice: the first declaration stays
    Registry().push_back({G, Name, FromObject, FromInterface, ToUnknown});
    return G;
}

// A void* no longer tells its interface type, and the IInterface base may lie at another address,
// so the entry supplies the cast. IID must name the type the pointer was obtained as.
IInterface* InterfaceDetail::UnknownOf(const TGUID& IID, void* Intf) {
    if (!Intf) return nullptr;
    const TInterfaceEntry* E = FindEntry(IID);
    return E ? E->ToUnknown(Intf) : nullptr;
}

bool InterfaceDetail::CastObject(TObject* Obj, const TGUID& IID, void*& Result) {
    Result = nullptr;
    if (!Obj) return false;
    const TInterfaceEntry* E = FindEntry(IID);
    if (!E) return false;
    Result = E->FromObject(Obj);
    return Result != nullptr;
}

bool InterfaceDetail::CastInterface(IInterface* Intf, const TGUID& IID, void*& Result) {
    Result = nullptr;
    if (!Intf) return false;
    const TInterfaceEntry* E = FindEntry(IID);
    if (!E) return false;
    Result = E->FromInterface(Intf);
    return Result != nullptr;
}

// The reference is taken on this object's own IInterface. An object without one still yields the
// pointer, but nothing is counted.
bool TObject::GetInterface(const TGUID& IID, void*& Obj) {
    if (!InterfaceDetail::CastObject(this, IID, Obj)) return false;
    if (IInterface* Unk = dynamic_cast<IInterface*>(this)) Unk->_AddRef();
    return true;
}

// Adds no reference, as GetInterface has already counted one. Intf must not be null: it is written
// on success and on failure.
HRESULT QueryInterfaceOf(TObject* Obj, const TGUID& IID, void** Intf) {
    void* P = nullptr;
    if (Obj && Obj->GetInterface(IID, P)) {
        *Intf = P;
        return S_OK;
    }
    *Intf = nullptr;
    return E_NOINTERFACE;
}

HRESULT TInterfacedObject::QueryInterface(const TGUID& IID, void** Obj) {
    return QueryInterfaceOf(this, IID, Obj);
}

Integer TInterfacedObject::_AddRef() {
    return ++FRefCount;
}

Integer TInterfacedObject::_Release() {
    // Kept in a local because Free may destroy this object, after which FRefCount can no longer be
    // read.
    Integer Result = --FRefCount;
    if (Result == 0) Free();
    return Result;
}

void TInterfacedObject::BeforeDestruction() {
    // The last _Release arrives here with a count of 0. A direct Free while two references exist
    // raises instead of leaving them dangling.
    if (FRefCount.load() != 0) throw EInvalidPointer("Invalid pointer operation");
    TObject::BeforeDestruction();
}

bool Supports(IInterface* Instance, const TGUID& IID) {
    if (!Instance) return false;
    void* P = nullptr;
    if (Instance->QueryInterface(IID, &P) != S_OK || !P) return false;
    // Give the reference back through the object that counted it (an
    // aggregate may answer with another object's interface).
    if (IInterface* Counted = InterfaceDetail::UnknownOf(IID, P))
        Counted->_Release();
    else
        Instance->_Release();
    return true;
}

// Lets the object's QueryInterface answer first, then falls back to GetInterface for objects that
// have no IInterface or whose query refuses.
bool Supports(TObject* Instance, const TGUID& IID) {
    if (!Instance) return false;
    void* Unk = nullptr;
    if (Instance->GetInterface(IInterface::IID(), Unk) && Unk) {
        IInterface* U = static_cast<IInterface*>(Unk);
        bool Found = Supports(U, IID);
        U->_Release();
        if (Found) return true;
    }
    void* P = nullptr;
    if (!Instance->GetInterface(IID, P) || !P) return false;
    if (IInterface* Counted = InterfaceDetail::UnknownOf(IID, P)) Counted->_Release();
    return true;
}

void RaiseIntfCastError() {
    throw EIntfCastError("Interface not supported");
}

// --- TInterfaceList -------------------------------------------------------

TInterfaceList::~TInterfaceList() {
    Clear();
}

// Reads the size without locking, so the caller must already hold FLock.
void TInterfaceList::CheckIndex(Integer Index) const {
    if (Index < 0 || Index >= static_cast<Integer>(FList.size()))
        throw EListError("List index out of bounds (%d)", {Index});
}

Integer TInterfaceList::Add(const TInterfacePtr<IInterface>& Item) {
    std::lock_guard<std::recursive_mutex> L(FLock);
    FList.push_back(Item);
    return static_cast<Integer>(FList.size()) - 1;
}

void TInterfaceList::Clear() {
    std::vector<TInterfacePtr<IInterface>> Old;
    {
        std::lock_guard<std::recursive_mutex> L(FLock);
        Old.swap(FList);
    }
    // Released outside the lock: a release may free an object that touches the list.
}

void TInterfaceList::Delete(Integer Index) {
    // Declared before the guard and so destroyed after it: the mutex is unlocked first, then the
    // reference is released, which may run foreign code. Remove, SetItem and SetCount rely on the
    // same order. If the caller holds Lock, the mutex stays held throughout.
    TInterfacePtr<IInterface> Old;
    std::lock_guard<std::recursive_mutex> L(FLock);
    CheckIndex(Index);
    Old = std::move(FList[Index]);
    FList.erase(FList.begin() + Index);
}

void TInterfaceList::Exchange(Integer Index1, Integer Index2) {
    std::lock_guard<std::recursive_mutex> L(FLock);
    CheckIndex(Index1);
    CheckIndex(Index2);
    FList[Index1].Swap(FList[Index2]);
}

TInterfacePtr<IInterface> TInterfaceList::First() {
    return GetItem(0);
}

TInterfacePtr<IInterface> TInterfaceList::Last() {
    // Keeps the size and the fetch consistent; GetItem locks again, which the recursive mutex
    // permits. An empty list asks for index -1 and raises.
    std::lock_guard<std::recursive_mutex> L(FLock);
    return GetItem(static_cast<Integer>(FList.size()) - 1);
}

Integer TInterfaceList::IndexOf(const TInterfacePtr<IInterface>& Item) {
    std::lock_guard<std::recursive_mutex> L(FLock);
    for (size_t I = 0; I < FList.size(); ++I)
        if (FList[I] == Item) return static_cast<Integer>(I);
    return -1;
}

void TInterfaceList::Insert(Integer Index, const TInterfacePtr<IInterface>& Item) {
    std::lock_guard<std::recursive_mutex> L(FLock);
    if (Index < 0 || Index > static_cast<Integer>(FList.size()))
        throw EListError("List index out of bounds (%d)", {Index});
    FList.insert(FList.begin() + Index, Item);
}

Integer TInterfaceList::Remove(const TInterfacePtr<IInterface>& Item) {
    TInterfacePtr<IInterface> Old;
    std::lock_guard<std::recursive_mutex> L(FLock);
    Integer Index = IndexOf(Item);
    if (Index >= 0) {
        Old = std::move(FList[Index]);
        FList.erase(FList.begin() + Index);
    }
    return Index;
}

void TInterfaceList::Lock() {
    FLock.lock();
}
void TInterfaceList::Unlock() {
    FLock.unlock();
}

Integer TInterfaceList::GetCount() {
    std::lock_guard<std::recursive_mutex> L(FLock);
    return static_cast<Integer>(FList.size());
}

void TInterfaceList::SetCount(Integer Value) {
    if (Value < 0) throw EListError("List count out of bounds (%d)", {Value});
    std::vector<TInterfacePtr<IInterface>> Dropped;
    std::lock_guard<std::recursive_mutex> L(FLock);
    while (static_cast<Integer>(FList.size()) > Value) {
        // Shrinking from 5 to 2 moves items 4, 3 and 2 here, and the resize then changes nothing.
        // When growing, the resize adds null references.
        Dropped.push_back(std::move(FList.back()));
        FList.pop_back();
    }
    FList.resize(Value);
}

Integer TInterfaceList::GetCapacity() {
    std::lock_guard<std::recursive_mutex> L(FLock);
    return static_cast<Integer>(FList.capacity());
}

void TInterfaceList::SetCapacity(Integer Value) {
    std::lock_guard<std::recursive_mutex> L(FLock);
    // The upper limit is 134217728. As reserve never shrinks, a value between the size and the
    // present capacity is accepted without effect.
    if (Value < static_cast<Integer>(FList.size()) || Value > (1 << 27))
        throw EListError("List capacity out of bounds (%d)", {Value});
    FList.reserve(Value);
}

TInterfacePtr<IInterface> TInterfaceList::GetItem(Integer Index) {
    std::lock_guard<std::recursive_mutex> L(FLock);
    CheckIndex(Index);
    // The copy is counted under the lock, so the item outlives a removal by another thread.
    return FList[Index];
}

void TInterfaceList::SetItem(Integer Index, const TInterfacePtr<IInterface>& Item) {
    TInterfacePtr<IInterface> Old;
    std::lock_guard<std::recursive_mutex> L(FLock);
    CheckIndex(Index);
    Old = std::move(FList[Index]);
    FList[Index] = Item;
}
