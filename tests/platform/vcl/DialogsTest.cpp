// Colour and font dialogs through the scripted responder, message boxes
// and input queries as the responder sees them, and dialog forms of the
// program's own.
#include "VclTestSupport.h"

#include "platform/rtl/StringList.h"
#include "platform/win/Windows.h"

// The fixture plays the user: each dialog takes an answer queued in FAnswers and leaves its
// request in FDialogs. The test follows the custom colours both ways, as Name=hex lines going into
// the request's slots and as the answered colours written back to the lines.
TEST_F(TVclTest, ColorDialogOffersItsColoursAndTakesTheAnswer) {
    TColorDialog D(nullptr);
    D.SetColor(clRed);
    D.SetOptions({cdFullOpen});
    D.GetCustomColors()->Add("ColorA=00FF00");
    D.GetCustomColors()->Add("ColorC=123456");
    D.GetCustomColors()->Add("ColorZ=FFFFFF"); // no such slot
    D.GetCustomColors()->Add("ColorB=XYZ");    // not a number
    TDialogAnswer A;
    A.Result = IDOK;
    A.Color = clNavy;
    A.CustomColors = {clAqua, clYellow};
    FAnswers.push_back(A);
    ASSERT_TRUE(D.Execute());
    // Asserted, not expected, because the next line indexes the first request.
    ASSERT_EQ(FDialogs.size(), 1u);
    // R refers into FDialogs, so it is read only before the next Execute, which may record another
    // request there.
    const TDialogRequest& R = FDialogs[0];
    EXPECT_EQ(R.Kind, dkColor);
    EXPECT_EQ(R.Title, "Color");
    EXPECT_EQ(R.Color, clRed);
    EXPECT_EQ(R.Flags, TColorDialogOptions{cdFullOpen}.ToInt());
    // The letter after "Color" picks the slot, A being 0, and the request carries all 16 slots
    // however few lines were given.
    ASSERT_EQ(R.CustomColors.size(), 16u);
    EXPECT_EQ(R.CustomColors[0], static_cast<TColor>(0x00FF00));
    EXPECT_EQ(R.CustomColors[1], clWhite) << "a line that does not parse leaves its slot white";
    // The digits are the TColor value itself, blue first: "123456" is blue 12, green 34, red 56.
    EXPECT_EQ(R.CustomColors[2], static_cast<TColor>(0x123456));
    EXPECT_EQ(D.GetColor(), clNavy);
    // The answer replaces the whole list. Two answered colours leave two lines, so the old ColorC
    // and ColorZ lines are gone.
    EXPECT_EQ(D.GetCustomColors()->GetCount(), 2);
    // Written back in the same order of bytes: clAqua is blue FF, green FF, red 00, hence FFFF00.
    EXPECT_EQ(D.GetCustomColors()->Get(0), "ColorA=FFFF00");
    EXPECT_EQ(D.GetCustomColors()->Get(1), "ColorB=00FFFF");

    // Cancel keeps the colour; an answer without a colour keeps it too.
    FAnswers.push_back(TDialogAnswer{IDCANCEL, "", 0});
    EXPECT_FALSE(D.Execute());
    FAnswers.push_back(TDialogAnswer{IDOK, "", 0});
    EXPECT_TRUE(D.Execute());
    // Checked once for both runs above, since neither may change the colour taken from the first
    // answer.
    EXPECT_EQ(D.GetColor(), clNavy);
    // Nobody answers: the test hears the dialog's title.
    try {
        // Both queued answers are used up by now, so this call finds none and must throw.
        D.Execute();
        FAIL();
    } catch (const EUnansweredDialog& E) {
        EXPECT_EQ(E.GetMessage(), "No answer for the dialog \"Color\"");
    }
}

// Each row gives the same font answer under other options, and the dialog's own font shows how
// much of it was let through.
TEST_F(TVclTest, FontDialogTakesTheChosenFontWithinItsLimits) {
    struct TCase {
        const char* What;
        TFontDialogOptions Options;
        Integer Min, Max;
        Integer AnsweredSize;
        TFontStyles AnsweredStyle;
        Integer Size;      // expected
        TFontStyles Style; // expected
        TColor Color;      // expected
    };
    // With fdLimitSize an answered size is brought to the nearest limit: within 8 to 12, 20
    // becomes 12 and 6 becomes 8. Without the option the same 20 passes unchanged.
    const TCase Cases[] = {
        {"plain", {fdEffects}, 0, 0, 14, {fsBold, fsUnderline}, 14, {fsBold, fsUnderline}, clMaroon},
        {"above the limit", {fdEffects, fdLimitSize}, 8, 12, 20, {}, 12, {}, clMaroon},
        {"below the limit", {fdEffects, fdLimitSize}, 8, 12, 6, {}, 8, {}, clMaroon},
        {"limits without fdLimitSize", {fdEffects}, 8, 12, 20, {}, 20, {}, clMaroon},
        {"no effects: no underline, no colour",
         {},
         0,
         0,
         9,
         {fsItalic, fsUnderline},
         9,
         {fsItalic},
         clWindowText},
        {"no size choice", {fdEffects, fdNoSizeSel}, 0, 0, 30, {}, 10, {}, clMaroon},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // A new dialog for each row, so that no font or option carries over from the row before.
        TFontDialog D(nullptr);
        D.GetFont()->SetName("Arial");
        // The "no size choice" row expects this 10 back: the answered 30 is dropped while the
        // answered name and colour are still taken.
        D.GetFont()->SetSize(10);
        D.SetOptions(C.Options);
        D.SetMinFontSize(C.Min);
        D.SetMaxFontSize(C.Max);
        TDialogAnswer A;
        A.Result = IDOK;
        A.FontName = "Courier New";
        A.FontSize = C.AnsweredSize;
        A.FontStyle = C.AnsweredStyle;
        A.FontColor = clMaroon;
        FAnswers.push_back(A);
        ASSERT_TRUE(D.Execute());
        // Requests pile up over the rows, so the last one belongs to this row.
        const TDialogRequest& R = FDialogs.back();
        EXPECT_EQ(R.Kind, dkFont);
        EXPECT_EQ(R.Title, "Font");
        EXPECT_EQ(R.FontName, "Arial");
        EXPECT_EQ(R.FontSize, 10);
        // The limit reaches the request only with fdLimitSize. The row that sets 8 and 12 without
        // it must send 0.
        EXPECT_EQ(R.MaxFontSize, C.Options.Contains(fdLimitSize) ? C.Max : 0);
        EXPECT_FALSE(R.Apply) << "no Apply button without fdApplyButton";
        EXPECT_EQ(D.GetFont()->GetName(), "Courier New");
        EXPECT_EQ(D.GetFont()->GetSize(), C.Size);
        EXPECT_EQ(D.GetFont()->GetStyle(), C.Style);
        // Without fdEffects the answered clMaroon is ignored and the font keeps the clWindowText
        // it started with.
        EXPECT_EQ(D.GetFont()->GetColor(), C.Color);
    }
}

// Apply is a callback inside the request, so a responder can call it while Execute is still
// running.
TEST_F(TVclTest, FontDialogApplyRunsOnApplyWhileOpen) {
    TFontDialog D(nullptr);
    D.GetFont()->SetSize(10);
    D.SetOptions({fdEffects, fdApplyButton});
    std::vector<Integer> SeenSizes;
    // The handler reads the size from the dialog's font, which proves the font is changed before
    // OnApply runs.
    D.OnApply = [&](TObject* Sender, HWND) {
        EXPECT_EQ(Sender, &D);
        SeenSizes.push_back(D.GetFont()->GetSize());
    };
    // This responder presses Apply with 16, then cancels the dialog.
    SetDialogResponder([](const TDialogRequest& R, TDialogAnswer& A) {
        // Returning false leaves the request unanswered; calling an empty R.Apply would throw.
        if (!R.Apply) return false;
        TDialogAnswer Applied;
        Applied.FontSize = 16;
        R.Apply(Applied);
        A.Result = IDCANCEL;
        return true;
    });
    EXPECT_FALSE(D.Execute());
    // One element means OnApply ran once, for the Apply press, and not again for the cancel.
    EXPECT_EQ(SeenSizes, std::vector<Integer>{16});
    EXPECT_EQ(D.GetFont()->GetSize(), 16) << "what was applied stays after a cancel";
}

// The set of buttons and the type together become one Windows flag value, and the Windows button
// code that comes back becomes a modal result, such as IDNO to mrNo.
TEST_F(TVclTest, MessageDialogsMapTheirButtonsAndTitles) {
    struct TCase {
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
        const char* Title;
        UINT Flags;
        int Answer;
        Integer Result;
    };
    // The mtCustom row needs this: that type has no title of its own and shows the application's,
    // and its flags carry no icon.
    Application->SetTitle("Keldro");
    const TCase Cases[] = {
        {mtWarning, {mbOK}, "Warning", MB_OK | MB_ICONWARNING, IDOK, mrOk},
        {mtError, {mbOK, mbCancel}, "Error", MB_OKCANCEL | MB_ICONERROR, IDCANCEL, mrCancel},
        {mtInformation, {mbOK}, "Information", MB_OK | MB_ICONINFORMATION, IDOK, mrOk},
        {mtConfirmation, {mbYes, mbNo, mbCancel}, "Confirm", MB_YESNOCANCEL | MB_ICONQUESTION, IDNO, mrNo},
        {mtCustom, {mbAbort, mbRetry, mbIgnore}, "Keldro", MB_ABORTRETRYIGNORE, IDRETRY, mrRetry},
        {mtWarning, {mbRetry, mbCancel}, "Warning", MB_RETRYCANCEL | MB_ICONWARNING, IDRETRY, mrRetry},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Title);
        FAnswers.push_back(TDialogAnswer{C.Answer, "", 0});
        EXPECT_EQ(MessageDlg("Text", C.Type, C.Buttons, 0), C.Result);
        EXPECT_EQ(FDialogs.back().Title, C.Title);
        EXPECT_EQ(FDialogs.back().Text, "Text");
        EXPECT_EQ(FDialogs.back().Flags, C.Flags);
    }
    // Input: OK takes the typed text, Cancel keeps the default.
    FAnswers.push_back(TDialogAnswer{IDOK, "typed", 0});
    EXPECT_EQ(InputBox("Name", "Your name:", "none"), "typed");
    EXPECT_EQ(FDialogs.back().Kind, dkInputQuery);
    EXPECT_EQ(FDialogs.back().Text, "Your name:");
    EXPECT_EQ(FDialogs.back().Value, "none");
    FAnswers.push_back(TDialogAnswer{IDCANCEL, "typed", 0});
    // The answer does carry "typed", so getting "none" back shows that the result decides, not the
    // text.
    EXPECT_EQ(InputBox("Name", "Your name:", "none"), "none");
    AnsiString V = "x";
    FAnswers.push_back(TDialogAnswer{IDCANCEL, "y", 0});
    // InputQuery edits V in place and reports the button separately, so a cancel must both return
    // false and leave V alone.
    EXPECT_FALSE(InputQuery("Q", "P", V));
    EXPECT_EQ(V, "x");
}

// A dialog form of the program's own: the responder sees it and answers with
// a modal result, the form unseen; unanswered, the form runs its own loop.
TEST_F(TVclTest, DialogFormsAreAnsweredOrRunTheirOwnLoop) {
    TForm* F = NewForm(200, 100);
    F->SetCaption("Mine");
    // For a form the answer is the modal result itself, with no mapping from a Windows button
    // code.
    FAnswers.push_back(TDialogAnswer{mrYes});
    EXPECT_EQ(ShowDialogForm(F), mrYes);
    ASSERT_FALSE(FDialogs.empty());
    EXPECT_EQ(FDialogs.back().Kind, dkForm);
    EXPECT_EQ(FDialogs.back().Title, "Mine");
    EXPECT_EQ(FDialogs.back().Form, F);
    EXPECT_FALSE(F->GetVisible()) << "answered unseen";
    bool Shown = false;
    // Set after the first call, and the one answer is used up, so Shown can only come from the
    // second call. The close is posted, not sent, so it waits in the queue until the form's loop
    // is running to take it.
    F->OnShow = [&](TObject*) {
        Shown = true;
        // Closed from its own loop, as its close box would close it.
        PostMessageA(F->GetHandle(), WM_CLOSE, 0, 0);
    };
    // Unlike the colour dialog, an unanswered form does not throw. Closing its window ends the
    // loop with mrCancel.
    EXPECT_EQ(ShowDialogForm(F), mrCancel);
    EXPECT_TRUE(Shown);
    EXPECT_FALSE(F->GetVisible());
}
