/*
 * Checks GUID text conversion, interface lookup by GUID and the reference counts behind interface
 * pointers. Small classes stand for the ways an object can be held: counted on itself, not
 * counted, counted on its owner, or counted on a controller. Supports asks an object or interface
 * for a GUID and, on success, can fill a TInterfacePtr that holds one more count. The tests follow
 * that count through copies, scope exits and nullptr assignments, and read Destroyed to see when
 * an object went. Destroyed is shared, so a test that checks it sets it to 0 first.
 */
#include "platform/rtl/Interfaces.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

class IGreeter : public virtual IInterface {
    K_INTERFACE(IGreeter, "{0B6E2C1A-5F43-4D2E-8C7B-1A2B3C4D5E6F}")
    virtual AnsiString Greet() = 0;
};

class ICounter : public virtual IInterface {
    K_INTERFACE(ICounter, "{7C1D9E20-3A44-4B55-9D66-0E7F8A9B0C1D}")
    virtual Integer Next() = 0;
};

class ILoud : public virtual IGreeter {
    K_INTERFACE(ILoud, "{A1B2C3D4-E5F6-4789-8ABC-DEF012345678}")
    virtual AnsiString Shout() = 0;
};

int Destroyed = 0;

// Both interfaces sit on one object and share its count, so a pointer to either keeps the other
// usable.
class TGreeter : public TInterfacedObject, public virtual IGreeter, public virtual ICounter {
    K_CLASS(TGreeter, TInterfacedObject)
public:
    ~TGreeter() override { ++Destroyed; }
    AnsiString Greet() override { return "hello"; }
    Integer Next() override { return ++FCount; }

private:
    Integer FCount = 0;
};

// Virtual inheritance leaves a single IGreeter in the object, so the Greet inherited from TGreeter
// also answers calls made through ILoud.
class TLoud : public TGreeter, public virtual ILoud {
    K_CLASS(TLoud, TGreeter)
public:
    AnsiString Shout() override { return "HELLO"; }
};

// Not counted: its owner frees it.
class TUncounted : public TObject, public virtual IGreeter {
    K_CLASS(TUncounted, TObject)
public:
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    // No count is kept, so a TInterfacePtr may come and go without ending the object; -1 is
    // returned in place of a count.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    AnsiString Greet() override { return "quiet"; }
};

} // namespace

TEST(Guid, TextFormsRoundTripAndRejectBadText) {
    TGUID G = StringToGUID("{0b6e2c1a-5f43-4d2e-8c7b-1a2b3c4d5e6f}");
    EXPECT_EQ(G.D1, 0x0B6E2C1Au);
    EXPECT_EQ(G.D2, 0x5F43);
    EXPECT_EQ(G.D3, 0x4D2E);
    // D4 takes the last two groups byte by byte in text order, so 8C comes first and 6F last.
    EXPECT_EQ(G.D4[0], 0x8C);
    EXPECT_EQ(G.D4[7], 0x6F);
    EXPECT_EQ(GUIDToString(G), "{0B6E2C1A-5F43-4D2E-8C7B-1A2B3C4D5E6F}");
    EXPECT_TRUE(IsEqualGUID(G, IGreeter::IID()));
    EXPECT_FALSE(IsEqualGUID(G, ICounter::IID()));
    EXPECT_EQ(GUIDToString(IInterface::IID()), "{00000000-0000-0000-C000-000000000046}");

    // One fault per text: nothing at all, no braces, a digit short, a non-hex letter, a wrong
    // separator, and a character after the closing brace.
    const char* Bad[] = {"",
                         "0B6E2C1A-5F43-4D2E-8C7B-1A2B3C4D5E6F",
                         "{0B6E2C1A-5F43-4D2E-8C7B-1A2B3C4D5E6}",
                         "{0B6E2C1A-5F43-4D2E-8C7B-1A2B3C4D5E6G}",
                         "{0B6E2C1A+5F43-4D2E-8C7B-1A2B3C4D5E6F}",
                         "{0B6E2C1A-5F43-4D2E-8C7B-1A2B3C4D5E6F}x"};
    for (const char* S : Bad) {
        SCOPED_TRACE(S);
        try {
            StringToGUID(S);
            FAIL() << "no error";
        } catch (const EConvertError& E) {
            EXPECT_EQ(E.GetMessage(), "'" + AnsiString(S) + "' is not a valid GUID value");
        }
    }
}

TEST(Guid, CreateGUIDGivesDistinctVersion4Guids) {
    TGUID A, B;
    ASSERT_EQ(CreateGUID(A), S_OK);
    ASSERT_EQ(CreateGUID(B), S_OK);
    EXPECT_FALSE(IsEqualGUID(A, B));
    // The version is the top four bits of D3, so 0x4ABC would give 4; the variant below is the top
    // two bits of D4[0], which must be binary 10.
    EXPECT_EQ(A.D3 >> 12, 4);
    EXPECT_EQ(A.D4[0] & 0xC0, 0x80);
    EXPECT_EQ(StringToGUID(GUIDToString(A)), A);
}

TEST(Interfaces, ReferenceCountingFreesWithTheLastReference) {
    Destroyed = 0;
    {
        TInterfacePtr<IGreeter> G = new TGreeter;
        // IGreeter is a virtual base, and C++ allows no static_cast down from one, hence the
        // dynamic_cast.
        EXPECT_EQ(dynamic_cast<TGreeter*>(G.Get())->GetRefCount(), 1);
        {
            TInterfacePtr<ICounter> C;
            // C points into the same object as G, so the count goes from 1 to 2, and to 3 with
            // Copy; leaving the block drops both.
            ASSERT_TRUE(Supports(G, C));
            EXPECT_EQ(dynamic_cast<TGreeter*>(G.Get())->GetRefCount(), 2);
            EXPECT_EQ(C->Next(), 1);
            TInterfacePtr<ICounter> Copy = C;
            EXPECT_EQ(dynamic_cast<TGreeter*>(G.Get())->GetRefCount(), 3);
        }
        EXPECT_EQ(dynamic_cast<TGreeter*>(G.Get())->GetRefCount(), 1);
        EXPECT_EQ(Destroyed, 0);
        EXPECT_EQ(G->Greet(), "hello");
    }
    EXPECT_EQ(Destroyed, 1);
}

TEST(Interfaces, SupportsAnswersByGuidForObjectsAndInterfaces) {
    Destroyed = 0;
    TInterfacePtr<IGreeter> Keep = new TLoud;
    TObject* Obj = dynamic_cast<TObject*>(Keep.Get());
    ASSERT_NE(Obj, nullptr);
    EXPECT_TRUE(Supports(Obj, IGreeter::IID()));
    EXPECT_TRUE(Supports(Obj, ILoud::IID()));
    EXPECT_TRUE(Supports(Obj, ICounter::IID()));
    EXPECT_TRUE(Supports(Keep.Get(), ILoud::IID()));
    // The questions leave the count as it was.
    EXPECT_EQ(static_cast<TInterfacedObject*>(Obj)->GetRefCount(), 1);

    TInterfacePtr<ILoud> Loud;
    ASSERT_TRUE(Supports(Obj, Loud));
    EXPECT_EQ(Loud->Shout(), "HELLO");
    EXPECT_EQ(Loud->Greet(), "hello");

    TGreeter* Plain = new TGreeter;
    TInterfacePtr<IGreeter> PlainRef = Plain;
    EXPECT_FALSE(Supports(static_cast<TObject*>(Plain), ILoud::IID()));
    TInterfacePtr<ILoud> None;
    // A failed query returns false and leaves None empty, where InterfaceCast below throws for the
    // same question.
    EXPECT_FALSE(Supports(PlainRef, None));
    EXPECT_FALSE(None);
    EXPECT_FALSE(Supports(static_cast<TObject*>(nullptr), IGreeter::IID()));

    TObject Bare;
    EXPECT_FALSE(Supports(&Bare, IInterface::IID()));

    EXPECT_THROW(InterfaceCast<ILoud>(PlainRef), EIntfCastError);
    EXPECT_EQ(InterfaceCast<ICounter>(PlainRef)->Next(), 1);
}

TEST(Interfaces, UncountedObjectsAnswerButAreNotFreedByReferences) {
    auto* U = new TUncounted;
    {
        TInterfacePtr<IGreeter> G;
        ASSERT_TRUE(Supports(static_cast<TObject*>(U), G));
        EXPECT_EQ(G->Greet(), "quiet");
    }
    EXPECT_EQ(U->Greet(), "quiet"); // still alive
    // No reference frees this object, so the test has to.
    U->Free();
}

TEST(Interfaces, FreeingACountedObjectWithReferencesIsRefused) {
    auto* G = new TGreeter;
    TInterfacePtr<IGreeter> Ref = G;
    EXPECT_THROW(G->Free(), EInvalidPointer);
}

TEST(InterfaceList, HoldsCountedReferencesInOrder) {
    Destroyed = 0;
    TInterfacePtr<TInterfaceList> List = new TInterfaceList;
    TInterfacePtr<IInterface> A = static_cast<IGreeter*>(new TGreeter);
    TInterfacePtr<IInterface> B = static_cast<IGreeter*>(new TGreeter);
    EXPECT_EQ(List->Add(A), 0);
    EXPECT_EQ(List->Add(B), 1);
    EXPECT_EQ(List->IndexOf(B), 1);
    List->Exchange(0, 1);
    EXPECT_EQ(List->First(), B);
    EXPECT_EQ(List->Last(), A);
    try {
        List->GetItem(2);
        FAIL();
    } catch (const EListError& E) {
        EXPECT_EQ(E.GetMessage(), "List index out of bounds (2)");
    }
    A = nullptr;
    EXPECT_EQ(Destroyed, 0); // the list still holds it
    // The variable A is already empty, so the list held the last count and removing the entry
    // destroys the object.
    EXPECT_EQ(List->Remove(List->Last()), 1);
    EXPECT_EQ(Destroyed, 1);
    // B is now listed twice with a count for each entry, so Clear must release both before the
    // object goes; Destroyed rises by one, not two.
    List->Insert(0, B);
    EXPECT_EQ(List->GetCount(), 2);
    B = nullptr;
    List->Clear();
    EXPECT_EQ(Destroyed, 2);
}

// --- owner-tied counting -----------------------------------------------------

#include "platform/rtl/InterfacedPersistent.h"

namespace {

// Despite the name it has no interface and keeps no count, so as an owner it gives TPart nothing
// to count on.
class TCountedPart : public TPersistent {
    K_CLASS(TCountedPart, TPersistent)
};

class TPart : public TInterfacedPersistent, public virtual ICounter {
    K_CLASS(TPart, TInterfacedPersistent)
public:
    explicit TPart(TPersistent* Owner) : FOwner(Owner) {}
    TPersistent* GetOwner() override { return FOwner; }
    Integer Next() override { return 7; }

private:
    TPersistent* FOwner;
};

// A persistent owner that counts (e.g. a counted options object).
class TOwnerPersistent : public TPersistent, public virtual IInterface {
    K_CLASS(TOwnerPersistent, TPersistent)
public:
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return ++Count; }
    // Reaching zero frees nothing, which is what lets the test keep the owner on the stack.
    Integer _Release() override { return --Count; }
    Integer Count = 0;
};

} // namespace

TEST(InterfacedPersistent, CountsOnTheOwnerOrNotAtAll) {
    TOwnerPersistent Owner;
    TPart Part(&Owner);
    {
        TInterfacePtr<ICounter> C;
        ASSERT_TRUE(Supports(static_cast<TObject*>(&Part), C));
        EXPECT_EQ(C->Next(), 7);
        EXPECT_EQ(Owner.Count, 1);
        TInterfacePtr<ICounter> D = C;
        EXPECT_EQ(Owner.Count, 2);
    }
    EXPECT_EQ(Owner.Count, 0);

    // Without an owner interface: no counting, and never freed by releases.
    TCountedPart Plain;
    auto* Orphan = new TPart(&Plain);
    EXPECT_EQ(Orphan->_AddRef(), -1);
    EXPECT_EQ(Orphan->_Release(), -1);
    {
        TInterfacePtr<ICounter> C;
        ASSERT_TRUE(Supports(static_cast<TObject*>(Orphan), C));
    }
    EXPECT_EQ(Orphan->Next(), 7);
    Orphan->Free();
}

// --- aggregation -----------------------------------------------------------------

namespace {

class TInnerCounter : public TContainedObject, public virtual ICounter {
    K_CLASS(TInnerCounter, TContainedObject)
public:
    using TContainedObject::TContainedObject;
    Integer Next() override { return 99; }
};

// Offers ICounter through an inner object it owns.
class TOuter : public TInterfacedObject, public virtual IGreeter {
    K_CLASS(TOuter, TInterfacedObject)
public:
    // The link to the controller adds no count: with G and C held the test finds 2. A counted link
    // would form a cycle and keep the outer object alive for good.
    TOuter() : FInner(new TInnerCounter(static_cast<IGreeter*>(this))) {}
    ~TOuter() override { delete FInner; }
    AnsiString Greet() override { return "outer"; }
    // Supports reaches this lookup, so asking the outer object for ICounter yields the inner one;
    // other GUIDs get the base class's answer.
    bool GetInterface(const TGUID& IID, void*& Obj) override {
        if (IID == ICounter::IID()) return FInner->GetInterface(IID, Obj);
        return TInterfacedObject::GetInterface(IID, Obj);
    }

private:
    TInnerCounter* FInner;
};

} // namespace

TEST(Interfaces, AggregatedObjectsCountOnTheirController) {
    Destroyed = 0;
    auto* Outer = new TOuter;
    TInterfacePtr<IGreeter> G = Outer;
    TInterfacePtr<ICounter> C;
    ASSERT_TRUE(Supports(G, C));
    EXPECT_EQ(C->Next(), 99);
    EXPECT_EQ(Outer->GetRefCount(), 2); // the inner reference counts on the outer object
    // A contained object answers from its own interfaces only ...
    TInterfacePtr<IGreeter> Back;
    EXPECT_FALSE(Supports(static_cast<IInterface*>(C.Get()), Back));
    // ... an aggregated one from its controller's.
    TAggregatedObject Agg(static_cast<IGreeter*>(Outer));
    // Back comes from Outer, not from Agg, so it is counted there: G, C and Back make 3.
    ASSERT_TRUE(Supports(static_cast<IInterface*>(&Agg), Back));
    EXPECT_EQ(Back->Greet(), "outer");
    EXPECT_EQ(Outer->GetRefCount(), 3);
    Back = nullptr;
    G = nullptr;
    // C alone is left. Releasing it goes through the inner object to the outer one, whose
    // destructor then deletes the inner.
    EXPECT_EQ(Outer->GetRefCount(), 1);
    C = nullptr; // the last reference frees the outer object
}
