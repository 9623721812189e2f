// The button edit: one ellipsis button to begin with, a stored button
// collection that replaces it, and buttons that keep working while the text
// cannot be edited.
#include "ui/editors/cxButtonEdit.h"

#include "TextEditTestSupport.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/ExtCtrls.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks a button edit at three points: its registered class and default properties, a round trip
// of its buttons through a component stream, and clicks and typing in a live control. The fixture
// records clicked button indexes in a list that the mouse and keyboard checks share. Button
// positions come from the edit's view info, so pending messages are pumped before a click point is
// worked out.
struct ButtonEditTest : TTextEditFixture<TcxButtonEdit> {
    TcxButtonEditProperties* Props() { return Edit->GetButtonEditProperties(); }
    std::vector<int> Clicks;
    void ListenClicks() {
        // The handler captures the fixture, whose Clicks list then grows by one index for a click;
        // a test that loops has to clear the list itself.
        Props()->OnButtonClick = [this](TObject*, int Index) { Clicks.push_back(Index); };
    }
    TPoint ButtonCentre(int Index) {
        // The lookup goes by the Index field, not by the place in ButtonsInfo. An unknown index
        // fails the test and gives the point 0,0.
        for (TcxEditButtonViewInfo* B : Edit->GetViewInfo()->ButtonsInfo)
            if (B->Index == Index)
                return TPoint{(B->Bounds.Left + B->Bounds.Right) / 2, (B->Bounds.Top + B->Bounds.Bottom) / 2};
        ADD_FAILURE() << "no button " << Index;
        return TPoint{};
    }
};

TEST(ButtonEditProperties, RegisteredWithOneEllipsisButton) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int I = R->IndexOfClass(TcxButtonEditProperties::ClassRef());
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I), "ButtonEdit|Represents an edit control with embedded buttons");
    TcxButtonEditProperties P;
    ASSERT_EQ(P.GetButtons()->GetCount(), 1);
    EXPECT_EQ(P.GetButtons()->GetItem(0)->GetKind(), bkEllipsis);
    EXPECT_EQ(P.ClickKey, 16397);
    EXPECT_TRUE(P.ValidateOnEnter);
    EXPECT_EQ(P.GetContainerClass(), TcxButtonEdit::ClassRef());
}

TEST_F(ButtonEditTest, OnlyThePopupBorderStyleIsUnpublished) {
    EXPECT_EQ(Edit->GetNotPublishedStyleValues(), 1u << 10);
    EXPECT_FALSE(Edit->GetButtonsLoaded());
}

TEST_F(ButtonEditTest, StoredButtonsReplaceTheDefaultOne) {
    RegisterClass(TcxButtonEdit::ClassRef());
    // Zero is the telling count: an empty stored collection has to come back empty, not as the
    // single default ellipsis button.
    for (int Count : {0, 2}) {
        SCOPED_TRACE(Count);
        TPanel Root(nullptr);
        Root.SetName("Root");
        auto* B = new TcxButtonEdit(&Root);
        B->AfterConstruction();
        B->SetName("Edit1");
        B->SetParent(&Root);
        TcxEditButtons* Buttons = B->GetButtonEditProperties()->GetButtons();
        Buttons->Clear();
        // With Count 2 the kinds are bkGlyph, bkDown. Neither is the default bkEllipsis, so a
        // leftover default button would show.
        for (int I = 0; I < Count; ++I)
            static_cast<TcxEditButton*>(Buttons->Add())->SetKind(I == 0 ? bkGlyph : bkDown);
        TMemoryStream Stream;
        WriteComponentToStream(&Stream, &Root);
        // Writing leaves the position at the end of the stream, so it goes back to the start
        // before reading.
        Stream.SetPosition(0);
        TPanel Copy(nullptr);
        ReadComponentFromStream(&Stream, &Copy);
        auto* Read = dynamic_cast<TcxButtonEdit*>(Copy.FindComponent("Edit1"));
        ASSERT_NE(Read, nullptr);
        // The flag was false on an edit that was never read from a stream; reading sets it even
        // when no buttons were stored.
        EXPECT_TRUE(Read->GetButtonsLoaded());
        TcxEditButtons* Loaded = Read->GetButtonEditProperties()->GetButtons();
        ASSERT_EQ(Loaded->GetCount(), Count);
        for (int I = 0; I < Count; ++I)
            EXPECT_EQ(Loaded->GetItem(I)->GetKind(), I == 0 ? bkGlyph : bkDown);
    }
    UnRegisterClass(TcxButtonEdit::ClassRef());
}

TEST_F(ButtonEditTest, ButtonsWorkWhileTheCursorIsHidden) {
    ListenClicks();
    // The click key reaches the default button.
    Props()->GetButtons()->GetItem(0)->SetDefault(true);
    for (bool Hidden : {false, true}) {
        SCOPED_TRACE(Hidden);
        Clicks.clear();
        Props()->SetHideCursor(Hidden);
        Edit->SetText("abc");
        Pump();
        Focus();
        Type("x");
        // The visible case gives "x" and not "abcx", so typing after Focus replaces the whole
        // text.
        EXPECT_EQ(Text(), Hidden ? "abc" : "x") << "typing reaches the text only without HideCursor";
        const TPoint P = ButtonCentre(0);
        Click(Edit, P.X, P.Y);
        Pump();
        // The key is passed by reference, so it needs a variable that the handler can change.
        Word K = VK_RETURN;
        Edit->DoEditKeyDown(K, TShiftState{ssCtrl});
        // Both ways in report index 0, once for the click and once for the key, in the hidden pass
        // as well.
        EXPECT_EQ(Clicks, (std::vector<int>{0, 0})) << "a mouse click and Ctrl+Enter";
    }
}

} // namespace
