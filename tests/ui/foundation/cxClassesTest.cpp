/*
 * Checks small shared helpers: replaceable resource strings, an owning object list, size building,
 * string comparison and a component's record of links to other components. Replacements outlive a
 * single call, so the test that sets one also clears it.
 */
#include "ui/foundation/cxClasses.h"

#include "platform/win/WinDefs.h"

#include <gtest/gtest.h>

namespace {

const TResStringRec SHello{0, "SHello", "Hello"};

TEST(cxClasses, LoadLibraryResourceStringPrefersTheReplacement) {
    EXPECT_EQ(LoadLibraryResourceString(&SHello), "Hello");
    cxSetResourceStringReplacement(&SHello, "Hallo");
    EXPECT_EQ(LoadLibraryResourceString(&SHello), "Hallo");
    cxClearResourceStringReplacements();
    EXPECT_EQ(LoadLibraryResourceString(&SHello), "Hello");
}

TEST(cxClasses, ObjectListFreesItsItemsWhenCleared) {
    struct TCounted : TObject {
        // The counter is held by reference, so it can still be read after the objects that raised
        // it are gone.
        explicit TCounted(int& C) : Count(C) {}
        ~TCounted() override { ++Count; }
        int& Count;
    };
    int Freed = 0;
    TcxObjectList List;
    List.Add(new TCounted(Freed));
    List.Add(new TCounted(Freed));
    List.Clear();
    EXPECT_EQ(Freed, 2);
    EXPECT_EQ(List.GetCount(), 0);
}

TEST(cxClasses, MakeSizeStoresBothAndAnswersTheFirst) {
    TSize S{};
    EXPECT_EQ(MakeSize(3, 4, S), 3);
    EXPECT_EQ(S.cx, 3);
    EXPECT_EQ(S.cy, 4);
}

class TLinking : public TcxComponent {
    K_CLASS(TLinking, TcxComponent)
public:
    using TcxComponent::TcxComponent;
    std::vector<TComponent*> Links;

protected:
    void GetFakeComponentLinks(TList* List) override {
        for (TComponent* C : Links) List->Add(C);
    }
};

TEST(cxClasses, FakeLinksAreRecordedOnlyWhileDesigningAndAtMostThree) {
    TComponent Owner(nullptr);
    auto* C = new TLinking(&Owner);
    TComponent A(nullptr), B(nullptr), D(nullptr), E(nullptr);
    // Four links are offered for three slots; the first three are kept in order.
    C->Links = {&A, &B, &D, &E};
    C->UpdateFakeComponentLinks();
    // Outside design mode the update records nothing, so even the first slot is null.
    EXPECT_EQ(C->GetFakeComponentLink(0), nullptr);
    C->SetComponentStateFlag(csDesigning, true);
    C->UpdateFakeComponentLinks();
    EXPECT_EQ(C->GetFakeComponentLink(0), &A);
    EXPECT_EQ(C->GetFakeComponentLink(2), &D);
    C->Links = {&B};
    C->UpdateFakeComponentLinks();
    EXPECT_EQ(C->GetFakeComponentLink(0), &B);
    // A shorter list must also empty the slots left from the previous update, or &B would still be
    // reported here.
    EXPECT_EQ(C->GetFakeComponentLink(1), nullptr);
}

TEST(cxClasses, StringsEqualWithAndWithoutCase) {
    EXPECT_TRUE(StringsEqual("Abc", "Abc", true));
    EXPECT_FALSE(StringsEqual("Abc", "ABC", true));
    EXPECT_TRUE(StringsEqual("Abc", "ABC", false));
}

} // namespace
