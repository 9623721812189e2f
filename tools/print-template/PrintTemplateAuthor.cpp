/*
 * Lays out a page of backup cards in code and turns the report into bytes. PrintTemplateFormData
 * sets up a report, selects the virtual printer, has AuthorPrintTemplate fill the page and then
 * saves it under a fixed clock. AuthorPrintTemplate places its objects through TCardBuilder and
 * gives the band the text from PrintTemplateScript. Layout and script meet in the memo names: a
 * memo whose name starts with "lbl" is created empty and gets its text from the script when the
 * report runs. The two bitmaps are computed from shape tests, with no image files involved.
 */
#include "print-template/PrintTemplateAuthor.h"

#include "report/engine/frBandView.h"
#include "report/engine/frLineView.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPage.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frPrinter.h"
#include "report/engine/frReport.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

// The script only assigns to these memos; the Group calls in AuthorPrintTemplate create them, so a
// name changed here must change there too. The texts are pasted between single quotes in the
// script, so an apostrophe in one would end the literal early.
const std::vector<TCardSwitch> CardSwitches = {
    {"lblQsens", "SENS", "Manual", "Auto"},
    {"lblQsounds", "ATONEIDSN", "Conduct", "Ferrous"},
    {"lblQRecoveryDeep", "RECDEEP", "ON", "OFF"},
    {"lblQRecoveryFast", "RECFAST", "ON", "OFF"},
    {"lblQTrashDensity", "TRASHDENS", "Low", "High"},
    {"lblQGround", "GROUND", "Neutral", "Difficult"},
    {"lblQPinpointMode", "PPMODE", "Sizing", "Normal"},
    {"lblQShowSensitivity", "SHOWSENS", "ON", "OFF"},
    {"lblQShowModeInfo", "SHOWMODINF", "ON", "OFF"},
    {"lblQDisplayTimeout", "DISPLTOUT", "ON", "OFF"},
};

// Indexed by level + 3: level -3 is entry 0, level 0 is entry 3, "A".
const char* const CardAutoLevelTexts[7] = {"-3", "-2", "-1", "A", "+1", "+2", "+3"};

namespace {

// A4 portrait on the virtual printer: 758 x 1071 report pixels. With
// margins of 36 the card is 686 wide; two cards of 495 take 990 of the 999
// left, so the band engine starts a new page after every second card.
constexpr Integer PaperA4 = 9, A4Width = 2100, A4Height = 2970;
// Serves both as the page margin and as the offset TCardBuilder::Add puts on card coordinates,
// which keeps the card in the corner of the printable area.
constexpr Integer Margin = 36;
constexpr Integer CardWidth = 686, BandHeight = 495;
// The card's frame; below it, inside the band, the dashed line to cut along.
constexpr Integer CardHeight = 478, CutLine = 487;

constexpr Integer HeaderHeight = 40;
constexpr Integer Inset = 8;                        // card edge to its groups
constexpr Integer ColumnGap = 14;                   // between group columns
// The division is exact, 642 / 3. With other values it may round down and leave the right column
// short of the inset.
constexpr Integer ColumnWidth = (CardWidth - 2 * Inset - 2 * ColumnGap) / 3; // 214
constexpr Integer TitleHeight = 20;
constexpr Integer RowHeight = 18;
constexpr Integer RowsTop = TitleHeight + 5;        // first row below the title
constexpr Integer CaptionIndent = 6, ValueWidth = 80, ValueInset = 4;

// Colours are 0x00BBGGRR.
constexpr std::uint32_t HeaderColour = 0x3A4A2E; // dark moss
constexpr std::uint32_t TitleColour = 0xC0DCC0;  // the pattern grid's accepted cells
constexpr std::uint32_t FrameColour = 0x8C8C8C;
constexpr std::uint32_t CaptionColour = 0x404040;
constexpr std::uint32_t BannerColour = 0x606060;
// Both read the same in either byte order, so White can also be the paper of DrawPicture, which
// takes 0x00RRGGBB.
constexpr std::uint32_t White = 0xFFFFFF, Black = 0;

// Field("PRINT") gives [frmMain.tbBm."PRINT"], usable both as a memo's text and inside the script.
AnsiString Field(const char* Name) {
    return AnsiString("[frmMain.tbBm.\"") + Name + "\"]";
}

// Filled by position, as in TCardFont{14, true, false, White}, so the order of the members matters
// to the callers.
struct TCardFont {
    Integer Size;
    bool Bold = false;
    bool Italic = false;
    std::uint32_t Colour = Black;
};

// Objects are placed relative to the card's top left corner.
class TCardBuilder {
public:
    // The builder keeps only the pointer, so the page must outlive it.
    explicit TCardBuilder(TfrPage* Page) : FPage(Page) {}

    // Every object of the card goes onto the page here, shifted by Margin: X = 0 becomes 36. The
    // order of calls is the order in the page's list, and the layout adds each filled box before
    // the text that lies on it. The page's list holds the object from then on.
    template <class T>
    T* Add(T* View, const AnsiString& Name, Integer X, Integer Y, Integer W, Integer H) {
        View->Name = Name;
        View->SetBounds(Margin + X, Margin + Y, W, H);
        View->ObjectPage = FPage;
        FPage->Objects.push_back(View);
        return View;
    }

    TfrMemoView* Memo(const AnsiString& Name, Integer X, Integer Y, Integer W, Integer H, const AnsiString& Text,
                      const TCardFont& Font, Integer Alignment = frtaLeft | frtaMiddle) {
        auto* M = Add(new TfrMemoView, Name, X, Y, W, H);
        M->Flags = 0; // one line, never taller than placed
        // Boxes and script-filled memos pass an empty text and keep their memo lines untouched.
        if (!Text.empty()) M->Memo->SetText(Text);
        TFont* F = M->GetFont();
        F->SetName("Arial");
        F->SetSize(Font.Size);
        TFontStyles Style;
        if (Font.Bold) Style.Include(fsBold);
        if (Font.Italic) Style.Include(fsItalic);
        F->SetStyle(Style);
        F->SetColor(TColor(Font.Colour));
        M->Alignment = Alignment;
        M->GapX = 4;
        return M;
    }

    // A rectangle: frame lines all round, optionally filled.
    TfrMemoView* Box(const AnsiString& Name, Integer X, Integer Y, Integer W, Integer H,
                     std::uint32_t Fill = clNoColor) {
        // A box is a memo without text. The font size matters only when a caller adds text later,
        // as Group does for its title, and it then sets size 9 itself.
        TfrMemoView* M = Memo(Name, X, Y, W, H, AnsiString(), TCardFont{8});
        M->FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
        M->FrameColor = FrameColour;
        M->FillColor = Fill;
        return M;
    }

    TfrPictureView* Picture(const AnsiString& Name, Integer X, Integer Y, Integer W, Integer H) {
        auto* P = Add(new TfrPictureView, Name, X, Y, W, H);
        // The picture is scaled to the rectangle with its proportions kept, and centred in the
        // space left over.
        P->Flags = flStretched | flPictCenter | flPictRatio;
        return P;
    }

    // A titled group of caption and value rows; Values[i] is a field printed
    // directly, or the memo name a script fills when it starts with "lbl".
    void Group(const AnsiString& Name, const AnsiString& Title, Integer X, Integer Y, Integer H,
               const std::vector<std::pair<const char*, const char*>>& Rows) {
        Box(Name + "Box", X, Y, ColumnWidth, H);
        TfrMemoView* T = Box(Name + "Title", X, Y, ColumnWidth, TitleHeight, TitleColour);
        T->Memo->SetText(Title);
        T->GetFont()->SetSize(9);
        T->GetFont()->SetStyle(TFontStyles{fsBold});
        for (size_t I = 0; I < Rows.size(); ++I) {
            // For a group at Y = 52 the rows start at 77, 95, 113 and so on. Nothing checks that
            // they fit into H.
            const Integer RowY = Y + RowsTop + Integer(I) * RowHeight;
            const auto& [Caption, Value] = Rows[I];
            // The caption ends where its value begins.
            const Integer ValueX = X + ColumnWidth - ValueWidth - ValueInset;
            // In a column of 214 the value starts at 214 - 80 - 4 = 130, which leaves the caption
            // 130 - 6 = 124.
            Memo(Name + "Caption" + IntToStr(Integer(I) + 1), X + CaptionIndent, RowY, ValueX - X - CaptionIndent,
                 RowHeight, Caption, TCardFont{9, false, false, CaptionColour});
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. A scripted memo must keep its exact name because the script addresses it; a
            // field such as SMANLVL gets a memo named "ValueSMANLVL" that prints the field itself.
            const bool Scripted = AnsiString(Value).rfind("lbl", 0) == 0;
            Memo(Scripted ? AnsiString(Value) : AnsiString("Value") + Value, ValueX, RowY,
                 ValueWidth, RowHeight, Scripted ? AnsiString() : Field(Value), TCardFont{9, true},
                 frtaRight | frtaMiddle);
        }
    }

private:
    TfrPage* FPage;
};

// ---------------------------------------------------------------- pictures

// Pictures drawn by coverage: each pixel samples a 4 x 4 grid inside itself,
// so edges are smooth and the bytes are the same on every machine.
using TShapeTest = std::function<bool(double X, double Y)>;

struct TLayer {
    TShapeTest Inside;
    std::uint32_t Colour; // 0x00RRGGBB, as the bitmap's words
};

std::uint32_t Blend(std::uint32_t Under, std::uint32_t Over, double Cover) {
    auto Part = [&](int Shift) {
        const double A = (Under >> Shift) & 0xFF, B = (Over >> Shift) & 0xFF;
        return std::uint32_t(std::lround(A + (B - A) * Cover)) << Shift;
    };
    return Part(16) | Part(8) | Part(0);
}

// Paints the layers in list order, later ones over earlier ones, on a ground of Paper. The caller
// owns the bitmap returned.
TBitmap* DrawPicture(Integer W, Integer H, std::uint32_t Paper, const std::vector<TLayer>& Layers) {
    auto* B = new TBitmap(W, H);
    B->SetPixelFormat(pf24bit);
    constexpr int Samples = 4;
    for (Integer Y = 0; Y < H; ++Y) {
        auto* Row = static_cast<std::uint32_t*>(B->GetScanLine(Y));
        for (Integer X = 0; X < W; ++X) {
            std::uint32_t Pixel = Paper;
            for (const TLayer& L : Layers) {
                int Hits = 0;
                // The samples lie at 0.125, 0.375, 0.625 and 0.875 of the pixel in each direction,
                // never on its border.
                for (int SY = 0; SY < Samples; ++SY)
                    for (int SX = 0; SX < Samples; ++SX)
                        Hits += L.Inside(X + (SX + 0.5) / Samples, Y + (SY + 0.5) / Samples);
                // Four hits of 16 blend in a quarter of the layer's colour, 16 hits replace the
                // pixel, and none leaves it as the layers below made it.
                if (Hits) Pixel = Blend(Pixel, L.Colour, double(Hits) / (Samples * Samples));
            }
            Row[X] = Pixel;
        }
    }
    // The pixels were written straight into the scan lines, past the canvas, so the change is
    // marked by hand.
    B->SetModified(true);
    return B;
}

// Within Width / 2 of the segment (X1, Y1)-(X2, Y2).
TShapeTest Stroke(double X1, double Y1, double X2, double Y2, double Width) {
    // Captures by value, since the test is called after Stroke has returned. T is the nearest
    // point's place along the segment; clamping it to 0..1 gives the stroke round ends. The two
    // end points must differ, because the squared length is the divisor.
    return [=](double X, double Y) {
        const double DX = X2 - X1, DY = Y2 - Y1;
        const double T = std::clamp(((X - X1) * DX + (Y - Y1) * DY) / (DX * DX + DY * DY), 0.0, 1.0);
        const double PX = X1 + T * DX - X, PY = Y1 + T * DY - Y;
        // Compares squares, which saves the root: Width * Width / 4 is half the width squared.
        return PX * PX + PY * PY <= Width * Width / 4;
    };
}

// The ring of an ellipse centred at (CX, CY), radii RX, RY, Width thick.
TShapeTest Ring(double CX, double CY, double RX, double RY, double Width) {
    return [=](double X, double Y) {
        auto In = [&](double A, double B) {
            const double U = (X - CX) / A, V = (Y - CY) / B;
            return U * U + V * V <= 1;
        };
        // Inside the larger ellipse and outside the smaller. Radii 30 and 9 with a width of 3.2
        // give an outer ellipse of 31.6 by 10.6 and an inner one of 28.4 by 7.4. Half the width
        // must stay below both radii for the inner ellipse to make sense.
        return In(RX + Width / 2, RY + Width / 2) && !In(RX - Width / 2, RY - Width / 2);
    };
}

TShapeTest Rect(double L, double T, double R, double B) {
    // Left and top belong to the rectangle, right and bottom do not, so two that touch share no
    // point.
    return [=](double X, double Y) { return X >= L && X < R && Y >= T && Y < B; };
}

// The header's mark: a small discrimination pattern, accepted cells green
// and rejected ones grey, on the header's colour.
TBitmap* PatternMark() {
    // A '1' is drawn grey and a '0' green. Cells are 6 pixels apart with 0.8 cut from each side:
    // the first column runs from 1.8 to 6.2, the last from 25.8 to 30.2 of the 32.
    static constexpr const char* Cells[] = {"10001", "11011", "10101", "11011", "10001"};
    constexpr double Cell = 6, Gap = 0.8;
    std::vector<TLayer> Layers;
    for (int R = 0; R < 5; ++R)
        for (int C = 0; C < 5; ++C)
            Layers.push_back({Rect(1 + C * Cell + Gap, 1 + R * Cell + Gap, 1 + (C + 1) * Cell - Gap,
                                   1 + (R + 1) * Cell - Gap),
                              Cells[R][C] == '1' ? 0x646464u : 0xC0DCC0u});
    // The paper is HeaderColour with red and blue swapped into the bitmap's order, so the mark has
    // no visible edge on the header.
    return DrawPicture(32, 32, 0x2E4A3A, Layers);
}

// A detector in lines: search coil, shaft, control box with its display,
// arm cuff and handle.
TBitmap* DetectorDrawing() {
    // These are 0x00RRGGBB. Coil is the header's colour; Ink has the same digits as HeaderColour
    // but is another colour in this order. In the list below, the display follows the control box
    // so that it is painted on top of it.
    constexpr std::uint32_t Ink = 0x3A4A2E, Coil = 0x2E4A3A, Screen = 0xC0DCC0;
    return DrawPicture(
        200, 80, White,
        {
            {Ring(36, 64, 30, 9, 3.2), Coil},
            {Stroke(36, 60, 86, 36, 2.6), Ink},
            {Stroke(86, 36, 150, 20, 2.6), Ink},
            {Rect(104, 22, 134, 40), Ink},
            {Rect(108, 26, 130, 34), Screen},
            {Stroke(120, 22, 126, 14, 2.4), Ink},
            {Stroke(126, 14, 140, 12, 2.4), Ink},
            {Ring(168, 18, 14, 10, 2.4), Ink},
            {Stroke(150, 20, 182, 10, 2.6), Ink},
        });
}

void SetPictureGraphic(TfrPictureView* View, TBitmap* Bitmap) {
    // Takes over the bitmap and destroys it on return, even if SetGraphic throws, so callers pass
    // a fresh one and do not use it afterwards.
    std::unique_ptr<TBitmap> Own(Bitmap);
    View->Picture->SetGraphic(Bitmap);
}

} // namespace

// Builds the band's script as Pascal-like text. The first switch, for example, becomes: if
// [frmMain.tbBm."SENS"] = True then lblQsens.Memo := 'Manual' else lblQsens.Memo := 'Auto'; The
// name data in it is that of the band made in AuthorPrintTemplate.
AnsiString PrintTemplateScript() {
    AnsiString S = "begin\n";
    S += "  if " + Field("PRINT") + " = True then\n";
    S += "  begin\n";
    S += "    data.Visible := True;\n";
    for (const TCardSwitch& C : CardSwitches)
        S += AnsiString("    if ") + Field(C.Field) + " = True then " + C.Memo + ".Memo := '" + C.OnText +
             "' else " + C.Memo + ".Memo := '" + C.OffText + "';\n";
    // A level out of range prints nothing rather than the last card's.
    S += "    lblQsensalvl.Memo := '';\n";
    // Writes seven separate tests, one for each level. At most one of them applies, so the empty
    // text set before stays for other values.
    for (int Level = -3; Level <= 3; ++Level)
        S += "    if " + Field("SAUTOLVL") + " = " + IntToStr(Level) + " then lblQsensalvl.Memo := '" +
             CardAutoLevelTexts[Level + 3] + "';\n";
    // No semicolon after this end, because an else follows it.
    S += "  end\n";
    S += "  else\n";
    S += "    data.Visible := False;\n";
    S += "end\n";
    return S;
}

// Works from the top of the card down, with each row's position computed from the one above, so a
// changed height moves everything below it. The wanted printer must be selected before the call,
// since the paper depends on it.
void AuthorPrintTemplate(TfrReport* Report) {
    Report->Activate();
    auto* Pages = static_cast<TfrPages*>(Report->GetPages());
    Pages->Clear();
    TfrPage* Page = Pages->GetPage(Pages->Add());
    Page->Name = "Page1";
    Page->ChangePaper(PaperA4, A4Width, A4Height, 0, -1);
    Page->pgMargins = TRect{Margin, Margin, Margin, Margin};
    TCardBuilder Card(Page);

    // The negative X cancels the shift made in Add, so the band starts at the page's left edge and
    // spans 686 + 72 = 758, the full width.
    auto* Band = Card.Add(new TfrBandView, "data", -Margin, 0, CardWidth + 2 * Margin, BandHeight);
    Band->SetBandType(btMasterData);
    Band->Flags = 0;
    Band->DisplayFormatText = "frDBDataSet";
    Band->Script->SetText(PrintTemplateScript());

    Card.Box("CardFrame", 0, 0, CardWidth, CardHeight);
    Card.Box("Header", 0, 0, CardWidth, HeaderHeight, HeaderColour);
    SetPictureGraphic(Card.Picture("Mark", 6, 4, 32, 32), PatternMark());
    Card.Memo("BackupName", 46, 0, 440, HeaderHeight, Field("NAME"), TCardFont{14, true, false, White});
    // Runs from 490 to 680, clear of the name, which ends at 486.
    Card.Memo("BackupDate", CardWidth - 196, 0, 190, HeaderHeight, Field("DATE"), TCardFont{10, false, false, White},
              frtaRight | frtaMiddle);

    // The columns start at 8, 236 and 464; the last ends at 678, again 8 from the card's edge.
    const Integer Col[3] = {Inset, Inset + ColumnWidth + ColumnGap, Inset + 2 * (ColumnWidth + ColumnGap)};
    // Room for five rows, the most a group has: the first row of groups runs from 52 to 173.
    const Integer Row1 = HeaderHeight + 12, Row1Height = RowsTop + 5 * RowHeight + 6;
    // The 105 is the height of the pattern picture, which is more than the 90 that five rows need.
    // This row runs from 183 to 321.
    const Integer Row2 = Row1 + Row1Height + 10, Row2Height = RowsTop + 105 + 8;
    // Runs from 331 to 449, which leaves the banner its place from 456 to 474 inside the frame.
    const Integer Row3 = Row2 + Row2Height + 10, Row3Height = 118;

    Card.Group("Sensitivity", "Sensitivity", Col[0], Row1, Row1Height,
               {{"Sensitivity", "lblQsens"}, {"Manual Level", "SMANLVL"}, {"Auto Level", "lblQsensalvl"}});
    Card.Group("Audio", "Audio", Col[1], Row1, Row1Height,
               {{"Treshold Level", "AUDIOTRLVL"},
                {"Volume Limit", "AUDIOVOLIM"},
                {"Volume Gain", "AVOLGAIN"},
                {"Response", "ARESPONSE"},
                {"Treshold Pitch", "AUDIOTRPIT"}});
    Card.Group("ToneID", "Tone ID", Col[2], Row1, Row1Height,
               {{"No. of Tones", "ANOOFTONE"},
                {"Sounds", "lblQsounds"},
                {"Variability", "ATONEIDVA"},
                {"Limits", "ATONEIDLI"}});
    Card.Group("Expert", "Expert", Col[0], Row2, Row2Height,
               {{"Recovery Deep", "lblQRecoveryDeep"},
                {"Recovery Fast", "lblQRecoveryFast"},
                {"Trash Density", "lblQTrashDensity"},
                {"Ground", "lblQGround"},
                {"Noise Cancel", "NCANCEL"}});
    Card.Group("Preferences", "Preferences", Col[1], Row2, Row2Height,
               {{"Contrast", "CONTRAST"},
                {"Pinpoint Mode", "lblQPinpointMode"},
                {"Show Sensitivity", "lblQShowSensitivity"},
                {"Show Mode Info", "lblQShowModeInfo"},
                {"Display Timeout", "lblQDisplayTimeout"}});
    // The SmartFind pattern three times its cell size, drawn cell for cell.
    Card.Group("SmartFind", "SmartFind", Col[2], Row2, Row2Height, {});
    // Centred in the column: (214 - 150) / 2 = 32 pixels on either side.
    TfrPictureView* Pattern = Card.Picture("PATTERN", Col[2] + (ColumnWidth - 150) / 2, Row2 + RowsTop, 150, 105);
    Pattern->Memo->SetText(Field("PATTERN"));

    // The user: the avatar beside name, nick name and country.
    const Integer UserWidth = 2 * ColumnWidth + ColumnGap;
    Card.Box("UserBox", Col[0], Row3, UserWidth, Row3Height);
    TfrMemoView* UserTitle = Card.Box("UserTitle", Col[0], Row3, UserWidth, TitleHeight, TitleColour);
    UserTitle->Memo->SetText("User");
    UserTitle->GetFont()->SetSize(9);
    UserTitle->GetFont()->SetStyle(TFontStyles{fsBold});
    // What the title and a bottom gap of 6 leave of the box: 118 - 25 - 6 = 87 pixels high.
    TfrPictureView* Avatar = Card.Picture("USERAVATAR", Col[0] + 6, Row3 + RowsTop, 96, Row3Height - RowsTop - 6);
    Avatar->BlobType = btJPG;
    Avatar->FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
    Avatar->FrameColor = FrameColour;
    Avatar->Memo->SetText(Field("USERAVATAR"));
    const std::pair<const char*, const char*> UserRows[] = {
        {"Name", "USERNAME"}, {"Nick Name", "USERNICK"}, {"Country", "USERCNTRY"}};
    const Integer UserX = Col[0] + 6 + 96 + 12;
    for (size_t I = 0; I < 3; ++I) {
        // The rows start at 364, 388 and 412, and the last ends at 430, inside the box.
        const Integer RowY = Row3 + RowsTop + 8 + Integer(I) * (RowHeight + 6);
        Card.Memo(AnsiString("UserCaption") + IntToStr(Integer(I) + 1), UserX, RowY, 90, RowHeight,
                  UserRows[I].first, TCardFont{9, false, false, CaptionColour});
        // The value starts at 212 and is 8 + 442 - 122 - 96 = 232 wide, so it ends at 444, 6 short
        // of the box's right edge.
        Card.Memo(AnsiString("Value") + UserRows[I].second, UserX + 90, RowY, Col[0] + UserWidth - UserX - 96,
                  RowHeight, Field(UserRows[I].second), TCardFont{10, true});
    }

    // The detector, drawn, in a frame lettered with its name.
    Card.Box("DetectorBox", Col[2], Row3, ColumnWidth, Row3Height);
    // Placed at the size it is drawn in, 200 by 80, so it is not scaled; 7 pixels remain on either
    // side.
    SetPictureGraphic(Card.Picture("Detector", Col[2] + (ColumnWidth - 200) / 2, Row3 + 8, 200, 80), DetectorDrawing());
    Card.Memo("DetectorName", Col[2], Row3 + Row3Height - 28, ColumnWidth, 22, "E-TRAC",
              TCardFont{12, true, false, HeaderColour}, frtaCenter | frtaMiddle);

    Card.Memo("Banner", 0, CardHeight - 22, CardWidth, 18,
              "Keldro: the detector's settings, kept safe and on paper", TCardFont{8, false, true, BannerColour},
              frtaCenter | frtaMiddle);

    // Lies below the card's frame but within the band, so it comes with each printed card.
    auto* Cut = Card.Add(new TfrLineView, "CutLine", 0, CutLine, CardWidth, 0);
    Cut->FrameTyp = frftLeft;
    Cut->FrameColor = FrameColour;
    Cut->FrameStyle = 1; // dashed
}

// The same bytes are wanted on each run, so whatever would vary, the printer and the time, is
// fixed before the step that reads it.
std::vector<Byte> PrintTemplateFormData() {
    TfrReport Report(nullptr);
    Report.SetName("frReport");
    Report.StoreInDFM = true;
    Report.UseDefaultPrinter = 1;
    Report.InfoName = "Backup cards";
    Report.InfoAuthor = "Keldro";
    const TDateTime Authored = EncodeDate(2026, 12, 13);
    Report.InfoCreated = Authored;
    // The paper is taken from the printer the page is laid out for.
    const Integer Printer = ReportPrinter ? ReportPrinter->GetPrinterIndex() : -1;
    // Set up before the printer is switched, so the user's selection comes back on every way out,
    // an exception included. An index of -1 means there was no printer object and nothing to
    // restore.
    ScopeGuard RestorePrinter([Printer] {
        if (ReportPrinter && Printer >= 0) ReportPrinter->SetPrinterIndex(Printer);
    });
    if (ReportPrinter) ReportPrinter->SetPrinterIndex(ReportPrinter->VirtualPrinterIndex());
    AuthorPrintTemplate(&Report);
    // The clock has to stand still before WriteBinaryData runs; the guard after it gives the real
    // time back when the function ends.
    SetNowHook([Authored] { return Authored; });
    ScopeGuard RestoreClock([] { SetNowHook(nullptr); });
    TMemoryStream Stream;
    Report.WriteBinaryData(&Stream);
    const auto* Bytes = static_cast<const Byte*>(Stream.GetMemory());
    // Copies the bytes out while the stream still holds them; its memory goes when the function
    // returns.
    return std::vector<Byte>(Bytes, Bytes + Stream.GetSize());
}
