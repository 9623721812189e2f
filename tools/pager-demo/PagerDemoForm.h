// The pager demo's form: the backup page's seven-page pager in the main
// window's grey look, with 40 x 40 images, a close button and, because the
// pager is narrower than its tabs, scroll buttons. The demo program shows
// the form; the real-display test builds the same form.
#pragma once

#include "controls/GlowButtonAppearance.h"
#include "controls/pager/AdvOfficePager.h"
#include "controls/pager/AdvOfficePagerStylers.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"

#include <string>

class TPagerDemoForm : public TForm {
    K_CLASS(TPagerDemoForm, TForm)
public:
    // The trailing blanks are part of the text and reach both the tab caption and the label on the
    // page.
    static constexpr const char* Captions[7] = {"User    ", "Discrim. ", "Sensitiv.",   "Audio   ",
                                                "Expert  ", "Prefer. ",  "Print       "};

    explicit TPagerDemoForm(TComponent* AOwner = nullptr) : TForm(AOwner) {
        SetCaption("Keldro pager");
        SetBorderStyle(bsSingle);
        SetBounds(60, 40, 540, 260);
        SetClientWidth(520);
        SetClientHeight(240);
        SetColor(clBtnFace);
        Styler = new TAdvOfficePagerOfficeStyler(this);
        GreyLook(Styler);
        Images = new TImageList(40, 40, this);
        for (int I = 0; I < 7; ++I)
            AddImage(I);
        Pager = new TAdvOfficePager(this);
        Pager->SetParent(this);
        Pager->SetBounds(4, 30, 500, 197);
        Pager->SetAdvOfficePagerStyler(Styler);
        Pager->SetAntiAlias(aaNone);
        Pager->SetImages(Images);
        // Leaves 8 pixels over the 40-pixel images.
        Pager->GetTabSettings()->SetHeight(48);
        Pager->SetTabReorderIndicatorColor(clMoneyGreen);
        Pager->SetTransparent(true);
        Pager->SetTabStop(true);
        Pager->GetButtonSettings()->SetCloseButton(true);
        for (int I = 0; I < 7; ++I) {
            auto* Page = new TAdvOfficePage(this);
            Page->SetCaption(Captions[I]);
            Page->SetImageIndex(I);
            Page->SetGlowColor(clSilver);
            // The page joins the pager here; GetPage(0) after the loop relies on the first page
            // having done so.
            Page->SetAdvOfficePager(Pager);
            auto* Text = new TLabel(this);
            Text->SetParent(Page);
            Text->SetBounds(20, 20, 200, 16);
            // The index counts from 0 and the label from 1: I = 2 gives "Page 3: Sensitiv.".
            Text->SetCaption(std::string("Page ") + std::to_string(I + 1) + ": " + Captions[I]);
        }
        Pager->SetActivePage(Pager->GetPage(0));
        SetActiveControl(Pager);
    }

    // The colours the main window's form gives its styler.
    static void GreyLook(TAdvOfficePagerOfficeStyler* S) {
        TTabAppearance* T = S->GetTabAppearance();
        // Both ends are included, so whatever the enumeration holds between them turns grey as
        // well.
        for (Integer I = tcColor; I <= tcColorMirrorDisabledTo; ++I)
            T->SetColorValue(I, clGray);
        for (Integer I = 0; I < tgCount; ++I)
            T->SetGradientValue(I, ggVertical);
        T->SetBorderColor(clBlack);
        T->SetBorderColorSelected(clBlack);
        T->SetBorderColorSelectedHot(clBlack);
        T->SetBorderColorDisabled(clBlack);
        T->SetBorderColorHot(clBlack);
        T->SetBorderColorDown(clNone);
        T->SetTextColor(clBlack);
        T->SetTextColorHot(clBlack);
        T->SetTextColorSelected(clBlack);
        T->SetTextColorDisabled(clGray);
        T->SetShadowColor(clGray);
        for (Integer I = tcHighLightColor; I <= tcHighLightColorDown; ++I)
            T->SetColorValue(I, clGray);
        T->GetFont()->SetName("MS Sans Serif");
        // A negative height measures the characters without their internal leading; 11 pixels are
        // about 8 points at 96 dpi.
        T->GetFont()->SetHeight(-11);
        T->GetFont()->SetStyle(TFontStyles{fsBold});
        T->GetFont()->SetColor(clWindowText);
        T->GetBackGround()->SetColor(clGray);
        T->GetBackGround()->SetColorTo(clGray);
        T->GetBackGround()->SetDirection(gdHorizontal);
        TVistaBackground* P = S->GetPageAppearance();
        P->SetColor(clGray);
        P->SetColorTo(clGray);
        P->SetColorMirror(clGray);
        P->SetColorMirrorTo(clGray);
        P->SetBorderColor(clBlack);
        P->SetGradient(ggVertical);
        P->SetGradientMirror(ggVertical);
        TGlowButtonAppearance* G = S->GetGlowButtonAppearance();
        // The blanket grey goes before the checked border, which it would overwrite if that colour
        // is among these entries.
        for (Integer I = 0; I < gcCount; ++I)
            G->SetColorValue(I, clGray);
        G->SetBorderColorChecked(clBlack);
    }

    // The form owns these components, so they are not to be deleted through the pointers.
    TAdvOfficePagerOfficeStyler* Styler = nullptr;
    TImageList* Images = nullptr;
    TAdvOfficePager* Pager = nullptr;

private:
    // A framed square in a colour of its own.
    void AddImage(int I) {
        static const TColor Colors[7] = {0x3050C0, 0x30A030, 0xC07030, 0x20A0C0,
                                         0x9040A0, 0x808020, 0x4040E0};
        TBitmap Bmp;
        Bmp.SetWidth(40);
        Bmp.SetHeight(40);
        TCanvas* C = Bmp.GetCanvas();
        C->GetBrush()->SetColor(clFuchsia);
        C->FillRect(TRect{0, 0, 40, 40});
        C->GetBrush()->SetColor(Colors[I]);
        C->GetPen()->SetColor(clBlack);
        // The right and bottom edges are exclusive, so the square covers pixels 6 to 33 and leaves
        // 6 pixels of the key colour on every side.
        C->Rectangle(6, 6, 34, 34);
        // Pixels in the key colour become transparent, so no entry of Colors may be fuchsia.
        Images->AddMasked(&Bmp, clFuchsia);
    }
};
