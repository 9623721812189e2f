// The editors demo form on a real display (for example under xvfb-run);
// skipped without one. Keys are typed through the display's keyboard (the
// XTest extension when the server has it) into the text editor and the date
// mask editor, and the values are read back.
#include "editors-demo/EditorsDemoForm.h"
#include "platform/vcl/Dialogs.h"
#include "ui/foundation/cxButtons.h"
// The display's headers define names like KeyPress: they come after the editors'.
#include "../../platform/vcl/VclDemoX11Support.h"

#include "platform/os/Shell.h"
#include "ui/editors/cxRadioGroup.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/win/Backend.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/foundation/cxControlScrollBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class EditorsDemoX11Test : public TX11DemoTest {
protected:
    static AnsiString Shown(TcxCustomTextEdit* E) {
        AnsiString S;
        E->GetDisplayText(S);
        return S;
    }
    // Clicks the editor's left end: it takes the focus.
    bool ClickInto(TForm* F, const TRect& R) {
        return PumpUntil(
            [&] { return ClickOnDisplay(F->GetHandle(), R.Left + 4, (R.Top + R.Bottom) / 2, 1); });
    }
};

TEST_F(EditorsDemoX11Test, TypingIntoTheTextAndTheDateEditor) {
    auto* F = new TEditorsDemoForm(Application);
    F->AfterConstruction();
    F->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";

    // The text editor completes "b" to banana; "x" then replaces the tail.
    ASSERT_TRUE(ClickInto(F, F->TextEditRect()));
    ASSERT_TRUE(PumpUntil([&] { return F->TextEdit->Focused(); }));
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_b}));
    EXPECT_TRUE(PumpUntil([&] { return Shown(F->TextEdit) == "banana"; })) << Shown(F->TextEdit);
    EXPECT_EQ(F->TextEdit->GetSelLength(), 5);
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_x, XK_y}));
    EXPECT_TRUE(PumpUntil([&] { return Shown(F->TextEdit) == "bxy"; })) << Shown(F->TextEdit);

    // The date editor fills its places and steps over the literals.
    ASSERT_TRUE(ClickInto(F, F->DateEditRect()));
    ASSERT_TRUE(PumpUntil([&] { return F->DateEdit->Focused(); }));
    EXPECT_EQ(Shown(F->DateEdit), "__/__/____");
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_Home, XK_2, XK_4, XK_1, XK_2, XK_a, XK_2, XK_0, XK_0, XK_9}));
    EXPECT_TRUE(PumpUntil([&] { return Shown(F->DateEdit) == "24/12/2009"; })) << Shown(F->DateEdit);
    EXPECT_EQ(F->TextEdit->GetEditValue().AsString(), "bxy") << "the text editor posted on leaving";

    // Leaving the date editor validates and keeps its value.
    ASSERT_TRUE(ClickInto(F, F->TextEditRect()));
    ASSERT_TRUE(PumpUntil([&] { return F->TextEdit->Focused(); }));
    EXPECT_EQ(F->DateEdit->GetEditValue().AsString(), "24/12/2009");
}

// The data-bound editors of the demo: typing into the bound text edit and
// stepping a bound track bar write the record; the thumb and the labels
// show on the display in their colours.
TEST_F(EditorsDemoX11Test, BoundEditorsWriteTheirFields) {
    auto* F = new TEditorsDemoForm(Application);
    F->AfterConstruction();
    F->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    TField* Name = F->Table->FieldByName("NAME");
    TField* Level = F->Table->FieldByName("LEVEL");

    ASSERT_TRUE(ClickInto(F, F->NameEditRect()));
    ASSERT_TRUE(PumpUntil([&] { return F->NameEdit->Focused(); }));
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_End, XK_s}));
    EXPECT_TRUE(PumpUntil([&] { return Shown(F->NameEdit) == "Grounds"; })) << Shown(F->NameEdit);
    EXPECT_EQ(Name->GetAsString(), "Ground") << "typing stays in the editor";

    // Leaving writes the field.
    ASSERT_TRUE(ClickInto(F, F->TextEditRect()));
    EXPECT_TRUE(PumpUntil([&] { return Name->GetAsString() == "Grounds"; })) << Name->GetAsString();

    // A click right of the thumb steps by one and writes at once; the keys follow.
    const TRect Bar = F->LevelBarRect();
    const TRect Thumb = F->LevelBar->GetTrackBarProperties()->ThumbRect;
    ASSERT_TRUE(PumpUntil([&] {
        return ClickOnDisplay(F->GetHandle(), Bar.Left + Thumb.Right + 30,
                              Bar.Top + (Thumb.Top + Thumb.Bottom) / 2, 1);
    }));
    EXPECT_TRUE(PumpUntil([&] { return Level->GetAsInteger() == 13; })) << Level->GetAsInteger();
    ASSERT_TRUE(PumpUntil([&] { return F->LevelBar->Focused(); }));
    const struct {
        KeySym Key;
        int Expected;
    } Steps[] = {{XK_End, 30}, {XK_Home, 1}, {XK_Right, 2}, {XK_Up, 1}};
    for (const auto& S : Steps) {
        ASSERT_TRUE(TypeKeys(F->GetHandle(), {S.Key}));
        EXPECT_TRUE(PumpUntil([&] { return Level->GetAsInteger() == S.Expected; }))
            << S.Key << ": " << Level->GetAsInteger();
        EXPECT_EQ(F->LevelBar->GetPosition(), S.Expected);
    }

    // Dragging the thumb right moves by the range per pixel of the bar's width
    // and writes each step into the field.
    {
        // The thumb lies in the view's client area.
        const TPoint C = F->LevelBar->GetViewInfo()->ClientRect.TopLeft();
        const TRect Th = F->LevelBar->GetTrackBarProperties()->ThumbRect;
        const int Y = Bar.Top + C.Y + (Th.Top + Th.Bottom) / 2;
        const int X = Bar.Left + C.X + Th.Left + RectWidth(Th) / 2;
        ASSERT_TRUE(PressOnDisplay(F->GetHandle(), X, Y));
        ASSERT_TRUE(PumpUntil([&] { return GetCaptureControl() == F->LevelBar; }));
        ASSERT_TRUE(PointerOnDisplay(F->GetHandle(), X + 40, Y));
        const int Expected = 1 + static_cast<int>(std::nearbyint(29.0 / RectWidth(Bar) * 40));
        EXPECT_TRUE(PumpUntil([&] { return F->LevelBar->GetPosition() == Expected; }))
            << F->LevelBar->GetPosition() << " instead of " << Expected;
        ASSERT_TRUE(ReleaseOnDisplay(F->GetHandle(), X + 40, Y));
        EXPECT_TRUE(PumpUntil([&] { return GetCaptureControl() == nullptr; }));
        EXPECT_EQ(Level->GetAsInteger(), Expected);
        EXPECT_GT(Expected, 1);
        // Off the thumb along the bar, so it is no longer hot.
        ASSERT_TRUE(PointerOnDisplay(F->GetHandle(), Bar.Right - 3, Y));
        EXPECT_TRUE(PumpUntil([&] { return !(F->LevelBar->GetMouseState() & tbmsHot); }));
    }

    // The thumb in ThumbColor (not hot: the pointer is away) and the labels in clMoneyGreen.
    ASSERT_TRUE(ClickInto(F, F->TextEditRect()));
    ASSERT_TRUE(PumpUntil([&] { return Grab(F); }));
    const TRect T = F->LevelBar->GetTrackBarProperties()->ThumbRect;
    EXPECT_EQ(At(Bar.Left + (T.Left + T.Right) / 2, Bar.Top + T.Top + 3), Rgb(clSilver));
    const TRect P = F->PanelRect();
    int Green = 0;
    for (int Y = P.Top; Y < P.Bottom; ++Y)
        for (int X = P.Left; X < P.Right; ++X)
            Green += At(X, Y) == Rgb(clMoneyGreen);
    EXPECT_GT(Green, 10) << "the labels' text";
}

// The check boxes and spin edits of the demo: clicks and Space toggle the
// check boxes (the bound one writes its field at once), the wheel and the
// spin buttons step the bound spin edit; the check mark and the pressed
// spin button show on the display.
TEST_F(EditorsDemoX11Test, CheckBoxesAndSpinEdits) {
    auto* F = new TEditorsDemoForm(Application);
    F->AfterConstruction();
    F->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    TField* Beep = F->Table->FieldByName("BEEP");
    TField* Level = F->Table->FieldByName("LEVEL");
    EXPECT_TRUE(Beep->GetIsNull());
    EXPECT_EQ(F->BeepCheck->GetState(), cbsGrayed) << "a null field";

    // The check box square: the check mark's pixels appear when checked.
    auto MarkPixels = [&](TcxCustomCheckBox* Box, const TRect& R) {
        const TRect C = Box->GetCheckViewInfo()->CheckInfo.Check.CheckRect;
        int Dark = 0;
        for (int Y = R.Top + C.Top + 2; Y < R.Top + C.Bottom - 2; ++Y)
            for (int X = R.Left + C.Left + 2; X < R.Left + C.Right - 2; ++X)
                Dark += At(X, Y) == Rgb(clBlack);
        return Dark;
    };
    const TRect Plain = F->PlainCheckRect();
    ASSERT_TRUE(PumpUntil([&] { return Grab(F); }));
    const int Unchecked = MarkPixels(F->PlainCheck, Plain);
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), Plain.Left + 8, Plain.Top + 10, 1); }));
    EXPECT_TRUE(PumpUntil([&] { return F->PlainCheck->GetChecked(); }));
    ASSERT_TRUE(PumpUntil([&] { return Grab(F) && MarkPixels(F->PlainCheck, Plain) > Unchecked + 3; }))
        << "the check mark shows";
    ASSERT_TRUE(PumpUntil([&] { return F->PlainCheck->Focused(); }));
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_space}));
    EXPECT_TRUE(PumpUntil([&] { return !F->PlainCheck->GetChecked(); })) << "Space toggles back";

    // The bound check box writes its field with the first click, and Space
    // clears it again.
    const TRect BeepR = F->BeepCheckRect();
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), BeepR.Left + 8, BeepR.Top + 10, 1); }));
    EXPECT_TRUE(PumpUntil([&] { return !Beep->GetIsNull() && Beep->GetAsBoolean(); }));
    ASSERT_TRUE(PumpUntil([&] { return F->BeepCheck->Focused(); }));
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_space}));
    EXPECT_TRUE(PumpUntil([&] { return !Beep->GetAsBoolean(); }));

    // The wheel over the focused level spin edit, then its buttons: the up
    // button at the right end, the down button at the left end.
    const TRect Spin = F->LevelSpinRect();
    ASSERT_TRUE(PumpUntil(
        [&] { return ClickOnDisplay(F->GetHandle(), (Spin.Left + Spin.Right) / 2, Spin.Top + 10, 1); }));
    ASSERT_TRUE(PumpUntil([&] { return F->LevelSpin->Focused(); }));
    const int Start = Level->GetAsInteger();
    ASSERT_TRUE(ClickOnDisplay(F->GetHandle(), (Spin.Left + Spin.Right) / 2, Spin.Top + 10, 4));
    EXPECT_TRUE(PumpUntil([&] { return Level->GetAsInteger() == Start + 1; })) << Level->GetAsInteger();
    ASSERT_TRUE(ClickOnDisplay(F->GetHandle(), (Spin.Left + Spin.Right) / 2, Spin.Top + 10, 5));
    EXPECT_TRUE(PumpUntil([&] { return Level->GetAsInteger() == Start; })) << Level->GetAsInteger();
    auto ButtonOf = [&](int Kind) {
        for (TcxEditButtonViewInfo* B : F->LevelSpin->GetViewInfo()->ButtonsInfo)
            if (B->Index == Kind) return B->Bounds;
        return TRect{};
    };
    const TRect Up = ButtonOf(cxSpinUp), Down = ButtonOf(cxSpinDown);
    ASSERT_LT(Down.Right, Up.Left) << "down at the left end, up at the right";
    ASSERT_TRUE(ClickOnDisplay(F->GetHandle(), Spin.Left + (Up.Left + Up.Right) / 2,
                               Spin.Top + (Up.Top + Up.Bottom) / 2, 1));
    EXPECT_TRUE(PumpUntil([&] { return Level->GetAsInteger() == Start + 1; })) << Level->GetAsInteger();
    ASSERT_TRUE(ClickOnDisplay(F->GetHandle(), Spin.Left + (Down.Left + Down.Right) / 2,
                               Spin.Top + (Down.Top + Down.Bottom) / 2, 1));
    EXPECT_TRUE(PumpUntil([&] { return Level->GetAsInteger() == Start; })) << Level->GetAsInteger();

    // Held down, the up button shows pressed: its face differs from the
    // released one.
    ASSERT_TRUE(PumpUntil([&] { return Grab(F); }));
    const int UpX = Spin.Left + Up.Left + 2, UpY = Spin.Top + Up.Top + 2;
    const std::uint32_t Released = At(UpX, UpY);
    ASSERT_TRUE(PressOnDisplay(F->GetHandle(), Spin.Left + (Up.Left + Up.Right) / 2,
                               Spin.Top + (Up.Top + Up.Bottom) / 2));
    EXPECT_TRUE(PumpUntil([&] { return F->LevelSpin->GetViewInfo()->PressedButton >= 0; }));
    EXPECT_TRUE(PumpUntil([&] { return Grab(F) && At(UpX, UpY) != Released; })) << "the pressed look";
    ASSERT_TRUE(ReleaseOnDisplay(F->GetHandle(), Spin.Left + (Up.Left + Up.Right) / 2,
                                 Spin.Top + (Up.Top + Up.Bottom) / 2));
    EXPECT_TRUE(PumpUntil([&] { return F->LevelSpin->GetTimer() == nullptr; }));
    EXPECT_GT(Level->GetAsInteger(), Start);
}

// The memo of the demo: lines typed on the keyboard, Enter between them;
// more lines than fit scroll it, and its own vertical bar follows; the
// text shows on the display.
TEST_F(EditorsDemoX11Test, TypingLinesIntoTheMemo) {
    auto* F = new TEditorsDemoForm(Application);
    F->AfterConstruction();
    F->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    const TRect M = F->MemoRect();
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), M.Left + 20, M.Top + 10, 1); }));
    ASSERT_TRUE(PumpUntil([&] { return F->Memo->Focused(); }));

    // Text pixels: darker than the window colour, in the memo's text area.
    auto TextPixels = [&] {
        const TRect C = F->Memo->GetInnerMemo()->GetBoundsRect();
        int Dark = 0;
        for (int Y = M.Top + C.Top; Y < M.Top + C.Bottom - 18; ++Y)
            for (int X = M.Left + C.Left; X < M.Left + C.Right - 18; ++X)
                Dark += (At(X, Y) & 0xFF) < 0x80;
        return Dark;
    };
    ASSERT_TRUE(PumpUntil([&] { return Grab(F); }));
    const int Empty = TextPixels();
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_a, XK_b, XK_Return, XK_c, XK_d}));
    EXPECT_TRUE(PumpUntil([&] { return F->Memo->GetLines()->GetTextStr() == "ab\r\ncd"; }))
        << F->Memo->GetLines()->GetTextStr();
    EXPECT_EQ(F->Memo->GetLines()->GetCount(), 2);
    EXPECT_EQ(VarToStr(F->Memo->GetEditValue()), "ab\r\ncd") << "the edit value follows the text";
    EXPECT_TRUE(PumpUntil([&] { return Grab(F) && TextPixels() > Empty + 10; })) << "the typed text shows";

    // Ten more lines than the memo shows: it scrolls to the caret, and the
    // editor's bar, laid over the native one, follows.
    std::vector<KeySym> Lines;
    for (int I = 0; I < 10; ++I)
        Lines.insert(Lines.end(), {XK_Return, XK_x});
    ASSERT_TRUE(TypeKeys(F->GetHandle(), Lines));
    EXPECT_TRUE(PumpUntil([&] { return F->Memo->GetLines()->GetCount() == 12; }))
        << F->Memo->GetLines()->GetCount();
    const HWND Inner = F->Memo->GetInnerMemo()->GetHandle();
    EXPECT_TRUE(PumpUntil([&] { return GetScrollPos(Inner, SB_VERT) > 0; }));
    EXPECT_TRUE(PumpUntil([&] {
        return F->Memo->GetVScrollBar()->GetVisible() &&
               F->Memo->GetVScrollBar()->GetPosition() == GetScrollPos(Inner, SB_VERT);
    })) << F->Memo->GetVScrollBar()->GetPosition();
    // The bar is painted where the native one lies: not the memo's white.
    const TRect Bar = F->Memo->GetVScrollBar()->GetBoundsRect();
    ASSERT_TRUE(PumpUntil([&] { return Grab(F); }));
    int NotWindow = 0;
    for (int Y = M.Top + Bar.Top; Y < M.Top + Bar.Bottom; ++Y)
        NotWindow += At(M.Left + (Bar.Left + Bar.Right) / 2, Y) != Rgb(clWindow);
    EXPECT_GT(NotWindow, RectHeight(Bar) / 2) << "the scroll bar shows";
}

} // namespace

namespace {

// The demo's drop-down editors on the display: the fixed combo opened by a
// click and by F4, picked with the arrows and Enter and with the mouse; the
// bound combo posting its pick; the popup edit opened and closed.
class DropDownsDemoX11Test : public TX11DemoTest {
protected:
    static AnsiString Shown(TcxCustomTextEdit* E) {
        AnsiString S;
        E->GetDisplayText(S);
        return S;
    }
    TEditorsDemoForm* ShowForm() {
        auto* F = new TEditorsDemoForm(Application);
        F->AfterConstruction();
        F->Show();
        return F;
    }
};

TEST_F(DropDownsDemoX11Test, CombosOpenPickAndPost) {
    TEditorsDemoForm* F = ShowForm();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    const TRect R = F->FixedComboRect();
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), R.Left + 20, R.Top + 10, 1); }));
    ASSERT_TRUE(PumpUntil([&] { return F->FixedCombo->HasPopupWindow(); })) << "a click opens the fixed list";
    TcxCustomEditPopupWindow* Popup = F->FixedCombo->GetPopupWindow();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(Popup->GetHandle()); }));
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_Down, XK_Down, XK_Return}));
    EXPECT_TRUE(PumpUntil([&] { return !F->FixedCombo->HasPopupWindow(); }));
    EXPECT_TRUE(PumpUntil([&] { return Shown(F->FixedCombo) == "Medium"; })) << Shown(F->FixedCombo);

    // F4 opens it again; the open list shows its highlighted row in the
    // highlight colour on the display.
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_F4}));
    ASSERT_TRUE(
        PumpUntil([&] { return F->FixedCombo->HasPopupWindow() && IsOnDisplay(Popup->GetHandle()); }));
    TcxComboBoxListBox* List = F->FixedCombo->GetComboLookupData()->GetComboList();
    const int IH = List->GetItemHeight(0);
    const TPoint L = List->ClientToScreen(TPoint{0, 0});
    const TPoint PO = Popup->ClientToScreen(TPoint{0, 0});
    // The open list is on the display: its rows' text, and the current row
    // ("Medium") in the highlight colour.
    auto ListShown = [&] {
        if (!Grab(Popup)) return false;
        int Ink = 0, Highlight = 0;
        for (int X = 2; X < 40; ++X)
            for (int Y = 0; Y < IH; ++Y) {
                Ink += At(L.X - PO.X + X, L.Y - PO.Y + 3 * IH + Y) == Rgb(clWindowText);
                Highlight += At(L.X - PO.X + X, L.Y - PO.Y + 2 * IH + Y) == Rgb(clHighlight);
            }
        return Ink > 5 && Highlight > 100;
    };
    EXPECT_TRUE(PumpUntil(ListShown)) << "the open list on the display";
    // A click on the fifth row picks it.
    const TPoint Row = List->ClientToScreen(TPoint{10, 4 * IH + IH / 2});
    const TPoint FormOrigin = F->ClientToScreen(TPoint{0, 0});
    ASSERT_TRUE(PumpUntil(
        [&] { return ClickOnDisplay(F->GetHandle(), Row.X - FormOrigin.X, Row.Y - FormOrigin.Y, 1); }));
    EXPECT_TRUE(PumpUntil([&] { return !F->FixedCombo->HasPopupWindow(); }));
    EXPECT_TRUE(PumpUntil([&] { return Shown(F->FixedCombo) == "Very high"; })) << Shown(F->FixedCombo);

    // The bound combo writes its field as soon as the pick is taken.
    TField* Mode = F->Table->FieldByName("MODE");
    const TRect M = F->ModeComboRect();
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), M.Left + 10, M.Top + 10, 1); }));
    ASSERT_TRUE(PumpUntil([&] { return F->ModeCombo->Focused(); }));
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_F4}));
    ASSERT_TRUE(PumpUntil([&] { return F->ModeCombo->HasPopupWindow(); }));
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_Down, XK_Down, XK_Down, XK_Return}));
    EXPECT_TRUE(PumpUntil([&] { return Mode->GetAsString() == "Multi"; })) << Mode->GetAsString();
}

TEST_F(DropDownsDemoX11Test, ThePopupEditShowsItsPanelAndPutsItBack) {
    TEditorsDemoForm* F = ShowForm();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    bool SawPanel = false;
    const TRect Away = F->TextEditRect();
    // The popup runs its own loop while open: what the test does there, it
    // does from the popup's show.
    F->PopupEdit->GetPopupProperties()->OnPopup = [&](TObject*) {
        TcxCustomEditPopupWindow* P = F->PopupEdit->GetPopupWindow();
        SawPanel = F->PopupPanel->GetParent() == P && PumpUntil([&] {
                       return IsOnDisplay(P->GetHandle()) && Grab(P) && At(20, 20) == Rgb(clTeal);
                   });
        // A click elsewhere closes it.
        ClickOnDisplay(F->GetHandle(), Away.Left + 4, Away.Top + 10, 1);
    };
    const TRect R = F->PopupEditRect();
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), R.Right - 8, R.Top + 10, 1); }));
    EXPECT_TRUE(PumpUntil([&] { return SawPanel && !F->PopupEdit->HasPopupWindow(); }));
    EXPECT_TRUE(SawPanel) << "the panel shows in the popup";
    EXPECT_EQ(F->PopupPanel->GetParent(), F);
    EXPECT_FALSE(F->PopupPanel->GetVisible());
    EXPECT_EQ(F->PopupPanel->GetBoundsRect(), Bounds(230, 215, 160, 90));
}

} // namespace

namespace {

// Sizing a sizeable list draws its frame on the screen; the display shows
// the frame over the form, and nothing of it once the drag ends.
TEST_F(DropDownsDemoX11Test, TheSizingFrameShowsOverTheForm) {
    TEditorsDemoForm* F = ShowForm();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    F->FixedCombo->GetComboBoxProperties()->SetPopupSizeable(true);
    const TRect R = F->FixedComboRect();
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), R.Left + 20, R.Top + 10, 1); }));
    ASSERT_TRUE(PumpUntil([&] { return F->FixedCombo->HasPopupWindow(); }));
    TcxCustomEditPopupWindow* Popup = F->FixedCombo->GetPopupWindow();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(Popup->GetHandle()); }));
    const TRect G = Popup->GetPopupViewInfo()->SizeGripRect;
    ASSERT_GT(G.Width(), 0);
    const TPoint Origin = F->ClientToScreen(TPoint{0, 0});
    const TPoint Grip = Popup->ClientToScreen(TPoint{(G.Left + G.Right) / 2, (G.Top + G.Bottom) / 2});
    const int X = Grip.X - Origin.X, Y = Grip.Y - Origin.Y;
    // A form pixel the frame will cross once the list is dragged 60 pixels wider.
    const TPoint PopupTopLeft = Popup->ClientToScreen(TPoint{0, 0});
    const int CheckX = PopupTopLeft.X - Origin.X + Popup->GetWidth() + 60 - 1;
    const int CheckY = PopupTopLeft.Y - Origin.Y + 4;
    // The frame's edge is dotted: a few pixels around the spot are compared.
    std::vector<std::uint32_t> Before;
    auto Spot = [&] {
        std::vector<std::uint32_t> V;
        for (int DY = 0; DY < 4; ++DY)
            for (int DX = -1; DX <= 0; ++DX)
                V.push_back(At(CheckX + DX, CheckY + DY));
        return V;
    };
    ASSERT_TRUE(PumpUntil([&] { return Grab(F); }));
    Before = Spot();
    ASSERT_TRUE(PressOnDisplay(F->GetHandle(), X, Y));
    ASSERT_TRUE(PumpUntil([&] { return TcxCustomEditPopupWindow::IsSizing(); }));
    ASSERT_TRUE(PointerOnDisplay(F->GetHandle(), X + 60, Y));
    EXPECT_TRUE(PumpUntil([&] { return Grab(F) && Spot() != Before; })) << "the frame shows over the form";
    // Dragged on, the frame leaves the spot as it was.
    ASSERT_TRUE(PointerOnDisplay(F->GetHandle(), X + 100, Y));
    EXPECT_TRUE(PumpUntil([&] { return Grab(F) && Spot() == Before; })) << "and goes with the drag";
    ASSERT_TRUE(ReleaseOnDisplay(F->GetHandle(), X + 100, Y));
    ASSERT_TRUE(PumpUntil([&] { return !TcxCustomEditPopupWindow::IsSizing(); }));
    EXPECT_TRUE(F->FixedCombo->GetPopupSizeChanged());
}

// The date editors and the list box: a typed date, the calendar opened and
// a day picked with the mouse and with the keys, the bound field written at
// once after each pick, the calendar's pixels read back; a row of the list
// box chosen by a click and by a key.
TEST_F(EditorsDemoX11Test, DatesAndTheListBox) {
    auto* F = new TEditorsDemoForm(Application);
    F->AfterConstruction();
    F->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    TField* Seen = F->Table->FieldByName("SEEN");
    // Dates as day numbers since 1899-12-30: 45355 is 2024-03-04, 40171
    // 2009-12-24, 40157 and 40158 the 10th and 11th of that month.

    ASSERT_TRUE(ClickInto(F, F->PlainDateRect()));
    ASSERT_TRUE(PumpUntil([&] { return F->PlainDate->Focused(); }));
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_3, XK_slash, XK_4, XK_slash, XK_2, XK_0, XK_2, XK_4}));
    ASSERT_TRUE(ClickInto(F, F->TextEditRect()));
    EXPECT_TRUE(PumpUntil([&] { return F->PlainDate->GetDate() == 45355; }))
        << Shown(F->PlainDate);

    // The drop-down button at the bound editor's right end opens the calendar.
    const TRect B = F->BoundDateRect();
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), B.Right - 8, (B.Top + B.Bottom) / 2, 1); }));
    ASSERT_TRUE(PumpUntil([&] { return F->BoundDate->HasPopupWindow(); }));
    TcxPopupCalendar* Cal = F->BoundDate->GetCalendar();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->BoundDate->GetPopupWindow()->GetHandle()); }));
    EXPECT_EQ(Cal->GetSelectedDate(), 40171);
    const TPoint Origin = F->ClientToScreen(TPoint{0, 0});
    auto CellCentre = [&](TDateTime D) {
        const int I = static_cast<int>(D - Cal->GetFirstVisibleDate());
        const TRect R = Cal->GetCellRect(I % 7, I / 7);
        const TPoint P = Cal->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
        return TPoint{P.X - Origin.X, P.Y - Origin.Y};
    };
    // The selected day's cell shows in the highlight colour on the display.
    // Read from the popup's own window: the calendar cell of the selected
    // day in the highlight colour, the day before it in the window colour.
    TcxCustomEditPopupWindow* Popup = F->BoundDate->GetPopupWindow();
    auto InPopup = [&](TDateTime D, int DX) {
        const int I = static_cast<int>(D - Cal->GetFirstVisibleDate());
        const TRect R = Cal->GetCellRect(I % 7, I / 7);
        return Popup->ScreenToClient(Cal->ClientToScreen(TPoint{R.Left + 1 + DX, R.Top + 1}));
    };
    const TPoint Sel = InPopup(40171, 0), Before = InPopup(40170, 0);
    EXPECT_TRUE(PumpUntil([&] { return Grab(Popup) && At(Sel.X, Sel.Y) == Rgb(clHighlight); }))
        << std::hex << At(Sel.X, Sel.Y);
    EXPECT_EQ(At(Before.X, Before.Y), Rgb(clWindow));
    const TPoint Pick = CellCentre(40157);
    ASSERT_TRUE(ClickOnDisplay(F->GetHandle(), Pick.X, Pick.Y, 1));
    EXPECT_TRUE(PumpUntil([&] { return !F->BoundDate->HasPopupWindow(); }));
    EXPECT_TRUE(PumpUntil([&] { return Seen->GetAsDateTime() == 40157 + F->TenThirty; }))
        << Seen->GetAsString();

    // F4 opens it again; Right and Enter pick the next day.
    ASSERT_TRUE(PumpUntil([&] { return F->BoundDate->Focused(); }));
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_F4}));
    ASSERT_TRUE(PumpUntil([&] { return F->BoundDate->HasPopupWindow(); }));
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->BoundDate->GetPopupWindow()->GetHandle()); }));
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_Right, XK_Return}));
    EXPECT_TRUE(PumpUntil([&] { return !F->BoundDate->HasPopupWindow(); }));
    EXPECT_TRUE(PumpUntil([&] { return Seen->GetAsDateTime() == 40158 + F->TenThirty; }))
        << Seen->GetAsString();
    EXPECT_EQ(F->BoundDate->GetDate(), 40158 + F->TenThirty);

    // The list box: a click on the third row, then Down.
    const TRect L = F->ListBoxRect();
    TcxInnerListBox* Inner = F->ListBox->GetInnerListBox();
    const TRect Row = Inner->ItemRect(2);
    const TPoint RowAt = Inner->ClientToScreen(TPoint{Row.Left + 10, (Row.Top + Row.Bottom) / 2});
    ASSERT_TRUE(ClickOnDisplay(F->GetHandle(), RowAt.X - Origin.X, RowAt.Y - Origin.Y, 1));
    EXPECT_TRUE(PumpUntil([&] { return F->ListBox->GetItemIndex() == 2; })) << F->ListBox->GetItemIndex();
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_Down}));
    EXPECT_TRUE(PumpUntil([&] { return F->ListBox->GetItemIndex() == 3; })) << F->ListBox->GetItemIndex();
    // Whole rows only: the height is the borders and a whole number of rows.
    EXPECT_LE(F->ListBox->GetHeight(), L.Height());
    const TPoint Next = Inner->ClientToScreen(TPoint{Row.Right - 3, Row.Bottom + 1});
    EXPECT_TRUE(PumpUntil([&] { return Grab(F) && At(Next.X - Origin.X, Next.Y - Origin.Y) == Rgb(clHighlight); }))
        << std::hex << At(Next.X - Origin.X, Next.Y - Origin.Y);
    // Whole rows: the last one ends at the inner list's bottom.
    EXPECT_EQ(Inner->GetClientHeight() % Inner->GetItemHeight(), 0);
}

} // namespace

namespace {

// The demo's time edits and progress bars on the display: digits typed into
// the 24-hour edit and the wheel stepping the field under the caret; the
// bars' lengths, the LED gaps and the overload colour read back as pixels.
class TimeAndProgressDemoX11Test : public TX11DemoTest {
protected:
    static AnsiString Shown(TcxCustomTextEdit* E) {
        AnsiString S;
        E->GetDisplayText(S);
        return S;
    }
    TEditorsDemoForm* ShowForm() {
        auto* F = new TEditorsDemoForm(Application);
        F->AfterConstruction();
        F->Show();
        return F;
    }
};

TEST_F(TimeAndProgressDemoX11Test, TypingAndWheelingATimeEdit) {
    TEditorsDemoForm* F = ShowForm();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    EXPECT_EQ(Shown(F->Time12Edit), "07:30 PM");
    const TRect R = F->Time24EditRect();
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), R.Left + 4, R.Top + 10, 1); }));
    ASSERT_TRUE(PumpUntil([&] { return F->Time24Edit->Focused(); }));
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_Home, XK_1, XK_2, XK_3, XK_4}));
    EXPECT_TRUE(PumpUntil([&] { return Shown(F->Time24Edit) == "12:34:00"; })) << Shown(F->Time24Edit);
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_Home, XK_9}));
    EXPECT_TRUE(PumpUntil([&] { return Shown(F->Time24Edit) == "12:34:00"; })) << "no hour 92";
    // The caret in the hour field: the wheel steps the hour.
    F->Time24Edit->SetSelection(1, 0);
    ASSERT_TRUE(ClickOnDisplay(F->GetHandle(), R.Left + 30, R.Top + 10, 4));
    EXPECT_TRUE(PumpUntil([&] { return Shown(F->Time24Edit) == "13:34:00"; })) << Shown(F->Time24Edit);
    ASSERT_TRUE(ClickOnDisplay(F->GetHandle(), R.Left + 30, R.Top + 10, 5));
    EXPECT_TRUE(PumpUntil([&] { return Shown(F->Time24Edit) == "12:34:00"; })) << Shown(F->Time24Edit);
    // Leaving commits the time.
    const TRect T = F->TextEditRect();
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), T.Left + 4, T.Top + 10, 1); }));
    ASSERT_TRUE(PumpUntil([&] { return F->TextEdit->Focused(); }));
    EXPECT_NEAR(F->Time24Edit->GetTime(), (12 * 60 + 34) / 1440.0, 1e-9);
}

TEST_F(TimeAndProgressDemoX11Test, BarLengthsLEDGapsAndTheOverloadShow) {
    TEditorsDemoForm* F = ShowForm();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    TcxCustomProgressBarViewInfo* Solid = F->ProgressBars[cxbsSolid]->GetProgressBarViewInfo();
    const TRect S = F->ProgressBarRect(cxbsSolid);
    // Bitmap coordinates to the form's client.
    auto X = [](const TRect& Bar, TcxCustomProgressBarViewInfo* V, int At) {
        return Bar.Left + V->Origin.X + At;
    };
    auto Y = [](const TRect& Bar, TcxCustomProgressBarViewInfo* V, int At) {
        return Bar.Top + V->Origin.Y + At;
    };
    ASSERT_TRUE(Solid->OverloadActive);
    const int Filled = RectWidth(Solid->BarRect) + RectWidth(Solid->OverloadRect);
    EXPECT_EQ(Filled, 70 * RectWidth(Solid->BarBounds) / 100) << "seventy per cent of the bar";
    const int Row = Solid->BarRect.Top + 1;
    ASSERT_TRUE(PumpUntil([&] {
        return Grab(F) && At(X(S, Solid, Solid->BarRect.Left + 1), Y(S, Solid, Row)) == Rgb(clNavy);
    })) << "the bar's begin colour";
    EXPECT_EQ(At(X(S, Solid, Solid->OverloadRect.Left + 1), Y(S, Solid, Row)),
              Rgb(static_cast<TColor>(0x8080FF)))
        << "the overload zone from 60";
    const int End = Solid->OverloadRect.Right;
    EXPECT_NE(At(X(S, Solid, End + 3), Y(S, Solid, Row)), Rgb(static_cast<TColor>(0x8080FF))) << "past 70";
    // The peak at 85.
    EXPECT_EQ(At(X(S, Solid, Solid->PeakRect.Left), Y(S, Solid, Row)), Rgb(clRed));

    TcxCustomProgressBarViewInfo* Leds = F->ProgressBars[cxbsLEDs]->GetProgressBarViewInfo();
    const TRect L = F->ProgressBarRect(cxbsLEDs);
    const int Block = 2 * RectHeight(Leds->BarBounds) / 3;
    const int LRow = Leds->BarRect.Top + 1;
    EXPECT_EQ(At(X(L, Leds, Leds->BarRect.Left + Block - 1), Y(L, Leds, LRow)), Rgb(clNavy));
    EXPECT_NE(At(X(L, Leds, Leds->BarRect.Left + Block), Y(L, Leds, LRow)), Rgb(clNavy)) << "a 2-pixel gap";
    EXPECT_NE(At(X(L, Leds, Leds->BarRect.Left + Block + 1), Y(L, Leds, LRow)), Rgb(clNavy));
    EXPECT_EQ(At(X(L, Leds, Leds->BarRect.Left + Block + 2), Y(L, Leds, LRow)), Rgb(clNavy));

    TcxCustomProgressBarViewInfo* Vert = F->VerticalBar->GetProgressBarViewInfo();
    const TRect VR = F->VerticalBarRect();
    const int Column = (Vert->BarRect.Left + Vert->BarRect.Right) / 2;
    EXPECT_NE(At(X(VR, Vert, Column), Y(VR, Vert, Vert->BarRect.Bottom - 1)), Rgb(clNavy))
        << "the vertical LEDs keep their bottom row";
    EXPECT_EQ(At(X(VR, Vert, Column), Y(VR, Vert, Vert->BarRect.Bottom - 2)), Rgb(clNavy));
}

} // namespace

namespace {

// The demo's colour combo box on the display: a colour picked with the keys
// and one with the mouse, then one of one's own from the colour dialog; the
// colour box shows each.
class ColorComboDemoX11Test : public TX11DemoTest {
protected:
    TEditorsDemoForm* ShowForm() {
        auto* F = new TEditorsDemoForm(Application);
        F->AfterConstruction();
        F->Show();
        return F;
    }
    // The centre of the colour box, in the form's client.
    static TPoint BoxCentre(TEditorsDemoForm* F) {
        auto* V = static_cast<TcxCustomColorComboBoxViewInfo*>(F->ColorCombo->GetViewInfo());
        const TRect R = F->ColorComboRect();
        return TPoint{R.Left + (V->ColorBoxRect.Left + V->ColorBoxRect.Right) / 2,
                      R.Top + (V->ColorBoxRect.Top + V->ColorBoxRect.Bottom) / 2};
    }
};

TEST_F(ColorComboDemoX11Test, PickingColoursAndOneOfOnesOwn) {
    TEditorsDemoForm* F = ShowForm();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    TcxColorComboBox* C = F->ColorCombo;
    const TRect R = F->ColorComboRect();
    EXPECT_TRUE(VarIsNull(C->GetEditValue()));
    // Keys: the list opens on a click, Down moves, Enter picks.
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), R.Left + 60, R.Top + 10, 1); }));
    ASSERT_TRUE(PumpUntil([&] { return C->HasPopupWindow(); })) << "the list opens";
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_Down, XK_Down, XK_Return}));
    ASSERT_TRUE(PumpUntil([&] { return !C->HasPopupWindow() && !VarIsNull(C->GetEditValue()); }));
    const TColor Picked = C->GetColorValue();
    EXPECT_GE(C->GetProperties()->GetItems()->IndexOfColor(Picked), 0);
    EXPECT_EQ(C->GetProperties()->GetMRUColors()->IndexOfColor(Picked), 0) << "a recent colour now";
    EXPECT_TRUE(PumpUntil([&] {
        const TPoint P = BoxCentre(F);
        return Grab(F) && At(P.X, P.Y) == Rgb(Picked);
    })) << "the colour box shows it";

    // The mouse: the list's sixth row.
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), R.Left + 60, R.Top + 10, 1); }));
    ASSERT_TRUE(PumpUntil([&] { return C->HasPopupWindow(); }));
    TcxComboBoxListBox* List = C->GetColorLookupData()->GetComboList();
    ASSERT_TRUE(List && List->HandleAllocated());
    int Y = 0;
    for (int I = 0; I < 5; ++I)
        Y += List->GetItemHeight(I);
    Y += List->GetItemHeight(5) / 2;
    AnsiString Expected;
    C->GetColorLookupData()->GetItem(5, Expected);
    const TColor Row = C->GetProperties()->GetColorByIndex(5);
    ASSERT_TRUE(ClickOnDisplay(List->GetHandle(), 40, Y, 1));
    ASSERT_TRUE(PumpUntil([&] { return !C->HasPopupWindow(); }));
    EXPECT_TRUE(PumpUntil([&] { return C->GetColorValue() == Row; })) << Expected;
    EXPECT_TRUE(PumpUntil([&] {
        const TPoint P = BoxCentre(F);
        return Grab(F) && At(P.X, P.Y) == Rgb(Row);
    }));

    // The ellipsis button opens the colour dialog; its answer becomes an item.
    int Asked = 0;
    TDialogResponder Saved = SetDialogResponder([&](const TDialogRequest&, TDialogAnswer& A) {
        ++Asked;
        A.Result = IDOK;
        A.Color = static_cast<TColor>(0x3366CC);
        return true;
    });
    TRect Ellipsis{};
    for (TcxEditButtonViewInfo* B : C->GetViewInfo()->ButtonsInfo)
        if (B->Index == 1) Ellipsis = B->Bounds;
    ASSERT_GT(RectWidth(Ellipsis), 0) << "the ellipsis button shows";
    ASSERT_TRUE(ClickOnDisplay(F->GetHandle(), R.Left + (Ellipsis.Left + Ellipsis.Right) / 2,
                               R.Top + (Ellipsis.Top + Ellipsis.Bottom) / 2, 1));
    EXPECT_TRUE(PumpUntil([&] { return C->GetColorValue() == static_cast<TColor>(0x3366CC); }));
    SetDialogResponder(Saved);
    EXPECT_EQ(Asked, 1);
    EXPECT_GE(C->GetProperties()->GetItems()->IndexOfColor(static_cast<TColor>(0x3366CC)), 0);
    EXPECT_TRUE(PumpUntil([&] {
        const TPoint P = BoxCentre(F);
        return Grab(F) && At(P.X, P.Y) == Rgb(static_cast<TColor>(0x3366CC));
    })) << "the colour box shows the colour of one's own";
}
// The lookup combo over a thousand records: typing completes and filters,
// the list opens with F4, keys and a click pick a row, and the list shows on
// the display with its focused row highlighted.
TEST_F(DropDownsDemoX11Test, LookupComboCompletesFiltersAndPicks) {
    TEditorsDemoForm* F = ShowForm();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    TcxLookupComboBox* C = F->LookupCombo;
    const TRect R = F->LookupComboRect();
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), R.Left + 10, R.Top + 10, 1); }));
    ASSERT_TRUE(PumpUntil([&] { return C->Focused(); }));
    // "co" completes to the first Cobalt record and filters the open list to the Cobalts.
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_c, XK_o}));
    EXPECT_TRUE(PumpUntil([&] { return Shown(C) == TEditorsDemoForm::LookupName(2); })) << Shown(C);
    ASSERT_TRUE(PumpUntil([&] { return C->HasPopupWindow(); })) << "typing opens the list";
    TcxCustomDataController* DC = C->GetComboProperties()->GetDataController();
    EXPECT_EQ(DC->GetRowCount(), TEditorsDemoForm::LookupRecordCount / 10);
    // Down twice in the filtered list and Enter: the third Cobalt.
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_Down, XK_Down, XK_Return}));
    EXPECT_TRUE(PumpUntil([&] { return !C->HasPopupWindow(); }));
    EXPECT_TRUE(PumpUntil([&] { return VarToStr(C->GetEditValue()) == "23"; })) << VarToStr(C->GetEditValue());
    EXPECT_EQ(Shown(C), TEditorsDemoForm::LookupName(22));
    EXPECT_EQ(DC->GetRowCount(), TEditorsDemoForm::LookupRecordCount);

    // F4 opens the whole list on the current row, highlighted on the display.
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_F4}));
    TcxLookupDBGrid* G = C->GetComboProperties()->GetGrid();
    TcxCustomEditPopupWindow* Popup = C->GetPopupWindow();
    ASSERT_TRUE(PumpUntil([&] { return C->HasPopupWindow() && IsOnDisplay(Popup->GetHandle()); }));
    const int Focused = G->GetFocusedRowIndex();
    EXPECT_EQ(DC->GetRowInfo(Focused).RecordIndex, 22);
    const TcxLookupGridRowViewInfo* Row = nullptr;
    for (const TcxLookupGridRowViewInfo& V : G->GetViewInfo()->Rows)
        if (V.RowIndex == Focused) Row = &V;
    ASSERT_TRUE(Row) << "the current row is in view";
    const TPoint GO = G->ClientToScreen(TPoint{0, 0});
    const TPoint PO = Popup->ClientToScreen(TPoint{0, 0});
    auto Highlighted = [&] {
        if (!Grab(Popup)) return false;
        int N = 0;
        for (int X = Row->Bounds.Left + 4; X < Row->Bounds.Left + 60; ++X)
            N += At(GO.X - PO.X + X, GO.Y - PO.Y + Row->Bounds.Top + 2) == Rgb(clHighlight);
        return N > 40;
    };
    EXPECT_TRUE(PumpUntil(Highlighted)) << "the current row in the highlight colour";
    // A click on the row above picks it (the current row is the last one shown).
    const std::size_t At = static_cast<std::size_t>(Row - &G->GetViewInfo()->Rows[0]);
    ASSERT_GT(At, 0u);
    const TRect NextRow = G->GetViewInfo()->Rows.at(At - 1).Bounds;
    const TPoint P = G->ClientToScreen(TPoint{NextRow.Left + 20, (NextRow.Top + NextRow.Bottom) / 2});
    const TPoint FO = F->ClientToScreen(TPoint{0, 0});
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), P.X - FO.X, P.Y - FO.Y, 1); }));
    EXPECT_TRUE(PumpUntil([&] { return !C->HasPopupWindow(); }));
    EXPECT_TRUE(PumpUntil([&] { return VarToStr(C->GetEditValue()) == "22"; })) << VarToStr(C->GetEditValue());
    EXPECT_EQ(Shown(C), TEditorsDemoForm::LookupName(21));
}

} // namespace

namespace {

// The demo's button, currency, hyperlink and MRU edits on the display: the
// button edit's button clicked, a third decimal refused, the link opened by
// a double click (no browser: the launcher records it) and drawn underlined
// in its colour, and posted texts listed newest first.
class ButtonEditsDemoX11Test : public TX11DemoTest {
protected:
    static AnsiString Shown(TcxCustomTextEdit* E) {
        AnsiString S;
        E->GetDisplayText(S);
        return S;
    }
    bool ClickInto(TForm* F, const TRect& R) {
        return PumpUntil(
            [&] { return ClickOnDisplay(F->GetHandle(), R.Left + 4, (R.Top + R.Bottom) / 2, 1); });
    }
};

TEST_F(ButtonEditsDemoX11Test, ButtonCurrencyLinkAndMRUEdits) {
    std::vector<AnsiString> Opened;
    SetShellLauncher([&](const AnsiString& Target) { return Opened.push_back(Target), true; });
    ScopeGuard NoLauncher([] { SetShellLauncher(nullptr); });
    auto* F = new TEditorsDemoForm(Application);
    F->AfterConstruction();
    F->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    ASSERT_LE(F->GetWidth(), 1270);
    ASSERT_LE(F->GetHeight(), 1000);

    // The button edit's ellipsis button.
    const TRect B = F->ButtonEditRect();
    ASSERT_EQ(F->ButtonEdit->GetViewInfo()->GetButtonCount(), 1);
    const TRect BB = F->ButtonEdit->GetViewInfo()->GetButton(0)->Bounds;
    ASSERT_TRUE(PumpUntil([&] {
        return ClickOnDisplay(F->GetHandle(), B.Left + (BB.Left + BB.Right) / 2,
                              B.Top + (BB.Top + BB.Bottom) / 2, 1);
    }));
    EXPECT_TRUE(PumpUntil([&] { return F->ButtonClicks == std::vector<int>{0}; }));

    // The currency edit refuses a third decimal.
    ASSERT_TRUE(ClickInto(F, F->CurrencyEditRect()));
    ASSERT_TRUE(PumpUntil([&] { return F->CurrencyEdit->Focused(); }));
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_1, XK_2, XK_period, XK_3, XK_4, XK_5}));
    EXPECT_TRUE(PumpUntil([&] { return Shown(F->CurrencyEdit) == "12.34"; })) << Shown(F->CurrencyEdit);

    // The link, underlined in its blue, unfocused.
    const TRect L = F->HyperLinkEditRect();
    auto BlueRows = [&] {
        int Rows = 0;
        for (int Y = L.Top + 2; Y < L.Bottom - 2; ++Y) {
            int Blue = 0;
            for (int X = L.Left + 2; X < L.Right - 2; ++X)
                Blue += At(X, Y) == 0x0000FF;
            Rows += Blue > 60; // the underline runs under the whole text
        }
        return Rows;
    };
    EXPECT_TRUE(PumpUntil([&] { return Grab(F) && BlueRows() >= 1; })) << "the underlined link";
    // A double click opens it.
    const int LY = (L.Top + L.Bottom) / 2;
    ASSERT_TRUE(PumpUntil([&] {
        return ClickOnDisplay(F->GetHandle(), L.Left + 30, LY, 1) &&
               ClickOnDisplay(F->GetHandle(), L.Left + 30, LY, 1);
    }));
    EXPECT_TRUE(PumpUntil([&] { return Opened.size() == 1; }));
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0], "https://www.example.com/");

    // Two texts posted into the MRU edit: the list holds them newest first,
    // and F4 opens it.
    ASSERT_TRUE(ClickInto(F, F->MRUEditRect()));
    ASSERT_TRUE(PumpUntil([&] { return F->MRUEdit->Focused(); }));
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_a, XK_b, XK_Return}));
    EXPECT_TRUE(PumpUntil([&] { return F->MRUEdit->GetProperties()->GetLookupItems()->GetCount() == 1; }));
    F->MRUEdit->SelectAll();
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_c, XK_d, XK_Return}));
    TStrings* Items = F->MRUEdit->GetProperties()->GetLookupItems();
    EXPECT_TRUE(PumpUntil([&] { return Items->GetCount() == 2; }));
    ASSERT_EQ(Items->GetCount(), 2);
    EXPECT_EQ(Items->GetStrings(0), "cd");
    EXPECT_EQ(Items->GetStrings(1), "ab");
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_F4}));
    EXPECT_TRUE(PumpUntil([&] { return F->MRUEdit->HasPopupWindow(); })) << "the list opens";
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_Down, XK_Return}));
    EXPECT_TRUE(PumpUntil([&] { return !F->MRUEdit->HasPopupWindow(); }));
}

// The image combo box: its red square beside "Iron", a pick by the keys and
// one from the open list by the mouse.
TEST_F(ButtonEditsDemoX11Test, ImageComboPicksByKeysAndMouse) {
    auto* F = new TEditorsDemoForm(Application);
    F->AfterConstruction();
    F->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    const TRect R = F->ImageComboRect();
    auto* V = static_cast<TcxImageComboBoxViewInfo*>(F->ImageCombo->GetViewInfo());
    auto ImageColour = [&] {
        const TRect& I = V->ImageRect;
        return At(R.Left + (I.Left + I.Right) / 2, R.Top + (I.Top + I.Bottom) / 2);
    };
    EXPECT_TRUE(PumpUntil([&] { return Grab(F) && ImageColour() == 0xFF0000; })) << "the red square";
    EXPECT_EQ(Shown(F->ImageCombo), "Iron");

    // A click opens the fixed list; Down and Enter pick the next item.
    ASSERT_TRUE(ClickInto(F, R));
    ASSERT_TRUE(PumpUntil([&] { return F->ImageCombo->HasPopupWindow(); }));
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_Down, XK_Return}));
    EXPECT_TRUE(PumpUntil([&] { return !F->ImageCombo->HasPopupWindow(); }));
    EXPECT_TRUE(PumpUntil([&] { return VarToStr(F->ImageCombo->GetEditValue()) == "2"; }))
        << VarToStr(F->ImageCombo->GetEditValue());
    EXPECT_TRUE(PumpUntil([&] { return Grab(F) && ImageColour() == 0x00FF00; })) << "the green square";

    // F4 opens it again; a click on the third row picks Jewel.
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_F4}));
    ASSERT_TRUE(PumpUntil([&] { return F->ImageCombo->HasPopupWindow(); }));
    TcxCustomEditPopupWindow* Popup = F->ImageCombo->GetPopupWindow();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(Popup->GetHandle()); }));
    auto* List = F->ImageCombo->GetComboLookupData()->GetComboList();
    const int IH = List->GetItemHeight(0);
    const TPoint Row = List->ClientToScreen(TPoint{30, 2 * IH + IH / 2});
    const TPoint Origin = F->ClientToScreen(TPoint{0, 0});
    ASSERT_TRUE(
        PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), Row.X - Origin.X, Row.Y - Origin.Y, 1); }));
    EXPECT_TRUE(PumpUntil([&] { return !F->ImageCombo->HasPopupWindow(); }));
    EXPECT_TRUE(PumpUntil([&] { return VarToStr(F->ImageCombo->GetEditValue()) == "3"; }))
        << VarToStr(F->ImageCombo->GetEditValue());
    EXPECT_EQ(Shown(F->ImageCombo), "Jewel");
}

} // namespace

namespace {

// The demo's group boxes: the left box's caption runs up its left edge in
// the caption colour, the top box's along its top with the accelerator's
// underline, and no box's caption strays into the others'.
TEST_F(ButtonEditsDemoX11Test, GroupBoxCaptionsOnEverySide) {
    auto* F = new TEditorsDemoForm(Application);
    F->AfterConstruction();
    F->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    const std::uint32_t Text = Rgb(clWindowText);
    auto Ink = [&](const TRect& R) {
        int N = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                N += At(X, Y) == Text;
        return N;
    };
    const TRect L = F->GroupBoxRect(2), T = F->GroupBoxRect(0);
    ASSERT_TRUE(PumpUntil([&] {
        return Grab(F) && Ink(TRect{L.Left, L.Top, L.Left + 14, L.Bottom}) > 20;
    })) << "the rotated caption on the left edge";
    // The rotated caption is taller than wide: more ink rows than columns.
    int Rows = 0, Cols = 0;
    for (int Y = L.Top; Y < L.Bottom; ++Y) {
        int N = 0;
        for (int X = L.Left; X < L.Left + 14; ++X)
            N += At(X, Y) == Text;
        Rows += N > 0;
    }
    for (int X = L.Left; X < L.Left + 14; ++X) {
        int N = 0;
        for (int Y = L.Top; Y < L.Bottom; ++Y)
            N += At(X, Y) == Text;
        Cols += N > 0;
    }
    EXPECT_GT(Rows, Cols) << "the caption runs along the edge";
    EXPECT_GT(Ink(TRect{T.Left + 8, T.Top, T.Left + 40, T.Top + 16}), 10) << "the top caption";
    EXPECT_LT(Ink(TRect{L.Left + 20, L.Top + 2, L.Right - 4, L.Top + 12}), 3)
        << "nothing along the left box's top";
}

} // namespace

namespace {

// The demo's radio group and the And/Or pair: a click checks an item, the
// arrows move the check, and the checked dots read back from the display.
TEST_F(ButtonEditsDemoX11Test, RadioGroupAndRadioButtons) {
    auto* F = new TEditorsDemoForm(Application);
    F->AfterConstruction();
    F->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    TcxRadioGroup* G = F->RadioGroup;
    ASSERT_EQ(G->GetButtonControls().size(), 5u);
    const TPoint GO = G->ClientToScreen(TPoint{0, 0}), FO = F->ClientToScreen(TPoint{0, 0});
    auto ButtonAt = [&](int I) {
        const TRect B = G->GetButton(I)->GetBoundsRect();
        return TPoint{GO.X - FO.X + B.Left + 5, GO.Y - FO.Y + (B.Top + B.Bottom) / 2};
    };
    // The dot: dark pixels in the middle of a button's glyph.
    auto Dot = [&](TcxRadioButton* B) {
        const TPoint O = B->ClientToScreen(TPoint{0, 0});
        const TRect& R = B->GetGlyphRectDrawn();
        int N = 0;
        for (int Y = R.Top + 4; Y < R.Bottom - 4; ++Y)
            for (int X = R.Left + 4; X < R.Right - 4; ++X)
                N += (At(O.X - FO.X + X, O.Y - FO.Y + Y) & 0xFF) < 0x40;
        return N;
    };
    // A click on Coin checks it.
    const TPoint Coin = ButtonAt(1);
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), Coin.X, Coin.Y, 1); }));
    EXPECT_TRUE(PumpUntil([&] { return G->GetItemIndex() == 1; })) << G->GetItemIndex();
    EXPECT_EQ(G->GetEditValue().AsInteger(), 2);
    // Right moves to Relic, Up to Jewel.
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_Right}));
    EXPECT_TRUE(PumpUntil([&] { return G->GetItemIndex() == 3; })) << G->GetItemIndex();
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_Up}));
    EXPECT_TRUE(PumpUntil([&] { return G->GetItemIndex() == 2; })) << G->GetItemIndex();
    EXPECT_TRUE(PumpUntil([&] { return Grab(F) && Dot(G->GetButton(2)) > 2 && Dot(G->GetButton(1)) == 0; }))
        << "Jewel's dot, none on Coin";

    // And is checked; a click on Or moves the dot.
    EXPECT_TRUE(PumpUntil([&] { return Grab(F) && Dot(F->AndRadio) > 2 && Dot(F->OrRadio) == 0; }));
    const TRect Or = F->OrRadioRect();
    ASSERT_TRUE(
        PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), Or.Left + 5, (Or.Top + Or.Bottom) / 2, 1); }));
    EXPECT_TRUE(PumpUntil([&] { return F->OrRadio->GetChecked() && !F->AndRadio->GetChecked(); }));
    EXPECT_TRUE(PumpUntil([&] { return Grab(F) && Dot(F->OrRadio) > 2 && Dot(F->AndRadio) == 0; }));
    EXPECT_EQ(G->GetItemIndex(), 2) << "the pair is apart from the group";
}

} // namespace

namespace {

// The demo's picture, blob edit and calc edit on the display: a double click
// loads a JPEG through the answered open dialog into the bound field and its
// pixels show; the blob's memo opens, takes typed text and OK keeps it; the
// calculator's buttons clicked with the mouse write into the calc edit.
class PictureBlobCalcDemoX11Test : public TX11DemoTest {};

TEST_F(PictureBlobCalcDemoX11Test, PictureMemoAndCalculator) {
    auto* F = new TEditorsDemoForm(Application);
    F->AfterConstruction();
    F->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    EXPECT_LE(F->GetWidth(), 1270);
    EXPECT_LE(F->GetHeight(), 1000);

    // A red JPEG answered to the picture's open dialog.
    const std::string Path = testing::TempDir() + "keldro-demo-picture.jpg";
    {
        TBitmap B(40, 30);
        B.GetCanvas()->GetBrush()->SetColor(clRed);
        B.GetCanvas()->FillRect(Rect(0, 0, 40, 30));
        TJPEGImage J;
        J.Assign(&B);
        J.SaveToFile(Path.c_str());
    }
    auto Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkOpenFile) return false;
        A = TDialogAnswer(IDOK, Path.c_str());
        return true;
    });
    const TRect P = F->PictureRect();
    const int PX = P.Left + 70, PY = P.Top + 50;
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), PX, PY, 1); }));
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), PX, PY, 1); }));
    EXPECT_TRUE(PumpUntil([&] { return !IsPictureEmpty(F->Picture->GetPicture()); }))
        << "the double click loads";
    SetDialogResponder(Previous);
    const AnsiString Stored = F->Table->FieldByName("PICTURE")->GetAsString();
    ASSERT_GT(Stored.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(Stored[1]), 0xD8) << "the field holds the JPEG";
    auto Reddish = [](std::uint32_t C) {
        return (C >> 16) > 0xC0 && ((C >> 8) & 0xFF) < 0x40 && (C & 0xFF) < 0x40;
    };
    EXPECT_TRUE(PumpUntil([&] { return Grab(F) && Reddish(At(PX, PY)); })) << std::hex << At(PX, PY);

    // The blob's memo: a click opens it, typed text and OK keep it. The
    // popup runs its own loop while open: the test acts from its show.
    // "&Cancel" shows six letters (one box each with these metrics), the
    // first underlined: no ampersand drawn.
    bool Typed = false, Pressed = false;
    int CancelLetters = -1;
    bool CancelUnderlined = false;
    F->BlobEdit->GetBlobProperties()->OnPopup = [&](TObject*) {
        TcxCustomEdit* Memo = F->BlobEdit->GetPopupEditor();
        TcxButton* OK = F->BlobEdit->GetOKButton();
        TcxButton* Cancel = F->BlobEdit->GetCancelButton();
        if (!Memo || !OK || !Cancel || !PumpUntil([&] { return Memo->Focused(); })) return;
        const HWND Popup = F->BlobEdit->GetPopupWindow()->GetHandle();
        PumpUntil([&] {
            std::vector<std::uint32_t> Px;
            int W = 0, H = 0;
            if (!ReadWindowPixels(Popup, Px, W, H)) return false;
            // The button's bounds are in the popup's client area.
            TRect Window;
            GetWindowRect(Popup, &Window);
            const TPoint Client = F->BlobEdit->GetPopupWindow()->ClientToScreen(TPoint{0, 0});
            TRect B = Cancel->GetBoundsRect();
            OffsetRect(&B, Client.X - Window.Left, Client.Y - Window.Top);
            if (B.Left < 1 || B.Top < 0 || B.Right > W || B.Bottom > H) return false;
            auto Pixel = [&](int X, int Y) { return Px[static_cast<std::size_t>(Y) * W + X] & 0xFFFFFF; };
            const std::uint32_t Face = Pixel(B.Left + 3, B.Top + 3);
            // The letters' row: the caption's ink around the middle; the
            // underline: a row below it with ink only under the first box.
            const int Y = (B.Top + B.Bottom) / 2;
            int Runs = 0, FirstLeft = -1, FirstRight = -1;
            for (int X = B.Left + 4; X < B.Right - 4; ++X)
                if (Pixel(X, Y) != Face && Pixel(X - 1, Y) == Face) {
                    ++Runs;
                    if (FirstLeft < 0) {
                        FirstLeft = X;
                        FirstRight = X;
                        while (FirstRight + 1 < B.Right - 4 && Pixel(FirstRight + 1, Y) != Face) ++FirstRight;
                    }
                }
            CancelLetters = Runs;
            CancelUnderlined = false;
            if (FirstLeft < 0) return false;
            // Below the letters a row with ink under the first one only.
            for (int UY = Y + 1; UY < B.Bottom - 3 && !CancelUnderlined; ++UY) {
                if (Pixel((FirstLeft + FirstRight) / 2, UY) == Face) continue;
                bool Further = false;
                for (int X = FirstRight + 2; X < B.Right - 4; ++X)
                    if (Pixel(X, UY) != Face) Further = true;
                CancelUnderlined = !Further;
            }
            return Runs == 6 && CancelUnderlined;
        });
        Typed =
            TypeKeys(Memo->GetHandle(), {XK_End, XK_x, XK_y}) && PumpUntil([&] { return OK->GetEnabled(); });
        const TRect OKRect = OK->GetBoundsRect();
        Pressed = ClickOnDisplay(F->BlobEdit->GetPopupWindow()->GetHandle(), (OKRect.Left + OKRect.Right) / 2,
                                 (OKRect.Top + OKRect.Bottom) / 2, 1);
    };
    const TRect B = F->BlobEditRect();
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), B.Left + 20, B.Top + 10, 1); }));
    EXPECT_TRUE(PumpUntil([&] { return Pressed && !F->BlobEdit->HasPopupWindow(); }));
    EXPECT_TRUE(Typed);
    EXPECT_EQ(CancelLetters, 6) << "\"&Cancel\" shows no ampersand";
    EXPECT_TRUE(CancelUnderlined) << "its C underlined";
    EXPECT_EQ(VarToStr(F->BlobEdit->GetEditValue()), "Coins found near the riverxy");

    // The calculator: 1 2 + 3 = clicked on its buttons.
    const TRect C = F->CalcEditRect();
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), C.Right - 8, C.Top + 10, 1); }));
    ASSERT_TRUE(PumpUntil([&] { return F->CalcEdit->HasPopupWindow(); }));
    TcxPopupCalculator* Calc = F->CalcEdit->GetCalculator();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Calc->GetHandle()); }));
    for (int Button : {int(cbNum0) + 1, int(cbNum0) + 2, int(cbAdd), int(cbNum0) + 3, int(cbEqual)}) {
        const TRect R = Calc->GetButton(Button).Bounds;
        ASSERT_TRUE(PumpUntil([&] {
            return ClickOnDisplay(Calc->GetHandle(), (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2, 1);
        }));
        Application->ProcessMessages();
    }
    EXPECT_TRUE(PumpUntil([&] { return F->CalcEdit->GetText() == "15"; })) << F->CalcEdit->GetText();
    std::string Png = testing::TempDir() + "keldro-editors-demo-calc.png";
    SaveWindowPng(F->GetHandle(), Png.c_str());
    ASSERT_TRUE(TypeKeys(Calc->GetHandle(), {XK_Escape}));
    EXPECT_TRUE(PumpUntil([&] { return !F->CalcEdit->HasPopupWindow(); }));
    EXPECT_EQ(F->CalcEdit->GetText(), "15") << "Esc keeps the number";
    std::remove(Path.c_str());
}

} // namespace

namespace {

// The note that wraps and sizes itself keeps to the width it was given, is
// as tall as the rows it measured and shows every letter of the note that
// stands on one row below it, on as many rows: no word painted past its
// bottom edge. A click on the form does not move it.
TEST_F(PictureBlobCalcDemoX11Test, AWrappingNoteShowsEveryWordOnTheRowsItMeasured) {
    auto* F = new TEditorsDemoForm(Application);
    F->AfterConstruction();
    F->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    const TRect Given = TEditorsDemoForm::NoteRect();
    const TRect Wrapped = F->Note->GetBoundsRect(), Row = F->NoteRow->GetBoundsRect();
    EXPECT_EQ(Wrapped.Left, Given.Left);
    EXPECT_LE(Wrapped.Width(), Given.Width()) << "wrapped within the width it was given";
    EXPECT_GT(Row.Width(), Given.Width()) << "the note does not fit on one row of that width";
    ASSERT_GT(Row.Height(), 0);
    // The ink in a label's bounds, and its bands of rows with ink.
    const std::uint32_t Face = Rgb(F->Note->GetStyle()->GetColor());
    auto Ink = [&](const TRect& R, int& Bands) {
        int N = 0;
        bool Before = false;
        Bands = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y) {
            bool Any = false;
            for (int X = R.Left; X < R.Right; ++X)
                if (At(X, Y) != Face) {
                    ++N;
                    Any = true;
                }
            if (Any && !Before) ++Bands;
            Before = Any;
        }
        return N;
    };
    int WrappedInk = 0, RowInk = -1, WrappedBands = 0, RowBands = 0;
    // A click beside the notes, through the display; the notes stay as they are.
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), Row.Right + 20, Row.Top + 5, 1); }));
    PumpUntil([&] {
        if (!Grab(F)) return false;
        WrappedInk = Ink(Wrapped, WrappedBands);
        RowInk = Ink(Row, RowBands);
        // Painted: the labels' last corners show the face, their letters ink.
        return At(Wrapped.Right - 1, Wrapped.Bottom - 1) == Face && At(Row.Right - 1, Row.Bottom - 1) == Face &&
               RowInk > 0 && WrappedInk > 0;
    });
    const std::string Png = testing::TempDir() + "keldro-editors-demo-notes.png";
    SaveWindowPng(F->GetHandle(), Png.c_str());
    EXPECT_EQ(RowBands, 1);
    ASSERT_GT(RowInk, 0);
    EXPECT_EQ(WrappedInk, RowInk) << "every letter shown inside the wrapped note";
    EXPECT_GE(WrappedBands, 2);
    EXPECT_EQ(Wrapped.Height(), F->Note->GetNeededSize().cy) << "as tall as it measured";
    EXPECT_EQ(F->Note->GetBoundsRect(), Wrapped);
    EXPECT_EQ(F->NoteRow->GetBoundsRect(), Row);
    delete F;
}

} // namespace
