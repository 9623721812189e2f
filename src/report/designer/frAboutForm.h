// TfrAboutForm ("About RariDudore"): the report library's about box. A
// raised panel with the logo and four labelled lines, and OK. The lines
// carry no web address: the "www:" and "support:" lines are plain text that
// opens nothing, the two e-mail lines are links that open "mailto:" and
// their address through the shell. A link is underlined while the pointer
// is over it and shifts one pixel right and down while pressed; the window
// is dragged by any point of its client area.
//
// Layout (client 300 x 178): Panel1 8, 8, 284 x 128 with Image1 (64 x 64) at
// 12, 12 and the captions "www:", "e-mail:", "sales:", "support:" at x 88,
// rows 22 apart from y 14, each line's text at x 148; OK at 217, 145.
#pragma once

#include "report/designer/Forward.h"

#include "platform/vcl/Forms.h"

#include <array>

class TButton;
class TImage;
class TLabel;
class TPanel;

// The four lines' texts, in label order, as shown.
extern const std::array<const char*, 4> frAboutLinks;

class TfrAboutForm : public TForm {
    K_CLASS(TfrAboutForm, TForm)
public:
    explicit TfrAboutForm(TComponent* AOwner = nullptr);
    // Whether line I is a link (an e-mail address).
    static bool IsLink(Integer I);
    // What a click on line I opens: empty for plain text.
    static AnsiString LinkTarget(Integer I);
    void OpenLink(Integer I);
    // Underlines link I alone (-1, or a plain line: none).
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
