/*
 * Lays a value into an edit mask in one walk over the mask, with a separate index into the value.
 * Positions consume value characters; directives change state and write nothing. Other mask
 * characters are written as literals, and step past one value character when the value stores
 * literals too.
 */
#include "platform/rtl/MaskUtils.h"

#include "platform/rtl/FormatSettings.h"

#include <cctype>
#include <vector>

namespace {

bool IsPosition(char C) {
    switch (C) {
    case 'L':
    case 'l':
    case 'A':
    case 'a':
    case 'C':
    case 'c':
    case '0':
    case '9':
    case '#':
        return true;
    default:
        return false;
    }
}

// The mask's fields, split at the ';'s that no '\' escapes.
std::vector<AnsiString> MaskFields(const AnsiString& EditMask) {
    std::vector<AnsiString> Fields(1);
    for (size_t I = 0; I < EditMask.size(); ++I) {
        char C = EditMask[I];
        if (C == '\\' && I + 1 < EditMask.size()) {
            // The backslash stays in the field, since FormatMaskText must still see it to take the
            // next character literally.
            Fields.back() += C;
            Fields.back() += EditMask[++I];
        } else if (C == ';' && Fields.size() < 3) {
            Fields.emplace_back();
        } else {
            Fields.back() += C;
        }
    }
    return Fields;
}

} // namespace

AnsiString FormatMaskText(const AnsiString& EditMask, const AnsiString& Value) {
    std::vector<AnsiString> Fields = MaskFields(EditMask);
    const AnsiString& Mask = Fields[0];
    // A missing or empty second field counts as literals saved.
    bool SaveLiterals = !(Fields.size() > 1 && !Fields[1].empty() && Fields[1][0] == '0');
    char Blank = Fields.size() > 2 && !Fields[2].empty() ? Fields[2][0] : '_';

    AnsiString Result;
    size_t V = 0;
    int Case = 0; // 1 upper, -1 lower
    for (size_t I = 0; I < Mask.size(); ++I) {
        char C = Mask[I];
        // Tested before the single '<', which would otherwise set lower case and leave '>' to set
        // upper.
        if (C == '<' && I + 1 < Mask.size() && Mask[I + 1] == '>') {
            Case = 0;
            ++I;
            continue;
        }
        if (C == '>' || C == '<') {
            Case = C == '>' ? 1 : -1;
            continue;
        }
        if (C == '!') continue;
        if (IsPosition(C)) {
            char Out = Blank;
            if (V < Value.size()) {
                Out = Value[V++];
                // std::toupper and std::tolower are undefined for negative char values.
                auto U = static_cast<unsigned char>(Out);
                if (Case > 0)
                    Out = static_cast<char>(std::toupper(U));
                else if (Case < 0)
                    Out = static_cast<char>(std::tolower(U));
            }
            Result += Out;
            continue;
        }
        if (C == '\\' && I + 1 < Mask.size())
            C = Mask[++I];
        else if (C == ':')
            C = TimeSeparator;
        else if (C == '/')
            C = DateSeparator;
        Result += C;
        // The skipped character is not compared: mask "(00)" with "(12)" gives "(12)", as "(00);0"
        // does with "12".
        if (SaveLiterals && V < Value.size()) ++V;
    }
    return Result;
}
