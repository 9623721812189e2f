// The built-in colour tables of the colour combo box: the platform's
// colour identifiers, the sixteen HTML colours and the 140 extended colour
// keywords, alphabetical and ordered by hue.
#include "ui/editors/cxColorComboBox.h"

// The tables are laid out as data, several entries a line.
// clang-format off
namespace {

// The platform's identifiers with the values the platform layer gives them.
std::vector<TcxColorTableEntry> MakePlatformTable() {
    // The array holds string literals, so the pointers copied into the table stay valid for the
    // whole run of the program, long after this function has returned. The order here becomes the
    // order of the finished table. No number is written beside a name, so each value has a single
    // source, the platform layer.
    static const char* const Names[] = {
        "clBlack", "clMaroon", "clGreen", "clOlive", "clNavy", "clPurple", "clTeal", "clGray", "clSilver",
        "clRed", "clLime", "clYellow", "clBlue", "clFuchsia", "clAqua", "clWhite", "clMoneyGreen", "clSkyBlue",
        "clCream", "clMedGray", "clActiveBorder", "clActiveCaption", "clAppWorkSpace", "clBackground",
        "clBtnFace", "clBtnHighlight", "clBtnShadow", "clBtnText", "clCaptionText", "clDefault",
        "clGradientActiveCaption", "clGradientInactiveCaption", "clGrayText", "clHighlight", "clHighlightText",
        "clHotLight", "clInactiveBorder", "clInactiveCaption", "clInactiveCaptionText", "clInfoBk", "clInfoText",
        "clMenu", "clMenuBar", "clMenuHighlight", "clMenuText", "clNone", "clScrollBar", "cl3DDkShadow",
        "cl3DLight", "clWindow", "clWindowFrame", "clWindowText",
    };
    std::vector<TcxColorTableEntry> Table;
    // A new name has to be one that IdentToColor knows, with its prefix and spelling, because an
    // entry is added for each name whatever the lookup answers.
    for (const char* Name : Names) {
        // Declared inside the loop and set to zero, so an entry cannot inherit the value of the
        // name before it.
        Integer Value = 0;
        IdentToColor(Name, Value);
        // The lookup fills a signed Integer while the table holds TColor, hence the cast.
        // Identifiers such as clBtnFace stand for a system colour and not for a fixed mix of red,
        // green and blue, so such a value has to be resolved against the current system colours
        // before its channels are read.
        Table.push_back({Name, static_cast<TColor>(Value)});
    }
    // Returned by value, which moves the entries or builds them in place, so the static in
    // GetColorTable ends up as their owner.
    return Table;
}

} // namespace

// Hands out one of five static tables by reference, so a call copies nothing and the reference
// stays good until the program's statics are destroyed. The tables are all built on the first
// call, whichever one is asked for, and later calls go straight to the switch. The language makes
// a second thread wait if it arrives during that first build. The vectors are const, so a caller
// that wants to sort or extend a table has to copy it.
const std::vector<TcxColorTableEntry>& GetColorTable(TcxColorPrepareList AList) {
    // An empty table, and not a null pointer, stands for no list, so a caller can loop over the
    // result without testing it first.
    static const std::vector<TcxColorTableEntry> None;
    // Filled by name lookup, unlike the tables below, whose numbers are written out. The lookup
    // runs once, and the numbers it gave are kept for the rest of the run.
    static const std::vector<TcxColorTableEntry> Platform = MakePlatformTable();
    // The numbers put blue in the high byte, green in the middle and red in the low byte, the
    // reverse of web colour text. Maroon, written 800000 on the web, is therefore 0x000080 here,
    // and Navy is 0x800000. A value taken from a web page needs its first and third bytes swapped.
    // The four neutral shades come first, then the other colours in pairs of a dark and a bright
    // one, such as Olive and Yellow.
    static const std::vector<TcxColorTableEntry> HTML = {
    {"Black", TColor(0x000000)}, {"Silver", TColor(0xC0C0C0)}, {"Gray", TColor(0x808080)}, {"White", TColor(0xFFFFFF)}, {"Maroon", TColor(0x000080)},
    {"Red", TColor(0x0000FF)}, {"Purple", TColor(0x800080)}, {"Fuchsia", TColor(0xFF00FF)}, {"Green", TColor(0x008000)}, {"Lime", TColor(0x00FF00)},
    {"Olive", TColor(0x008080)}, {"Yellow", TColor(0x00FFFF)}, {"Navy", TColor(0x800000)}, {"Blue", TColor(0xFF0000)}, {"Teal", TColor(0x808000)},
    {"Aqua", TColor(0xFFFF00)},
    };
    // Crimson, 0x3C14DC, reads as blue 60, green 20 and red 220. Values are not unique: Aqua and
    // Cyan are both 0xFFFF00, Fuchsia and Magenta both 0xFF00FF. A search by value that stops at
    // the first match finds Aqua and Fuchsia in this table. DarkGray, 0xA9A9A9, really is lighter
    // than Gray, 0x808080, as the keywords define it. LightGrey is spelled with an e and the other
    // greys with an a, which matters to a search by name.
    static const std::vector<TcxColorTableEntry> X11 = {
    {"AliceBlue", TColor(0xFFF8F0)}, {"AntiqueWhite", TColor(0xD7EBFA)}, {"Aqua", TColor(0xFFFF00)}, {"Aquamarine", TColor(0xD4FF7F)},
    {"Azure", TColor(0xFFFFF0)}, {"Beige", TColor(0xDCF5F5)}, {"Bisque", TColor(0xC4E4FF)}, {"Black", TColor(0x000000)},
    {"BlanchedAlmond", TColor(0xCDEBFF)}, {"Blue", TColor(0xFF0000)}, {"BlueViolet", TColor(0xE22B8A)}, {"Brown", TColor(0x2A2AA5)},
    {"BurlyWood", TColor(0x87B8DE)}, {"CadetBlue", TColor(0xA09E5F)}, {"Chartreuse", TColor(0x00FF7F)}, {"Chocolate", TColor(0x1E69D2)},
    {"Coral", TColor(0x507FFF)}, {"CornflowerBlue", TColor(0xED9564)}, {"Cornsilk", TColor(0xDCF8FF)}, {"Crimson", TColor(0x3C14DC)},
    {"Cyan", TColor(0xFFFF00)}, {"DarkBlue", TColor(0x8B0000)}, {"DarkCyan", TColor(0x8B8B00)}, {"DarkGoldenrod", TColor(0x0B86B8)},
    {"DarkGray", TColor(0xA9A9A9)}, {"DarkGreen", TColor(0x006400)}, {"DarkKhaki", TColor(0x6BB7BD)}, {"DarkMagenta", TColor(0x8B008B)},
    {"DarkOliveGreen", TColor(0x2F6B55)}, {"DarkOrange", TColor(0x008CFF)}, {"DarkOrchid", TColor(0xCC3299)}, {"DarkRed", TColor(0x00008B)},
    {"DarkSalmon", TColor(0x7A96E9)}, {"DarkSeaGreen", TColor(0x8FBC8F)}, {"DarkSlateBlue", TColor(0x8B3D48)},
    {"DarkSlateGray", TColor(0x4F4F2F)}, {"DarkTurquoise", TColor(0xD1CE00)}, {"DarkViolet", TColor(0xD30094)}, {"DeepPink", TColor(0x9314FF)},
    {"DeepSkyBlue", TColor(0xFFBF00)}, {"DimGray", TColor(0x696969)}, {"DodgerBlue", TColor(0xFF901E)}, {"FireBrick", TColor(0x2222B2)},
    {"FloralWhite", TColor(0xF0FAFF)}, {"ForestGreen", TColor(0x228B22)}, {"Fuchsia", TColor(0xFF00FF)}, {"Gainsboro", TColor(0xDCDCDC)},
    {"GhostWhite", TColor(0xFFF8F8)}, {"Gold", TColor(0x00D7FF)}, {"Goldenrod", TColor(0x20A5DA)}, {"Gray", TColor(0x808080)},
    {"Green", TColor(0x008000)}, {"GreenYellow", TColor(0x2FFFAD)}, {"Honeydew", TColor(0xF0FFF0)}, {"HotPink", TColor(0xB469FF)},
    {"IndianRed", TColor(0x5C5CCD)}, {"Indigo", TColor(0x82004B)}, {"Ivory", TColor(0xF0FFFF)}, {"Khaki", TColor(0x8CE6F0)},
    {"Lavender", TColor(0xFAE6E6)}, {"LavenderBlush", TColor(0xF5F0FF)}, {"LawnGreen", TColor(0x00FC7C)}, {"LemonChiffon", TColor(0xCDFAFF)},
    {"LightBlue", TColor(0xE6D8AD)}, {"LightCoral", TColor(0x8080F0)}, {"LightCyan", TColor(0xFFFFE0)},
    {"LightGoldenrodYellow", TColor(0xD2FAFA)}, {"LightGreen", TColor(0x90EE90)}, {"LightGrey", TColor(0xD3D3D3)},
    {"LightPink", TColor(0xC1B6FF)}, {"LightSalmon", TColor(0x7AA0FF)}, {"LightSeaGreen", TColor(0xAAB220)}, {"LightSkyBlue", TColor(0xFACE87)},
    {"LightSlateGray", TColor(0x998877)}, {"LightSteelBlue", TColor(0xDEC4B0)}, {"LightYellow", TColor(0xE0FFFF)}, {"Lime", TColor(0x00FF00)},
    {"LimeGreen", TColor(0x32CD32)}, {"Linen", TColor(0xE6F0FA)}, {"Magenta", TColor(0xFF00FF)}, {"Maroon", TColor(0x000080)},
    {"MediumAquamarine", TColor(0xAACD66)}, {"MediumBlue", TColor(0xCD0000)}, {"MediumOrchid", TColor(0xD355BA)},
    {"MediumPurple", TColor(0xDB7093)}, {"MediumSeaGreen", TColor(0x71B33C)}, {"MediumSlateBlue", TColor(0xEE687B)},
    {"MediumSpringGreen", TColor(0x9AFA00)}, {"MediumTurquoise", TColor(0xCCD148)}, {"MediumVioletRed", TColor(0x8515C7)},
    {"MidnightBlue", TColor(0x701919)}, {"MintCream", TColor(0xFAFFF5)}, {"MistyRose", TColor(0xE1E4FF)}, {"Moccasin", TColor(0xB5E4FF)},
    {"NavajoWhite", TColor(0xADDEFF)}, {"Navy", TColor(0x800000)}, {"OldLace", TColor(0xE6F5FD)}, {"Olive", TColor(0x008080)},
    {"OliveDrab", TColor(0x238E6B)}, {"Orange", TColor(0x00A5FF)}, {"OrangeRed", TColor(0x0045FF)}, {"Orchid", TColor(0xD670DA)},
    {"PaleGoldenrod", TColor(0xAAE8EE)}, {"PaleGreen", TColor(0x98FB98)}, {"PaleTurquoise", TColor(0xEEEEAF)},
    {"PaleVioletRed", TColor(0x9370DB)}, {"PapayaWhip", TColor(0xD5EFFF)}, {"PeachPuff", TColor(0xB9DAFF)}, {"Peru", TColor(0x3F85CD)},
    {"Pink", TColor(0xCBC0FF)}, {"Plum", TColor(0xDDA0DD)}, {"PowderBlue", TColor(0xE6E0B0)}, {"Purple", TColor(0x800080)}, {"Red", TColor(0x0000FF)},
    {"RosyBrown", TColor(0x8F8FBC)}, {"RoyalBlue", TColor(0xE16941)}, {"SaddleBrown", TColor(0x13458B)}, {"Salmon", TColor(0x7280FA)},
    {"SandyBrown", TColor(0x60A4F4)}, {"SeaGreen", TColor(0x578B2E)}, {"Seashell", TColor(0xEEF5FF)}, {"Sienna", TColor(0x2D52A0)},
    {"Silver", TColor(0xC0C0C0)}, {"SkyBlue", TColor(0xEBCE87)}, {"SlateBlue", TColor(0xCD5A6A)}, {"SlateGray", TColor(0x908070)},
    {"Snow", TColor(0xFAFAFF)}, {"SpringGreen", TColor(0x7FFF00)}, {"SteelBlue", TColor(0xB48246)}, {"Tan", TColor(0x8CB4D2)}, {"Teal", TColor(0x808000)},
    {"Thistle", TColor(0xD8BFD8)}, {"Tomato", TColor(0x4763FF)}, {"Turquoise", TColor(0xD0E040)}, {"Violet", TColor(0xEE82EE)},
    {"Wheat", TColor(0xB3DEF5)}, {"White", TColor(0xFFFFFF)}, {"WhiteSmoke", TColor(0xF5F5F5)}, {"Yellow", TColor(0x00FFFF)},
    {"YellowGreen", TColor(0x32CD9A)},
    };
    // Here the order of the rows carries meaning, so a new colour goes beside its neighbours in
    // hue and not at its alphabetical place. The run starts with the pinks, passes through purple,
    // blue, cyan, green, yellow and orange, and ends in the reds with Maroon. The neutral shades
    // follow as a group of their own, from White down to Black. The doubled colours stand the
    // other way round than in the alphabetical table: Magenta precedes Fuchsia and Cyan precedes
    // Aqua, so a first match by value gives the other name.
    static const std::vector<TcxColorTableEntry> X11Ordered = {
    {"LightPink", TColor(0xC1B6FF)}, {"Pink", TColor(0xCBC0FF)}, {"Crimson", TColor(0x3C14DC)}, {"LavenderBlush", TColor(0xF5F0FF)},
    {"PaleVioletRed", TColor(0x9370DB)}, {"HotPink", TColor(0xB469FF)}, {"DeepPink", TColor(0x9314FF)}, {"MediumVioletRed", TColor(0x8515C7)},
    {"Orchid", TColor(0xD670DA)}, {"Thistle", TColor(0xD8BFD8)}, {"Plum", TColor(0xDDA0DD)}, {"Violet", TColor(0xEE82EE)}, {"Magenta", TColor(0xFF00FF)},
    {"Fuchsia", TColor(0xFF00FF)}, {"DarkMagenta", TColor(0x8B008B)}, {"Purple", TColor(0x800080)}, {"MediumOrchid", TColor(0xD355BA)},
    {"DarkViolet", TColor(0xD30094)}, {"DarkOrchid", TColor(0xCC3299)}, {"Indigo", TColor(0x82004B)}, {"BlueViolet", TColor(0xE22B8A)},
    {"MediumPurple", TColor(0xDB7093)}, {"MediumSlateBlue", TColor(0xEE687B)}, {"SlateBlue", TColor(0xCD5A6A)},
    {"DarkSlateBlue", TColor(0x8B3D48)}, {"Lavender", TColor(0xFAE6E6)}, {"GhostWhite", TColor(0xFFF8F8)}, {"Blue", TColor(0xFF0000)},
    {"MediumBlue", TColor(0xCD0000)}, {"MidnightBlue", TColor(0x701919)}, {"DarkBlue", TColor(0x8B0000)}, {"Navy", TColor(0x800000)},
    {"RoyalBlue", TColor(0xE16941)}, {"CornflowerBlue", TColor(0xED9564)}, {"LightSteelBlue", TColor(0xDEC4B0)},
    {"LightSlateGray", TColor(0x998877)}, {"SlateGray", TColor(0x908070)}, {"DodgerBlue", TColor(0xFF901E)}, {"AliceBlue", TColor(0xFFF8F0)},
    {"SteelBlue", TColor(0xB48246)}, {"LightSkyBlue", TColor(0xFACE87)}, {"SkyBlue", TColor(0xEBCE87)}, {"DeepSkyBlue", TColor(0xFFBF00)},
    {"LightBlue", TColor(0xE6D8AD)}, {"PowderBlue", TColor(0xE6E0B0)}, {"CadetBlue", TColor(0xA09E5F)}, {"Azure", TColor(0xFFFFF0)},
    {"LightCyan", TColor(0xFFFFE0)}, {"PaleTurquoise", TColor(0xEEEEAF)}, {"Cyan", TColor(0xFFFF00)}, {"Aqua", TColor(0xFFFF00)},
    {"DarkTurquoise", TColor(0xD1CE00)}, {"DarkSlateGray", TColor(0x4F4F2F)}, {"DarkCyan", TColor(0x8B8B00)}, {"Teal", TColor(0x808000)},
    {"MediumTurquoise", TColor(0xCCD148)}, {"LightSeaGreen", TColor(0xAAB220)}, {"Turquoise", TColor(0xD0E040)}, {"Aquamarine", TColor(0xD4FF7F)},
    {"MediumAquamarine", TColor(0xAACD66)}, {"MediumSpringGreen", TColor(0x9AFA00)}, {"MintCream", TColor(0xFAFFF5)},
    {"SpringGreen", TColor(0x7FFF00)}, {"MediumSeaGreen", TColor(0x71B33C)}, {"SeaGreen", TColor(0x578B2E)}, {"Honeydew", TColor(0xF0FFF0)},
    {"LightGreen", TColor(0x90EE90)}, {"PaleGreen", TColor(0x98FB98)}, {"DarkSeaGreen", TColor(0x8FBC8F)}, {"LimeGreen", TColor(0x32CD32)},
    {"Lime", TColor(0x00FF00)}, {"ForestGreen", TColor(0x228B22)}, {"Green", TColor(0x008000)}, {"DarkGreen", TColor(0x006400)},
    {"Chartreuse", TColor(0x00FF7F)}, {"LawnGreen", TColor(0x00FC7C)}, {"GreenYellow", TColor(0x2FFFAD)}, {"DarkOliveGreen", TColor(0x2F6B55)},
    {"YellowGreen", TColor(0x32CD9A)}, {"OliveDrab", TColor(0x238E6B)}, {"Beige", TColor(0xDCF5F5)}, {"LightGoldenrodYellow", TColor(0xD2FAFA)},
    {"Ivory", TColor(0xF0FFFF)}, {"LightYellow", TColor(0xE0FFFF)}, {"Yellow", TColor(0x00FFFF)}, {"Olive", TColor(0x008080)},
    {"DarkKhaki", TColor(0x6BB7BD)}, {"LemonChiffon", TColor(0xCDFAFF)}, {"PaleGoldenrod", TColor(0xAAE8EE)}, {"Khaki", TColor(0x8CE6F0)},
    {"Gold", TColor(0x00D7FF)}, {"Cornsilk", TColor(0xDCF8FF)}, {"Goldenrod", TColor(0x20A5DA)}, {"DarkGoldenrod", TColor(0x0B86B8)},
    {"FloralWhite", TColor(0xF0FAFF)}, {"OldLace", TColor(0xE6F5FD)}, {"Wheat", TColor(0xB3DEF5)}, {"Moccasin", TColor(0xB5E4FF)},
    {"Orange", TColor(0x00A5FF)}, {"PapayaWhip", TColor(0xD5EFFF)}, {"BlanchedAlmond", TColor(0xCDEBFF)}, {"NavajoWhite", TColor(0xADDEFF)},
    {"AntiqueWhite", TColor(0xD7EBFA)}, {"Tan", TColor(0x8CB4D2)}, {"BurlyWood", TColor(0x87B8DE)}, {"Bisque", TColor(0xC4E4FF)},
    {"DarkOrange", TColor(0x008CFF)}, {"Linen", TColor(0xE6F0FA)}, {"Peru", TColor(0x3F85CD)}, {"PeachPuff", TColor(0xB9DAFF)},
    {"SandyBrown", TColor(0x60A4F4)}, {"Chocolate", TColor(0x1E69D2)}, {"SaddleBrown", TColor(0x13458B)}, {"Seashell", TColor(0xEEF5FF)},
    {"Sienna", TColor(0x2D52A0)}, {"LightSalmon", TColor(0x7AA0FF)}, {"Coral", TColor(0x507FFF)}, {"OrangeRed", TColor(0x0045FF)},
    {"DarkSalmon", TColor(0x7A96E9)}, {"Tomato", TColor(0x4763FF)}, {"MistyRose", TColor(0xE1E4FF)}, {"Salmon", TColor(0x7280FA)},
    {"Snow", TColor(0xFAFAFF)}, {"LightCoral", TColor(0x8080F0)}, {"RosyBrown", TColor(0x8F8FBC)}, {"IndianRed", TColor(0x5C5CCD)},
    {"Red", TColor(0x0000FF)}, {"Brown", TColor(0x2A2AA5)}, {"FireBrick", TColor(0x2222B2)}, {"DarkRed", TColor(0x00008B)}, {"Maroon", TColor(0x000080)},
    {"White", TColor(0xFFFFFF)}, {"WhiteSmoke", TColor(0xF5F5F5)}, {"Gainsboro", TColor(0xDCDCDC)}, {"LightGrey", TColor(0xD3D3D3)},
    {"Silver", TColor(0xC0C0C0)}, {"DarkGray", TColor(0xA9A9A9)}, {"Gray", TColor(0x808080)}, {"DimGray", TColor(0x696969)}, {"Black", TColor(0x000000)},
    };
    // The choice is made by the list setting and not by the naming convention. The two are
    // separate enums, although their first four members run in the same order, so a convention has
    // to be turned into a list setting before it can select a table here.
    switch (AList) {
    // This is also the initial list setting of the properties class, so a new combo box refers to
    // the platform's table unless told otherwise.
    case cxplCorvane:
        return Platform;
    case cxplHTML4:
        return HTML;
    case cxplX11:
        return X11;
    case cxplX11Ordered:
        return X11Ordered;
    // Takes cxplNone and also a number outside the enum that was cast to it, so each path returns
    // a valid reference.
    default:
        return None;
    }
}
// clang-format on
