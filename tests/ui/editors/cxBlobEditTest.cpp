// The blob editor: the closed texts and icons of each kind and paint style,
// the kind taken from the bound field, the popup's memo and picture with
// their buttons, the keys that close it keeping or dropping the changes,
// and the kinds that never open.
#include "ui/editors/cxBlobEdit.h"

#include "ControlTestSupport.h"
#include "PictureSamples.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"
#include "storage/memtable/MemTable.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editors/cxEditPopupWindow.h"
#include "ui/editors/cxEditRegisteredRepositoryItems.h"
#include "ui/editors/cxEditRepositoryItems.h"
#include "ui/foundation/cxButtons.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the blob editor at two levels: its properties and view data alone, for texts, icons,
// kinds and streaming, and then a live editor on the test form. The live tests share a fixture
// whose OnPopup handler runs the test's WhileOpen step while the popup shows and then posts a
// close message, so that the popup's loop ends. The usual order is to set WhileOpen, call Open,
// and check afterwards what the step copied into locals, since the popup's controls are gone by
// then. The provider declared here hands out a kind number that a test can change between two
// calls.
class TKindProvider : public TcxCustomEditDefaultValuesProvider {
    K_CLASS(TKindProvider, TcxCustomEditDefaultValuesProvider)
public:
    explicit TKindProvider(int AKind) : Kind(AKind) {}
    int GetDefaultBlobKind() override { return Kind; }
    int Kind;
};

// Goes straight to the function that makes the closed text, without an editor or view data. Full
// asks for the whole memo in place of the shortened line.
AnsiString Shown(TcxBlobEditProperties& P, const Variant& V, bool Full = false) {
    return WideToAnsi(GetBlobDisplayText(V, &P, Full));
}

TEST(BlobEditText, PaintStylesAndKindsGiveTheirTexts) {
    // Blanks and line breaks at both places where the short text treats them differently: those at
    // the start are dropped, while the CR and LF in the middle become a space each. "first line
    // second" is 18 characters, so 62 of the 100 x's fit before the cut at 80.
    const AnsiString Long = "  \r\n\tfirst line\r\nsecond" + AnsiString(100, 'x');
    // Under bpsDefault only Null gives the lower-case text; an empty string counts as filled,
    // unlike in the icon test below. The literal with \x01 is split in two because "\x01b" would
    // be read as the single character 0x1B.
    struct TCase {
        TcxBlobEditKind Kind;
        TcxBlobPaintStyle Style;
        Variant Value;
        AnsiString Text;
    } Cases[] = {
        {bekMemo, bpsText, Variant(Long), ("first line  second" + AnsiString(100, 'x')).substr(0, 80)},
        {bekMemo, bpsText,
         Variant(AnsiString("a\x01"
                            "b")),
         "a b"},
        {bekMemo, bpsText, Null(), ""},
        {bekMemo, bpsDefault, Null(), "(memo)"},
        {bekMemo, bpsDefault, Variant(AnsiString()), "(MEMO)"},
        {bekMemo, bpsDefault, Variant(AnsiString("x")), "(MEMO)"},
        {bekPict, bpsDefault, Null(), "(picture)"},
        {bekPict, bpsDefault, Variant(AnsiString("x")), "(PICTURE)"},
        {bekOle, bpsDefault, Variant(AnsiString("x")), ""},
        {bekPict, bpsText, Variant(AnsiString("x")), ""},
        {bekMemo, bpsIcon, Variant(AnsiString("x")), ""},
    };
    for (const TCase& C : Cases) {
        // New properties for each case, so that no kind or style carries over from the one before.
        TcxBlobEditProperties P;
        P.SetBlobEditKind(C.Kind);
        P.SetBlobPaintStyle(C.Style);
        EXPECT_EQ(Shown(P, C.Value), C.Text) << int(C.Kind) << " " << int(C.Style) << " " << C.Text;
    }
    TcxBlobEditProperties P;
    P.SetBlobEditKind(bekMemo);
    // With Full the value comes back untouched, with its leading blanks and line breaks and beyond
    // the 80 characters.
    EXPECT_EQ(Shown(P, Variant(Long), true), Long) << "the full text is the whole memo";
}

// GetDisplayText of the properties is a different path from Shown: an OLE value gives "OLE" here
// but an empty text there under bpsDefault.
TEST(BlobEditText, DisplayTextByKind) {
    const struct {
        TcxBlobEditKind Kind;
        const char* Text;
    } Cases[] = {{bekPict, "(PICTURE)"}, {bekOle, "OLE"}, {bekBlob, "BLOB"}};
    for (const auto& C : Cases) {
        TcxBlobEditProperties P;
        P.SetBlobEditKind(C.Kind);
        WideString W;
        P.GetDisplayText(Variant(AnsiString("data")), W, false);
        EXPECT_EQ(WideToAnsi(W), C.Text);
        // W still holds the text of the call before, so this also shows that Null clears the
        // string rather than leaving it alone.
        P.GetDisplayText(Null(), W, false);
        EXPECT_TRUE(W.empty()) << "Null shows nothing";
    }
}

// Each kind owns two neighbouring images, the even one for an empty value and the next for a
// filled one: a memo has 2 and 3. Null and the empty string both count as empty here.
TEST(BlobEditText, IconsAreEvenForEmptyValuesAndOddForFilledOnes) {
    const struct {
        TcxBlobEditKind Kind;
        int Empty;
    } Kinds[] = {{bekBlob, 0}, {bekMemo, 2}, {bekPict, 4}, {bekOle, 6}};
    TcxEditStyle Style(nullptr, true);
    for (const auto& K : Kinds) {
        TcxBlobEditProperties P;
        P.SetBlobEditKind(K.Kind);
        TcxBlobEditViewData D(&P, &Style, true);
        TcxBlobEditViewInfo V;
        const struct {
            Variant Value;
            int Index;
        } Values[] = {
            {Null(), K.Empty}, {Variant(AnsiString()), K.Empty}, {Variant(AnsiString("x")), K.Empty + 1}};
        for (const auto& C : Values) {
            D.ValueToDisplay(C.Value, &V);
            EXPECT_EQ(V.IconIndex, C.Index) << int(K.Kind);
            // No paint style has been set on P yet, and in that state the view shows an icon and
            // no text.
            EXPECT_TRUE(V.Text.empty());
        }
        // D was built before this change and still follows it, so the view data reads the paint
        // style from P at each conversion. Text style leaves no icon, which the index -1 stands
        // for.
        P.SetBlobPaintStyle(bpsText);
        D.ValueToDisplay(Variant(AnsiString("x")), &V);
        EXPECT_EQ(V.IconIndex, -1);
    }
    TCustomImageList* Icons = GetBlobEditIcons();
    // Two images for each of the four kinds, which matches the highest index used above, 6 + 1 =
    // 7.
    EXPECT_EQ(Icons->GetCount(), 8);
    EXPECT_EQ(Icons->GetWidth(), 18);
    EXPECT_EQ(Icons->GetHeight(), 16);
}

// The kind also decides the button: a picture or memo, which can drop down, gets the arrow, and
// the blob and OLE kinds get the ellipsis. Provider numbers 0 and 1 both end as bekBlob.
TEST(BlobEditKind, AutoTakesTheProvidersKindOnceAndSetsTheButton) {
    const struct {
        int Provider;
        TcxBlobEditKind Kind;
        TcxEditButtonKind Button;
    } Cases[] = {{0, bekBlob, bkEllipsis},
                 {1, bekBlob, bkEllipsis},
                 {2, bekPict, bkDown},
                 {3, bekMemo, bkDown},
                 {4, bekOle, bkEllipsis}};
    for (const auto& C : Cases) {
        TcxBlobEditProperties P;
        TKindProvider Provider(C.Provider);
        P.SetDefaultValuesProvider(&Provider);
        P.ResolveBlobEditKind();
        EXPECT_EQ(P.GetBlobEditKind(), C.Kind) << C.Provider;
        EXPECT_EQ(P.GetButtons()->GetItem(0)->GetKind(), C.Button);
        // The first resolving replaced the automatic kind by a fixed one, so asking again no
        // longer consults the provider: the row that began with 2 stays bekPict although the
        // provider now says 3.
        Provider.Kind = 3;
        P.ResolveBlobEditKind();
        EXPECT_EQ(P.GetBlobEditKind(), C.Kind) << "the replacement stays";
        // Provider is declared after P and so destroyed before it; detaching it here keeps P from
        // holding a pointer to a dead object.
        P.SetDefaultValuesProvider(nullptr);
    }
    // Without a provider the automatic kind falls back to bekBlob.
    TcxBlobEditProperties Unbound;
    Unbound.ResolveBlobEditKind();
    EXPECT_EQ(Unbound.GetBlobEditKind(), bekBlob);
    TcxBlobEditProperties Defaults;
    EXPECT_EQ(Defaults.GetPopupMinWidth(), 160);
    EXPECT_EQ(Defaults.GetPopupMinHeight(), 140);
    EXPECT_EQ(Defaults.GetPictureGraphicClassName(), "TBitmap");
}

// A name left out of the stream reads back as the default, TBitmap. An empty name therefore cannot
// be told by omission and is written as a flag of its own, while the default needs neither.
TEST(BlobEditKind, ThePictureClassNameStreamsOnlyWhenNotTheDefault) {
    const struct {
        const char* Name;
        bool NameStored;
        bool EmptyFlag;
    } Cases[] = {{"TBitmap", false, false}, {"TJPEGImage", true, false}, {"", false, true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TcxBlobEdit Source;
        Source.GetBlobProperties()->SetPictureGraphicClassName(C.Name);
        EXPECT_EQ(Source.GetBlobProperties()->GetPictureGraphicClassName(), C.Name);
        TMemoryStream S;
        WriteComponentToStream(&S, &Source);
        // Built with an explicit length because the stream is binary and a zero byte would
        // otherwise end the string early.
        const AnsiString Bytes(static_cast<const char*>(S.GetMemory()), static_cast<std::size_t>(S.GetSize()));
        // Searching for an empty name would succeed at position 0 in any stream, so that row is
        // judged by the flag alone.
        if (*C.Name) {
            EXPECT_EQ(Bytes.find(C.Name) != AnsiString::npos, C.NameStored);
        }
        EXPECT_EQ(Bytes.find("IsPictureGraphicClassNameEmpty") != AnsiString::npos, C.EmptyFlag);
        // Writing left the position at the end; reading has to start from the beginning.
        S.SetPosition(0);
        TcxBlobEdit Read;
        ReadComponentFromStream(&S, &Read);
        EXPECT_EQ(Read.GetBlobProperties()->GetPictureGraphicClassName(), C.Name);
    }
    TcxBlobEditProperties P;
    P.SetPictureGraphicClassName("TNoSuchGraphic");
    EXPECT_EQ(P.GetPictureGraphicClassName(), "TBitmap") << "a name outside the list changes nothing";
}

// Looks up the registrations that are in place without making any itself, so it depends on the
// editor's code being linked in and having registered its class and repository item.
TEST(BlobEditRegistration, TheKindIsRegisteredAndBinaryFieldsGetTheBlobItem) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int I = R->IndexOfClass(TcxBlobEditProperties::ClassRef());
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I), "BlobEdit|Represents the BLOB editor");
    for (TFieldType T : {ftBytes, ftVarBytes, ftBlob, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary}) {
        TcxEditRepositoryItem* Item = GetDBEditRepositoryItemsRegistry()->GetItemByFieldType(T);
        ASSERT_TRUE(Item) << int(T);
        EXPECT_EQ(Item->ClassType(), TcxEditRepositoryBlobItem::ClassRef()) << int(T);
        EXPECT_EQ(Item->GetProperties()->ClassType(), TcxBlobEditProperties::ClassRef());
    }
    // A plain memo field is left to another item, although the formatted memo type in the loop
    // above does get the blob one.
    EXPECT_NE(GetDBEditRepositoryItemsRegistry()->GetItemByFieldType(ftMemo)->ClassType(),
              TcxEditRepositoryBlobItem::ClassRef());
}

struct BlobEditTest : TControlTest {
    TcxBlobEdit* Edit = nullptr;
    // Runs inside OnPopup, while the popup is up. When it is empty, the popup is closed as soon as
    // it has opened.
    std::function<void()> WhileOpen;
    void SetUp() override {
        TControlTest::SetUp();
        Edit = new TcxBlobEdit(Form);
        Edit->AfterConstruction();
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 120, 21);
        // The close is posted, not sent, so it is handled only after this handler has returned and
        // messages are pumped again. The second check is needed because WhileOpen may have closed
        // the popup already.
        Props()->OnPopup = [this](TObject*) {
            if (WhileOpen) WhileOpen();
            if (Edit->HasPopupWindow())
                PostMessage(Edit->GetPopupWindow()->GetHandle(), CM_CLOSEPOPUPWINDOW, 0, 0);
        };
        Pump();
    }
    TcxBlobEditProperties* Props() { return Edit->GetBlobProperties(); }
    // Null while no popup editor exists and also when it is a picture, which is why the steps
    // assert it before use.
    TcxPopupMemo* Memo() { return dynamic_cast<TcxPopupMemo*>(Edit->GetPopupEditor()); }
    // For a kind that can open, this returns after the popup has closed again, so whatever a test
    // wants to see of the open popup has to be gathered in WhileOpen.
    void Open() {
        Edit->SetFocus();
        Pump();
        Edit->DropDown();
        Pump();
    }
    // Types into the open memo, then presses Key (with Ctrl when asked).
    void TypeAndClose(Word Key, bool Ctrl) {
        // Key and Ctrl are captured by value: the step is kept in a member and outlives this call.
        // A failed ASSERT inside leaves only the step, and OnPopup still goes on to close the
        // popup.
        WhileOpen = [this, Key, Ctrl] {
            ASSERT_TRUE(Memo());
            Memo()->SetFocus();
            Pump();
            for (char C : AnsiString("new")) {
                // The characters go to the inner memo's window, which is the one that takes the
                // text, and land in front of the old value. The cast keeps characters above 127
                // from turning negative.
                PostMessage(Memo()->GetInnerMemo()->GetHandle(), WM_CHAR, static_cast<unsigned char>(C), 0);
                Pump();
            }
            // Ctrl goes down before the key and comes up after it, so the key is seen with Ctrl
            // held.
            if (Ctrl) TestKey(VK_CONTROL, true);
            TestKey(Key, true);
            TestKey(Key, false);
            if (Ctrl) TestKey(VK_CONTROL, false);
            Pump();
        };
        Open();
    }
};

TEST_F(BlobEditTest, ClosingKeysKeepOrDropTheMemosChanges) {
    // Esc drops the text even with AlwaysSaveData on, and Ctrl+Enter keeps it even with that off;
    // only F4 follows the switch. Plain Enter closes the memo here because WantReturns is off.
    const struct {
        const char* Name;
        Word Key;
        bool Ctrl;
        bool AlwaysSave;
        bool WantReturns;
        bool Kept;
    } Cases[] = {
        {"Esc", VK_ESCAPE, false, true, true, false},
        {"F4 saving", VK_F4, false, true, true, true},
        {"F4 not saving", VK_F4, false, false, true, false},
        {"Ctrl+Enter", VK_RETURN, true, false, true, true},
        {"Enter without returns", VK_RETURN, false, false, false, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Props()->SetBlobEditKind(bekMemo);
        Props()->SetAlwaysSaveData(C.AlwaysSave);
        Props()->SetMemoWantReturns(C.WantReturns);
        // Each row starts from "old" again, so a kept change reads "newold" and a dropped one
        // "old".
        Edit->SetEditValue(Variant(AnsiString("old")));
        TypeAndClose(C.Key, C.Ctrl);
        EXPECT_FALSE(Edit->HasPopupWindow());
        EXPECT_FALSE(Edit->GetPopupEditor()) << "the popup's controls go with it";
        const AnsiString Value = VarToStr(Edit->GetEditValue());
        if (C.Kept)
            EXPECT_EQ(Value, "newold");
        else
            EXPECT_EQ(Value, "old");
    }
}

// A press on the editor, its arrow or its text, while its memo shows puts
// the memo away keeping what was typed (closed neither by OK nor by Cancel),
// and does not drop it down again.
TEST_F(BlobEditTest, APressOnTheEditorWhileItsMemoShowsPutsItAway) {
    Props()->SetBlobEditKind(bekMemo);
    Props()->SetBlobPaintStyle(bpsText);
    int Shown = 0;
    // Armed says that the key is in and the press is due; Pressed says that it was made. OnPopup
    // sets the first, and the idle handler clears it and sets the second.
    bool Armed = false, Pressed = false;
    TPoint Target{};
    // Takes the place of the fixture's handler, so WhileOpen is not run in this test and nothing
    // posts a close at the first opening.
    Props()->OnPopup = [&](TObject*) {
        if (++Shown > 1) {
            // Dropped down again by the press: put away for the test to go on.
            PostMessage(Edit->GetPopupWindow()->GetHandle(), CM_CLOSEPOPUPWINDOW, 0, 0);
            return;
        }
        TestKey('N', true);
        TestKey('N', false);
        Armed = true;
    };
    // The memo's loop takes the press once the key is in, as a user makes it
    // after seeing it; a memo the press did not put away is put away here,
    // so that the loop ends.
    Application->OnIdle = [&](TObject*, bool&) {
        // Idle calls can also come before the popup is up or after it has gone; there is nothing
        // to press then.
        if (!Edit->HasPopupWindow()) return;
        if (!Armed) {
            if (Pressed) Edit->SetDroppedDown(false);
            return;
        }
        // Cleared before the mouse calls, so that an idle call arriving during them does not press
        // a second time.
        Armed = false;
        Pressed = true;
        TestMouseMove(Target.X, Target.Y);
        TestMouseButton(0, true, Target.X, Target.Y);
        TestMouseButton(0, false, Target.X, Target.Y);
    };
    // The handler holds references to this test's locals, so it has to be unhooked on every way
    // out, including a failed ASSERT.
    ScopeGuard Unhook([] { Application->OnIdle = nullptr; });
    for (const bool Arrow : {true, false}) {
        SCOPED_TRACE(Arrow ? "the arrow" : "the text");
        Edit->SetEditValue(Variant(AnsiString("old")));
        // Both counters are shared with the handlers above and start afresh for the second target.
        Shown = 0;
        Pressed = false;
        const TRect B = Edit->GetViewInfo()->GetButton(0)->Bounds;
        // The arrow is hit in the middle of its button; the text is hit 4 pixels from the left
        // edge, at half the editor's height.
        Target = Arrow ? At(Edit, (B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2) : At(Edit, 4, Edit->GetHeight() / 2);
        Open();
        ASSERT_TRUE(Pressed);
        EXPECT_EQ(Shown, 1) << "the press did not drop the memo down again";
        EXPECT_FALSE(Edit->HasPopupWindow());
        EXPECT_EQ(VarToStr(Edit->GetEditValue()), "nold");
    }
}

// A closing click whose press never reached the editor leaves its mark on
// the popup; the next opening forgets it, so that a later click on the
// arrow drops the memo down.
TEST_F(BlobEditTest, AnOpeningForgetsAnEarlierClosingClick) {
    Props()->SetBlobEditKind(bekMemo);
    int Shown = 0;
    WhileOpen = [&] { ++Shown; };
    // Sets the mark by hand, as a closing click would have left it, before the first opening.
    Edit->GetPopupWindow()->SetJustClosed(true);
    Open();
    ASSERT_EQ(Shown, 1);
    ASSERT_FALSE(Edit->HasPopupWindow());
    const TRect B = Edit->GetViewInfo()->GetButton(0)->Bounds;
    // With the mark still set, this click would be taken for the one that closed the popup, and
    // Shown would stay at 1.
    Click(Edit, (B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2);
    Pump();
    EXPECT_EQ(Shown, 2);
}

TEST_F(BlobEditTest, ButtonsOfAWritableAndAReadOnlyMemo) {
    Props()->SetBlobEditKind(bekMemo);
    AnsiString OK, Cancel;
    // OKEnabled starts as true, so the later check for false passes only if the step really read
    // the button.
    bool OKEnabled = true, HasOK = false;
    WhileOpen = [&] {
        HasOK = Edit->GetOKButton() != nullptr;
        Cancel = Edit->GetCancelButton() ? Edit->GetCancelButton()->GetCaption() : "";
        if (HasOK) {
            OK = Edit->GetOKButton()->GetCaption();
            OKEnabled = Edit->GetOKButton()->GetEnabled();
        }
        EXPECT_EQ(Edit->GetPopupButtonWidth(), Edit->GetCancelButton()->GetWidth());
    };
    Open();
    EXPECT_TRUE(HasOK);
    EXPECT_EQ(OK, "&OK");
    EXPECT_FALSE(OKEnabled) << "enabled once the memo changes";
    EXPECT_EQ(Cancel, "&Cancel");
    // The same step runs again at the second opening. A read-only memo has nothing to confirm, so
    // it gets a single button, and that one is labelled as closing rather than cancelling.
    Props()->SetReadOnly(true);
    Open();
    EXPECT_FALSE(HasOK);
    EXPECT_EQ(Cancel, "&Close");
}

TEST_F(BlobEditTest, PicturePopupMenuFollowsItsSwitches) {
    Props()->SetBlobEditKind(bekPict);
    // Receives a copy of the menu's items, since the popup's picture no longer exists once Open
    // returns.
    TcxPopupMenuItems Items;
    WhileOpen = [&] {
        auto* Image = dynamic_cast<TcxPopupImage*>(Edit->GetPopupEditor());
        ASSERT_TRUE(Image);
        Items = Image->GetProperties()->GetPopupMenuLayout()->GetMenuItems();
        EXPECT_TRUE(Image->GetProperties()->GetStretch());
        EXPECT_FALSE(Image->GetProperties()->GetShowFocusRect());
    };
    Open();
    EXPECT_TRUE(Items.Contains(pmiLoad));
    // This switch takes away loading and saving only; copying stays. The later one empties the
    // whole menu.
    Props()->SetShowExPopupItems(false);
    Open();
    EXPECT_FALSE(Items.Contains(pmiLoad));
    EXPECT_FALSE(Items.Contains(pmiSave));
    EXPECT_TRUE(Items.Contains(pmiCopy));
    Props()->SetShowPicturePopup(false);
    Open();
    EXPECT_TRUE(Items.Empty());
}

// The popup's picture of a stored value that cannot be drawn shows the
// placeholder over any number of paints without a box, and the popup keeps
// its own size; a file chosen there that cannot be drawn is told in one box
// by name and the value stays as it was.
TEST_F(BlobEditTest, APictureThatCannotBeDrawnShowsThePlaceholderInThePopupAndAChosenOneIsRefused) {
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X's.
    char Pattern[] = "/tmp/keldro-blob-XXXXXX";
    ASSERT_NE(::mkdtemp(Pattern), nullptr);
    const std::string Dir = Pattern;
    const AnsiString File = Dir + "/big.jpg";
    picture_samples::WriteBytes(File, picture_samples::TooLargeJpeg());
    std::vector<AnsiString> Boxes;
    // Answers the open dialog with the oversized file and collects the text of message boxes.
    // Beyond eight boxes it returns false, so that a box repeated by every paint is not collected
    // without end.
    const TDialogResponder Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind == dkOpenFile) {
            A = TDialogAnswer(IDOK, File);
            return true;
        }
        if (R.Kind != dkMessageBox || Boxes.size() >= 8) return false;
        Boxes.push_back(R.Text);
        A = TDialogAnswer(IDOK);
        return true;
    });
    // The responder refers to File and Boxes, so the previous one has to come back before they go;
    // the guard also covers a failed ASSERT.
    ScopeGuard Restore([&] {
        SetDialogResponder(Previous);
        std::filesystem::remove_all(Dir);
    });
    Props()->SetBlobEditKind(bekPict);
    Props()->SetPictureGraphicClassName("TJPEGImage");
    const struct {
        const char* What;
        AnsiString Bytes;
    } Cases[] = {{"10,000 x 10,000", picture_samples::TooLargeJpeg()},
                 {"damaged", picture_samples::DamagedJpeg()},
                 {"cut", picture_samples::CutJpeg()},
                 {"garbage", picture_samples::GarbageBytes()}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Boxes.clear();
        Edit->SetEditValue(Variant(C.Bytes));
        // The flags start at the opposite of what is expected, so a step that ends early cannot
        // pass the checks below.
        bool Placeholder = false, Modified = true, OKEnabled = true;
        Integer PopupWidth = 0, PopupHeight = 0;
        WhileOpen = [&] {
            auto* Image = dynamic_cast<TcxPopupImage*>(Edit->GetPopupEditor());
            ASSERT_TRUE(Image);
            for (int I = 0; I < 5; ++I) {
                Image->Invalidate();
                Pump();
            }
            TcxImageViewInfo* V = Image->GetImageViewInfo();
            // An empty picture has no rectangle of its own, so the whole client area is taken. The
            // result is cut to the client area because a picture's rectangle can reach beyond the
            // window, where there are no pixels to read.
            TRect P = IsPictureEmpty(Image->GetPicture()) ? V->ClientRect : V->GetPictureRect(), R;
            IntersectRect(&R, &P, &V->ClientRect);
            Placeholder = picture_samples::ShowsPlaceholder(R, V->BackgroundColor, [Image](int X, int Y) {
                return TestWindowPixel(Image->GetHandle(), X, Y);
            });
            PopupWidth = Edit->GetPopupWindow()->GetWidth();
            PopupHeight = Edit->GetPopupWindow()->GetHeight();
            EXPECT_TRUE(Boxes.empty()) << "no box from a paint";
            // "Load..." of the popup's menu with a file too large to draw.
            Image->RunMenuCommand(pmiLoad);
            // Painting again after the refused file must not add a box either; the count of
            // exactly one below covers both rounds.
            for (int I = 0; I < 5; ++I) {
                Image->Invalidate();
                Pump();
            }
            Modified = Image->GetModified();
            OKEnabled = Edit->GetOKButton()->GetEnabled();
        };
        Open();
        EXPECT_TRUE(Placeholder);
        // A stored picture of 10,000 pixels a side must not stretch the popup to its size.
        EXPECT_LT(PopupWidth, 1000);
        EXPECT_LT(PopupHeight, 1000);
        ASSERT_EQ(1u, Boxes.size());
        // The text names the chosen file and its size in all four cases, whatever bytes the editor
        // itself holds.
        EXPECT_EQ(PictureTooLargeText(ShownFileName(File), 10000, 10000), Boxes[0]);
        EXPECT_FALSE(Modified);
        EXPECT_FALSE(OKEnabled);
        EXPECT_EQ(C.Bytes, Edit->GetEditValue().AsString()) << "the value stays as it was";
    }
}

TEST_F(BlobEditTest, ObjectAndBlobKindsNeverOpen) {
    for (TcxBlobEditKind K : {bekOle, bekBlob}) {
        Props()->SetBlobEditKind(K);
        EXPECT_FALSE(Edit->CanDropDown());
        Open();
        EXPECT_FALSE(Edit->HasPopupWindow());
    }
    // The refusal belongs to the kind and leaves nothing behind: the same editor can open again
    // once it is a memo.
    Props()->SetBlobEditKind(bekMemo);
    EXPECT_TRUE(Edit->CanDropDown());
}

TEST_F(BlobEditTest, APicturePastedInThePopupIsKeptByEnterAndDroppedByEsc) {
    Props()->SetBlobEditKind(bekPict);
    auto B = std::make_unique<TBitmap>(6, 4);
    B->SetPixelFormat(pf24bit);
    // Marks the last column and row of the 6 by 4 bitmap, so a picture cut short or shifted on its
    // way through the value would show. At 24 bits the colour comes back exactly.
    B->GetCanvas()->SetPixel(5, 3, RGB(10, 20, 30));
    int Assigned = 0;
    Props()->OnAssignPicture = [&](TObject*, TPicture* P) {
        ++Assigned;
        EXPECT_EQ(P->GetWidth(), 6);
    };
    // Esc has to come first: Assigned is not reset between the passes, so it must still be 0 after
    // Esc and become 1 with Enter.
    for (Word Key : {VK_ESCAPE, VK_RETURN}) {
        SCOPED_TRACE(Key);
        Edit->SetEditValue(Null());
        WhileOpen = [&] {
            auto* Image = dynamic_cast<TcxPopupImage*>(Edit->GetPopupEditor());
            ASSERT_TRUE(Image);
            EXPECT_FALSE(Edit->GetOKButton()->GetEnabled());
            Clipboard()->Assign(B.get());
            Image->SetFocus();
            Pump();
            // Character 22 is what Ctrl+V produces, so the picture is pasted through the keyboard
            // path.
            SendMessage(Image->GetHandle(), WM_CHAR, 22, 0);
            Pump();
            EXPECT_TRUE(Image->GetModified()) << "a paste is the user's change";
            EXPECT_TRUE(Edit->GetOKButton()->GetEnabled());
            TestKey(Key, true);
            TestKey(Key, false);
            Pump();
        };
        Open();
        EXPECT_FALSE(Edit->HasPopupWindow());
        if (Key == VK_ESCAPE) {
            EXPECT_TRUE(VarIsNull(Edit->GetEditValue()));
            EXPECT_EQ(Assigned, 0);
            continue;
        }
        TPicture P;
        // The value holds the picture in stored form, so it is loaded into a fresh TPicture to
        // compare size and pixel.
        LoadPictureFromValue(&P, TBitmap::ClassRef(), Edit->GetEditValue());
        EXPECT_EQ(P.GetWidth(), 6);
        EXPECT_EQ(P.GetHeight(), 4);
        EXPECT_EQ(P.GetBitmap()->PixelAt(5, 3), RGB(10, 20, 30));
        EXPECT_EQ(Edit->GetLastGraphicClass(), TBitmap::ClassRef());
        EXPECT_EQ(Assigned, 1);
        EXPECT_TRUE(Edit->GetModified());
    }
}

TEST_F(BlobEditTest, ACharacterOpeningTheMemoReplacesItsTextOnlyWithMemoAutoReplace) {
    Props()->SetBlobEditKind(bekMemo);
    // The third row shows that read-only wins over automatic replacement: the character is ignored
    // and the text stays "old".
    const struct {
        bool AutoReplace;
        bool ReadOnly;
        const char* Memo;
    } Cases[] = {{true, false, "z"}, {false, false, "zold"}, {true, true, "old"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Memo);
        Props()->SetMemoAutoReplace(C.AutoReplace);
        Props()->SetReadOnly(C.ReadOnly);
        Edit->SetEditValue(Variant(AnsiString("old")));
        AnsiString Text;
        bool OKEnabled = false;
        WhileOpen = [&] {
            ASSERT_TRUE(Memo());
            Memo()->SetFocus();
            Pump();
            // Fixes where the character goes when the text is not replaced: at the start, which
            // gives "zold".
            Memo()->SetSelStart(0);
            Edit->GetPopupWindow()->SendChar('z');
            Pump();
            Text = Memo()->GetText();
            // A read-only memo has no OK button, so the first half already gives false there.
            OKEnabled = Edit->GetOKButton() && Edit->GetOKButton()->GetEnabled();
            if (!C.ReadOnly) {
                EXPECT_TRUE(Memo()->GetModified());
                EXPECT_EQ(Memo()->GetSelStart(), 1) << "the caret after the character";
            }
            // Closed as by OK in all rows, so the value checked below is what the memo held, and
            // the read-only one comes back unchanged.
            Edit->ClosePopupBy(mrOk);
        };
        Open();
        EXPECT_EQ(Text, C.Memo);
        EXPECT_EQ(OKEnabled, !C.ReadOnly);
        EXPECT_EQ(VarToStr(Edit->GetEditValue()), C.Memo);
    }
}

TEST_F(BlobEditTest, AnOpenMemoFollowsTheEditorsFontAndColour) {
    Props()->SetBlobEditKind(bekMemo);
    int MemoSize = 0, CancelSize = 0, OKSize = 0;
    TColor MemoColor = clNone;
    bool MasterSet = false;
    WhileOpen = [&] {
        ASSERT_TRUE(Memo());
        MasterSet = Memo()->GetStyle()->GetLookAndFeel()->GetMasterLookAndFeel() ==
                    Edit->GetPopupControlsLookAndFeel();
        // The editor's style is changed while the popup is up and the controls are read at once,
        // without pumping: the change has to reach them directly, not through a later message.
        Edit->GetStyle()->GetFont()->SetSize(17);
        Edit->GetStyle()->SetColor(clYellow);
        MemoSize = Memo()->GetStyle()->GetFont()->GetSize();
        MemoColor = Memo()->GetStyle()->GetColor();
        CancelSize = Edit->GetCancelButton()->GetFont()->GetSize();
        OKSize = Edit->GetOKButton()->GetFont()->GetSize();
    };
    Open();
    EXPECT_TRUE(MasterSet);
    EXPECT_EQ(MemoSize, 17);
    EXPECT_EQ(MemoColor, clYellow);
    EXPECT_EQ(CancelSize, 17);
    EXPECT_EQ(OKSize, 17);
}

TEST_F(BlobEditTest, OnlyAMemoGivesAndTakesItsWholeText) {
    // Has leading blanks, a line break and more than 80 characters, each of which the closed text
    // would alter.
    const AnsiString Long = AnsiString("  first line\r\n") + AnsiString(100, 'x');
    Props()->SetBlobEditKind(bekMemo);
    Props()->SetBlobPaintStyle(bpsText);
    Edit->SetEditValue(Variant(Long));
    AnsiString Text;
    Edit->GetTextForLookup(Text);
    EXPECT_EQ(Text, Long) << "the whole text, not the shown beginning";
    EXPECT_TRUE(Edit->SetTextFromLookup("typed"));
    EXPECT_EQ(VarToStr(Edit->GetEditValue()), "typed");
    WhileOpen = [&] {
        ASSERT_TRUE(Memo());
        EXPECT_TRUE(Edit->SetTextFromLookup("in the popup"));
        Edit->GetTextForLookup(Text);
        EXPECT_EQ(Memo()->GetText(), "in the popup");
        EXPECT_EQ(VarToStr(Edit->GetEditValue()), "typed") << "the value waits for the popup to close";
        // Closing as by OK is what moves the memo's text into the value; up to here the editor
        // still holds "typed".
        Edit->ClosePopupBy(mrOk);
    };
    Open();
    EXPECT_EQ(Text, "in the popup");
    EXPECT_EQ(VarToStr(Edit->GetEditValue()), "in the popup");
    for (TcxBlobEditKind K : {bekPict, bekBlob}) {
        Props()->SetBlobEditKind(K);
        // Text still holds "in the popup" from before, so the empty result shows that these kinds
        // clear it.
        Edit->GetTextForLookup(Text);
        EXPECT_EQ(Text, "");
        EXPECT_FALSE(Edit->SetTextFromLookup("abc"));
        EXPECT_EQ(VarToStr(Edit->GetEditValue()), "in the popup");
    }
}

TEST_F(BlobEditTest, EditingTextGoesIntoAnOpenMemoAndIsKeptByOK) {
    Props()->SetBlobEditKind(bekMemo);
    Edit->SetEditValue(Variant(AnsiString("old")));
    bool OKEnabled = false;
    AnsiString InMemo;
    WhileOpen = [&] {
        ASSERT_TRUE(Memo());
        // Passes through the editor, not the memo: while the popup shows, the text is handed on to
        // the memo and marks it as changed, which is what enables OK.
        Edit->SetEditingText("set while open");
        InMemo = Memo()->GetText();
        OKEnabled = Edit->GetOKButton() && Edit->GetOKButton()->GetEnabled();
        EXPECT_EQ(VarToStr(Edit->GetEditValue()), "old") << "the value waits for the popup to close";
        Edit->ClosePopupBy(mrOk);
    };
    Open();
    EXPECT_EQ(InMemo, "set while open");
    EXPECT_TRUE(OKEnabled) << "the memo counts as changed";
    EXPECT_EQ(VarToStr(Edit->GetEditValue()), "set while open");

    // Closed, the editor takes the text itself.
    WhileOpen = nullptr;
    // With no popup to wait for, the value changes at once and the editor counts as modified.
    Edit->SetEditingText("closed");
    EXPECT_EQ(VarToStr(Edit->GetEditValue()), "closed");
    EXPECT_TRUE(Edit->GetModified());

    // Other kinds hold no text to edit.
    for (TcxBlobEditKind K : {bekPict, bekOle, bekBlob}) {
        Props()->SetBlobEditKind(K);
        // Setting the value works for these kinds as well; only the editing text that follows is
        // ignored.
        Edit->SetEditValue(Variant(AnsiString("kept")));
        Edit->SetEditingText("lost");
        EXPECT_EQ(VarToStr(Edit->GetEditValue()), "kept");
    }
}

} // namespace
