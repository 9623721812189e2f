// TfrAboutForm ("About RariDudore"): the report library's about box. A
// raised panel with the logo and four link labels (two web addresses, two
// e-mail addresses), and OK. A web label opens its text through the shell,
// an e-mail label "mailto:" and its text, the logo the product page. A link
// is underlined while the pointer is over it and shifts one pixel right and
// down while pressed; the window is dragged by any point of its client area.
//
// Layout (client 300 x 178): Panel1 8, 8, 284 x 128 with Image1 (64 x 64) at
// 12, 12 and the captions "www:", "e-mail:", "sales:", "support:" at x 88,
// rows 22 apart from y 14, each link at x 148; OK at 217, 145.
#pragma once

#include "report/designer/Forward.h"

#include "platform/vcl/Forms.h"

#include <array>

class TButton;
class TImage;
class TLabel;
class TPanel;

extern const char* const frProductPage;
// The four links, in label order, as shown.
extern const std::array<const char*, 4> frAboutLinks;

class TfrAboutForm : public TForm {
    K_CLASS(TfrAboutForm, TForm)
public:
    explicit TfrAboutForm(TComponent* AOwner = nullptr);
    // What a click on link I opens.
    static AnsiString LinkTarget(Integer I);
    void OpenLink(Integer I);
    void OpenProductPage();
    // Underlines link I alone (-1: none).
    void Underline(Integer I);

    TPanel* Panel1 = nullptr;
    TImage* Image1 = nullptr;
    std::array<TLabel*, 4> Captions{};
    std::array<TLabel*, 4> Links{};
    TButton* OkBtn = nullptr;

protected:
    void WndProc(TMessage& Message) override;
};

// The designer's about box entry.
void frRegisterAboutBox();
