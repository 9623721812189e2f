/*
 * Tests the text editor as a user and a form see it: typing with completion, pasting, key routing,
 * window messages, edit values, in-place activation and the published properties. Most tests send
 * real Windows messages to the inner edit, the standard edit control inside the editor, and then
 * read back the text, the selection and the keys that reached the owner. Typing tests fill the
 * items and call Focus before they type. A small editor subclass lets a test choose the editing
 * style and whether keys step through the lookup items. The last groups cover an editor created in
 * place, the published property table and a round trip through a form stream.
 */
#include "ui/editframework/cxTextEdit.h"

#include "TextEditTestSupport.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxInnerTextEdit.h"
#include "ui/editframework/cxMaskEdit.h"
#include "ui/editframework/cxTextEditLookupData.h"
#include "ui/editframework/cxTextEditViewInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Text properties whose editing style a test chooses.
class TStyledTextProperties : public TcxTextEditProperties {
    K_CLASS(TStyledTextProperties, TcxTextEditProperties)
public:
    using TcxTextEditProperties::TcxTextEditProperties;
    TcxTextEditingStyle GetEditingStyle() override { return Style; }
    // A plain field: the next GetEditingStyle call sees a new value, but no change event tells the
    // editor about it.
    TcxTextEditingStyle Style = tesEdit;
};

// A text editor that may step through its lookup items with keys.
class TStyledTextEdit : public TcxCustomTextEdit {
    K_CLASS(TStyledTextEdit, TcxCustomTextEdit)
public:
    // Handing this properties class to the base is what makes the cast in Styled valid.
    explicit TStyledTextEdit(TComponent* AOwner = nullptr)
        : TcxCustomTextEdit(AOwner, TStyledTextProperties::ClassRef()) {}
    // Ignores its argument, so stepping is allowed or refused for both directions alike.
    bool CanScrollLookupItems(int) override { return Scrolls; }
    TStyledTextProperties* Styled() { return static_cast<TStyledTextProperties*>(GetProperties()); }
    bool Scrolls = false;
};

struct TcxTextEditTest : TTextEditFixture<TStyledTextEdit> {
    void Items(std::initializer_list<const char*> L) {
        for (const char* S : L)
            Edit->GetProperties()->GetLookupItems()->Add(S);
    }
};

// Typing "b" finds banana and selects the five characters after it, so the next character typed
// replaces them. That gives "bx" in a free editor, while a list-only one keeps banana with its
// selection.
TEST_F(TcxTextEditTest, CompletionFromLookupItems) {
    const struct {
        TcxTextEditingStyle Style;
        bool FixedListSelection;
        const char* Start;
        const char* Typed;
        const char* Shown;
        int SelStart, SelLength;
    } Cases[] = {
        // The first item that starts with the typed text, its tail selected.
        {tesEdit, true, "", "b", "banana", 1, 5},
        {tesEdit, true, "", "B", "banana", 1, 5},
        // No item starts with "bx": the typed character replaces the tail.
        {tesEdit, true, "", "bx", "bx", 2, 0},
        {tesEditList, true, "", "b", "banana", 1, 5},
        // ...while a list-only editor refuses it.
        {tesEditList, true, "", "bx", "banana", 1, 5},
        {tesEditList, true, "", "x", "", 0, 0},
        // A fixed list without its selection takes a new first letter.
        {tesFixedList, false, "banana", "a", "Apple", 1, 4},
        {tesFixedList, true, "", "ban", "banana", 3, 3},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Typed);
        SCOPED_TRACE(C.Style);
        // The same editor serves every row, so style, items and value are all set again. The style
        // comes before the value, because it decides which texts are valid.
        Edit->Styled()->Style = C.Style;
        Edit->Styled()->SetFixedListSelection(C.FixedListSelection);
        Edit->GetProperties()->GetLookupItems()->Clear();
        Items({"Apple", "banana"});
        Edit->SetEditValue(Variant(AnsiString(C.Start)));
        Focus();
        // Stops the test if the start text was refused, since the results below would then mean
        // nothing.
        ASSERT_EQ(Text(), C.Start);
        Type(C.Typed);
        EXPECT_EQ(Text(), C.Shown);
        EXPECT_EQ(Edit->GetSelStart(), C.SelStart);
        EXPECT_EQ(Edit->GetSelLength(), C.SelLength);
    }
}

TEST_F(TcxTextEditTest, BackspaceShortensTheCompletedPrefix) {
    Items({"Apple", "banana", "band"});
    Focus();
    // Both banana and band start with "ban"; the first in list order wins.
    Type("ban");
    EXPECT_EQ(Text(), "banana");
    // Backspace removes the selected tail and also the last typed character, so the prefix goes
    // from "ban" to "ba" and completes again with the caret at 2. Removing the tail alone would
    // bring the same completion back every time.
    Type("\b");
    EXPECT_EQ(Text(), "banana") << "the prefix ba still completes";
    EXPECT_EQ(Edit->GetSelStart(), 2);
    // The first of these leaves the prefix "b", which still completes to banana, and the second
    // leaves nothing.
    Type("\b\b");
    EXPECT_EQ(Text(), "") << "an empty prefix never matches and empties the editor";
}

TEST_F(TcxTextEditTest, MaxLengthLimitsTypingAndPasting) {
    Edit->GetProperties()->SetMaxLength(3);
    Focus();
    Edit->SetText("abc");
    Edit->SetSelection(3, 0);
    Type("d");
    EXPECT_EQ(Text(), "abc");
    Clipboard()->SetAsText("XYZ");
    SendMessage(Inner, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(), "abc") << "no room at the end";
    // Replacing "b" with "XYZ" would give "aXYZc". Cut to three characters that is "aXY", with the
    // caret at the cut.
    Edit->SetSelection(1, 1);
    SendMessage(Inner, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(), "aXY");
    EXPECT_EQ(Edit->GetSelStart(), 3);
    EXPECT_TRUE(Edit->GetModifiedAfterEnter());
}

// With room to spare, a paste over a selection replaces exactly the
// selection: what followed its end stays, what it held goes.
TEST_F(TcxTextEditTest, APasteOverASelectionUnderAMaximumLengthKeepsWhatFollows) {
    Edit->GetProperties()->SetMaxLength(6);
    Focus();
    struct Case {
        const char* Text;
        Integer Start, Length;
        const char* Pasted;
        const char* Result;
        Integer Caret;
    };
    // The whole result is cut at 6, not just the pasted text. In the last row "cd" gives way to
    // "XYZ", which makes "abXYZef" with 7 characters, so "f" drops off and the caret stays after
    // the pasted part at 5.
    const Case Cases[] = {
        {"abcd", 1, 2, "X", "aXd", 2},
        {"abcd", 0, 4, "XY", "XY", 2},
        {"abcd", 1, 1, "XYZW", "aXYZWc", 5}, // "d" goes past the maximum
        {"abcdef", 2, 2, "XYZ", "abXYZe", 5},
    };
    for (const Case& K : Cases) {
        Edit->SetText(K.Text);
        Edit->SetSelection(K.Start, K.Length);
        Clipboard()->SetAsText(K.Pasted);
        SendMessage(Inner, WM_PASTE, 0, 0);
        EXPECT_EQ(Text(), K.Result) << K.Text << " " << K.Start << "+" << K.Length << " " << K.Pasted;
        EXPECT_EQ(Edit->GetSelStart(), K.Caret) << K.Text << " " << K.Start << "+" << K.Length;
    }
}

TEST_F(TcxTextEditTest, NavigationKeysNeverReachTheOneLineEdit) {
    Focus();
    Edit->SetText("hello");
    // A standard one-line edit treats Up and Down as Left and Right. The caret starts at 2, in the
    // middle of the text, so a move either way would show.
    for (Word K : {VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT}) {
        SCOPED_TRACE(K);
        Edit->SetSelection(2, 0);
        // The list of keys grows over the test, so it is emptied before each key that is checked.
        AfterKeys.clear();
        Key(K);
        EXPECT_EQ(AfterKeys, std::vector<Word>{K}) << "the owner gets the key";
        EXPECT_EQ(Edit->GetSelStart(), 2) << "the caret stays";
    }
    // A key that changes nothing in the edit ends there too.
    Edit->SetSelection(5, 0);
    AfterKeys.clear();
    Key(VK_END);
    EXPECT_EQ(AfterKeys, std::vector<Word>{VK_END});
    AfterKeys.clear();
    Key(VK_LEFT);
    EXPECT_TRUE(AfterKeys.empty()) << "the caret moved";
    EXPECT_EQ(Edit->GetSelStart(), 4);
}

TEST_F(TcxTextEditTest, NavigationKeysStepLookupItemsWhereAllowed) {
    Edit->Scrolls = true;
    Items({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10"});
    Focus();
    // A page is 7 items and nothing wraps: from a2 at index 1, Page Down reaches a9 at index 8 and
    // then stops at a10. On the way back Page Up goes from index 8 to 1, then stops at a1.
    const struct {
        Word Key;
        const char* Shown;
    } Steps[] = {{VK_DOWN, "a1"}, {VK_DOWN, "a2"},  {VK_NEXT, "a9"},  {VK_NEXT, "a10"},
                 {VK_UP, "a9"},   {VK_PRIOR, "a2"}, {VK_PRIOR, "a1"}, {VK_UP, "a1"}};
    for (const auto& S : Steps) {
        Key(S.Key);
        EXPECT_EQ(Text(), S.Shown) << S.Key;
    }
    // The keys that found no further item are kept from the owner as well.
    EXPECT_TRUE(AfterKeys.empty());
}

TEST_F(TcxTextEditTest, TheWindowTextIsTheDisplayText) {
    Edit->SetText("hello");
    EXPECT_EQ(Text(), "hello");
    EXPECT_EQ(Edit->GetText(), "hello");
    // The size counts the terminating NUL, while the answer doesn't: size 3 copies "he" and
    // returns 2. Size 1 has room for the NUL only, and size 0 must leave the buffer untouched.
    const struct {
        WPARAM Size;
        LRESULT Answer;
        const char* Copied;
    } Cases[] = {{0, 0, "##"}, {1, 0, ""}, {3, 2, "he"}, {10, 5, "hello"}};
    for (const auto& C : Cases) {
        char Buffer[16];
        std::memset(Buffer, '#', sizeof Buffer);
        // Ends the filler after two characters, so an untouched buffer reads as "##".
        Buffer[2] = 0;
        EXPECT_EQ(Edit->Perform(WM_GETTEXT, C.Size, reinterpret_cast<LPARAM>(Buffer)), C.Answer) << C.Size;
        EXPECT_STREQ(Buffer, C.Copied) << C.Size;
    }
    EXPECT_EQ(Edit->Perform(WM_GETTEXTLENGTH, 0, 0), 5);
    // A text is cut at its first NUL.
    EXPECT_TRUE(Edit->TrySetDisplayText(AnsiString("ab\0cd", 5)));
    EXPECT_EQ(Text(), "ab");
}

TEST_F(TcxTextEditTest, AListOnlyEditorRefusesOtherTexts) {
    Edit->Styled()->Style = tesEditList;
    Items({"Apple", "banana"});
    EXPECT_EQ(Edit->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("cherry")), 0);
    EXPECT_EQ(Text(), "");
    // The match ignores case, and the text stays as it was given rather than taking the item's
    // spelling.
    EXPECT_EQ(Edit->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("apple")), 1);
    EXPECT_EQ(Text(), "apple");
    EXPECT_EQ(Edit->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("")), 1) << "an empty text is valid";
}

TEST_F(TcxTextEditTest, EditValueFollowsTheText) {
    int Changes = 0, ValueChanges = 0;
    Edit->GetProperties()->OnChange = [&](TObject*) { ++Changes; };
    Edit->GetProperties()->OnEditValueChanged = [&](TObject*) { ++ValueChanges; };
    // Text set by code reaches the edit value at once and raises each event once, but doesn't
    // count as a modification by the user.
    Edit->SetText("abc");
    EXPECT_EQ(Edit->GetEditValue().AsString(), "abc");
    EXPECT_EQ(ValueChanges, 1);
    EXPECT_EQ(Changes, 1) << "the inner edit's change";
    EXPECT_FALSE(Edit->GetModified());
    Edit->SetEditValue(Variant(AnsiString("xyz")));
    EXPECT_EQ(Text(), "xyz");
}

TEST_F(TcxTextEditTest, CharCaseAndPasswordReachTheInnerEdit) {
    Edit->GetProperties()->SetCharCase(ecUpperCase);
    Focus();
    Type("ab");
    EXPECT_EQ(Text(), "AB");
    Edit->GetProperties()->SetEchoMode(eemPassword);
    EXPECT_EQ(Edit->GetInnerEditControl()->GetPasswordChar(), '*');
    Edit->GetProperties()->SetEchoMode(eemNormal);
    // A password character of 0 means the edit shows its text openly.
    EXPECT_EQ(Edit->GetInnerEditControl()->GetPasswordChar(), 0);
}

TEST_F(TcxTextEditTest, ARightAlignedEditorShowsItsInnerEditOnlyWhenActive) {
    auto* Other = new TStyledTextEdit(Form);
    Other->AfterConstruction();
    Other->SetParent(Form);
    Other->SetBounds(10, 50, 120, 21);
    Edit->GetProperties()->GetAlignment()->SetHorz(taRightJustify);
    // The focus goes to the second editor so that the first one is inactive when it is checked.
    Other->SetFocus();
    Pump();
    EXPECT_FALSE(Edit->NeedsInnerEdit());
    Edit->SetText("abc");
    Pump();
    // The view info paints the text at the right.
    auto* V = Edit->GetTextViewInfo();
    EXPECT_EQ(V->Text, "abc");
    // The mask picks out the horizontal alignment bits, as the flags hold other settings too.
    EXPECT_EQ(V->DrawTextFlags & CXTO_HORZ_ALIGNMENT_MASK, CXTO_RIGHT);
    // Moves the focus back, which also leaves the other editor inactive for the last check.
    Focus();
    EXPECT_TRUE(Edit->NeedsInnerEdit());
    EXPECT_TRUE(Other->NeedsInnerEdit()) << "left-aligned editors always show it";
}

TEST_F(TcxTextEditTest, EnterNeverReachesTheEditWithoutBeep) {
    Edit->SetBeepOnEnter(false);
    Focus();
    Edit->SetText("ab");
    char Key = '\r';
    auto* InnerEdit = Edit->GetInnerEditControl();
    int Pressed = 0;
    InnerEdit->OnKeyPress = [&](TObject*, char& K) {
        if (K == '\r') ++Pressed;
    };
    // The character goes straight to the inner edit's window, so the editor has to stop it there
    // before OnKeyPress is raised.
    SendMessage(Inner, WM_CHAR, static_cast<BYTE>(Key), 0);
    EXPECT_EQ(Pressed, 0) << "the standard edit never sees it";
}

TEST_F(TcxTextEditTest, ImeCharacterArrivesAsTypedCharacters) {
    Items({"Apple", "banana"});
    Focus();
    Type("b");
    ASSERT_EQ(Edit->GetSelLength(), 5);
    auto* InnerEdit = Edit->GetInnerEditControl();
    // With the single-byte ANSI page a composed character is one byte.
    SendMessage(Inner, WM_IME_CHAR, 'z', 0);
    EXPECT_EQ(InnerEdit->GetImeCharCount(), 0);
    EXPECT_EQ(Text(), "bz");
}

TEST_F(TcxTextEditTest, ClipboardMessagesOfTheInnerEditComeBackToTheEditor) {
    Edit->Styled()->Style = tesEditList;
    Items({"Apple", "banana"});
    Focus();
    Edit->SetText("banana");
    Edit->SetSelection(0, 3);
    // Cutting "ban" would leave "ana", which is no item, so the text stays. The selection still
    // reaches the clipboard.
    SendMessage(Inner, WM_CUT, 0, 0);
    EXPECT_EQ(Text(), "banana") << "the rest is no lookup text";
    EXPECT_EQ(Clipboard()->GetAsText(), "ban");
    Edit->SelectAll();
    // Clearing everything is allowed, because an empty text is valid in this style.
    SendMessage(Inner, WM_CLEAR, 0, 0);
    EXPECT_EQ(Text(), "");
    Edit->GetProperties()->SetReadOnly(true);
    // Apple is a valid item, so only the read-only setting can refuse this paste.
    Clipboard()->SetAsText("Apple");
    SendMessage(Inner, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(), "") << "read-only";
}

TEST_F(TcxTextEditTest, ANewTextIsAnnouncedWhenItIsNoLookupItem) {
    Items({"Apple"});
    std::vector<AnsiString> Announced;
    Edit->GetProperties()->OnNewLookupDisplayText = [&](TObject* Sender, const AnsiString& Text) {
        EXPECT_EQ(Sender, Edit);
        Announced.push_back(Text);
    };
    Focus();
    Type("xyz");
    // Typing alone announces nothing that the test relies on; the check runs when the edit is
    // validated.
    EXPECT_TRUE(Edit->ValidateEdit(false));
    EXPECT_EQ(Announced, std::vector<AnsiString>{"xyz"});
    EXPECT_EQ(Edit->GetEditValue().AsString(), "xyz");
    Edit->SetText("");
    Type("a");
    EXPECT_EQ(Text(), "Apple");
    // Drops the earlier "xyz", so the final check sees only what this validation announces.
    Announced.clear();
    EXPECT_TRUE(Edit->ValidateEdit(false));
    EXPECT_TRUE(Announced.empty()) << "a lookup item is no news";
}

TEST_F(TcxTextEditTest, ARegionalFormatChangeRemakesTheText) {
    bool SawFormatChange = false;
    // The editor listens through this same event, so the test's handler keeps the old one and
    // passes each call on. Without that the editor would miss the change and keep the stale text.
    const TNotifyEvent EditorsOwn = Edit->GetProperties()->OnPropertiesChanged;
    Edit->GetProperties()->OnPropertiesChanged = [&](TObject* Sender) {
        if (Edit->GetProperties()->GetFormatChanging()) SawFormatChange = true;
        EditorsOwn(Sender);
    };
    Edit->SetEditValue(Variant(AnsiString("abc")));
    // Puts a wrong text into the inner edit behind the editor's back. Seeing "abc" again shows
    // that the text was made anew from the edit value.
    Edit->GetInnerEditControl()->SetText("stale");
    GetFormatController()->NotifyListeners();
    EXPECT_TRUE(SawFormatChange);
    EXPECT_FALSE(Edit->GetProperties()->GetFormatChanging()) << "only while the change runs";
    EXPECT_EQ(Text(), "abc") << "the editor shows its value anew";
}

TEST_F(TcxTextEditTest, TheInterfacesAnswerByTheirIdentifiers) {
    // The identifiers are compared as text with fixed values, so an accidental change of one is
    // caught here.
    const std::pair<TGUID, const char*> Ids[] = {
        {IcxTextEditLookupData::IID(), "{F49C5F08-7758-4362-A360-1DF02354E708}"},
        {IcxInnerTextEdit::IID(), "{263EBB8D-1EA9-4CAC-8367-ADD74D2A9651}"},
        {IcxRegionalFormatListener::IID(), "{A7F2F6D3-1A7D-4295-A6E6-9297BD83D0DE}"}};
    for (const auto& [Id, Text] : Ids)
        EXPECT_EQ(GUIDToString(Id), Text);
    // The casts choose what is asked: the object itself for lookup data, editor and properties,
    // and an interface pointer for the inner edit.
    EXPECT_TRUE(Supports(static_cast<TObject*>(Edit->GetLookupData()), IcxTextEditLookupData::IID()));
    EXPECT_TRUE(Supports(static_cast<IInterface*>(Edit->GetInnerTextEdit()), IcxInnerTextEdit::IID()));
    EXPECT_TRUE(Supports(static_cast<TObject*>(Edit), IcxRegionalFormatListener::IID()));
    EXPECT_TRUE(Supports(static_cast<TObject*>(Edit->GetProperties()), IcxRegionalFormatListener::IID()));
}

TEST_F(TcxTextEditTest, TheOneInnerEditComesThroughTheEditorBase) {
    ASSERT_NE(Edit->GetInnerEdit(), nullptr);
    EXPECT_EQ(Edit->GetInnerEdit()->GetControl(), Edit->GetInnerEditControl());
    EXPECT_EQ(static_cast<IcxCustomInnerEdit*>(Edit->GetInnerTextEdit()), Edit->GetInnerEdit());
    int Inner = 0;
    // Counts the inner edits among the components the editor owns; a second one would mean that
    // two parts of the editor each made their own.
    for (int I = 0; I < Edit->GetComponentCount(); ++I)
        if (dynamic_cast<TcxCustomInnerTextEdit*>(Edit->GetComponent(I))) ++Inner;
    EXPECT_EQ(Inner, 1);
    void* Intf = nullptr;
    ASSERT_TRUE(Edit->GetInnerEditControl()->GetInterface(IcxCustomInnerEdit::IID(), Intf));
    // Both sides are pointers to the same interface type, so equal addresses mean the very same
    // helper and not just an equal one.
    EXPECT_EQ(Intf, static_cast<void*>(Edit->GetInnerEdit())) << "the helper answers for the edit";
    EXPECT_FALSE(Edit->IsInnerEditMissing());
}

TEST_F(TcxTextEditTest, AutoHeightFollowsTheFont) {
    TCanvas* C = Edit->GetCanvas()->GetCanvas();
    // Measures with the editor's own font, because the canvas may have another one selected.
    C->GetFont()->Assign(Edit->GetStyle()->GetFont());
    const int Small = C->TextHeight("Zg");
    const int Height = Edit->GetHeight();
    Edit->GetStyle()->GetFont()->SetSize(Edit->GetStyle()->GetFont()->GetSize() * 2);
    Pump();
    // Assign copies the font, so the canvas has to take it again after the size has changed.
    C->GetFont()->Assign(Edit->GetStyle()->GetFont());
    const int Large = C->TextHeight("Zg");
    ASSERT_GT(Large, Small);
    // Comparing growth instead of absolute heights leaves borders and margins out of the sum: the
    // editor grows by exactly as much as a line of text does.
    EXPECT_EQ(Edit->GetHeight(), Height + Large - Small);
    // The inner edit holds the line and its margins inside the client area.
    const TRect Client = Edit->GetViewInfo()->ClientRect;
    const TRect Inner = Edit->GetInnerEditControl()->GetBoundsRect();
    EXPECT_EQ(Inner.Top, Client.Top + 1);
    EXPECT_EQ(Inner.Bottom - Inner.Top, Client.Bottom - Client.Top);
    Edit->SetAutoSize(false);
    Edit->SetHeight(60);
    EXPECT_EQ(Edit->GetHeight(), 60) << "without auto size the height is the caller's";
}

struct TcxInplaceTextEditTest : TControlTest {
    TcxTextEdit* Edit = nullptr;
    // Stays null up to the first activation, as the test prepares no edit data of its own.
    TcxCustomEditData* Data = nullptr;
    void SetUp() override {
        TControlTest::SetUp();
        // Created through CreateInplace, the way a container makes an editor for one of its cells,
        // and not through the constructor.
        Edit = TcxCustomEdit::CreateInplace<TcxTextEdit>(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 120, 20);
        // Set before activation, so that selecting everything gives a length of 3.
        Edit->SetEditValue(Variant(AnsiString("abc")));
        Pump();
    }
    AnsiString Text() {
        AnsiString S;
        Edit->GetDisplayText(S);
        return S;
    }
};

TEST_F(TcxInplaceTextEditTest, ActivationPutsTheCaretFirstOrSelectsAll) {
    Edit->GetProperties()->SetAutoSelect(false);
    Edit->Activate(Data);
    Pump();
    EXPECT_EQ(Edit->GetSelStart(), 0);
    EXPECT_EQ(Edit->GetSelLength(), 0);
    Edit->GetProperties()->SetAutoSelect(true);
    // The second activation follows without leaving the editor, so the new AutoSelect has to take
    // effect on an editor that is already active.
    Edit->Activate(Data);
    Pump();
    EXPECT_EQ(Edit->GetSelStart(), 0);
    EXPECT_EQ(Edit->GetSelLength(), 3);
    // The focus belongs to the inner edit's window and not to the editor around it.
    EXPECT_EQ(GetFocus(), Edit->GetInnerEditControl()->GetHandle());
}

TEST_F(TcxInplaceTextEditTest, TheOpeningKeyReplacesTheTextAndTheCaretStaysAfterIt) {
    // The key takes the place of the whole "abc". The focus messages are handled only in the Pump
    // that follows, and they must not select the new text, or the next key would overwrite it.
    Edit->ActivateByKey('x', Data);
    Pump();
    EXPECT_EQ(Text(), "x");
    EXPECT_EQ(Edit->GetSelStart(), 1);
    EXPECT_EQ(Edit->GetSelLength(), 0) << "the focus arriving after the key selects nothing";
    EXPECT_EQ(GetFocus(), Edit->GetInnerEditControl()->GetHandle());
}

TEST_F(TcxTextEditTest, TheTextEditorKindIsRegistered) {
    EXPECT_EQ(Edit->GetProperties()->GetContainerClass(), TcxTextEdit::ClassRef());
    EXPECT_EQ(Edit->GetProperties()->GetSpecialFeatures(), 174);
    Edit->GetProperties()->GetButtons()->Add();
    // The two values differ by 16, a single bit that is set once the editor has a button.
    EXPECT_EQ(Edit->GetProperties()->GetSpecialFeatures(), 190);
}

} // namespace

namespace {

// What the published text editors store, and where a form leaves a value out.
TEST(cxTextEditPublished, TheEditorsPublishTheirPropertiesWithTheirDefaults) {
    // Booleans are listed as 0 and 1. NoDefault marks properties without a default to compare
    // with, such as objects and strings.
    const struct {
        const char* Name;
        Integer Default;
    } Props[] = {
        {"Anchors", 0x3},
        {"AutoSize", 1},
        {"BeepOnEnter", 1},
        {"Constraints", NoDefault},
        {"DragCursor", crDrag},
        {"DragKind", dkDrag},
        {"DragMode", dmManual},
        {"Enabled", 1},
        {"ImeMode", imDontCare},
        {"ImeName", NoDefault},
        {"ParentColor", 0},
        {"ParentFont", 1},
        {"ParentShowHint", 1},
        {"PopupMenu", NoDefault},
        {"Properties", NoDefault},
        {"ShowHint", 0},
        {"Style", NoDefault},
        {"TabOrder", -1},
        {"TabStop", 1},
        {"Text", NoDefault},
        {"Visible", 1},
    };
    // These are checked for being published only. The last entries include two that are not
    // events, RepositoryItem and PropertiesEvents.
    const char* Events[] = {
        "OnClick",     "OnContextPopup", "OnDblClick",     "OnDragDrop",       "OnDragOver",    "OnEditing",
        "OnEndDock",   "OnEndDrag",      "OnEnter",        "OnExit",           "OnKeyDown",     "OnKeyPress",
        "OnKeyUp",     "OnMouseDown",    "OnMouseEnter",   "OnMouseLeave",     "OnMouseMove",   "OnMouseUp",
        "OnStartDock", "OnStartDrag",    "RepositoryItem", "PropertiesEvents", "OnFocusChanged"};
    for (TClass C :
         {static_cast<TClass>(TcxTextEdit::ClassRef()), static_cast<TClass>(TcxMaskEdit::ClassRef())}) {
        SCOPED_TRACE(C->ClassName().c_str());
        for (const auto& P : Props) {
            PPropInfo Info = GetPropInfo(C, P.Name);
            // Has to be an ASSERT, because the next line reads through the pointer.
            ASSERT_NE(Info, nullptr) << P.Name;
            EXPECT_EQ(Info->Default, P.Default) << P.Name;
        }
        for (const char* E : Events)
            EXPECT_TRUE(IsPublishedProp(C, E)) << E;
        // The properties are read from a form before the text they check.
        const TPropList L = GetPropList(C);
        // A missing name gives -1, which would pass the comparison below for Properties. The loop
        // over Props has already made sure that both names exist.
        auto IndexOf = [&L](const char* Name) {
            for (std::size_t I = 0; I < L.size(); ++I)
                if (L[I]->Name == Name) return static_cast<int>(I);
            return -1;
        };
        EXPECT_LT(IndexOf("Properties"), IndexOf("Text"));
    }
}

struct cxTextEditStreaming : TControlTest {};

TEST_F(cxTextEditStreaming, AMaskEditorAndItsTextPropertiesSurviveTheFormStream) {
    RegisterClass(TcxMaskEdit::ClassRef());
    TPanel Root(nullptr);
    Root.SetName("Root");
    auto* Edit = new TcxMaskEdit(&Root);
    Edit->SetName("Edit1");
    Edit->AfterConstruction();
    Edit->SetParent(&Root);
    TcxMaskEditProperties* P = Edit->GetMaskEditProperties();
    P->SetMaxLength(6);
    P->SetCharCase(ecUpperCase);
    P->GetAlignment()->SetHorz(taRightJustify);
    // Given in lower case with an upper-case setting, so the text read back is "ABC".
    Edit->SetText("abc");
    Edit->SetTabOrder(0);
    Edit->SetImeName("pinyin");
    Edit->SetDragCursor(crHandPoint);
    TMemoryStream Stream;
    WriteComponentToStream(&Stream, &Root);
    const std::string Bytes(static_cast<const char*>(Stream.GetMemory()),
                            static_cast<size_t>(Stream.GetSize()));
    // The constructor's values are the defaults: a form leaves them out.
    const std::string Editor = Bytes.substr(Bytes.find("Edit1"));
    for (const char* Left : {"ParentColor", "TabStop", "AutoSize", "BeepOnEnter", "ImeMode"})
        EXPECT_EQ(Editor.find(Left), std::string::npos) << Left;
    // Shows that a value that was changed does appear in this part of the stream, so the checks
    // above are not passing on an empty text.
    EXPECT_NE(Editor.find("ImeName"), std::string::npos);
    Stream.SetPosition(0);
    TPanel Copy(nullptr);
    ReadComponentFromStream(&Stream, &Copy);
    auto* Read = dynamic_cast<TcxMaskEdit*>(Copy.FindComponent("Edit1"));
    ASSERT_NE(Read, nullptr);
    TcxMaskEditProperties* Q = Read->GetMaskEditProperties();
    EXPECT_EQ(Q->GetMaxLength(), 6);
    EXPECT_EQ(Q->GetCharCase(), ecUpperCase);
    EXPECT_EQ(Q->GetAlignment()->GetHorz(), taRightJustify);
    EXPECT_EQ(Read->GetText(), "ABC");
    EXPECT_EQ(Read->GetImeName(), "pinyin");
    EXPECT_EQ(Read->GetDragCursor(), crHandPoint);
    // These two were left out of the stream, so the values seen here come from the constructor of
    // the new editor.
    EXPECT_FALSE(Read->GetParentColor());
    EXPECT_TRUE(Read->GetTabStop());
    UnRegisterClass(TcxMaskEdit::ClassRef());
}

} // namespace

namespace {

TEST_F(TcxTextEditTest, AFixedListTakesItsCaretKeysForItself) {
    Edit->Styled()->Style = tesFixedList;
    Items({"Apple", "banana"});
    Focus();
    IcxInnerTextEdit* E = Edit->GetInnerTextEdit();
    for (Word K : {VK_LEFT, VK_RIGHT, VK_DELETE}) {
        SCOPED_TRACE(K);
        // The flag keeps its value between keys, so it is reset to make sure that this key sets
        // it.
        E->SetKeyHandled(false);
        AfterKeys.clear();
        // DoEditKeyDown changes the key it is given and leaves 0 for one it has taken, so it gets
        // a copy and K stays for the comparison.
        Word Key = K;
        Edit->DoEditKeyDown(Key, TShiftState{});
        EXPECT_EQ(Key, 0);
        EXPECT_EQ(AfterKeys, std::vector<Word>{K}) << "the owner hears it";
        EXPECT_TRUE(E->GetKeyHandled()) << "the edit leaves a key the editor took";
    }
}

} // namespace
