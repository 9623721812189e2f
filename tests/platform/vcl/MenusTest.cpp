/*
 * Checks shortcut texts, menus, the clipboard and the common dialogs without a user at the screen.
 * What a user would do is scripted: a runner function returns the picked menu item, and dialog
 * answers are queued in FAnswers before the call that opens the dialog. An answered dialog takes
 * the next entry and leaves a record in FDialogs, which the tests read back for kind, title and
 * flags. Answers must therefore be queued in the order the dialogs open.
 */
#include "VclTestSupport.h"

#include "platform/rtl/Files.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"

#include <cstdio>

using Strings = std::vector<std::string>;

TEST(ShortCutText, KeysAndModifiersReadBothWays) {
    struct TCase {
        Word Key;
        TShiftState Shift;
        const char* Text;
    };
    const TCase Cases[] = {{'S', {ssCtrl}, "Ctrl+S"},
                           {VK_F5, {ssShift}, "Shift+F5"},
                           {VK_DELETE, {}, "Del"},
                           {VK_RETURN, {ssAlt}, "Alt+Enter"},
                           {'Z', {ssShift, ssCtrl}, "Shift+Ctrl+Z"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        TShortCut S = ShortCut(C.Key, C.Shift);
        EXPECT_EQ(ShortCutToText(S), C.Text);
        EXPECT_EQ(TextToShortCut(C.Text), S);
    }
    // Zero stands for no shortcut and gives an empty text.
    EXPECT_EQ(ShortCutToText(0), "");
    // A single ampersand marks the hotkey and is dropped; a doubled one stands for a real
    // ampersand.
    EXPECT_EQ(StripHotkey("&Save && exit"), "Save & exit");
}

TEST_F(TVclTest, MenuItemsFormATreeWithRadioGroups) {
    TPopupMenu Menu(nullptr);
    Strings Log;
    const char* Captions[] = {"&One", "&Two", "-", "&Three"};
    for (const char* C : Captions) {
        auto* Item = new TMenuItem(&Menu);
        Item->SetCaption(C);
        Item->SetRadioItem(C[0] != '-');
        // Item is captured by value because the loop variable is gone by the time a click comes.
        Item->OnClick = [&Log, Item](TObject*) { Log.push_back(StripHotkey(Item->GetCaption())); };
        Menu.GetItems()->Add(Item);
    }
    TMenuItem* Root = Menu.GetItems();
    EXPECT_EQ(Root->GetCount(), 4);
    EXPECT_TRUE(Root->GetItem(2)->IsLine());
    Root->GetItem(0)->SetChecked(true);
    Root->GetItem(3)->SetChecked(true);
    // Checking "Three" unchecks "One": the separator between them does not split the radio group.
    EXPECT_FALSE(Root->GetItem(0)->GetChecked());
    EXPECT_EQ(Root->Find("three"), Root->GetItem(3));
    // A right click on the control pops its menu; the runner picks "Two".
    TForm* F = new TForm(Application);
    // Without a border and at the origin, client and screen coordinates agree, so 30, 40 is the
    // same point in both.
    F->SetBorderStyle(bsNone);
    F->SetBounds(0, 0, 200, 100);
    F->AfterConstruction();
    F->SetPopupMenu(&Menu);
    TPoint Seen{-1, -1};
    SetPopupMenuRunner([&](TPopupMenu* M, TPoint At) {
        Seen = At;
        EXPECT_EQ(M->GetPopupComponent(), F);
        return M->GetItems()->GetItem(1);
    });
    F->Show();
    Application->ProcessMessages();
    F->Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(F->GetHandle()), MAKELPARAM(30, 40));
    EXPECT_EQ(Log, Strings{"Two"});
    EXPECT_EQ(Seen, (TPoint{30, 40}));
    // Disabled items are not clicked; shortcuts find their item.
    Root->GetItem(1)->SetEnabled(false);
    // The runner still returns "Two", but the item is now disabled, so the log keeps its single
    // entry.
    F->Perform(WM_CONTEXTMENU, 0, MAKELPARAM(30, 40));
    EXPECT_EQ(Log.size(), 1u);
    Root->GetItem(3)->SetShortCut(ShortCut('T', {ssCtrl}));
    // IsShortCut also clicks the item it finds, which is how "Three" gets into the log.
    EXPECT_TRUE(Menu.IsShortCut('T', {ssCtrl}));
    EXPECT_EQ(Log.back(), "Three");
    // The runner holds references to locals of this test, and the form outlives the local menu, so
    // both ties are cut before the end.
    SetPopupMenuRunner(nullptr);
    F->SetPopupMenu(nullptr);
    Root->Clear();
    EXPECT_EQ(Root->GetCount(), 0);
}

TEST_F(TVclTest, ClipboardCarriesTextAndBitmaps) {
    Clipboard()->SetAsText("detector");
    EXPECT_EQ(Clipboard()->GetAsText(), "detector");
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
    TBitmap B(4, 3);
    B.GetCanvas()->SetPixel(1, 1, clRed);
    Clipboard()->Assign(&B);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    TBitmap Out;
    Out.Assign(Clipboard());
    EXPECT_EQ(Out.GetWidth(), 4);
    EXPECT_EQ(Out.PixelAt(1, 1), static_cast<COLORREF>(clRed));
}

TEST_F(TVclTest, FileDialogsTakeTheScriptedAnswer) {
    TSaveDialog D(nullptr);
    D.SetTitle("Save pattern");
    D.SetDefaultExt("csv");
    D.SetFilter("Text (*.csv)|*.csv");
    std::string Existing = std::string(KELDRO_FIXTURES) + "/vcl/source.ppm";
    FAnswers.push_back(TDialogAnswer{IDOK, "/tmp/keldro_pattern", 1});
    EXPECT_TRUE(D.Execute());
    // The typed name has no extension, so the default one is appended.
    EXPECT_EQ(D.GetFileName(), "/tmp/keldro_pattern.csv");
    ASSERT_EQ(FDialogs.size(), 1u);
    EXPECT_EQ(FDialogs[0].Kind, dkSaveFile);
    EXPECT_EQ(FDialogs[0].Title, "Save pattern");
    // Overwriting an existing file asks first; "No" keeps the old name.
    D.SetOptions(D.GetOptions() + TOpenOptions{ofOverwritePrompt});
    // Two answers for one Execute: the first closes the save dialog, the second answers the
    // overwrite question.
    FAnswers.push_back(TDialogAnswer{IDOK, Existing, 1});
    FAnswers.push_back(TDialogAnswer{IDNO, "", 0});
    EXPECT_FALSE(D.Execute());
    EXPECT_EQ(D.GetFileName(), "/tmp/keldro_pattern.csv");
    ASSERT_EQ(FDialogs.size(), 3u);
    // The mask keeps just the button bits, so the icon does not matter here.
    EXPECT_EQ(FDialogs[2].Flags & MB_TYPEMASK, MB_YESNO);
    // Cancel.
    TOpenDialog O(nullptr);
    FAnswers.push_back(TDialogAnswer{IDCANCEL, "", 0});
    EXPECT_FALSE(O.Execute());
    EXPECT_EQ(FDialogs.back().Title, "Open");
    // Unanswered: the title names the dialog.
    try {
        // The queue is empty now, so opening the dialog raises instead of waiting.
        O.Execute();
        FAIL();
    } catch (const EUnansweredDialog& E) {
        EXPECT_EQ(E.GetMessage(), "No answer for the dialog \"Open\"");
    }
    FAnswers.push_back(TDialogAnswer{IDYES, "", 0});
    EXPECT_EQ(MessageDlg("Delete?", mtConfirmation, {mbYes, mbNo}, 0), mrYes);
    EXPECT_EQ(FDialogs.back().Title, "Confirm");
    EXPECT_EQ(FDialogs.back().Flags, MB_YESNO | MB_ICONQUESTION);
}
