/*
 * Checks two class registries. The first maps a key class to a partner class and answers a lookup
 * with the nearest registered ancestor, which depends on the order it keeps its entries in. The
 * second holds each class once with a description and finds it by name.
 */
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

namespace {

// TB and TD derive from TA, and TC from TB, so TC has two possible ancestors to match and TD only
// one.
class TA : public TObject {
    K_CLASS(TA, TObject)
};
class TB : public TA {
    K_CLASS(TB, TA)
};
class TC : public TB {
    K_CLASS(TC, TB)
};
class TD : public TA {
    K_CLASS(TD, TA)
};
class TUnrelated : public TObject {
    K_CLASS(TUnrelated, TObject)
};
class TPartnerA : public TObject {
    K_CLASS(TPartnerA, TObject)
};
class TPartnerB : public TObject {
    K_CLASS(TPartnerB, TObject)
};

TEST(cxRegisteredClassList, NearestRegisteredAncestorWinsInEitherRegistrationOrder) {
    for (bool AncestorFirst : {true, false}) {
        SCOPED_TRACE(AncestorFirst);
        TcxRegisteredClassList List;
        if (AncestorFirst) {
            List.Register(TA::ClassRef(), TPartnerA::ClassRef());
            List.Register(TB::ClassRef(), TPartnerB::ClassRef());
        } else {
            // The ancestor goes in before its registered descendant.
            List.Register(TB::ClassRef(), TPartnerB::ClassRef());
            List.Register(TA::ClassRef(), TPartnerA::ClassRef());
            // TA was registered second but stands at index 0.
            EXPECT_EQ(List.GetKeyClass(0), TA::ClassRef());
        }
        // TC itself is not registered; both TA and TB would fit, and the closer one, TB, has to
        // win. TD must not pick up TB's partner, as TB is no ancestor of it.
        EXPECT_EQ(List.FindClass(TC::ClassRef()), TPartnerB::ClassRef());
        EXPECT_EQ(List.FindClass(TB::ClassRef()), TPartnerB::ClassRef());
        EXPECT_EQ(List.FindClass(TD::ClassRef()), TPartnerA::ClassRef());
        EXPECT_EQ(List.FindClass(TA::ClassRef()), TPartnerA::ClassRef());
        EXPECT_EQ(List.FindClass(TUnrelated::ClassRef()), nullptr);
    }
}

TEST(cxRegisteredClassList, FindReportsTheLowestDescendantWhenNoAncestorIsRegistered) {
    TcxRegisteredClassList List;
    List.Register(TD::ClassRef(), TPartnerA::ClassRef());
    List.Register(TC::ClassRef(), TPartnerB::ClassRef());
    Integer Index = -1;
    // Both entries descend from TA, so the failed search still sets Index, to the first of them.
    // For a class related to neither entry Index keeps the caller's value, here -1.
    EXPECT_FALSE(List.Find(TA::ClassRef(), Index));
    EXPECT_EQ(Index, 0);
    Index = -1;
    EXPECT_FALSE(List.Find(TUnrelated::ClassRef(), Index));
    EXPECT_EQ(Index, -1);
}

TEST(cxRegisteredClassList, UnregisterRemovesEveryEqualPairOnly) {
    TcxRegisteredClassList List;
    List.Register(TA::ClassRef(), TPartnerA::ClassRef());
    List.Register(TA::ClassRef(), TPartnerA::ClassRef());
    List.Register(TA::ClassRef(), TPartnerB::ClassRef());
    ASSERT_EQ(List.GetCount(), 3);
    // One call removes both equal pairs, taking the count from 3 to 1. The same key with another
    // partner stays.
    List.Unregister(TA::ClassRef(), TPartnerA::ClassRef());
    ASSERT_EQ(List.GetCount(), 1);
    EXPECT_EQ(List.GetPartnerClass(0), TPartnerB::ClassRef());
    // Matching is exact here: TB does not reach the entry of its ancestor TA, even with the same
    // partner.
    List.Unregister(TB::ClassRef(), TPartnerB::ClassRef());
    EXPECT_EQ(List.GetCount(), 1);
}

TEST(cxRegisteredClasses, RegistersOnceAndFindsByExactName) {
    TcxRegisteredClasses Classes;
    Classes.Register(TA::ClassRef(), "First");
    Classes.Register(TB::ClassRef(), "Second");
    // A repeated class is ignored, and its first description is kept.
    Classes.Register(TA::ClassRef(), "Again");
    ASSERT_EQ(Classes.GetCount(), 2);
    EXPECT_EQ(Classes.GetDescription(0), "First");
    EXPECT_EQ(Classes.GetDescription(1), "Second");
    EXPECT_EQ(Classes.FindByClassName("TB"), TB::ClassRef());
    EXPECT_EQ(Classes.FindByClassName("tb"), nullptr);
    EXPECT_EQ(Classes.IndexOfClass(TB::ClassRef()), 1);
    Classes.Unregister(TA::ClassRef());
    EXPECT_EQ(Classes.GetCount(), 1);
    EXPECT_EQ(Classes.GetClass(0), TB::ClassRef());
}

} // namespace
