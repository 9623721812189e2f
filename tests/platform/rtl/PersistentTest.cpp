/*
 * Checks how persistent objects copy into one another and how they name themselves. Assign is
 * tried on the destination first; if that class does not know the source, the base turns to the
 * source's AssignTo, and an error naming both classes ends the chain. Name paths are built the
 * other way, by climbing from an object through GetOwner.
 */
#include "platform/rtl/Persistent.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

class TPoint3 : public TPersistent {
    K_CLASS(TPoint3, TPersistent)
public:
    int X = 0, Y = 0, Z = 0;
    // The cast also yields null for a null Source, so nil takes the same way as a foreign class:
    // to the base, which ends in the "Cannot assign a nil" error.
    void Assign(TPersistent* Source) override {
        if (auto* P = dynamic_cast<TPoint3*>(Source)) {
            X = P->X;
            Y = P->Y;
            Z = P->Z;
            return;
        }
        inherited::Assign(Source);
    }
};

// Knows how to put itself into a TPoint3, which knows nothing of it.
class TVector : public TPersistent {
    K_CLASS(TVector, TPersistent)
public:
    int Len = 0;
    void AssignTo(TPersistent* Dest) override {
        if (auto* P = dynamic_cast<TPoint3*>(Dest)) {
            P->X = P->Y = P->Z = Len;
            return;
        }
        inherited::AssignTo(Dest);
    }
};

class TColour : public TPersistent {
    K_CLASS(TColour, TPersistent)
};

// A sub-object owned by another persistent, for name paths.
class TNode : public TPersistent {
    K_CLASS(TNode, TPersistent)
public:
    TPersistent* Parent = nullptr;
    AnsiString Name;
    TPersistent* GetOwner() override { return Parent; }
    // A Name replaces the whole path, so a named node ends the climb; an unnamed one gets its
    // owner's path, a dot and its class name.
    AnsiString GetNamePath() override { return Name.empty() ? inherited::GetNamePath() : Name; }
};

} // namespace

TEST(PersistentTest, AssignCopiesThroughEitherSide) {
    TPoint3 A, B;
    B.X = 1;
    B.Y = 2;
    B.Z = 3;
    A.Assign(&B);
    EXPECT_EQ(A.Z, 3);
    TVector V;
    V.Len = 7;
    A.Assign(&V); // TPoint3 does not know TVector; TVector's AssignTo does it
    EXPECT_EQ(A.X, 7);
    EXPECT_EQ(A.Y, 7);
}

TEST(PersistentTest, AssignErrorsNameBothClasses) {
    TPoint3 P;
    TColour C;
    TVector V;
    struct Case {
        TPersistent* Dest;
        TPersistent* Source;
        const char* Message;
    };
    const Case Cases[] = {
        {&C, &P, "Cannot assign a TPoint3 to a TColour"}, {&P, &C, "Cannot assign a TColour to a TPoint3"},
        {&V, &P, "Cannot assign a TPoint3 to a TVector"}, {&P, nullptr, "Cannot assign a nil to a TPoint3"},
        {&C, &V, "Cannot assign a TVector to a TColour"},
    };
    // In the last case TVector does have an AssignTo, but its cast fails for a TColour, and the
    // inherited call raises the error.
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Message);
        try {
            K.Dest->Assign(K.Source);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& E) {
            EXPECT_STREQ(E.what(), K.Message);
        }
    }
}

TEST(PersistentTest, NamePathFollowsOwners) {
    TNode Root;
    Root.Name = "Form1";
    TNode Mid;
    Mid.Parent = &Root;
    TNode Leaf;
    Leaf.Parent = &Mid;
    // Mid has no Name, so its class name follows the path of Root.
    EXPECT_EQ(Mid.GetNamePath(), "Form1.TNode");
    EXPECT_EQ(Leaf.GetNamePath(), "Form1.TNode.TNode");
    // An owner with an empty path adds nothing, not even the dot.
    struct TAnonymous : TPersistent {
        AnsiString GetNamePath() override { return ""; }
    } Anonymous;
    TNode Under;
    Under.Parent = &Anonymous;
    EXPECT_EQ(Under.GetNamePath(), "TNode");
    TColour Lonely;
    EXPECT_EQ(Lonely.GetNamePath(), "TColour");
    EXPECT_EQ(Lonely.GetOwner(), nullptr);
    Lonely.DefineProperties(nullptr); // nothing to define, and no filer needed
}
