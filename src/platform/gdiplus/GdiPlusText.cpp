// Font families, fonts, string formats and text. Families resolve through
// the platform's face-name map and must exist in fontconfig's list; glyphs
// come from FreeType through Cairo. Layout: the text splits into lines at
// CR, LF and the pairs CR LF and LF CR; with wrapping, lines break before a
// word that would cross the layout width (inside a word when one alone is
// wider); without it, a line wider than the layout is trimmed as the format
// says. Lines stack by the font's line height and align inside the layout
// rectangle (about its corner when the rectangle has no size).
#include "platform/gdiplus/GdiPlusObjects.h"

#include "platform/rtl/Unicode.h"
#include "platform/win/Gdi.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>

namespace {

// Clears Out before the started check, so a failed create leaves the caller with null rather than
// an old pointer.
template <class T> GpStatus Create(T** Out) {
    if (!Out) return GpStatus::InvalidParameter;
    *Out = nullptr;
    if (!GpStarted()) return GpStatus::GdiplusNotInitialized;
    *Out = new (std::nothrow) T();
    // The nothrow new yields null on a failed allocation, which turns into a status here instead
    // of an exception.
    return *Out ? GpStatus::Ok : GpStatus::OutOfMemory;
}

// Walks the UTF-16 units and writes one to four bytes for each code point; cairo and fontconfig
// take their strings in this form.
std::string Utf8(const std::u16string& S) {
    std::string Out;
    for (std::size_t I = 0; I < S.size(); ++I) {
        char32_t C = S[I];
        if (C >= 0xD800 && C < 0xDC00 && I + 1 < S.size() && S[I + 1] >= 0xDC00 && S[I + 1] < 0xE000)
            C = 0x10000 + ((C - 0xD800) << 10) + (S[++I] - 0xDC00);
        if (C < 0x80) {
            Out += char(C);
        } else if (C < 0x800) {
            Out += char(0xC0 | (C >> 6));
            Out += char(0x80 | (C & 0x3F));
        } else if (C < 0x10000) {
            // Three bytes carry 4 + 6 + 6 bits: the ellipsis U+2026 that Trim adds becomes E2 80
            // A6.
            Out += char(0xE0 | (C >> 12));
            Out += char(0x80 | ((C >> 6) & 0x3F));
            Out += char(0x80 | (C & 0x3F));
        } else {
            Out += char(0xF0 | (C >> 18));
            Out += char(0x80 | ((C >> 12) & 0x3F));
            Out += char(0x80 | ((C >> 6) & 0x3F));
            Out += char(0x80 | (C & 0x3F));
        }
    }
    return Out;
}

// Declared ahead because FamilyInstalled calls it before its definition.
bool FontconfigReady();

// Families are looked up once: fontconfig lists every installed font for
// each question, and a font family is made for every caption drawn.
bool FamilyInstalled(const std::string& Family) {
    // This answer is not stored in Known, since it says nothing about the family itself.
    if (!FontconfigReady()) return false;
    static std::map<std::string, bool> Known;
    auto It = Known.find(Family);
    // Negative answers are kept as well, so a family installed while the program runs is not
    // noticed once it has been asked for.
    if (It != Known.end()) return It->second;
    FcPattern* P = FcPatternCreate();
    FcPatternAddString(P, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
    FcObjectSet* O = FcObjectSetBuild(FC_FAMILY, nullptr);
    // FcFontList returns only fonts that match the pattern, without substitutes, so an empty set
    // means the family is absent. FcFontMatch, used in FaceFor, would name a nearest font instead.
    FcFontSet* Set = FcFontList(nullptr, P, O);
    bool Found = Set && Set->nfont > 0;
    if (Set) FcFontSetDestroy(Set);
    FcObjectSetDestroy(O);
    FcPatternDestroy(P);
    Known[Family] = Found;
    return Found;
}

// The static initialiser runs FcInit once, at the first question, and keeps its result. FcFini is
// registered only after a successful start.
bool FontconfigReady() {
    static const bool Ready = [] {
        bool Ok = FcInit();
        if (Ok) std::atexit([] { FcFini(); });
        return Ok;
    }();
    return Ready;
}

// One library serves every face and is never released, because the faces cached by FaceFor depend
// on it. Null means FreeType did not start, and FaceFor then loads nothing.
FT_Library FreeTypeLibrary() {
    static FT_Library Lib = [] {
        FT_Library L = nullptr;
        return FT_Init_FreeType(&L) == 0 ? L : nullptr;
    }();
    return Lib;
}

// The face of the font's family and style, from the file fontconfig names;
// kept for the program's life (null: no file, draw nothing).
cairo_font_face_t* FaceFor(const GpFont& Font) {
    static std::map<std::string, cairo_font_face_t*> Cache;
    bool Bold = Font.Style & FontStyleBold, Italic = Font.Style & FontStyleItalic;
    // Keys look like "Arial|", "Arial|b" or "Arial|bi". Size, underline and strikeout stay out:
    // the size is set on the cairo context, and GdipDrawString draws the lines itself.
    std::string Key = Font.Family + (Bold ? "|b" : "|") + (Italic ? "i" : "");
    auto It = Cache.find(Key);
    if (It != Cache.end()) return It->second;
    cairo_font_face_t* Face = nullptr;
    if (FontconfigReady() && FreeTypeLibrary()) {
        FcPattern* P = FcPatternCreate();
        FcPatternAddString(P, FC_FAMILY, reinterpret_cast<const FcChar8*>(Font.Family.c_str()));
        FcPatternAddInteger(P, FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(P, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        // Both substitution steps must come before FcFontMatch, which expects a pattern completed
        // with the configuration's rules and the defaults.
        FcConfigSubstitute(nullptr, P, FcMatchPattern);
        FcDefaultSubstitute(P);
        FcResult R;
        FcPattern* Match = FcFontMatch(nullptr, P, &R);
        FcPatternDestroy(P);
        FcChar8* File = nullptr;
        int Index = 0;
        // File points into Match, so Match may be destroyed only after FT_New_Face has opened the
        // file.
        if (Match && FcPatternGetString(Match, FC_FILE, 0, &File) == FcResultMatch) {
            // Index selects a face within a collection file that holds several; it stays 0 when
            // the pattern has none.
            FcPatternGetInteger(Match, FC_INDEX, 0, &Index);
            FT_Face Ft = nullptr;
            if (FT_New_Face(FreeTypeLibrary(), reinterpret_cast<const char*>(File), Index, &Ft) == 0)
                Face = cairo_ft_font_face_create_for_ft_face(Ft, 0);
        }
        if (Match) FcPatternDestroy(Match);
    }
    // A null result is cached too, so a font that failed to load is not tried again at each
    // drawing.
    Cache[Key] = Face;
    return Face;
}

// One laid-out line. Underlined runs parallel to Text, one flag for each UTF-16 unit. X and Y are
// the start and top of the line along the text's own axes, which are swapped against the page for
// vertical text; the baseline is TLayout's Ascent below Y.
struct TLine {
    std::u16string Text;
    std::vector<bool> Underlined;
    double Width = 0;
    double X = 0, Y = 0;
};

struct TLayout {
    std::vector<TLine> Lines;
    double Ascent = 0, LineHeight = 0;
    GpRectF Bounds{};
    int Fitted = 0;
};

// Uses the advance, not the inked width, so blanks count. The result depends on the face and size
// set on Cr, so Lay must have set them first.
double Measure(cairo_t* Cr, const std::u16string& S) {
    cairo_text_extents_t E;
    cairo_text_extents(Cr, Utf8(S).c_str(), &E);
    return E.x_advance;
}

bool IsBreak(char16_t C) {
    return C == u'\n' || C == u'\r';
}

// Cuts Line down to Width by the trimming mode.
void Trim(cairo_t* Cr, TLine& Line, double Width, Integer Mode) {
    // Text that already fits is left as it is, without an ellipsis.
    if (Mode == StringTrimmingNone || Line.Width <= Width) return;
    // Relies on the order of the enum: the ellipsis modes follow the plain ones.
    bool Ellipsis = Mode >= StringTrimmingEllipsisCharacter;
    std::u16string Dots = Ellipsis ? u"\u2026" : u"";
    if (Mode == StringTrimmingEllipsisPath) {
        // Keep the end (the file name) and as much of the start as fits.
        std::u16string S = Line.Text;
        // Head gets the smaller half: "abcdefg" splits into "abc" and "defg".
        std::size_t Cut = S.size() / 2;
        std::u16string Head = S.substr(0, Cut), Tail = S.substr(Cut);
        while (!Head.empty() && Measure(Cr, Head + Dots + Tail) > Width)
            Head.pop_back();
        // Does work only once Head is empty, since otherwise the loop above ended because the text
        // fits. The tail then loses characters from its front, so the last ones survive longest.
        while (!Tail.empty() && Measure(Cr, Head + Dots + Tail) > Width)
            Tail.erase(Tail.begin());
        Line.Text = Head + Dots + Tail;
    } else {
        std::u16string S = Line.Text;
        // The ellipsis is measured with the text, so the result fits including it. If nothing
        // fits, S ends empty and the line is the ellipsis alone, or empty in the plain modes.
        while (!S.empty() && Measure(Cr, S + Dots) > Width) {
            S.pop_back();
            if (Mode == StringTrimmingWord || Mode == StringTrimmingEllipsisWord) {
                // Dropping one unit first guarantees progress, then the cut goes back to the last
                // blank: "one two three" becomes "one two thre", then "one two". A text without
                // blanks shrinks by single units.
                std::size_t Space = S.find_last_of(u' ');
                S = Space == std::u16string::npos ? S : S.substr(0, Space);
            }
        }
        Line.Text = S + Dots;
    }
    Line.Underlined.resize(Line.Text.size(), false);
    // Measured again because Lay aligns the line by this width.
    Line.Width = Measure(Cr, Line.Text);
}

// Turns Source into placed lines: it strips the hot-key marks, cuts paragraphs at line breaks,
// wraps or trims each one, then aligns the lines as a block. It leaves the face and size set on
// Cr, and GdipDrawString relies on that when it shows the text.
TLayout Lay(cairo_t* Cr, const GpFont& Font, const std::u16string& Source, GpRectF Rect,
            const GpStringFormat* Format) {
    GpStringFormat Default;
    const GpStringFormat& F = Format ? *Format : Default;
    if (cairo_font_face_t* Face = FaceFor(Font)) cairo_set_font_face(Cr, Face);
    cairo_set_font_size(Cr, Font.Pixels);
    cairo_font_extents_t FE;
    cairo_font_extents(Cr, &FE);
    TLayout L;
    L.Ascent = FE.ascent;
    L.LineHeight = FE.height;
    bool Vertical = F.Flags & StringFormatFlagsDirectionVertical;
    // W is the extent along a line and H the extent across lines. For vertical text they trade
    // places: a rectangle 100 wide and 300 high wraps at 300 and stacks lines over 100.
    double W = Vertical ? Rect.Height : Rect.Width, H = Vertical ? Rect.Width : Rect.Height;
    // A zero width means no limit: only line breaks split the text, and trimming is skipped below
    // as well.
    bool Wrap = !(F.Flags & StringFormatFlagsNoWrap) && W > 0;

    // Hot-key prefixes: "&x" underlines (or just shows) x, "&&" is "&".
    std::u16string Text;
    // Grows in step with Text, one flag for each unit, so the same positions can cut both.
    std::vector<bool> Under;
    for (std::size_t I = 0; I < Source.size(); ++I) {
        char16_t C = Source[I];
        // An "&" at the very end has nothing to mark and is kept as an ordinary character.
        if (C == u'&' && F.HotkeyPrefix != HotkeyPrefixNone && I + 1 < Source.size()) {
            C = Source[++I];
            Text += C;
            // With HotkeyPrefixShow "&File" becomes "File" with only the F flagged; "A&&B" becomes
            // "A&B" with no flag.
            Under.push_back(F.HotkeyPrefix == HotkeyPrefixShow && C != u'&');
            continue;
        }
        Text += C;
        Under.push_back(false);
    }
    L.Fitted = static_cast<int>(Source.size());

    std::size_t I = 0;
    while (I <= Text.size()) {
        std::size_t End = I;
        while (End < Text.size() && !IsBreak(Text[End]))
            ++End;
        std::u16string Para = Text.substr(I, End - I);
        std::vector<bool> ParaUnder(Under.begin() + I, Under.begin() + End);
        // Wrap the paragraph.
        std::size_t P = 0;
        // Runs at least once, so an empty paragraph still takes up a line.
        do {
            std::size_t Take = Para.size() - P;
            if (Wrap && Measure(Cr, Para.substr(P)) > W) {
                std::size_t Fit = 0;
                // Fit counts how many units from P stay within W, by measuring ever longer runs.
                while (P + Fit < Para.size() && Measure(Cr, Para.substr(P, Fit + 1)) <= W)
                    ++Fit;
                // The search starts at the first unit that does not fit: a blank there means the
                // words before it fit exactly. If only "one t" of "one two" fits, Fit is 5, the
                // blank is at 3, Take is 4 and the next line starts at "two".
                std::size_t Space = Para.rfind(u' ', P + Fit);
                // A blank at P itself does not count as a break. Without a usable blank the word
                // is cut at Fit, but at least one unit is taken, or a character wider than W would
                // keep the loop from advancing.
                Take = (Space != std::u16string::npos && Space > P && Space <= P + Fit)
                           ? Space - P + 1
                           : std::max<std::size_t>(Fit, 1);
            }
            // Blanks at a break hang past the line's end: they never start
            // the next line (nor, at the paragraph's end, make one of their own).
            if (Wrap)
                while (P + Take < Para.size() && Para[P + Take] == u' ')
                    ++Take;
            TLine Line;
            Line.Text = Para.substr(P, Take);
            Line.Underlined.assign(ParaUnder.begin() + P, ParaUnder.begin() + P + Take);
            // Trailing blanks go before measuring, so that centred and far-aligned lines are
            // placed by their visible text. The flags shrink along with the text.
            while (Wrap && !Line.Text.empty() && Line.Text.back() == u' ') {
                Line.Text.pop_back();
                Line.Underlined.pop_back();
            }
            Line.Width = Measure(Cr, Line.Text);
            if (!Wrap && W > 0) Trim(Cr, Line, W, F.Trimming);
            L.Lines.push_back(std::move(Line));
            // Advances by Take, not by the length of the stored text, because the removed blanks
            // are used up too.
            P += Take;
        } while (P < Para.size());
        // Stops only when the text ran out without a break; after a final break the loop goes
        // round once more for the empty last line.
        if (End >= Text.size()) break;
        // A CR LF or LF CR pair is one break.
        I = End + 1;
        // Two equal characters are two breaks: "a\n\nb" has an empty line in the middle.
        if (I < Text.size() && IsBreak(Text[I]) && Text[I] != Text[End]) ++I;
    }

    double Total = L.Lines.size() * L.LineHeight, Widest = 0;
    double Top = Rect.Y;
    // With Origin 10, Extent 100 and Size 40, centre gives 40 and far gives 70. With Extent 0 the
    // block is centred on the origin or ends there. A Size above Extent makes centred text stick
    // out equally on both sides.
    auto Place = [](double Origin, double Extent, double Size, GpStringAlignment A) {
        if (A == StringAlignmentCenter) return Origin + (Extent - Size) / 2;
        if (A == StringAlignmentFar) return Origin + Extent - Size;
        return Origin;
    };
    double Ox = Vertical ? Rect.Y : Rect.X, Oy = Vertical ? Rect.X : Rect.Y;
    Top = Place(Oy, H, Total, F.LineAlign);
    double Left = 1e30;
    for (std::size_t N = 0; N < L.Lines.size(); ++N) {
        TLine& Line = L.Lines[N];
        Line.X = Place(Ox, W, Line.Width, F.Align);
        Line.Y = Top + N * L.LineHeight;
        Widest = std::max(Widest, Line.Width);
        Left = std::min(Left, Line.X);
    }
    if (L.Lines.empty()) Left = Ox;
    // The text axes are swapped back, so the caller gets x, y, width and height of the page.
    L.Bounds = Vertical ? GpRectF{REAL(Top), REAL(Left), REAL(Total), REAL(Widest)}
                        : GpRectF{REAL(Left), REAL(Top), REAL(Widest), REAL(Total)};
    return L;
}

// A negative length means the text ends at a zero unit. Otherwise exactly Length units are copied,
// zeros included, so the caller must supply that many.
std::u16string Slice(const WCHAR* Text, Integer Length) {
    if (Length < 0) {
        Length = 0;
        while (Text[Length])
            ++Length;
    }
    return std::u16string(Text, Text + Length);
}

} // namespace

// The family stores the mapped name, which is the one later looked up by FaceFor. The name is
// tested before Create, so an unknown family is reported as not found even if GDI+ has not been
// started.
GpStatus GdipCreateFontFamilyFromName(const WCHAR* Name, GpFontCollection*, GpFontFamily** Family) {
    if (!Name || !Family) {
        if (Family) *Family = nullptr;
        return GpStatus::InvalidParameter;
    }
    *Family = nullptr;
    std::string N = Utf8(Slice(Name, -1));
    if (N.empty()) return GpStatus::FontFamilyNotFound;
    std::string Mapped = MapFontFace(N);
    if (!FamilyInstalled(Mapped)) return GpStatus::FontFamilyNotFound;
    GpStatus S = Create(Family);
    if (S == GpStatus::Ok) (*Family)->Name = Mapped;
    return S;
}

GpStatus GdipDeleteFontFamily(GpFontFamily* Family) {
    if (!Family) return GpStatus::InvalidParameter;
    delete Family;
    return GpStatus::Ok;
}

// The font takes a copy of the family's name, so the family may be deleted before the font.
GpStatus GdipCreateFont(const GpFontFamily* Family, REAL EmSize, Integer Style, GpUnit Unit, GpFont** Font) {
    if (!Family || !Font || EmSize <= 0) {
        if (Font) *Font = nullptr;
        return GpStatus::InvalidParameter;
    }
    // Points are converted at 96 pixels to the inch, so 12 points make 16 pixels; a size in any
    // other unit is taken as pixels.
    GpStatus S = Create(Font);
    if (S != GpStatus::Ok) return S;
    (*Font)->Family = Family->Name;
    (*Font)->Style = Style;
    (*Font)->Pixels = Unit == UnitPoint ? EmSize * 96.0f / 72.0f : EmSize;
    return GpStatus::Ok;
}

GpStatus GdipDeleteFont(GpFont* Font) {
    if (!Font) return GpStatus::InvalidParameter;
    delete Font;
    return GpStatus::Ok;
}

GpStatus GdipCreateStringFormat(Integer Flags, Word, GpStringFormat** Format) {
    GpStatus S = Create(Format);
    if (S == GpStatus::Ok) (*Format)->Flags = Flags;
    return S;
}

// Align acts along the line: across the page, or down it for vertical text.
GpStatus GdipSetStringFormatAlign(GpStringFormat* F, GpStringAlignment A) {
    if (!F || A < StringAlignmentNear || A > StringAlignmentFar) return GpStatus::InvalidParameter;
    F->Align = A;
    return GpStatus::Ok;
}

// LineAlign places the whole stack of lines across their direction, using the total height of the
// stack.
GpStatus GdipSetStringFormatLineAlign(GpStringFormat* F, GpStringAlignment A) {
    if (!F || A < StringAlignmentNear || A > StringAlignmentFar) return GpStatus::InvalidParameter;
    F->LineAlign = A;
    return GpStatus::Ok;
}

// The range check matters because Trim compares modes by their order.
GpStatus GdipSetStringFormatTrimming(GpStringFormat* F, GpStringTrimming T) {
    if (!F || T < StringTrimmingNone || T > StringTrimmingEllipsisPath) return GpStatus::InvalidParameter;
    F->Trimming = T;
    return GpStatus::Ok;
}

// Both Show and Hide remove the "&" marks; only Show flags the marked character for underlining.
GpStatus GdipSetStringFormatHotkeyPrefix(GpStringFormat* F, Integer Prefix) {
    if (!F || Prefix < HotkeyPrefixNone || Prefix > HotkeyPrefixHide) return GpStatus::InvalidParameter;
    F->HotkeyPrefix = Prefix;
    return GpStatus::Ok;
}

GpStatus GdipDeleteStringFormat(GpStringFormat* F) {
    if (!F) return GpStatus::InvalidParameter;
    delete F;
    return GpStatus::Ok;
}

// Runs the same Lay as GdipDrawString, so both break lines by the same rules. G is only checked
// for null; its state does not enter the result.
GpStatus GdipMeasureString(GpGraphics* G, const WCHAR* Text, Integer Length, const GpFont* Font,
                           const GpRectF* Layout, const GpStringFormat* Format, GpRectF* Bounds,
                           Integer* CodepointsFitted, Integer* LinesFilled) {
    if (!G || !Text || !Font || !Layout || !Bounds) return GpStatus::InvalidParameter;
    // Nothing is drawn, so a one-pixel surface is enough to give cairo a context for font metrics.
    cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* Cr = cairo_create(S);
    TLayout L = Lay(Cr, *Font, Slice(Text, Length), *Layout, Format);
    cairo_destroy(Cr);
    cairo_surface_destroy(S);
    *Bounds = L.Bounds;
    if (CodepointsFitted) *CodepointsFitted = L.Fitted;
    if (LinesFilled) *LinesFilled = static_cast<Integer>(L.Lines.size());
    return GpStatus::Ok;
}

GpStatus GdipDrawString(GpGraphics* G, const WCHAR* Text, Integer Length, const GpFont* Font,
                        const GpRectF* Layout, const GpStringFormat* Format, const GpBrush* Brush) {
    if (!G || !Text || !Font || !Layout || !Brush) return GpStatus::InvalidParameter;
    TGpSession S(*G);
    cairo_t* Cr = S.Cr();
    // With no context there is nothing to draw on, which counts as success.
    if (!Cr) return GpStatus::Ok;
    S.ForImages();
    bool Vertical = Format && (Format->Flags & StringFormatFlagsDirectionVertical);
    // A rectangle without size is only an anchor point; clipping to it would hide all the text.
    // The clip is set before the rotation below, so it stays in page coordinates.
    if ((!Format || !(Format->Flags & StringFormatFlagsNoClip)) && Layout->Width > 0 && Layout->Height > 0) {
        cairo_rectangle(Cr, Layout->X, Layout->Y, Layout->Width, Layout->Height);
        cairo_clip(Cr);
    }
    // Must come before the rotation, and it sets the face and size that the drawing below uses.
    TLayout L = Lay(Cr, *Font, Slice(Text, Length), *Layout, Format);
    cairo_font_options_t* O = cairo_font_options_create();
    bool Mono = G->TextHint == TextRenderingHintSingleBitPerPixel ||
                G->TextHint == TextRenderingHintSingleBitPerPixelGridFit;
    cairo_font_options_set_antialias(O, Mono ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(Cr, O);
    cairo_font_options_destroy(O);
    if (!GpSetBrushSource(Cr, *Brush)) return GpStatus::InvalidParameter;
    if (Vertical) {
        // Lines run downwards, stacked from right to left.
        cairo_translate(Cr, 2 * Layout->X + Layout->Width, 0);
        // Together these send the text point (x, y) to the page point (2 * X + Width - y, x). With
        // X 10 and Width 100, a line top at y 10 lands on 110, the right edge, and y 110 lands on
        // 10.
        cairo_rotate(Cr, 3.14159265358979323846 / 2);
    }
    // Applies to the underline and strikeout rectangles only; the glyphs follow the font options
    // set above.
    cairo_set_antialias(Cr, CAIRO_ANTIALIAS_NONE);
    // One pixel for each 14 pixels of font size, never less than one: 16 gives 1 and 28 gives 2.
    double Thick = std::max(1.0, std::round(Font->Pixels / 14.0));
    for (const TLine& Line : L.Lines) {
        // cairo_show_text places text by its baseline, while Y is the top of the line.
        double Base = Line.Y + L.Ascent;
        cairo_move_to(Cr, Line.X, Base);
        cairo_show_text(Cr, Utf8(Line.Text).c_str());
        bool All = Font->Style & FontStyleUnderline;
        double X = Line.X;
        // Steps through the line unit by unit, adding up advances to find where each flagged
        // character starts. Every underlined unit adds its own rectangle to the path.
        for (std::size_t I = 0; I < Line.Text.size(); ++I) {
            double Adv = Measure(Cr, Line.Text.substr(I, 1));
            if (All || (I < Line.Underlined.size() && Line.Underlined[I]))
                cairo_rectangle(Cr, std::round(X), std::round(Base + 1), std::max(1.0, std::round(Adv)),
                                Thick);
            X += Adv;
        }
        // The bar lies a third of the ascent above the baseline: with baseline 20 and ascent 15 it
        // is at 15.
        if (Font->Style & FontStyleStrikeout)
            cairo_rectangle(Cr, std::round(Line.X), std::round(Base - L.Ascent / 3), std::round(Line.Width),
                            Thick);
        // Fills all rectangles of the line at once and empties the path for the next line.
        cairo_fill(Cr);
    }
    return GpStatus::Ok;
}
