// Layout and drawing of rich text. Everything is laid out in twips with
// fonts measured at 1440 units per inch, so a layout is the same on every
// device; drawing scales it.
#include "platform/vcl/RichText.h"

#include "platform/win/Gdi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

namespace {

constexpr Integer TabStop = 720;   // a tab advances to the next half inch
// Room in twips between the bullet and the text, a quarter inch; it moves all lines of the
// paragraph, not just the first.
constexpr Integer BulletIndent = 360;
constexpr std::size_t CachedWidths = 3;

LOGFONTA MakeLogFont(const TRichCharFormat& F, LONG Height) {
    LOGFONTA L;
    // A negative height asks for the character height without internal leading. Zero would select
    // a default size, so a tiny scale still gets at least 1.
    L.lfHeight = -std::max<LONG>(1, Height);
    L.lfWeight = F.Bold ? 700 : 400;
    L.lfItalic = F.Italic;
    L.lfUnderline = F.Underline;
    L.lfStrikeOut = F.StrikeOut;
    L.lfCharSet = F.Charset;
    std::strncpy(L.lfFaceName, F.Name.c_str(), LF_FACESIZE - 1);
    return L;
}

// Widths measured so far: Low is indexed directly by units below 256, with -1 for one not measured
// yet, and High holds the others.
struct TMeasuredFont {
    HFONT Font = nullptr;
    Integer Ascent = 0, Descent = 0;
    std::array<int, 256> Low{};
    std::unordered_map<WideChar, int> High;
};

// Measures with a single memory context and keeps one font for each set of attributes that affects
// widths. Colour, underline and strikeout are left out of the key, so formats differing only in
// those share a font.
struct TMeasurer {
    HDC DC = nullptr;
    std::map<std::tuple<AnsiString, Byte, Integer, bool, bool>, TMeasuredFont> Fonts;
    TMeasuredFont* Last = nullptr;
    const TRichCharFormat* LastFormat = nullptr;
    TRichCharFormat LastKey;

    void Flush() {
        for (auto& [Key, F] : Fonts)
            if (F.Font) DeleteObject(F.Font);
        Fonts.clear();
        // Last points into Fonts and must not outlive its entries. Get makes a new context when
        // one is next needed.
        Last = nullptr;
        if (DC) DeleteDC(DC);
        DC = nullptr;
    }

    TMeasuredFont& Get(const TRichCharFormat& F) {
        // Layout asks for the same format character after character, so this saves the map lookup.
        // The pointer stays good while other fonts are added, since map entries do not move.
        if (Last && LastKey.Name == F.Name && LastKey.Charset == F.Charset && LastKey.HalfPoints == F.HalfPoints &&
            LastKey.Bold == F.Bold && LastKey.Italic == F.Italic)
            return *Last;
        if (!DC) DC = CreateCompatibleDC(nullptr);
        auto Key = std::make_tuple(F.Name, F.Charset, F.HalfPoints, F.Bold, F.Italic);
        auto [It, Fresh] = Fonts.try_emplace(Key);
        TMeasuredFont& M = It->second;
        if (Fresh) {
            TRichCharFormat Plain = F;
            Plain.Underline = Plain.StrikeOut = false;
            // Half points x 10 = twips: the font is as tall in units as the
            // text is in twips.
            const LOGFONTA L = MakeLogFont(Plain, F.HalfPoints * 10);
            // Example: 20 half points are 10 points, or 200 twips, so the font is 200 units high
            // and its measured widths can be used as twips unchanged.
            M.Font = CreateFontIndirect(&L);
            SelectObject(DC, M.Font);
            TEXTMETRICA TM{};
            GetTextMetrics(DC, &TM);
            M.Ascent = TM.tmAscent;
            M.Descent = TM.tmDescent;
            M.Low.fill(-1);
        }
        Last = &M;
        LastKey = F;
        return M;
    }

    // M must come from Get, which also makes the context. Each unit is measured alone, so a line's
    // width is the plain sum of its characters, without kerning.
    int Width(TMeasuredFont& M, WideChar C) {
        int* Slot = nullptr;
        if (C < 256) {
            if (M.Low[C] >= 0) return M.Low[C];
            Slot = &M.Low[C];
        } else {
            auto It = M.High.find(C);
            if (It != M.High.end()) return It->second;
        }
        // Get returns known fonts without selecting them, so another one may be current here.
        SelectObject(DC, M.Font);
        SIZE S{};
        const WideChar Text[1] = {C};
        GetTextExtentPoint32W(DC, Text, 1, &S);
        // Keeps a negative width from being stored and then read as -1, not measured.
        const int W = std::max<int>(0, S.cx);
        if (Slot)
            *Slot = W;
        else
            M.High[C] = W;
        return W;
    }
};

TMeasurer& Measurer() {
    // Never destroyed: the window system's handle table may go first at exit.
    static TMeasurer* M = new TMeasurer;
    return *M;
}

bool IsBlank(WideChar C) {
    return C == u' ' || C == u'\t';
}

} // namespace

Integer RichMeasure::CharWidth(const TRichCharFormat& Format, WideChar C) {
    TMeasurer& M = Measurer();
    return M.Width(M.Get(Format), C);
}

void RichMeasure::Metrics(const TRichCharFormat& Format, Integer& Ascent, Integer& Descent) {
    TMeasuredFont& F = Measurer().Get(Format);
    Ascent = F.Ascent;
    Descent = F.Descent;
}

void RichMeasure::Flush() {
    Measurer().Flush();
}

// The advance of the character at Pos when the line so far is X wide.
Integer TRichDocument::AdvanceOf(Integer Pos, Integer X, Integer Origin) const {
    const WideChar C = FText[size_t(Pos)];
    if (C == u'\t') {
        // Stops count from the area's left edge, not from the start of the text. With Origin 360
        // and X 100 the tab is 720 - 460 = 260 wide; exactly on a stop it advances a full 720.
        const Integer At = X + Origin;
        return (At / TabStop + 1) * TabStop - At;
    }
    return RichMeasure::CharWidth(FTable[FFormats[size_t(Pos)]], C);
}

// Fills lines greedily and returns at least one, even for an empty paragraph, because the loop
// tests its end last. Example: with 20 twips per character and 100 available, "aa bb cc" breaks at
// the second c: the first line takes 6 characters with a width of 100, its last blank not counted,
// and "cc" follows with 40.
std::vector<TRichLine> TRichDocument::Layout(Integer Para, Integer Width) const {
    const TPara& P = FParas[size_t(Para)];
    const TRichParaFormat& F = P.Format;
    const Integer Pad = F.Bullet ? BulletIndent : 0;
    std::vector<TRichLine> Lines;
    const Integer End = P.Start + P.Length;
    Integer Pos = P.Start;
    auto Finish = [&](TRichLine& L) {
        Integer Ascent = 0, Descent = 0;
        std::uint16_t Seen = 0xFFFF;
        // At least one round, so an empty line gets a height as well.
        const Integer Last = std::max(L.Start + L.Length, L.Start + 1);
        for (Integer I = L.Start; I < Last; ++I) {
            // An empty line measures by its paragraph mark (or the text
            // before the end).
            const std::uint16_t Fi = FFormats.empty() ? 0 : FFormats[size_t(std::min(I, Length() - 1))];
            if (Fi == Seen) continue;
            Seen = Fi;
            Integer A = 0, D = 0;
            RichMeasure::Metrics(FFormats.empty() ? FDefault : FTable[Fi], A, D);
            Ascent = std::max(Ascent, A);
            Descent = std::max(Descent, D);
        }
        L.Ascent = Ascent;
        L.Height = std::max<Integer>(1, Ascent + Descent);
        Lines.push_back(L);
    };
    do {
        const bool First = Lines.empty();
        const Integer Origin = F.LeftIndent + Pad + (First ? F.FirstIndent : 0);
        // Indents wider than the area leave 1 twip, which puts each visible character on a line of
        // its own rather than failing.
        const Integer Avail = std::max<Integer>(1, Width - Origin - F.RightIndent);
        TRichLine L;
        L.Start = Pos;
        Integer X = 0, Break = -1, BreakWidth = 0, Ink = 0;
        Integer I = Pos;
        for (; I < End; ++I) {
            const WideChar C = FText[size_t(I)];
            const Integer W = AdvanceOf(I, X, Origin);
            // Blanks never cause a break; they may hang over the right edge. BreakWidth remembers
            // the width up to the last visible character before them.
            if (IsBlank(C)) {
                X += W;
                Break = I + 1;
                BreakWidth = Ink;
                continue;
            }
            // The first character is taken however wide it is, or the loop would never advance.
            // Without a blank to go back to, the word is cut right here.
            if (X + W > Avail && I > Pos) {
                if (Break > Pos) {
                    I = Break;
                    Ink = BreakWidth;
                }
                break;
            }
            X += W;
            Ink = X;
        }
        // Blanks after the break point stay on this line.
        while (I < End && IsBlank(FText[size_t(I)]) && I > Pos) ++I;
        L.Length = I - Pos;
        L.Width = Ink;
        Finish(L);
        Pos = I;
    } while (Pos < End);
    (void)Width;
    return Lines;
}

// The reference lasts only while its cache entry does: a change to the paragraph, a shift of its
// position or a request for further widths can end it.
const std::vector<TRichLine>& TRichDocument::Lines(Integer Para, Integer Width) const {
    const TPara& P = FParas[size_t(Para)];
    for (auto& [W, Lines] : P.Cache)
        if (W == Width) {
            // Layouts were made for the paragraph where it stood then.
            if (!Lines->empty() && Lines->front().Start == P.Start) return *Lines;
            // The cached list may be shared with copies of the document, so a new one is shifted
            // instead. If 5 characters were inserted further up, Delta is 5 and the line breaks
            // stay as they are.
            auto Moved = std::make_shared<std::vector<TRichLine>>(*Lines);
            const Integer Delta = P.Start - Lines->front().Start;
            for (TRichLine& L : *Moved) L.Start += Delta;
            Lines = Moved;
            return *Lines;
        }
    // The width added first goes, whether or not it was used since.
    if (P.Cache.size() >= CachedWidths) P.Cache.erase(P.Cache.begin());
    P.Cache.emplace_back(Width, std::make_shared<const std::vector<TRichLine>>(Layout(Para, Width)));
    return *P.Cache.back().second;
}

Integer TRichDocument::LineOffset(Integer Para, const TRichLine& Line, Integer Width) const {
    const TPara& P = FParas[size_t(Para)];
    const TRichParaFormat& F = P.Format;
    // Compares positions, so Line must come from the current layout; one from before an edit could
    // miss the first-line indent.
    const bool First = Line.Start == P.Start;
    const Integer Origin = F.LeftIndent + (F.Bullet ? BulletIndent : 0) + (First ? F.FirstIndent : 0);
    const Integer Avail = Width - Origin - F.RightIndent;
    // Justify takes the default branch and starts where Left does. A line wider than the room
    // stays at Origin instead of moving left of it.
    switch (F.Align) {
    case TRichAlign::Right: return Origin + std::max<Integer>(0, Avail - Line.Width);
    case TRichAlign::Center: return Origin + std::max<Integer>(0, (Avail - Line.Width) / 2);
    default: return Origin;
    }
}

Integer TRichDocument::PositionX(Integer Para, const TRichLine& Line, Integer Width, Integer Pos) const {
    const Integer Origin = LineOffset(Para, Line, Width);
    Integer X = 0;
    // X must grow step by step, since a tab's width depends on what stands before it. A Pos past
    // the line gives the line's end.
    for (Integer I = Line.Start; I < std::min(Pos, Line.Start + Line.Length); ++I) X += AdvanceOf(I, X, Origin);
    return Origin + X;
}

Integer TRichDocument::HitLine(Integer Para, const TRichLine& Line, Integer Width, Integer X) const {
    const Integer Origin = LineOffset(Para, Line, Width);
    Integer At = 0;
    for (Integer I = Line.Start; I < Line.Start + Line.Length; ++I) {
        const Integer W = AdvanceOf(I, At, Origin);
        // The middle of a character decides: with a width of 100, an offset of 49 gives its own
        // position and 50 the next. Past the last one the result is the line's end, which on a
        // wrapped line is also the next line's start.
        if (X < Origin + At + W / 2) return I;
        At += W;
    }
    return Line.Start + Line.Length;
}

// Walks the lines from Start downwards until one no longer fits, and draws each on the way if
// there is a context. Measuring and drawing share these steps, so both stop at the same character.
Integer TRichDocument::FormatRange(Integer Start, const TRichRender& R) const {
    const Integer Width = R.Twips.Right - R.Twips.Left, Height = R.Twips.Bottom - R.Twips.Top;
    Start = std::clamp(Start, 0, Length());
    if (Length() == 0 || Start >= Length()) return Length();
    struct TDeviceFont {
        HFONT Font;
        ~TDeviceFont() { DeleteObject(Font); }
    };
    std::map<std::uint16_t, std::unique_ptr<TDeviceFont>> DeviceFonts;
    HGDIOBJ OldFont = nullptr;
    int OldMode = 0;
    UINT OldAlign = 0;
    COLORREF OldColor = 0;
    if (R.DC) {
        OldMode = SetBkMode(R.DC, TRANSPARENT);
        // TextOutW then takes y as the baseline, which lets runs of different sizes stand on one
        // line.
        OldAlign = SetTextAlign(R.DC, TA_BASELINE);
        OldColor = GetTextColor(R.DC);
    }
    auto Use = [&](const TRichCharFormat& F, std::uint16_t Key) {
        auto& Slot = DeviceFonts[Key];
        if (!Slot) {
            // Example: 20 half points at 96 units per inch give 200 x 96 / 1440 = 13.3, rounded to
            // 13.
            const LOGFONTA L = MakeLogFont(F, LONG(std::lround(F.HalfPoints * 10 * R.ScaleY)));
            Slot = std::make_unique<TDeviceFont>(TDeviceFont{CreateFontIndirect(&L)});
        }
        HGDIOBJ Was = SelectObject(R.DC, Slot->Font);
        if (!OldFont) OldFont = Was;
        SetTextColor(R.DC, F.Color == 0x1FFFFFFF ? R.AutoColor : COLORREF(F.Color));
    };
    auto DrawLine = [&](Integer Para, const TRichLine& L, Integer From, Integer Y) {
        const double Base = R.OriginY + (R.Twips.Top + Y + L.Ascent) * R.ScaleY;
        const Integer Origin = LineOffset(Para, L, Width);
        // A range that continues inside a paragraph, as on a following page, gets no second
        // bullet.
        if (From == FParas[size_t(Para)].Start && FParas[size_t(Para)].Format.Bullet) {
            const TRichCharFormat& F = FFormats.empty() ? FDefault : FTable[FFormats[size_t(From)]];
            Use(F, 0xFFFF);
            const WideChar Dot = 0x2022;
            TextOutW(R.DC, int(std::lround(R.OriginX + (R.Twips.Left + Origin - BulletIndent) * R.ScaleX)),
                     int(std::lround(Base)), &Dot, 1);
        }
        // From may lie inside the line when Start does; the text then keeps the place it has in
        // the full line.
        Integer X = PositionX(Para, L, Width, From) - Origin;
        const Integer End = L.Start + L.Length;
        Integer I = From;
        while (I < End) {
            if (FText[size_t(I)] == u'\t') {
                X += AdvanceOf(I, X, Origin);
                ++I;
                continue;
            }
            const std::uint16_t Fi = FFormats[size_t(I)];
            Integer J = I, RunWidth = 0;
            // A run ends at a format change or a tab. Tabs are not drawn, they only move X.
            while (J < End && FFormats[size_t(J)] == Fi && FText[size_t(J)] != u'\t') {
                RunWidth += AdvanceOf(J, X + RunWidth, Origin);
                ++J;
            }
            Use(FTable[Fi], Fi);
            // Each run starts where the twips layout puts it, so text never
            // drifts from its measured place at any scale.
            TextOutW(R.DC, int(std::lround(R.OriginX + (R.Twips.Left + Origin + X) * R.ScaleX)), int(std::lround(Base)),
                     FText.data() + I, J - I);
            X += RunWidth;
            I = J;
        }
    };
    Integer Y = 0, Result = Length();
    for (Integer P = ParagraphAt(Start); P < ParagraphCount(); ++P) {
        const std::vector<TRichLine>& Lines = this->Lines(P, Width);
        bool Stop = false;
        for (const TRichLine& L : Lines) {
            // Passes over lines that end at or before Start, yet keeps an empty line standing
            // exactly at Start.
            if (L.Start < Start && L.Start + L.Length <= Start) continue;
            // Only whole lines are placed. If the first one is already too tall, the result can
            // equal Start, so a caller going page by page must be ready for no progress.
            if (Y + L.Height > Height) {
                Result = std::max(L.Start, Start);
                Stop = true;
                break;
            }
            if (R.DC) DrawLine(P, L, std::max(L.Start, Start), Y);
            Y += L.Height;
        }
        if (Stop) break;
    }
    if (R.DC) {
        if (OldFont) SelectObject(R.DC, OldFont);
        SetBkMode(R.DC, OldMode);
        SetTextAlign(R.DC, OldAlign);
        SetTextColor(R.DC, OldColor);
    }
    return Result;
}
