/*
 * Attaches extensions to a reference-counted host and checks how they take part in its interface
 * queries and its lifetime. A host is held through an interface pointer, CreateExtension adds
 * probe classes to it, and a query on the host then finds the probe's interface, or fails to when
 * the probe is hidden. The probes return different numbers, so a result shows which class
 * answered. The last tests follow the reference count to zero and into misuse: freeing a held
 * object and, in checked builds, undoing a reference that was never taken.
 */
#include "controls/providers/JvExtensible.h"

#include "controls/providers/JvDataProviderIntf.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class IProbeA : public virtual IInterface {
    K_INTERFACE(IProbeA, "{0B6C3E11-7A52-4D0E-9C41-2F7E5A9D1B01}")
    virtual int A() = 0;
};
class IProbeB : public virtual IInterface {
    K_INTERFACE(IProbeB, "{0B6C3E11-7A52-4D0E-9C41-2F7E5A9D1B02}")
    virtual int B() = 0;
};

// Counts its own live instances, so that a test can see whether the last release really destroyed
// the host.
class THost : public TExtensibleInterfacedPersistent {
    K_CLASS(THost, TExtensibleInterfacedPersistent)
public:
    THost() { ++Alive; }
    ~THost() override { --Alive; }
    static inline int Alive = 0;
};

class TExtB : public TAggregatedPersistentEx, public IProbeB {
    K_CLASS(TExtB, TAggregatedPersistentEx)
public:
    using TAggregatedPersistentEx::TAggregatedPersistentEx;
    int B() override { return 1; }
};
// Returns 2 where its parent returns 1, so the number tells which of the two relatives answered a
// query.
class TExtC : public TExtB {
    K_CLASS(TExtC, TExtB)
public:
    using TExtB::TExtB;
    int B() override { return 2; }
};
class THiddenA : public TAggregatedPersistentEx, public IProbeA {
    K_CLASS(THiddenA, TAggregatedPersistentEx)
public:
    using TAggregatedPersistentEx::TAggregatedPersistentEx;
    // This alone keeps IProbeA from being found on the host, although the class implements it.
    bool IsHidden() override { return true; }
    int A() override { return 7; }
};

TEST(ExtensibleTest, ExtensionAnswersThroughItsOwnerAndPassesTheRestBack) {
    TInterfacePtr<IInterface> Host = static_cast<IInterface*>(new THost);
    // Obj is a plain pointer that adds no reference, so Host holds the only one until a query
    // succeeds.
    auto Obj = dynamic_cast<THost*>(Host.Get());
    auto Ext = CreateExtension<TExtB>(Obj);
    TInterfacePtr<IProbeB> B;
    ASSERT_TRUE(Supports(Host, B));
    EXPECT_EQ(1, B->B());
    // Counting goes to the owner.
    EXPECT_EQ(2, Obj->RefCount());
    B = nullptr;
    // Asked for something it lacks, the extension passes the query to its owner.
    TInterfacePtr<IInterface> FromExt;
    void* P = nullptr;
    // The query starts from the extension's own interface, so the host is reached only if the
    // extension hands the request on.
    IProbeB* ExtIntf = Ext;
    const HRESULT Answer = ExtIntf->QueryInterface(IInterface::IID(), &P);
    ASSERT_EQ(S_OK, Answer);
    // P was asked for as IInterface, which is what makes the cast from void* valid; Adopt takes
    // over the reference the query returned.
    FromExt = TInterfacePtr<IInterface>::Adopt(static_cast<IInterface*>(P));
    EXPECT_EQ(Host.Get(), FromExt.Get());
}

TEST(ExtensibleTest, OneExtensionPerClassFamily) {
    struct Case {
        bool FirstIsDescendant;
        bool SecondAttaches;
    };
    // A descendant attached first refuses its ancestor; an ancestor first
    // accepts a descendant.
    for (Case C : {Case{true, false}, Case{false, true}}) {
        // Each case gets a fresh host, so extensions left by the first cannot decide the second.
        TInterfacePtr<IInterface> Host = static_cast<IInterface*>(new THost);
        auto Obj = dynamic_cast<THost*>(Host.Get());
        if (C.FirstIsDescendant) {
            CreateExtension<TExtC>(Obj);
            EXPECT_THROW(CreateExtension<TExtB>(Obj), EJvException);
            // The refused extension must leave no trace: only the TExtC attached before it is
            // counted.
            EXPECT_EQ(1, Obj->ImplementerCount());
        } else {
            CreateExtension<TExtB>(Obj);
            EXPECT_NO_THROW(CreateExtension<TExtC>(Obj));
            EXPECT_EQ(2, Obj->ImplementerCount());
            EXPECT_EQ(1, Obj->IndexOfImplementerClass(TExtB::ClassRef()));
            // The last attached answers first.
            TInterfacePtr<IProbeB> B;
            ASSERT_TRUE(Supports(Host, B));
            EXPECT_EQ(2, B->B());
        }
    }
}

TEST(ExtensibleTest, HiddenExtensionIsSkippedByQueries) {
    TInterfacePtr<IInterface> Host = static_cast<IInterface*>(new THost);
    CreateExtension<THiddenA>(dynamic_cast<THost*>(Host.Get()));
    TInterfacePtr<IProbeA> A;
    EXPECT_FALSE(Supports(Host, A));
}

TEST(ExtensibleTest, LastReleaseFreesObjectAndExtensions) {
    // The count is shared by the whole process, so the test compares it with its starting value
    // and not with zero.
    int Before = THost::Alive;
    {
        TInterfacePtr<IInterface> Host = static_cast<IInterface*>(new THost);
        auto Obj = dynamic_cast<THost*>(Host.Get());
        CreateExtension<TExtB>(Obj);
        auto Ext = CreateExtension<THiddenA>(Obj);
        // One extension is detached and TExtB stays, so the host is released after its list has
        // changed.
        Obj->DetachImplementer(Ext);
        EXPECT_EQ(1, Obj->ImplementerCount());
        EXPECT_EQ(Before + 1, THost::Alive);
    }
    EXPECT_EQ(Before, THost::Alive);
}

TEST(ExtensibleTest, FreeingAReferencedObjectRaises) {
    auto Obj = new THost;
    Obj->_AddRef();
    EXPECT_THROW(Obj->Free(), EInvalidPointer);
    // Free threw and left the object alive, so this release takes the count from 1 to 0 and frees
    // it.
    Obj->_Release();
}

// References come in pairs: a resume without its suspend, or a release with
// no reference held, would let a later release free the object under its
// holder.
TEST(ExtensibleDeathTest, AnUnpairedReleaseStopsTheCheckedBuild) {
#if defined(KELDRO_CHECKED)
    // The threadsafe style runs the test binary anew for the dying statement instead of only
    // forking, which matters when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct TCase {
        const char* What;
        std::function<void(THost*)> Unpaired;
        // Matched as a regular expression against the dying process's error output, hence the
        // escaped parentheses in the first case.
        const char* Message;
    };
    const TCase Cases[] = {
        {"resume", [](THost* H) { H->ResumeRefCount(); }, "invariant failed: FRefCount.load\\(\\) > 0"},
        {"release", [](THost* H) { H->_Release(); }, "invariant failed: Result >= 0"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        auto* Obj = new THost;
        // A matched pair brings the count back to 0, so the failure that follows can only come
        // from the unpaired call.
        Obj->SuspendRefCount();
        Obj->ResumeRefCount();
        EXPECT_EQ(Obj->RefCount(), 0);
        EXPECT_DEATH(Case.Unpaired(Obj), Case.Message);
        // The fatal call ran in a child process; here the object is untouched, and with a count of
        // 0 Free accepts it.
        Obj->Free();
    }
#else
    GTEST_SKIP() << "invariant checks are off in this build";
#endif
}

} // namespace
