// The labels demo's form: the start page's two enhanced labels and the
// about page's link label. A click on the link opens a new mail message
// through the shell, as the program's about page does. The demo program
// shows the form; the real-display test builds the same form.
#pragma once

#include "controls/JvLabel.h"
#include "controls/JvLinkLabel.h"
#include "platform/os/Shell.h"
#include "platform/vcl/Forms.h"

class TLabelsDemoForm : public TForm {
    K_CLASS(TLabelsDemoForm, TForm)
public:
    static constexpr const char* Address = "someone@example.org";

    explicit TLabelsDemoForm(TComponent* AOwner = nullptr) : TForm(AOwner) {
        SetCaption("Keldro labels");
        SetBorderStyle(bsSingle);
        SetBounds(60, 40, 420, 200);
        SetClientWidth(400);
        SetClientHeight(160);
        SetColor(clBtnFace);
        Welcome = MakeLabel("Welcome to Keldro v1.08", 10);
        Beta = MakeLabel("BETA", 44);
        Mail = new TJvLinkLabel(this);
        Mail->SetParent(this);
        Mail->SetBounds(9, 96, 160, 13);
        Mail->SetHotLinks(true);
        Mail->SetCaption(AnsiString("<link>") + Address + "</link>\r\n");
        Mail->SetHint(Address);
        Mail->SetOnLinkClick(TLinkClickEvent(this, &TLabelsDemoForm::MailClick));
    }

    TJvLabel* Welcome = nullptr;
    TJvLabel* Beta = nullptr;
    TJvLinkLabel* Mail = nullptr;

private:
    TJvLabel* MakeLabel(const char* Text, int Top) {
        auto L = new TJvLabel(this);
        L->SetParent(this);
        L->GetFont()->SetName("MS Sans Serif");
        L->GetFont()->SetHeight(-24);
        L->GetFont()->SetStyle(TFontStyles{fsBold});
        L->SetCaption(Text);
        L->SetLeft(10);
        L->SetTop(Top);
        return L;
    }
    // The event's arguments do not matter: the message goes to one address.
    void MailClick(TObject*, Integer, const AnsiString&, const AnsiString&) {
        ShellExecute(nullptr, "open", (AnsiString("mailto:") + Address + "?subject=Keldro").c_str(), nullptr,
                     nullptr, SW_SHOWNORMAL);
    }
};
