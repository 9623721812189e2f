/*
 * Checks the run-time class model: class references taken from an instance or a type, virtual
 * methods that live on the metaclass, event comparison, exceptions that know their class, and what
 * an object without interfaces answers. Small class families declared with K_CLASS serve as
 * fixtures. ClassRef() ties them together, since it yields the metaclass whose parent, ancestry
 * and dispatch the tests compare.
 */
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

class TAnimal : public TObject {
    K_CLASS(TAnimal, TObject)
public:
    int Calls = 0;
    void Poke(TObject*) { ++Calls; }
};

class TDog : public TAnimal {
    K_CLASS(TDog, TAnimal)
};

// A family with a class-level virtual method, used without an instance.
struct TSoundMeta : TMetaClass {
    using TMetaClass::TMetaClass;
    virtual AnsiString Sound() const { return "..."; }
    template <class Self, class Base> struct Impl : TMetaClass::Impl<Self, Base> {
        using TMetaClass::Impl<Self, Base>::Impl;
        // Self is the class this metaclass stands for, so the call binds to that class's own
        // static ClassSound: for TBell it hides TSounder's and gives "ding".
        AnsiString Sound() const override { return Self::ClassSound(); }
    };
};

class TSounder : public TObject {
public:
    using MetaType = TSoundMeta;
    K_CLASS(TSounder, TObject)
public:
    static AnsiString ClassSound() { return "hum"; }
};

class TBell : public TSounder {
    K_CLASS(TBell, TSounder)
public:
    static AnsiString ClassSound() { return "ding"; }
};

} // namespace

TEST(ObjectModel, ClassReferencesKnowNameParentAndAncestry) {
    TDog Dog;
    EXPECT_EQ(Dog.ClassName(), "TDog");
    EXPECT_EQ(Dog.ClassParent(), TAnimal::ClassRef());
    EXPECT_TRUE(Dog.InheritsFrom(TObject::ClassRef()));
    EXPECT_FALSE(TAnimal::ClassRef()->InheritsFrom(TDog::ClassRef()));
    EXPECT_TRUE(Dog.ClassNameIs("tdog"));
    // The object is made from a class reference held at run time; the caller owns it and deletes
    // it through the base pointer.
    TObject* Made = TDog::ClassRef()->NewInstance();
    ASSERT_NE(Made, nullptr);
    EXPECT_EQ(Made->ClassType(), TDog::ClassRef());
    delete Made;
}

TEST(ObjectModel, ClassMethodsDispatchThroughTheMetaclass) {
    const TSoundMeta* Ref = TBell::ClassRef();
    EXPECT_EQ(Ref->Sound(), "ding");
    Ref = TSounder::ClassRef();
    EXPECT_EQ(Ref->Sound(), "hum");
}

TEST(ObjectModel, EventsCompareByObjectAndMethod) {
    TAnimal A, B;
    // E1 and E2 are separate events with equal parts; E3 differs from them in its object alone.
    TNotifyEvent E1(&A, &TAnimal::Poke), E2(&A, &TAnimal::Poke), E3(&B, &TAnimal::Poke), None;
    EXPECT_EQ(E1, E2);
    EXPECT_FALSE(E1 == E3);
    EXPECT_FALSE(None.Assigned());
    E1(nullptr);
    EXPECT_EQ(A.Calls, 1);
}

TEST(ObjectModel, ExceptionsCarryClassAndFormattedMessage) {
    try {
        throw EConvertError("'%s' is not a valid integer value", {AnsiString("x1")});
    } catch (const Exception& E) {
        EXPECT_EQ(E.ClassName(), "EConvertError");
        EXPECT_EQ(E.GetMessage(), "'x1' is not a valid integer value");
        EXPECT_TRUE(E.InheritsFrom(Exception::ClassRef()));
    }
    EXPECT_THROW(Abort(), EAbort);
}

#include "platform/rtl/Interfaces.h"

namespace {
// Publishes nothing: its metaclass lists nothing, not even the parent's list.
class TQuiet : public TAnimal {
    K_CLASS(TQuiet, TAnimal)
};
} // namespace

TEST(ObjectModel, PlainObjectsOfferNoInterfaceAndPublishNothing) {
    TDog Dog;
    // Starts non-null, so that the check below proves a failed lookup clears the pointer.
    void* P = reinterpret_cast<void*>(1);
    EXPECT_FALSE(Dog.GetInterface(IInterface::IID(), P));
    EXPECT_EQ(P, nullptr);
    EXPECT_EQ(TQuiet::ClassRef()->FTypeData, nullptr); // built only on demand
}
