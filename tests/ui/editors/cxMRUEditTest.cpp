// The MRU edit: posted texts move to the top of the items or join them
// there, capped at MaxItemCount; the ellipsis button is button 1 and the
// only one that fires OnButtonClick.
#include "ui/editors/cxMRUEdit.h"

#include "TextEditTestSupport.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the MRU edit through its properties object and through the calls that post a value, then
// compares the whole item list with the expected one. ItemsOf copies a string list into a vector
// so that one check covers both content and order. The fixture reads and fills the same lookup
// list that a post reorders, so SetItems prepares the state, Post changes it and Items shows the
// result. Tests that need no editor build the properties object alone.
std::vector<std::string> ItemsOf(TStrings* S) {
    std::vector<std::string> R;
    for (int I = 0; I < S->GetCount(); ++I)
        R.push_back(S->GetStrings(I));
    return R;
}

struct MRUEditTest : TTextEditFixture<TcxCustomMRUEdit> {
    TcxMRUEditProperties* Props() { return Edit->GetProperties(); }
    std::vector<std::string> Items() { return ItemsOf(Props()->GetLookupItems()); }
    // Clears first, so a test can start over with a second list. The texts go straight into the
    // list and not through a post, so they keep the order given.
    void SetItems(std::initializer_list<const char*> L) {
        Props()->GetLookupItems()->Clear();
        for (const char* S : L)
            Props()->GetLookupItems()->Add(S);
    }
    // The text must be in the editor before the post begins, since the post is what offers it to
    // the list.
    void Post(const char* Text) {
        Edit->SetText(Text);
        Edit->BeginPostEditValue();
        Edit->EndPostEditValue();
    }
};

TEST(MRUEditProperties, RegisteredWithAnEllipsisButton) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int I = R->IndexOfClass(TcxMRUEditProperties::ClassRef());
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I),
              "MRUEdit|Represents a text editor displaying the list of most recently used "
              "items (MRU) within a dropdown window");
    TcxMRUEditProperties P;
    EXPECT_EQ(P.GetMaxItemCount(), 0);
    EXPECT_TRUE(P.GetShowEllipsis());
    EXPECT_EQ(P.GetDropDownListStyle(), lsEditList);
    ASSERT_EQ(P.GetButtons()->GetCount(), 2);
    EXPECT_EQ(P.GetButtons()->GetItem(1)->GetKind(), bkEllipsis);
    EXPECT_TRUE(P.GetButtons()->GetItem(1)->GetDefault());
    EXPECT_EQ(P.GetContainerClass(), TcxCustomMRUEdit::ClassRef());
}

TEST_F(MRUEditTest, PostedTextsMoveToTheTop) {
    // The cap stays in force for the whole test, and each step starts from the list the step
    // before left. D pushes C off the end, B moves up from the last place, "b" matches the stored
    // B whatever its case, and an empty text adds nothing.
    Props()->SetMaxItemCount(3);
    SetItems({"A", "B", "C"});
    const struct {
        const char* Posted;
        std::vector<std::string> After;
    } Steps[] = {
        {"D", {"D", "A", "B"}},
        {"B", {"B", "D", "A"}},
        {"b", {"B", "D", "A"}},
        {"", {"B", "D", "A"}},
    };
    for (const auto& S : Steps) {
        SCOPED_TRACE(S.Posted);
        Post(S.Posted);
        EXPECT_EQ(Items(), S.After);
    }
    SetItems({"ABC", "X"});
    // ABC is already on top, so the first post changes nothing. X then moves above it, and the
    // last post brings ABC back up in its stored spelling.
    Post("abc");
    Post("X");
    Post("abc");
    EXPECT_EQ(Items(), (std::vector<std::string>{"ABC", "X"})) << "the stored text stays, nothing added";
}

TEST_F(MRUEditTest, MaxItemCountTrims) {
    SetItems({"1", "2", "3", "4", "5"});
    // A negative cap is stored as 0, and 0 means no limit: all five items stay.
    Props()->SetMaxItemCount(-5);
    EXPECT_EQ(Props()->GetMaxItemCount(), 0);
    EXPECT_EQ(Items().size(), 5u);
    // Lowering the cap trims at once, without waiting for a post, and drops items from the end.
    Props()->SetMaxItemCount(2);
    EXPECT_EQ(Items(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(MRUEditTest, AReadOnlyEditorLearnsNothing) {
    SetItems({"A"});
    Props()->SetReadOnly(true);
    Post("Z");
    EXPECT_EQ(Items(), (std::vector<std::string>{"A"}));
}

TEST_F(MRUEditTest, OnlyTheEllipsisFiresOnButtonClick) {
    std::vector<TObject*> Senders;
    Props()->OnButtonClick = [&](TObject* Sender) { Senders.push_back(Sender); };
    Edit->DoButtonClick(0);
    EXPECT_TRUE(Senders.empty());
    Edit->DoButtonClick(1);
    // The sender is the editor, although the event belongs to its properties.
    EXPECT_EQ(Senders, (std::vector<TObject*>{Edit}));
}

TEST_F(MRUEditTest, ShowEllipsisHidesButtonOne) {
    // Hiding keeps the button in the collection, so index 1 stays valid and still means the
    // ellipsis.
    Props()->SetShowEllipsis(false);
    EXPECT_FALSE(Props()->GetButtons()->GetItem(1)->GetVisible());
    EXPECT_EQ(Props()->GetButtons()->GetItem(0)->GetKind(), bkDown);
    Props()->SetShowEllipsis(true);
    EXPECT_TRUE(Props()->GetButtons()->GetItem(1)->GetVisible());
    EXPECT_EQ(Props()->GetButtons()->GetItem(1)->GetKind(), bkEllipsis);
}

// An editor whose buttons were taken away has nothing to hide or dress.
TEST_F(MRUEditTest, ClearedButtonsAreLeftAlone) {
    // The passes share one collection, so 1 must come before 0: the first deletes the ellipsis at
    // index 1, the second the drop-down button at index 0.
    for (int Keep : {1, 0}) {
        SCOPED_TRACE(Keep);
        while (Props()->GetButtons()->GetCount() > Keep)
            EXPECT_NO_THROW(Props()->GetButtons()->Delete(Keep));
        EXPECT_NO_THROW(Props()->SetShowEllipsis(false));
        EXPECT_NO_THROW(Props()->SetShowEllipsis(true));
        EXPECT_EQ(Props()->GetButtons()->GetCount(), Keep);
        if (Keep == 0) {
            EXPECT_EQ(Props()->GetButtonGlyph(), nullptr);
        }
    }
}

TEST_F(MRUEditTest, TheGlyphDressesTheEllipsisWhileItShows) {
    TBitmap Glyph;
    Glyph.SetWidth(8);
    Glyph.SetHeight(8);
    Props()->SetButtonGlyph(&Glyph);
    Pump();
    TcxEditButtons* B = Props()->GetButtons();
    EXPECT_TRUE(B->GetItem(1)->HasGlyph());
    EXPECT_EQ(B->GetItem(1)->GetKind(), bkGlyph);
    EXPECT_EQ(B->GetItem(0)->GetKind(), bkDown);
    // With the ellipsis hidden, button 0 changes from bkDown to bkGlyph. It must get its own kind
    // back once the ellipsis shows again.
    Props()->SetShowEllipsis(false);
    Pump();
    EXPECT_EQ(B->GetItem(0)->GetKind(), bkGlyph) << "the glyph moved to the drop-down button";
    EXPECT_FALSE(B->GetItem(1)->HasGlyph());
    Props()->SetShowEllipsis(true);
    Pump();
    EXPECT_EQ(B->GetItem(1)->GetKind(), bkGlyph);
    EXPECT_EQ(B->GetItem(0)->GetKind(), bkDown);
}

TEST_F(MRUEditTest, LeavingAChangedTextAddsIt) {
    SetItems({"A"});
    Focus();
    Type("Q");
    // No post is called here: leaving the editor has to post the typed text by itself.
    Edit->Deactivate();
    EXPECT_EQ(Items().front(), "Q");
}

// Exposes the double click the form's window would deliver.
class TTestMRUEdit : public TcxCustomMRUEdit {
    K_CLASS(TTestMRUEdit, TcxCustomMRUEdit)
public:
    explicit TTestMRUEdit(TComponent* AOwner = nullptr) : TcxCustomMRUEdit(AOwner) {}
    using TcxCustomMRUEdit::DblClick;
};

// A double click steps to the next item and posts it at once; a stepped
// value is not a chosen one, so the list keeps its order and the user does
// not alternate between the first two items.
struct MRUEditRevertable : TTextEditFixture<TTestMRUEdit> {};

TEST_F(MRUEditRevertable, ADoubleClickPostsWithoutReorderingTheList) {
    TcxMRUEditProperties* P = Edit->GetProperties();
    for (const char* S : {"A", "B", "C"})
        P->GetLookupItems()->Add(S);
    P->SetRevertable(true);
    P->ImmediatePost = true;
    Focus();
    // A free text stands on no item: the first step reaches the first.
    for (const char* Expected : {"A", "B", "C", "A"}) {
        SCOPED_TRACE(Expected);
        Edit->DblClick();
        Pump();
        EXPECT_EQ(VarToStr(Edit->GetEditValue()), Expected) << "posted at once";
        // Had posting B moved it to the top, the list would be B, A, C and the next step from B
        // would reach A again, never C.
        EXPECT_EQ(ItemsOf(P->GetLookupItems()), (std::vector<std::string>{"A", "B", "C"}));
    }
}

TEST(MRUEditProperties, RuntimeItemsCopyToAnotherMRU) {
    TcxMRUEditProperties A, B;
    A.GetLookupItems()->Add("x");
    A.GetLookupItems()->Add("y");
    // Called on the source with the target as argument; B starts empty and ends with the items in
    // the same order.
    A.CopyRuntimeDataTo(&B);
    EXPECT_EQ(ItemsOf(B.GetLookupItems()), (std::vector<std::string>{"x", "y"}));
}

} // namespace
