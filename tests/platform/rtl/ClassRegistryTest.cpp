/*
 * Exercises the class registry by name: registration, case-blind lookup, name clashes, aliases and
 * removal. GetClass answers null for an unknown name, where FindClass raises EClassNotFound. The
 * registry outlives a test, so what one test leaves registered, such as TRegBase, is still there
 * for the next.
 */
#include "platform/rtl/ClassRegistry.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Persistent.h"

#include <gtest/gtest.h>

namespace {
class TRegBase : public TPersistent {
    K_CLASS(TRegBase, TPersistent)
};
class TRegLeaf : public TRegBase {
    K_CLASS(TRegLeaf, TRegBase)
};
class TRegOther : public TPersistent {
    K_CLASS(TRegOther, TPersistent)
};
namespace inner {
// Another class of the same name.
class TRegLeaf : public TPersistent {
    K_CLASS(TRegLeaf, TPersistent)
};
} // namespace inner
} // namespace

TEST(ClassRegistry, FindsRegisteredClassesAndTheirAncestorsByName) {
    EXPECT_EQ(GetClass("TRegLeaf"), nullptr);
    RegisterClass(TRegLeaf::ClassRef());
    EXPECT_EQ(GetClass("tregleaf"), TRegLeaf::ClassRef());
    EXPECT_EQ(FindClass("TRegLeaf"), TRegLeaf::ClassRef());
    // Ancestors down to TPersistent come along.
    EXPECT_EQ(GetClass("TRegBase"), TRegBase::ClassRef());
    EXPECT_EQ(GetClass("TPersistent"), TPersistent::ClassRef());
    EXPECT_EQ(GetClass("TObject"), nullptr);
    RegisterClass(TRegLeaf::ClassRef()); // again: nothing happens

    try {
        // The same name but a different class reference, so this raises, while registering the
        // same class twice above passes quietly. FAIL runs if no exception comes.
        RegisterClass(inner::TRegLeaf::ClassRef());
        FAIL();
    } catch (const EFilerError& E) {
        EXPECT_EQ(E.GetMessage(), "A class named TRegLeaf already exists");
    }

    UnRegisterClass(TRegLeaf::ClassRef());
    EXPECT_EQ(GetClass("TRegLeaf"), nullptr);
    EXPECT_EQ(GetClass("TRegBase"), TRegBase::ClassRef());
    try {
        FindClass("TRegLeaf");
        FAIL();
    } catch (const EClassNotFound& E) {
        EXPECT_EQ(E.GetMessage(), "Class TRegLeaf not found");
    }
}

TEST(ClassRegistry, RegistersListsAndAliases) {
    RegisterClasses({TRegOther::ClassRef(), TRegBase::ClassRef()});
    EXPECT_EQ(GetClass("TRegOther"), TRegOther::ClassRef());
    RegisterClassAlias(TRegOther::ClassRef(), "TOldOther");
    EXPECT_EQ(FindClass("TOldOther"), TRegOther::ClassRef());
    // Removing the class drops its alias as well as its own name, so both lookups below give null.
    UnRegisterClasses({TRegOther::ClassRef()});
    EXPECT_EQ(GetClass("TOldOther"), nullptr);
    EXPECT_EQ(GetClass("TRegOther"), nullptr);
}
