// Fonts and text: face-name mapping through fontconfig, metrics and glyph
// advances from FreeType, glyphs rasterised by Cairo into a coverage mask
// that is blended under the device context's clip. A character the font's
// face lacks is measured and drawn with the face fontconfig proposes for
// it. Text is 8-bit in the ANSI code page, carried file-name characters
// shown as themselves (A functions), or UTF-16 (W functions). With fixed
// metrics every font measures by its height alone (see Gdi.h).
#include "platform/win/Gdi.h"
#include "platform/win/Metafile.h"

#include "platform/rtl/OSNames.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <strings.h>
#include <unordered_map>

namespace {

bool FixedMetrics = false;
// Counts changes of the font setup (fixed metrics on or off); a face
// remembered on a font object is used only while the count is unchanged.
unsigned FontSetup = 1;

// One character for each byte: a carried character of a file name at the
// first byte of its run, nothing (ShownNothing, no width, no glyph) at the
// others, so that byte positions of the text keep their meaning.
std::u32string FromAnsi(const char* Text, int Count) {
    if (!Text) return std::u32string();
    if (Count < 0) Count = static_cast<int>(std::strlen(Text));
    return ShownChars(Text, static_cast<std::size_t>(Count));
}

std::u32string FromWide(const char16_t* Text, int Count) {
    std::u32string S;
    if (!Text) return S;
    if (Count < 0) {
        Count = 0;
        while (Text[Count])
            ++Count;
    }
    for (int I = 0; I < Count; ++I) {
        char32_t C = Text[I];
        if (C >= 0xD800 && C < 0xDC00 && I + 1 < Count && Text[I + 1] >= 0xDC00 && Text[I + 1] < 0xE000) {
            C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
            ++I;
        }
        S.push_back(C);
    }
    return S;
}

std::u16string ToUtf16(const std::u32string& S) {
    std::u16string W;
    for (char32_t C : S) {
        if (C == ShownNothing) continue;
        if (C >= 0x10000 && C <= 0x10FFFF) {
            W.push_back(static_cast<char16_t>(0xD800 + ((C - 0x10000) >> 10)));
            W.push_back(static_cast<char16_t>(0xDC00 + ((C - 0x10000) & 0x3FF)));
        } else {
            W.push_back(static_cast<char16_t>(C > 0xFFFF ? 0xFFFD : C));
        }
    }
    return W;
}

struct TFace {
    bool Fixed = true; // no usable font file: fall back to the fixed metrics
    FT_Face Face = nullptr;
    cairo_font_face_t* CairoFace = nullptr;
    int Em = 13;
    TFontMetrics Metrics;
    std::unordered_map<char32_t, int> Advances;
    // What the font asked for, to find faces for the characters this face
    // lacks (a desktop's text shows a name in any script with the fonts
    // installed): the face found for each such character, and the last one
    // found for each block of 256 characters, tried first so that a block's
    // characters rarely ask fontconfig again.
    std::string Family;
    bool Bold = false, Italic = false;
    std::unordered_map<char32_t, TFace*> CharFaces;
    std::unordered_map<char32_t, TFace*> BlockFaces;
};

FT_Library FreeType() {
    static FT_Library Lib = [] {
        FT_Library L = nullptr;
        if (FT_Init_FreeType(&L) != 0) L = nullptr;
        return L;
    }();
    return Lib;
}

struct TFaceMap {
    const char* From;
    const char* To;
};
// Metric-compatible faces for the names the program asks for.
const TFaceMap FaceMap[] = {
    {"ms sans serif", "Liberation Sans"},
    {"tahoma", "Liberation Sans"},
    {"arial", "Liberation Sans"},
    {"segoe ui", "Liberation Sans"},
    {"verdana", "Liberation Sans"},
    {"ms shell dlg", "Liberation Sans"},
    {"ms shell dlg 2", "Liberation Sans"},
    {"system", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"lucida console", "Liberation Mono"},
    {"fixedsys", "Liberation Mono"},
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    // The symbol face of check marks; its two marks are mapped below.
    {"wingdings", "DejaVu Sans"},
    {"", "Liberation Sans"},
};

TFontMetrics FixedMetricsFor(const LOGFONTA& F) {
    TFontMetrics M;
    int H = F.lfHeight == 0 ? 13 : std::abs(F.lfHeight);
    M.Height = H;
    M.Ascent = (4 * H + 2) / 5;
    M.Descent = H - M.Ascent;
    M.AveCharWidth = (H + 1) / 2;
    M.MaxCharWidth = M.AveCharWidth;
    M.Weight = F.lfWeight == 0 ? FW_NORMAL : F.lfWeight;
    M.Italic = F.lfItalic;
    M.Underline = F.lfUnderline;
    M.StrikeOut = F.lfStrikeOut;
    M.FixedPitch = true;
    return M;
}

std::map<std::string, std::unique_ptr<TFace>>& FaceCache() {
    static std::map<std::string, std::unique_ptr<TFace>> Cache;
    return Cache;
}

// The configuration is loaded once and released at exit, so that leak
// checkers see a clean process.
bool FontconfigReady() {
    static bool Ready = [] {
        bool Ok = FcInit();
        if (Ok) std::atexit([] { FcFini(); });
        return Ok;
    }();
    return Ready;
}

// The font file fontconfig matches to a family and style; with Char, one
// that has that character (false when no installed font has it).
bool OpenFontFile(const std::string& Family, bool Bold, bool Italic, std::string& File, int& Index,
                  std::optional<char32_t> Char = std::nullopt) {
    static bool Ready = FontconfigReady();
    if (!Ready) return false;
    FcPattern* P = FcPatternCreate();
    FcPatternAddString(P, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
    FcPatternAddInteger(P, FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(P, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (Char) {
        FcCharSet* Wanted = FcCharSetCreate();
        FcCharSetAddChar(Wanted, *Char);
        FcPatternAddCharSet(P, FC_CHARSET, Wanted);
        FcCharSetDestroy(Wanted);
        // Glyphs become a coverage mask in the text colour: a colour font's
        // pictures have no place in it.
        FcPatternAddBool(P, FC_COLOR, FcFalse);
    }
    FcConfigSubstitute(nullptr, P, FcMatchPattern);
    FcDefaultSubstitute(P);
    FcResult Result;
    FcPattern* Match = FcFontMatch(nullptr, P, &Result);
    FcPatternDestroy(P);
    if (!Match) return false;
    FcChar8* Path = nullptr;
    bool Ok = FcPatternGetString(Match, FC_FILE, 0, &Path) == FcResultMatch && Path;
    if (Ok && Char) {
        // The best match is proposed even when no font has the character.
        FcCharSet* Has = nullptr;
        FcBool Color = FcFalse;
        Ok = FcPatternGetCharSet(Match, FC_CHARSET, 0, &Has) == FcResultMatch &&
             FcCharSetHasChar(Has, *Char) &&
             !(FcPatternGetBool(Match, FC_COLOR, 0, &Color) == FcResultMatch && Color);
    }
    if (Ok) {
        File = reinterpret_cast<const char*>(Path);
        if (FcPatternGetInteger(Match, FC_INDEX, 0, &Index) != FcResultMatch) Index = 0;
    }
    FcPatternDestroy(Match);
    return Ok;
}

unsigned long CharFaceMatches = 0;

// Whether some installed face has C; colour faces do not count, as
// OpenFontFile never proposes one. Asking fontconfig for a character no
// face has costs a match each time: text of many such characters (a
// private-use range) asks nothing.
bool SomeFaceHas(char32_t C) {
    static FcCharSet* Installed = [] {
        if (!FontconfigReady()) return static_cast<FcCharSet*>(nullptr);
        FcCharSet* All = FcCharSetCreate();
        FcPattern* P = FcPatternCreate();
        FcObjectSet* Objects = FcObjectSetBuild(FC_CHARSET, FC_COLOR, nullptr);
        if (FcFontSet* Fonts = FcFontList(nullptr, P, Objects)) {
            for (int I = 0; I < Fonts->nfont; ++I) {
                FcCharSet* Has = nullptr;
                FcBool Color = FcFalse;
                if (FcPatternGetBool(Fonts->fonts[I], FC_COLOR, 0, &Color) == FcResultMatch && Color)
                    continue;
                if (FcPatternGetCharSet(Fonts->fonts[I], FC_CHARSET, 0, &Has) == FcResultMatch)
                    FcCharSetMerge(All, Has, nullptr);
            }
            FcFontSetDestroy(Fonts);
        }
        FcObjectSetDestroy(Objects);
        FcPatternDestroy(P);
        // Released before the configuration (registered after it).
        std::atexit([] { FcCharSetDestroy(Installed); });
        return All;
    }();
    return Installed && FcCharSetHasChar(Installed, C);
}

TFace& FaceFor(const LOGFONTA& F) {
    bool Bold = F.lfWeight >= FW_SEMIBOLD;
    bool Italic = F.lfItalic != 0;
    std::string Family = MapFontFace(F.lfFaceName);
    std::string Key = (FixedMetrics ? std::string("#fixed|") : Family + "|") + std::to_string(F.lfHeight) +
                      "|" + (Bold ? "b" : "") + (Italic ? "i" : "") + (F.lfUnderline ? "u" : "") +
                      (F.lfStrikeOut ? "s" : "");
    auto& Cache = FaceCache();
    auto It = Cache.find(Key);
    if (It != Cache.end()) return *It->second;
    auto Face = std::make_unique<TFace>();
    Face->Metrics = FixedMetricsFor(F);
    Face->Family = Family;
    Face->Bold = Bold;
    Face->Italic = Italic;
    std::string File;
    int Index = 0;
    if (!FixedMetrics && FreeType() && OpenFontFile(Family, Bold, Italic, File, Index) &&
        FT_New_Face(FreeType(), File.c_str(), Index, &Face->Face) == 0) {
        FT_Face FF = Face->Face;
        int Upem = FF->units_per_EM > 0 ? FF->units_per_EM : 2048;
        int Asc = FF->ascender, Desc = -FF->descender;
        if (TT_OS2* Os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(FF, FT_SFNT_OS2))) {
            if (Os2->usWinAscent + Os2->usWinDescent > 0) {
                Asc = Os2->usWinAscent;
                Desc = Os2->usWinDescent;
            }
        }
        int Em;
        if (F.lfHeight < 0)
            Em = -F.lfHeight;
        else if (F.lfHeight > 0)
            Em = std::max(1,
                          static_cast<int>(std::lround(double(F.lfHeight) * Upem / std::max(1, Asc + Desc))));
        else
            Em = 13;
        Face->Em = Em;
        FT_Set_Pixel_Sizes(FF, 0, static_cast<FT_UInt>(Em));
        TFontMetrics& M = Face->Metrics;
        M.Ascent = static_cast<int>(std::ceil(double(Asc) * Em / Upem));
        M.Descent = static_cast<int>(std::ceil(double(Desc) * Em / Upem));
        M.Height = M.Ascent + M.Descent;
        M.InternalLeading = std::max(0, M.Height - Em);
        M.ExternalLeading = 0;
        M.FixedPitch = FT_IS_FIXED_WIDTH(FF);
        M.MaxCharWidth = static_cast<int>(std::ceil(double(FF->max_advance_width) * Em / Upem));
        Face->Fixed = false;
        Face->CairoFace = cairo_ft_font_face_create_for_ft_face(FF, 0);
        // The average width is that of the lower-case letters, weighted as
        // the system does it; "x" is a close and stable stand-in.
        FT_UInt Glyph = FT_Get_Char_Index(FF, 'x');
        if (Glyph && FT_Load_Glyph(FF, Glyph, FT_LOAD_DEFAULT) == 0)
            M.AveCharWidth = static_cast<int>((FF->glyph->advance.x + 32) >> 6);
        else
            M.AveCharWidth = (Em + 1) / 2;
    }
    TFace& Ref = *Face;
    Cache[Key] = std::move(Face);
    return Ref;
}

// A face of File at Em pixels, drawing characters another face lacks; kept
// for the program's life like the faces of fonts. Null when the file gives
// no face of that size.
TFace* CharFaceOf(const std::string& File, int Index, int Em) {
    static std::map<std::string, std::unique_ptr<TFace>> Faces;
    const std::string Key = File + "|" + std::to_string(Index) + "|" + std::to_string(Em);
    auto It = Faces.find(Key);
    if (It != Faces.end()) return It->second->Fixed ? nullptr : It->second.get();
    auto Face = std::make_unique<TFace>();
    Face->Em = Em;
    if (FT_New_Face(FreeType(), File.c_str(), Index, &Face->Face) == 0) {
        if (FT_Set_Pixel_Sizes(Face->Face, 0, static_cast<FT_UInt>(Em)) == 0) {
            Face->Fixed = false;
            Face->CairoFace = cairo_ft_font_face_create_for_ft_face(Face->Face, 0);
        } else {
            FT_Done_Face(Face->Face);
            Face->Face = nullptr;
        }
    }
    TFace* Found = Face->Fixed ? nullptr : Face.get();
    Faces[Key] = std::move(Face);
    return Found;
}

// The face that draws C: Face itself when it has the character, else the
// face fontconfig proposes for it in Face's family and style, at Face's
// size. Face too when no installed font has the character (it then shows
// Face's sign for a missing glyph), for control characters, and for the
// fixed metrics, where every character is a box.
TFace& DrawingFace(TFace& Face, char32_t C) {
    if (Face.Fixed || C < 0x20 || (C >= 0x7F && C < 0xA0) || C == ShownNothing) return Face;
    if (FT_Get_Char_Index(Face.Face, C)) return Face;
    auto It = Face.CharFaces.find(C);
    if (It != Face.CharFaces.end()) return *It->second;
    TFace* Found = nullptr;
    const char32_t Block = C >> 8;
    if (auto B = Face.BlockFaces.find(Block);
        B != Face.BlockFaces.end() && FT_Get_Char_Index(B->second->Face, C))
        Found = B->second;
    std::string File;
    int Index = 0;
    if (!Found && SomeFaceHas(C)) {
        ++CharFaceMatches;
        if (OpenFontFile(Face.Family, Face.Bold, Face.Italic, File, Index, C)) {
            Found = CharFaceOf(File, Index, Face.Em);
            if (Found && !FT_Get_Char_Index(Found->Face, C)) Found = nullptr;
        }
    }
    if (Found) Face.BlockFaces[Block] = Found;
    TFace& Drawing = Found ? *Found : Face;
    Face.CharFaces[C] = &Drawing;
    return Drawing;
}

int Advance(TFace& Face, char32_t C) {
    if (C == ShownNothing) return 0;
    if (Face.Fixed) return Face.Metrics.AveCharWidth;
    auto It = Face.Advances.find(C);
    if (It != Face.Advances.end()) return It->second;
    int A = 0;
    TFace& Drawing = DrawingFace(Face, C);
    FT_Set_Pixel_Sizes(Drawing.Face, 0, static_cast<FT_UInt>(Drawing.Em));
    FT_UInt Glyph = FT_Get_Char_Index(Drawing.Face, C);
    if (FT_Load_Glyph(Drawing.Face, Glyph, FT_LOAD_DEFAULT) == 0)
        A = static_cast<int>((Drawing.Face->glyph->advance.x + 32) >> 6);
    Face.Advances[C] = A;
    return A;
}

const LOGFONTA& DCFont(const TDCObject& DC) {
    static LOGFONTA Default = [] {
        LOGFONTA F;
        F.lfHeight = -13;
        std::strcpy(F.lfFaceName, "MS Sans Serif");
        return F;
    }();
    auto* F = GdiLookupAs<TFontObject>(DC.State.Font, TGdiKind::Font);
    return F ? F->Font : Default;
}

// The face of the DC's font. Resolving a font (mapping its name, building
// the cache key from face, size and style, finding it) costs more than
// measuring a short string, and text calls measure many strings with one
// font: the face is remembered on the font object.
TFace& FaceOf(const TDCObject& DC) {
    auto* F = GdiLookupAs<TFontObject>(DC.State.Font, TGdiKind::Font);
    if (!F) {
        static TFace* Default = nullptr;
        static unsigned DefaultSetup = 0;
        if (!Default || DefaultSetup != FontSetup) {
            Default = &FaceFor(DCFont(DC));
            DefaultSetup = FontSetup;
        }
        return *Default;
    }
    if (!F->Face || F->FaceSetup != FontSetup) {
        F->Face = &FaceFor(F->Font);
        F->FaceSetup = FontSetup;
    }
    return *static_cast<TFace*>(F->Face);
}

// The characters of 8-bit text as the DC's font shows them. The symbol
// face's check mark (0xFC) and cross (0xFB) become the Unicode marks, which
// the face it maps to draws and measures; other codes read as Windows-1252.
std::u32string TextOf(HDC Handle, const char* Text, int Count) {
    std::u32string S = FromAnsi(Text, Count);
    TDCObject* DC = GdiDC(Handle);
    if (!DC || strcasecmp(DCFont(*DC).lfFaceName, "wingdings") != 0) return S;
    for (std::size_t I = 0; I < S.size(); ++I) {
        const Byte Code = static_cast<Byte>(Text[I]);
        if (Code == 0xFC)
            S[I] = U'\u2713';
        else if (Code == 0xFB)
            S[I] = U'\u2717';
    }
    return S;
}

// Justification spreads extra pixels over the spaces of a line; only
// Advances applies it. Without it a width is the sum of its characters'.
bool Justified(const TDCObject& DC) {
    return DC.State.BreakExtra != 0 && DC.State.BreakCount > 0;
}

// Widths are added wide and held to a range no device comes near: a
// damaged character spacing or advance (a report's, up to the largest int)
// must not wrap a sum, nor a coordinate the width is added to.
constexpr std::int64_t MaxTextWidth = 1 << 30;
int HeldWidth(std::int64_t W) {
    return static_cast<int>(std::clamp(W, -MaxTextWidth, MaxTextWidth));
}

int CharWidth(const TDCObject& DC, TFace& Face, char32_t C) {
    if (C == ShownNothing) return 0;
    return HeldWidth(std::int64_t(Advance(Face, C)) + DC.State.CharExtra);
}

std::vector<int> Advances(TDCObject& DC, const std::u32string& S) {
    TFace& Face = FaceOf(DC);
    std::vector<int> A(S.size());
    for (std::size_t I = 0; I < S.size(); ++I)
        A[I] = CharWidth(DC, Face, S[I]);
    if (Justified(DC)) {
        int Given = 0;
        for (std::size_t I = 0; I < S.size(); ++I)
            if (S[I] == U' ' && Given < DC.State.BreakCount) {
                int Extra = DC.State.BreakExtra / DC.State.BreakCount +
                            (Given < DC.State.BreakExtra % DC.State.BreakCount ? 1 : 0);
                A[I] = HeldWidth(std::int64_t(A[I]) + Extra);
                ++Given;
            }
    }
    return A;
}

int Sum(const std::vector<int>& V, std::size_t From = 0, std::size_t To = std::string::npos) {
    std::int64_t S = 0;
    for (std::size_t I = From; I < V.size() && I < To; ++I)
        S += V[I];
    return HeldWidth(S);
}

TPoint ToDev(const TDCObject& DC, int X, int Y) {
    return {X - DC.State.WindowOrg.X + DC.State.ViewportOrg.X,
            Y - DC.State.WindowOrg.Y + DC.State.ViewportOrg.Y};
}

TRegionData Clip(const TDCObject& DC) {
    return DC.State.ClipRgn ? DC.VisRgn.Intersect(*DC.State.ClipRgn) : DC.VisRgn;
}

void FillSolid(TDCObject& DC, const TRegionData& Area, COLORREF Color) {
    if (!DC.Target) return;
    std::uint32_t P = ColorToPixel(Color & 0x80000000u ? GetSysColor(Color & 0xFF) : Color & 0xFFFFFF);
    ForEachPixel(DC, Area, [P](int, int, std::uint32_t& Px) { Px = (Px & 0xFF000000u) | P; });
}

// The glyphs one face draws of a run.
struct TFaceGlyphs {
    TFace* Face;
    std::vector<cairo_glyph_t> Glyphs;
};

// The glyphs of a run placed on the baseline of a cell whose top-left
// corner is (0, 0), each at the sum of the advances before it, by the face
// that draws them: Face's first, then those of characters it lacks.
std::vector<TFaceGlyphs> GlyphRun(TFace& Face, const std::u32string& S, const std::vector<int>& Adv) {
    std::vector<TFaceGlyphs> Runs{{&Face, {}}};
    double GX = 0;
    for (std::size_t I = 0; I < S.size(); ++I) {
        if (S[I] != ShownNothing) {
            // Most characters are the face's own: one look-up finds them.
            FT_UInt Glyph = FT_Get_Char_Index(Face.Face, S[I]);
            TFace& Drawing = Glyph ? Face : DrawingFace(Face, S[I]);
            if (&Drawing != &Face) Glyph = FT_Get_Char_Index(Drawing.Face, S[I]);
            auto Run = std::find_if(Runs.begin(), Runs.end(),
                                    [&](const TFaceGlyphs& R) { return R.Face == &Drawing; });
            if (Run == Runs.end()) Run = Runs.insert(Runs.end(), {&Drawing, {}});
            Run->Glyphs.push_back({Glyph, GX, double(Face.Metrics.Ascent)});
        }
        GX += Adv[I];
    }
    return Runs;
}

// The size W x H of a run of glyphs, some slack to the right for overhanging
// glyphs. False for a run larger than an image surface holds (at most 32767
// pixels a side: a damaged font size), which then shows nothing.
bool RunSize(TDCObject& DC, const std::vector<int>& Adv, int& W, int& H) {
    const TFontMetrics& M = FaceOf(DC).Metrics;
    const int Width = std::max(1, Sum(Adv));
    H = std::max(1, M.Height);
    W = Width + H;
    constexpr int MaxSide = 32767;
    return W <= MaxSide && H <= MaxSide && Width <= MaxSide;
}

// The coverage (0..255) of the part Part of a run of glyphs whose cell's
// top-left corner is (0, 0), with underline and strike-out; row by row,
// Part's width to a row. Only the part is rendered: a huge run of which a
// corner shows costs that corner.
std::vector<std::uint8_t> GlyphCoverage(TDCObject& DC, const std::u32string& S, const std::vector<int>& Adv,
                                        const TRect& Part) {
    TFace& Face = FaceOf(DC);
    const TFontMetrics& M = Face.Metrics;
    const int Width = std::max(1, Sum(Adv));
    const int PW = std::max(0, Part.Right - Part.Left), PH = std::max(0, Part.Bottom - Part.Top);
    std::vector<std::uint8_t> Mask(static_cast<std::size_t>(PW) * PH, 0);
    if (Mask.empty()) return Mask;
    auto Box = [&](int L, int T, int R, int B) {
        for (int Y = std::max(Part.Top, T); Y < std::min(Part.Bottom, B); ++Y)
            for (int X = std::max(Part.Left, L); X < std::min(Part.Right, R); ++X)
                Mask[static_cast<std::size_t>(Y - Part.Top) * PW + (X - Part.Left)] = 255;
    };
    if (Face.Fixed) {
        std::int64_t CX = 0;
        for (std::size_t I = 0; I < S.size(); ++I) {
            if (S[I] > U' ' && S[I] != ShownNothing)
                Box(HeldWidth(CX), 1, HeldWidth(CX + std::max(1, M.AveCharWidth - 1)), M.Ascent);
            CX += Adv[I];
        }
    } else if (!S.empty()) {
        cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_A8, PW, PH);
        cairo_t* Cr = cairo_create(Surface);
        cairo_translate(Cr, -Part.Left, -Part.Top);
        cairo_font_options_t* Options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(Options, CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_antialias(Options, CAIRO_ANTIALIAS_GRAY);
        cairo_set_font_options(Cr, Options);
        cairo_font_options_destroy(Options);
        cairo_set_source_rgba(Cr, 0, 0, 0, 1);
        for (const TFaceGlyphs& Run : GlyphRun(Face, S, Adv)) {
            if (Run.Glyphs.empty()) continue;
            cairo_set_font_face(Cr, Run.Face->CairoFace);
            cairo_set_font_size(Cr, Run.Face->Em);
            cairo_show_glyphs(Cr, Run.Glyphs.data(), static_cast<int>(Run.Glyphs.size()));
        }
        cairo_surface_flush(Surface);
        const unsigned char* Data = cairo_image_surface_get_data(Surface);
        const std::size_t Stride =
            static_cast<std::size_t>(std::max(0, cairo_image_surface_get_stride(Surface)));
        // A surface in error has no pixels: the run then shows no glyphs.
        if (Data && cairo_surface_status(Surface) == CAIRO_STATUS_SUCCESS)
            for (int Y = 0; Y < PH; ++Y)
                for (int X = 0; X < PW; ++X)
                    Mask[static_cast<std::size_t>(Y) * PW + X] =
                        Data[static_cast<std::size_t>(Y) * Stride + X];
        cairo_destroy(Cr);
        cairo_surface_destroy(Surface);
    }
    if (M.Underline) Box(0, M.Ascent + 1, Width, M.Ascent + 2);
    if (M.StrikeOut) {
        int SY = M.Ascent - std::max(1, M.Ascent / 3);
        Box(0, SY, Width, SY + 1);
    }
    return Mask;
}

void BlendPixel(TDCObject& DC, int X, int Y, std::uint32_t C, unsigned A) {
    int SX = X + DC.Origin.X, SY = Y + DC.Origin.Y;
    if (!A || !DC.Target->Inside(SX, SY)) return;
    std::uint32_t& D = DC.Target->Row(SY)[SX];
    std::uint32_t Out = 0;
    for (int Shift = 0; Shift < 24; Shift += 8) {
        unsigned Src = (C >> Shift) & 0xFF, Dst = (D >> Shift) & 0xFF;
        Out |= ((Src * A + Dst * (255 - A) + 127) / 255) << Shift;
    }
    D = (D & 0xFF000000u) | Out;
}

// Draws glyphs with their cell's top-left corner at (X, Y) (device
// coordinates) under Area.
void DrawGlyphs(TDCObject& DC, int X, int Y, const std::u32string& S, const std::vector<int>& Adv,
                const TRegionData& Area, COLORREF Color) {
    if (!DC.Target || S.empty()) return;
    int W, H;
    if (!RunSize(DC, Adv, W, H)) return;
    TRegionData Box = TRegionData({X, Y, X + W, Y + H}).Intersect(Area);
    if (Box.IsEmpty()) return;
    const TRect B = Box.GetBox();
    NoteDrawn(DC, B);
    std::vector<std::uint8_t> Mask =
        GlyphCoverage(DC, S, Adv, TRect{B.Left - X, B.Top - Y, B.Right - X, B.Bottom - Y});
    const int PW = B.Right - B.Left;
    std::uint32_t C = ColorToPixel(Color);
    for (const TRect& R : Box.GetRects())
        for (int PY = R.Top; PY < R.Bottom; ++PY)
            for (int PX = R.Left; PX < R.Right; ++PX)
                BlendPixel(DC, PX, PY, C, Mask[static_cast<std::size_t>(PY - B.Top) * PW + (PX - B.Left)]);
}

// Rotated text: the run's frame turns Angle degrees counter-clockwise about
// the reference point Ref (device coordinates); Offset is where the cell's
// top-left corner lies in that frame.
void DrawRotatedGlyphs(TDCObject& DC, TPoint Ref, TPoint Offset, double Angle, const std::u32string& S,
                       const std::vector<int>& Adv, const TRegionData& Area, COLORREF Color, bool Opaque,
                       COLORREF Back) {
    if (!DC.Target || S.empty()) return;
    int W, H;
    if (!RunSize(DC, Adv, W, H)) return;
    int CellW = Sum(Adv);
    double T = Angle * M_PI / 180, Cos = std::cos(T), Sin = std::sin(T);
    // Bounding box of the turned mask.
    double MinX = 1e9, MinY = 1e9, MaxX = -1e9, MaxY = -1e9;
    for (int U : {Offset.X, Offset.X + W})
        for (int V : {Offset.Y, Offset.Y + H}) {
            double DX = U * Cos + V * Sin, DY = -U * Sin + V * Cos;
            MinX = std::min(MinX, DX);
            MaxX = std::max(MaxX, DX);
            MinY = std::min(MinY, DY);
            MaxY = std::max(MaxY, DY);
        }
    TRect Bound{
        Ref.X + static_cast<LONG>(std::floor(MinX)) - 1, Ref.Y + static_cast<LONG>(std::floor(MinY)) - 1,
        Ref.X + static_cast<LONG>(std::ceil(MaxX)) + 1, Ref.Y + static_cast<LONG>(std::ceil(MaxY)) + 1};
    std::uint32_t C = ColorToPixel(Color), B = ColorToPixel(Back);
    TRegionData Box = TRegionData(Bound).Intersect(Area);
    if (Box.IsEmpty()) return;
    // Only the part of the run that turns into the area is rendered: a huge
    // run of which a corner shows costs that corner, as it does unturned.
    const TRect Shown = Box.GetBox();
    NoteDrawn(DC, Shown);
    double PMinU = 1e18, PMinV = 1e18, PMaxU = -1e18, PMaxV = -1e18;
    for (int PX : {Shown.Left, Shown.Right})
        for (int PY : {Shown.Top, Shown.Bottom}) {
            double DX = PX - Ref.X, DY = PY - Ref.Y;
            double U = DX * Cos - DY * Sin - Offset.X, V = DX * Sin + DY * Cos - Offset.Y;
            PMinU = std::min(PMinU, U), PMaxU = std::max(PMaxU, U);
            PMinV = std::min(PMinV, V), PMaxV = std::max(PMaxV, V);
        }
    const TRect Part{static_cast<LONG>(std::clamp(std::floor(PMinU) - 1, 0.0, double(W))),
                     static_cast<LONG>(std::clamp(std::floor(PMinV) - 1, 0.0, double(H))),
                     static_cast<LONG>(std::clamp(std::ceil(PMaxU) + 1, 0.0, double(W))),
                     static_cast<LONG>(std::clamp(std::ceil(PMaxV) + 1, 0.0, double(H)))};
    if (Part.Right <= Part.Left || Part.Bottom <= Part.Top) return;
    std::vector<std::uint8_t> Mask = GlyphCoverage(DC, S, Adv, Part);
    const int PW = Part.Right - Part.Left;
    for (const TRect& R : Box.GetRects())
        for (int PY = R.Top; PY < R.Bottom; ++PY)
            for (int PX = R.Left; PX < R.Right; ++PX) {
                double DX = PX + 0.5 - Ref.X, DY = PY + 0.5 - Ref.Y;
                double U = DX * Cos - DY * Sin - Offset.X, V = DX * Sin + DY * Cos - Offset.Y;
                if (U < 0 || V < 0 || U >= W || V >= H) continue;
                if (Opaque && U < CellW) BlendPixel(DC, PX, PY, B, 255);
                const int MU = static_cast<int>(U) - Part.Left, MV = static_cast<int>(V) - Part.Top;
                if (MU < 0 || MV < 0 || MU >= PW || MV >= Part.Bottom - Part.Top) continue;
                BlendPixel(DC, PX, PY, C,
                           Mask[static_cast<std::size_t>(MV) * PW + static_cast<std::size_t>(MU)]);
            }
}

// The outlines of a run of glyphs whose cell's top-left corner is (0, 0),
// flattened to closed figures; a face drawn as boxes gives its boxes.
std::vector<std::vector<std::pair<double, double>>> GlyphOutlines(TDCObject& DC, const std::u32string& S,
                                                                  const std::vector<int>& Adv) {
    std::vector<std::vector<std::pair<double, double>>> Figures;
    TFace& Face = FaceOf(DC);
    const TFontMetrics& M = Face.Metrics;
    auto Box = [&](double L, double T, double R, double B) {
        Figures.push_back({{L, T}, {R, T}, {R, B}, {L, B}});
    };
    if (Face.Fixed) {
        std::int64_t CX = 0;
        for (std::size_t I = 0; I < S.size(); ++I) {
            if (S[I] > U' ' && S[I] != ShownNothing)
                Box(HeldWidth(CX), 1, HeldWidth(CX + std::max(1, M.AveCharWidth - 1)), M.Ascent);
            CX += Adv[I];
        }
    } else if (!S.empty()) {
        cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* Cr = cairo_create(Surface);
        for (const TFaceGlyphs& Run : GlyphRun(Face, S, Adv)) {
            if (Run.Glyphs.empty()) continue;
            cairo_set_font_face(Cr, Run.Face->CairoFace);
            cairo_set_font_size(Cr, Run.Face->Em);
            cairo_glyph_path(Cr, Run.Glyphs.data(), static_cast<int>(Run.Glyphs.size()));
        }
        cairo_set_tolerance(Cr, 0.25);
        cairo_path_t* Path = cairo_copy_path_flat(Cr);
        if (Path && Path->status == CAIRO_STATUS_SUCCESS) {
            for (int I = 0; I < Path->num_data; I += Path->data[I].header.length) {
                const cairo_path_data_t& D = Path->data[I];
                switch (D.header.type) {
                case CAIRO_PATH_MOVE_TO:
                    Figures.push_back({{Path->data[I + 1].point.x, Path->data[I + 1].point.y}});
                    break;
                case CAIRO_PATH_LINE_TO:
                    if (Figures.empty()) Figures.emplace_back();
                    Figures.back().push_back({Path->data[I + 1].point.x, Path->data[I + 1].point.y});
                    break;
                default:
                    break;
                }
            }
        }
        if (Path) cairo_path_destroy(Path);
        cairo_destroy(Cr);
        cairo_surface_destroy(Surface);
    }
    int Width = std::max(1, Sum(Adv));
    if (M.Underline) Box(0, M.Ascent + 1, Width, M.Ascent + 2);
    if (M.StrikeOut) {
        int SY = M.Ascent - std::max(1, M.Ascent / 3);
        Box(0, SY, Width, SY + 1);
    }
    return Figures;
}

// Text inside a path bracket records the letters' outlines, turned like the
// drawn text would be, and paints nothing.
void PathGlyphs(TDCObject& DC, TPoint Ref, TPoint Offset, double Angle, const std::u32string& S,
                const std::vector<int>& Adv) {
    double T = Angle * M_PI / 180, Cos = std::cos(T), Sin = std::sin(T);
    for (const auto& F : GlyphOutlines(DC, S, Adv)) {
        std::vector<TPoint> Points;
        for (auto [U, V] : F) {
            U += Offset.X;
            V += Offset.Y;
            TPoint P{static_cast<LONG>(std::lround(Ref.X + U * Cos + V * Sin)),
                     static_cast<LONG>(std::lround(Ref.Y - U * Sin + V * Cos))};
            if (Points.empty() || Points.back().X != P.X || Points.back().Y != P.Y) Points.push_back(P);
        }
        if (Points.size() > 2) WinImpl::PathFigure(DC, std::move(Points), true);
    }
}

// Right-to-left reading: the characters in the order they show from left to
// right. Letters of the right-to-left scripts and the blanks and signs
// around them run from right to left; runs of other letters and digits keep
// their own order, taking the blanks and signs between two of them along.
std::vector<std::size_t> RightToLeftOrder(const std::u32string& S) {
    auto Rtl = [](char32_t C) {
        return (C >= 0x0590 && C <= 0x08FF) || (C >= 0xFB1D && C <= 0xFDFF) || (C >= 0xFE70 && C <= 0xFEFF);
    };
    auto Ltr = [&](char32_t C) {
        return (C >= U'0' && C <= U'9') || (C >= U'A' && C <= U'Z') || (C >= U'a' && C <= U'z') ||
               (C >= 0xC0 && C != 0xD7 && C != 0xF7 && !Rtl(C) && !(C >= 0x2000 && C <= 0x2BFF));
    };
    const std::size_t N = S.size();
    std::vector<bool> Left(N, false); // shown left to right inside the line
    for (std::size_t I = 0; I < N;) {
        if (Ltr(S[I])) {
            Left[I++] = true;
            continue;
        }
        if (Rtl(S[I])) {
            ++I;
            continue;
        }
        std::size_t J = I;
        while (J < N && !Ltr(S[J]) && !Rtl(S[J]))
            ++J;
        const bool Between = I > 0 && J < N && Left[I - 1] && Ltr(S[J]);
        for (std::size_t K = I; K < J; ++K)
            Left[K] = Between;
        I = J;
    }
    std::vector<std::size_t> Order(N);
    for (std::size_t I = 0; I < N; ++I)
        Order[I] = N - 1 - I;
    // Reversing the whole line turned the left-to-right runs around: turn them back.
    for (std::size_t I = 0; I < N;) {
        if (!Left[Order[I]]) {
            ++I;
            continue;
        }
        std::size_t J = I;
        while (J < N && Left[Order[J]])
            ++J;
        std::reverse(Order.begin() + static_cast<std::ptrdiff_t>(I),
                     Order.begin() + static_cast<std::ptrdiff_t>(J));
        I = J;
    }
    return Order;
}

// On a printer's page the run stays text in the document, in the face
// and size the pixels would show.
bool PrintGlyphs(HDC Handle, TDCObject& DC, TPoint Cell, const std::u32string& S, const std::vector<int>& Adv,
                 const TRegionData& Area, COLORREF Color) {
    TFace& Face = FaceOf(DC);
    if (Face.Fixed || !Face.CairoFace) return false;
    const std::vector<TFaceGlyphs> Runs = GlyphRun(Face, S, Adv);
    // The lines go with the face's own run, which is always there.
    for (const TFaceGlyphs& FaceRun : Runs) {
        TPrinterGlyphs Run;
        Run.Face = FaceRun.Face->CairoFace;
        Run.Em = FaceRun.Face->Em;
        Run.Glyphs = &FaceRun.Glyphs;
        Run.Cell = Cell;
        Run.Color = Color;
        const TFontMetrics& M = Face.Metrics;
        const int Width = std::max(1, Sum(Adv));
        if (FaceRun.Face == &Face && M.Underline) Run.Lines.push_back({0, M.Ascent + 1, Width, M.Ascent + 2});
        if (FaceRun.Face == &Face && M.StrikeOut) {
            const int SY = M.Ascent - std::max(1, M.Ascent / 3);
            Run.Lines.push_back({0, SY, Width, SY + 1});
        }
        if (!GdiPrinterShowGlyphs(Handle, Run, Area)) return false;
    }
    return true;
}

BOOL ExtTextOutImpl(HDC Handle, int X, int Y, UINT Options, LPCRECT R, const std::u32string& Logical,
                    const INT* Dx) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC) return FALSE;
    std::u32string S = Logical;
    std::vector<int> Adv = Advances(*DC, S);
    if (Dx)
        for (std::size_t I = 0; I < S.size(); ++I)
            Adv[I] = HeldWidth(Dx[I]);
    if ((Options & ETO_RTLREADING) || (DC->State.TextAlign & TA_RTLREADING)) {
        std::vector<std::size_t> Order = RightToLeftOrder(Logical);
        std::vector<int> Shown(Adv.size());
        for (std::size_t I = 0; I < Order.size(); ++I) {
            S[I] = Logical[Order[I]];
            Shown[I] = Adv[Order[I]];
        }
        Adv = std::move(Shown);
    }
    TFontMetrics M = FaceOf(*DC).Metrics;
    int Width = Sum(Adv);
    UINT Align = DC->State.TextAlign;
    if (Align & TA_UPDATECP) {
        X = DC->State.CurPos.X;
        Y = DC->State.CurPos.Y;
    }
    int Left = X;
    if ((Align & TA_CENTER) == TA_CENTER)
        Left = X - Width / 2;
    else if (Align & TA_RIGHT)
        Left = X - Width;
    int Top = Y;
    if ((Align & TA_BASELINE) == TA_BASELINE)
        Top = Y - M.Ascent;
    else if (Align & TA_BOTTOM)
        Top = Y - M.Height;
    if (Align & TA_UPDATECP)
        DC->State.CurPos.X = (Align & TA_RIGHT) && !((Align & TA_CENTER) == TA_CENTER) ? Left : Left + Width;
    if (DC->PathOpen) {
        LONG Escapement = DCFont(*DC).lfEscapement % 3600;
        PathGlyphs(*DC, ToDev(*DC, X, Y), {Left - X, Top - Y}, Escapement / 10.0, S, Adv);
        return TRUE;
    }
    TRegionData Area = Clip(*DC);
    TRect DevRect{};
    if (R) {
        TPoint A = ToDev(*DC, R->Left, R->Top), B = ToDev(*DC, R->Right, R->Bottom);
        DevRect = {A.X, A.Y, B.X, B.Y};
    }
    if ((Options & ETO_OPAQUE) && R) FillSolid(*DC, TRegionData(DevRect).Intersect(Area), DC->State.BkColor);
    if ((Options & ETO_CLIPPED) && R) Area = Area.IntersectRect(DevRect);
    COLORREF Color = DC->State.TextColor;
    if (Color & 0x80000000u) Color = GetSysColor(Color & 0xFF);
    if (LONG Escapement = DCFont(*DC).lfEscapement % 3600) {
        COLORREF Back =
            DC->State.BkColor & 0x80000000u ? GetSysColor(DC->State.BkColor & 0xFF) : DC->State.BkColor;
        DrawRotatedGlyphs(*DC, ToDev(*DC, X, Y), {Left - X, Top - Y}, Escapement / 10.0, S, Adv, Area,
                          Color & 0xFFFFFF, DC->State.BkMode == OPAQUE && !(Options & ETO_OPAQUE),
                          Back & 0xFFFFFF);
        return TRUE;
    }
    TPoint P = ToDev(*DC, Left, Top);
    if (DC->State.BkMode == OPAQUE && !(Options & ETO_OPAQUE))
        FillSolid(*DC, TRegionData({P.X, P.Y, P.X + Width, P.Y + M.Height}).Intersect(Area),
                  DC->State.BkColor);
    if (DC->Printer && PrintGlyphs(Handle, *DC, P, S, Adv, Area, Color & 0xFFFFFF)) return TRUE;
    DrawGlyphs(*DC, P.X, P.Y, S, Adv, Area, Color & 0xFFFFFF);
    return TRUE;
}

BOOL ExtentImpl(HDC Handle, const std::u32string& S, LPSIZE Size) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC || !Size) return FALSE;
    Size->cx = Sum(Advances(*DC, S));
    Size->cy = FaceOf(*DC).Metrics.Height;
    return TRUE;
}

// ------------------------------------------------------------- DrawText
struct TLine {
    std::u32string Text;
    int Underline = -1; // index of the prefixed character
};

int Width(TDCObject& DC, const std::u32string& S) {
    if (Justified(DC)) return Sum(Advances(DC, S));
    TFace& Face = FaceOf(DC);
    std::int64_t W = 0;
    for (char32_t C : S)
        W += CharWidth(DC, Face, C);
    return HeldWidth(W);
}

std::u32string ExpandTabs(TDCObject& DC, const std::u32string& S, int TabWidth) {
    if (S.find(U'\t') == std::u32string::npos || TabWidth <= 0) return S;
    std::u32string Out;
    std::int64_t X = 0;
    int Space = std::max(1, Width(DC, U" "));
    for (char32_t C : S) {
        if (C != U'\t') {
            Out.push_back(C);
            X += Width(DC, std::u32string(1, C));
            continue;
        }
        const std::int64_t Next = (X / TabWidth + 1) * TabWidth;
        while (X < Next) {
            Out.push_back(U' ');
            X += Space;
        }
    }
    return Out;
}

// Fits Line into MaxWidth by replacing its end (or, for a path, the part
// before the last backslash) with "...".
std::u32string Ellipsize(TDCObject& DC, const std::u32string& Line, int MaxWidth, UINT Format) {
    if (Width(DC, Line) <= MaxWidth) return Line;
    const std::u32string Dots = U"...";
    if (Format & DT_PATH_ELLIPSIS) {
        std::size_t Slash = Line.find_last_of(U"\\/");
        if (Slash != std::u32string::npos) {
            std::u32string Tail = Line.substr(Slash);
            std::u32string Head = Line.substr(0, Slash);
            while (!Head.empty() && Width(DC, Head + Dots + Tail) > MaxWidth)
                Head.pop_back();
            if (Width(DC, Head + Dots + Tail) <= MaxWidth) return Head + Dots + Tail;
            return Dots + Tail;
        }
    }
    std::u32string Head = Line;
    if (Format & DT_WORD_ELLIPSIS) {
        while (!Head.empty() && Width(DC, Head + Dots) > MaxWidth) {
            std::size_t Space = Head.find_last_of(U' ');
            if (Space == std::u32string::npos) {
                Head.pop_back();
            } else {
                Head.resize(Space);
            }
        }
    } else {
        while (!Head.empty() && Width(DC, Head + Dots) > MaxWidth)
            Head.pop_back();
    }
    return Head + Dots;
}

int DrawTextImpl(HDC Handle, std::u32string Text, LPRECT R, UINT Format) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC || !R) return 0;
    TFontMetrics M = FaceOf(*DC).Metrics;
    int LineHeight = M.Height + ((Format & DT_EXTERNALLEADING) ? M.ExternalLeading : 0);
    int TabWidth = 8 * M.AveCharWidth;
    if (Format & DT_TABSTOP) TabWidth = ((Format >> 8) & 0xFF) * M.AveCharWidth;
    int MaxWidth = R->Right - R->Left;
    bool Single = Format & DT_SINGLELINE;
    bool Prefix = !(Format & DT_NOPREFIX);

    // Split into paragraphs at line breaks.
    std::vector<std::u32string> Paragraphs;
    if (Single) {
        Paragraphs.push_back(Text);
    } else {
        std::u32string Cur;
        for (std::size_t I = 0; I < Text.size(); ++I) {
            if (Text[I] == U'\r' || Text[I] == U'\n') {
                Paragraphs.push_back(Cur);
                Cur.clear();
                if (Text[I] == U'\r' && I + 1 < Text.size() && Text[I + 1] == U'\n') ++I;
            } else {
                Cur.push_back(Text[I]);
            }
        }
        Paragraphs.push_back(Cur);
    }

    std::vector<TLine> Lines;
    for (std::u32string& Para : Paragraphs) {
        TLine Base;
        if (Prefix) {
            std::u32string Out;
            for (std::size_t I = 0; I < Para.size(); ++I) {
                if (Para[I] == U'&') {
                    if (I + 1 < Para.size() && Para[I + 1] == U'&') {
                        Out.push_back(U'&');
                        ++I;
                    } else if (I + 1 < Para.size()) {
                        Base.Underline = static_cast<int>(Out.size());
                    }
                    continue;
                }
                Out.push_back(Para[I]);
            }
            Para = Out;
        }
        if (Format & DT_EXPANDTABS) Para = ExpandTabs(*DC, Para, TabWidth);
        if (!(Format & DT_WORDBREAK) || Single) {
            Base.Text = Para;
            Lines.push_back(Base);
            continue;
        }
        // Word wrapping: break after the last space that keeps the line
        // within the width; a word wider than the width stays whole, unless
        // it is an edit control's text, which breaks anywhere.
        std::size_t Start = 0;
        int UnderlineLeft = Base.Underline;
        do {
            std::size_t End = Start, LastBreak = std::u32string::npos;
            // Without justification the line grows one character at a time.
            const bool Additive = !Justified(*DC);
            TFace& Face = FaceOf(*DC);
            std::int64_t Run = 0;
            while (End < Para.size()) {
                if (Additive) {
                    const std::int64_t Grown = Run + CharWidth(*DC, Face, Para[End]);
                    if (Grown > MaxWidth) break;
                    Run = Grown;
                } else if (Width(*DC, Para.substr(Start, End - Start + 1)) > MaxWidth) {
                    break;
                }
                if (Para[End] == U' ') LastBreak = End;
                ++End;
            }
            std::size_t LineEnd, Next;
            if (End >= Para.size()) {
                LineEnd = Next = Para.size();
            } else if (Para[End] == U' ') {
                LineEnd = End;
                Next = End + 1;
            } else if (LastBreak != std::u32string::npos) {
                LineEnd = LastBreak;
                Next = LastBreak + 1;
            } else if (Format & DT_EDITCONTROL) {
                LineEnd = Next = std::max(End, Start + 1);
            } else {
                std::size_t Space = Para.find(U' ', End);
                LineEnd = Space == std::u32string::npos ? Para.size() : Space;
                Next = Space == std::u32string::npos ? Para.size() : Space + 1;
            }
            TLine L;
            L.Text = Para.substr(Start, LineEnd - Start);
            while (!L.Text.empty() && L.Text.back() == U' ')
                L.Text.pop_back();
            if (UnderlineLeft >= static_cast<int>(Start) && UnderlineLeft < static_cast<int>(LineEnd))
                L.Underline = UnderlineLeft - static_cast<int>(Start);
            Lines.push_back(L);
            Start = Next;
            while (Start < Para.size() && Para[Start] == U' ')
                ++Start;
        } while (Start < Para.size());
    }

    if (Format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (TLine& L : Lines) {
            std::u32string E = Ellipsize(*DC, L.Text, MaxWidth, Format);
            if (E != L.Text) {
                L.Text = E;
                if (L.Underline >= static_cast<int>(E.size()) - 3) L.Underline = -1;
            }
        }

    int Total = LineHeight * static_cast<int>(Lines.size());
    int MaxLine = 0;
    for (const TLine& L : Lines)
        MaxLine = std::max(MaxLine, Width(*DC, L.Text));

    int Y = R->Top;
    if (Single) {
        if (Format & DT_VCENTER)
            Y = R->Top + (R->Bottom - R->Top - LineHeight) / 2;
        else if (Format & DT_BOTTOM)
            Y = R->Bottom - LineHeight;
    }
    if (Format & DT_CALCRECT) {
        R->Right = R->Left + MaxLine;
        R->Bottom = R->Top + Total;
        return Total;
    }

    // Only the clip changes for the drawing; the caller's comes back after.
    std::optional<TRegionData> SavedClip = DC->State.ClipRgn;
    if (!(Format & DT_NOCLIP)) {
        TPoint A = ToDev(*DC, R->Left, R->Top), B = ToDev(*DC, R->Right, R->Bottom);
        TRegionData Rect({A.X, A.Y, B.X, B.Y});
        DC->State.ClipRgn = SavedClip ? SavedClip->Intersect(Rect) : Rect;
    }
    UINT OldAlign = DC->State.TextAlign;
    // A recording keeps lines as text records clipped to the rectangle.
    const bool Recording = DC->Recorder != nullptr;
    if (Recording && OldAlign != (TA_LEFT | TA_TOP)) SetTextAlign(Handle, TA_LEFT | TA_TOP);
    DC->State.TextAlign = TA_LEFT | TA_TOP;
    for (const TLine& L : Lines) {
        int W = Width(*DC, L.Text);
        int X = R->Left;
        if (Format & DT_CENTER)
            X = R->Left + (MaxWidth - W) / 2;
        else if (Format & DT_RIGHT)
            X = R->Right - W;
        if (Recording) {
            std::u16string Units = ToUtf16(L.Text);
            ExtTextOutW(Handle, X, Y, (Format & DT_NOCLIP) ? 0 : ETO_CLIPPED, R,
                        reinterpret_cast<LPCWSTR>(Units.data()), static_cast<UINT>(Units.size()), nullptr);
        } else {
            ExtTextOutImpl(Handle, X, Y, 0, nullptr, L.Text, nullptr);
        }
        if (L.Underline >= 0 && !(Format & DT_HIDEPREFIX) && L.Underline < static_cast<int>(L.Text.size())) {
            std::vector<int> Adv = Advances(*DC, L.Text);
            const int UX = HeldWidth(std::int64_t(X) + Sum(Adv, 0, L.Underline));
            // The underlined character's own width, without the spacing.
            const int UW = HeldWidth(std::int64_t(Adv[L.Underline]) - DC->State.CharExtra);
            if (Recording) {
                COLORREF C = DC->State.TextColor;
                HBRUSH B = CreateSolidBrush(C & 0x80000000u ? GetSysColor(C & 0xFF) : C & 0xFFFFFF);
                TRect U{UX, Y + M.Ascent + 1, HeldWidth(std::int64_t(UX) + UW), Y + M.Ascent + 2};
                if (!(Format & DT_NOCLIP)) IntersectRect(&U, &U, R);
                if (U.Left < U.Right && U.Top < U.Bottom) FillRect(Handle, &U, B);
                DeleteObject(B);
                Y += LineHeight;
                continue;
            }
            TPoint P = ToDev(*DC, UX, Y + M.Ascent + 1);
            COLORREF C = DC->State.TextColor;
            FillSolid(
                *DC, TRegionData({P.X, P.Y, HeldWidth(std::int64_t(P.X) + UW), P.Y + 1}).Intersect(Clip(*DC)),
                C & 0x80000000u ? GetSysColor(C & 0xFF) : C & 0xFFFFFF);
        }
        Y += LineHeight;
    }
    DC->State.TextAlign = OldAlign;
    if (Recording && OldAlign != (TA_LEFT | TA_TOP)) SetTextAlign(Handle, OldAlign);
    DC->State.ClipRgn = std::move(SavedClip);
    if (Single && (Format & (DT_VCENTER | DT_BOTTOM))) return Y - R->Top;
    return Total;
}

} // namespace

void SetFixedFontMetrics(bool Fixed) {
    if (FixedMetrics != Fixed) ++FontSetup;
    FixedMetrics = Fixed;
}
bool GetFixedFontMetrics() {
    return FixedMetrics;
}

AnsiString MapFontFace(const AnsiString& Face) {
    std::string L = LowerCase(Face);
    for (const TFaceMap& M : FaceMap)
        if (L == M.From) return M.To;
    return Face;
}

TFontMetrics GdiFontMetrics(HDC Handle) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC) return {};
    return FaceOf(*DC).Metrics;
}

std::vector<int> GdiCharAdvances(HDC Handle, const AnsiString& Text) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC) return {};
    return Advances(*DC, TextOf(Handle, Text.data(), static_cast<int>(Text.size())));
}

BOOL TextOutA(HDC DC, int X, int Y, LPCSTR Text, int Count) {
    if (TDCObject* D = GdiDC(DC); D && D->Recorder) {
        WinImpl::MetaRecordText(*D, DC, false, X, Y, 0, nullptr, Text, Count, nullptr);
        return TRUE;
    }
    return ExtTextOutImpl(DC, X, Y, 0, nullptr, TextOf(DC, Text, std::max(0, Count)), nullptr);
}
BOOL TextOutW(HDC DC, int X, int Y, LPCWSTR Text, int Count) {
    if (TDCObject* D = GdiDC(DC); D && D->Recorder) {
        WinImpl::MetaRecordText(*D, DC, true, X, Y, 0, nullptr, Text, Count, nullptr);
        return TRUE;
    }
    return ExtTextOutImpl(DC, X, Y, 0, nullptr, FromWide(Text, std::max(0, Count)), nullptr);
}
BOOL ExtTextOutA(HDC DC, int X, int Y, UINT Options, LPCRECT R, LPCSTR Text, UINT Count, const INT* Dx) {
    if (TDCObject* D = GdiDC(DC); D && D->Recorder) {
        WinImpl::MetaRecordText(*D, DC, false, X, Y, Options, R, Text, static_cast<int>(Count), Dx);
        return TRUE;
    }
    return ExtTextOutImpl(DC, X, Y, Options, R, TextOf(DC, Text, Text ? static_cast<int>(Count) : 0), Dx);
}
BOOL ExtTextOutW(HDC DC, int X, int Y, UINT Options, LPCRECT R, LPCWSTR Text, UINT Count, const INT* Dx) {
    if (TDCObject* D = GdiDC(DC); D && D->Recorder) {
        WinImpl::MetaRecordText(*D, DC, true, X, Y, Options, R, Text, static_cast<int>(Count), Dx);
        return TRUE;
    }
    return ExtTextOutImpl(DC, X, Y, Options, R, FromWide(Text, Text ? static_cast<int>(Count) : 0), Dx);
}
BOOL GetTextExtentPoint32A(HDC DC, LPCSTR Text, int Count, LPSIZE Size) {
    return ExtentImpl(DC, TextOf(DC, Text, std::max(0, Count)), Size);
}
BOOL GetTextExtentPoint32W(HDC DC, LPCWSTR Text, int Count, LPSIZE Size) {
    return ExtentImpl(DC, FromWide(Text, std::max(0, Count)), Size);
}
BOOL GetTextExtentExPointA(HDC Handle, LPCSTR Text, int Count, int MaxExtent, LPINT Fit, LPINT Dx,
                           LPSIZE Size) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC) return FALSE;
    std::u32string S = TextOf(Handle, Text, std::max(0, Count));
    std::vector<int> Adv = Advances(*DC, S);
    std::int64_t X = 0;
    int Fitting = 0;
    for (std::size_t I = 0; I < Adv.size(); ++I) {
        X += Adv[I];
        if (Dx) Dx[I] = HeldWidth(X);
        if (X <= MaxExtent) Fitting = static_cast<int>(I) + 1;
    }
    if (Fit) *Fit = Fitting;
    if (Size) {
        Size->cx = HeldWidth(X);
        Size->cy = FaceOf(*DC).Metrics.Height;
    }
    return TRUE;
}
static std::set<AnsiString>& RasterFaces() {
    static std::set<AnsiString> Faces;
    return Faces;
}

void SetFaceReportsRasterForTesting(const AnsiString& Face, bool Raster) {
    if (Raster)
        RasterFaces().insert(Face);
    else
        RasterFaces().erase(Face);
}

unsigned long CharFaceMatchesForTesting() {
    return CharFaceMatches;
}

BOOL GetTextMetricsA(HDC Handle, TEXTMETRICA* T) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC || !T) return FALSE;
    TFontMetrics M = FaceOf(*DC).Metrics;
    *T = TEXTMETRICA{};
    T->tmHeight = M.Height;
    T->tmAscent = M.Ascent;
    T->tmDescent = M.Descent;
    T->tmInternalLeading = M.InternalLeading;
    T->tmExternalLeading = M.ExternalLeading;
    T->tmAveCharWidth = M.AveCharWidth;
    T->tmMaxCharWidth = M.MaxCharWidth;
    T->tmWeight = M.Weight;
    T->tmDigitizedAspectX = 96;
    T->tmDigitizedAspectY = 96;
    T->tmFirstChar = 0x20;
    T->tmLastChar = 0xFF;
    T->tmDefaultChar = 0x1F;
    T->tmBreakChar = 0x20;
    T->tmItalic = M.Italic;
    T->tmUnderlined = M.Underline;
    T->tmStruckOut = M.StrikeOut;
    // The low bit set means a variable pitch; outline fonts are TrueType.
    const bool Outline = !RasterFaces().count(AnsiString(DCFont(*DC).lfFaceName));
    T->tmPitchAndFamily = static_cast<BYTE>((M.FixedPitch ? 0 : TMPF_FIXED_PITCH) |
                                            (Outline ? TMPF_VECTOR | TMPF_TRUETYPE : 0) | FF_SWISS);
    T->tmCharSet = DCFont(*DC).lfCharSet;
    return TRUE;
}
BOOL GetCharWidth32A(HDC Handle, UINT First, UINT Last, LPINT Widths) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC || !Widths || Last < First) return FALSE;
    TFace& Face = FaceOf(*DC);
    for (UINT C = First; C <= Last; ++C) {
        char Byte = static_cast<char>(C & 0xFF);
        Widths[C - First] = Advance(Face, TextOf(Handle, &Byte, 1)[0]);
    }
    return TRUE;
}
int DrawTextA(HDC DC, LPCSTR Text, int Count, LPRECT R, UINT Format) {
    return DrawTextImpl(DC, TextOf(DC, Text, Count), R, Format);
}
int DrawTextW(HDC DC, LPCWSTR Text, int Count, LPRECT R, UINT Format) {
    return DrawTextImpl(DC, FromWide(Text, Count), R, Format);
}

namespace {
int TabStop(int X, int TabCount, const INT* Tabs, int Origin, int Default) {
    int Rel = X - Origin;
    if (TabCount <= 0 || !Tabs) return Origin + (Rel / Default + 1) * Default;
    if (TabCount == 1) return Origin + (Rel / std::max(1, Tabs[0]) + 1) * std::max(1, Tabs[0]);
    for (int I = 0; I < TabCount; ++I)
        if (Tabs[I] > Rel) return Origin + Tabs[I];
    return Origin + (Rel / Default + 1) * Default;
}
} // namespace

LONG TabbedTextOutA(HDC Handle, int X, int Y, LPCSTR Text, int Count, int TabCount, const INT* Tabs,
                    int TabOrigin) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC) return 0;
    std::u32string S = TextOf(Handle, Text, std::max(0, Count));
    int Default = 8 * FaceOf(*DC).Metrics.AveCharWidth;
    int CX = X;
    std::u32string Run;
    auto Flush = [&] {
        if (Run.empty()) return;
        ExtTextOutImpl(Handle, CX, Y, 0, nullptr, Run, nullptr);
        CX = HeldWidth(std::int64_t(CX) + Width(*DC, Run));
        Run.clear();
    };
    for (char32_t C : S) {
        if (C == U'\t') {
            Flush();
            CX = TabStop(CX, TabCount, Tabs, TabOrigin, Default);
        } else {
            Run.push_back(C);
        }
    }
    Flush();
    return MAKELONG(static_cast<WORD>(CX - X), static_cast<WORD>(FaceOf(*DC).Metrics.Height));
}

DWORD GetTabbedTextExtentA(HDC Handle, LPCSTR Text, int Count, int TabCount, const INT* Tabs) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC) return 0;
    std::u32string S = TextOf(Handle, Text, std::max(0, Count));
    int Default = 8 * FaceOf(*DC).Metrics.AveCharWidth;
    int X = 0;
    for (char32_t C : S)
        X = C == U'\t' ? TabStop(X, TabCount, Tabs, 0, Default)
                       : HeldWidth(std::int64_t(X) + Width(*DC, std::u32string(1, C)));
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(X), static_cast<WORD>(FaceOf(*DC).Metrics.Height)));
}

int EnumFontFamiliesExA(HDC DC, const LOGFONTA* Font, FONTENUMPROCA Proc, LPARAM Param, DWORD) {
    if (!Proc) return 0;
    std::vector<std::string> Families;
    if (FontconfigReady()) {
        FcPattern* P = FcPatternCreate();
        FcObjectSet* Os = FcObjectSetBuild(FC_FAMILY, FC_SPACING, nullptr);
        FcFontSet* Set = FcFontList(nullptr, P, Os);
        if (Set) {
            for (int I = 0; I < Set->nfont; ++I) {
                FcChar8* Family = nullptr;
                if (FcPatternGetString(Set->fonts[I], FC_FAMILY, 0, &Family) == FcResultMatch && Family)
                    Families.push_back(reinterpret_cast<const char*>(Family));
            }
            FcFontSetDestroy(Set);
        }
        FcObjectSetDestroy(Os);
        FcPatternDestroy(P);
    }
    // The names the program asks for by name are offered too: they resolve
    // to installed faces.
    for (const char* Alias : {"MS Sans Serif", "Tahoma", "Arial", "Courier New", "Times New Roman"})
        Families.push_back(Alias);
    std::sort(Families.begin(), Families.end());
    Families.erase(std::unique(Families.begin(), Families.end()), Families.end());
    std::string Wanted = Font ? LowerCase(Font->lfFaceName) : std::string();
    int Result = 1;
    for (const std::string& F : Families) {
        if (!Wanted.empty() && LowerCase(F) != Wanted) continue;
        LOGFONTA L{};
        L.lfHeight = -13;
        L.lfWeight = FW_NORMAL;
        L.lfCharSet = ANSI_CHARSET;
        L.lfOutPrecision = OUT_TT_PRECIS;
        std::strncpy(L.lfFaceName, F.c_str(), LF_FACESIZE - 1);
        TEXTMETRICA TM{};
        if (DC) {
            HFONT H = CreateFontIndirect(&L);
            HGDIOBJ Old = SelectObject(DC, H);
            GetTextMetricsA(DC, &TM);
            SelectObject(DC, Old);
            DeleteObject(H);
        }
        L.lfPitchAndFamily =
            static_cast<BYTE>((TM.tmPitchAndFamily & TMPF_FIXED_PITCH) ? VARIABLE_PITCH : FIXED_PITCH);
        Result = Proc(&L, &TM, TRUETYPE_FONTTYPE, Param);
        if (!Result) break;
    }
    return Result;
}

int DrawTextExA(HDC DC, LPSTR Text, int Count, LPRECT R, UINT Format, DRAWTEXTPARAMS* Params) {
    if (!R) return 0;
    if (Params && Params->cbSize != sizeof(DRAWTEXTPARAMS)) return 0;
    TRect Inner = *R;
    if (Params) {
        Inner.Left += Params->iLeftMargin;
        Inner.Right -= Params->iRightMargin;
        if (Params->iTabLength > 0)
            Format = (Format & ~0xFF00u) | DT_TABSTOP | (static_cast<UINT>(Params->iTabLength & 0xFF) << 8);
    }
    int Height = DrawTextA(DC, Text, Count, &Inner, Format);
    if (Format & DT_CALCRECT) {
        R->Right = Inner.Right + (Params ? Params->iRightMargin : 0);
        R->Bottom = Inner.Bottom;
    }
    if (Params) Params->uiLengthDrawn = static_cast<UINT>(Count < 0 ? (Text ? std::strlen(Text) : 0) : Count);
    return Height;
}
