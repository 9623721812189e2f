/*
 * Turns an edit mask into a list of places, one per character of the formatted text, and uses it
 * to format, strip and validate text. Compile must run first: it resets the options and lets Parse
 * build the places, each a literal or an item with a case rule and an optional flag. Format,
 * Unformat and IsFullValid then walk the places, and they share the blank character and the
 * literal setting read from the end of the mask.
 */
#include "ui/editframework/cxStandardMask.h"

#include "platform/rtl/FormatSettings.h"

namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsLatinLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }

} // namespace

// Acceptance is judged on the character as given, while the converted one is written to Ch
// whatever the answer. A case rule thus changes letters but never refuses them.
bool TcxStandardMaskManyItem::Check(char& Ch) {
    const char Given = Ch;
    if (CaseRule == mcrUpper && Ch >= 'a' && Ch <= 'z') Ch = static_cast<char>(Ch - 'a' + 'A');
    else if (CaseRule == mcrLower && Ch >= 'A' && Ch <= 'Z') Ch = static_cast<char>(Ch - 'A' + 'a');
    return Accepts(Given);
}

bool TcxStandardMaskAlphaItem::Accepts(char Ch) { return IsLatinLetter(Ch); }
bool TcxStandardMaskAlphaNumericItem::Accepts(char Ch) { return IsLatinLetter(Ch) || IsDigit(Ch); }
bool TcxStandardMaskNumericItem::Accepts(char Ch) { return IsDigit(Ch); }
bool TcxStandardMaskNumericSymbolItem::Accepts(char Ch) { return IsDigit(Ch) || Ch == '+' || Ch == '-'; }

TcxStandardMask::TcxStandardMask() = default;
TcxStandardMask::~TcxStandardMask() = default;

void TcxStandardMask::Clear() {
    FMaskText.clear();
    KeepLiterals = true;
    BlankChar = '_';
    FPlaces.clear();
}

void TcxStandardMask::Compile(const AnsiString& Mask) {
    Clear();
    FMaskText = Mask;
    // A leading '!' is no place of its own; it is dropped here but stays in FMaskText.
    Parse(!Mask.empty() && Mask[0] == '!' ? Mask.substr(1) : Mask);
}

void TcxStandardMask::Parse(const AnsiString& Mask) {
    // The rule is stored in each place as it is created, so '>' and '<' affect only the places
    // after them.
    TcxStandardMaskCaseRule Rule = mcrUnchanged;
    const size_t N = Mask.size();
    auto AddLiteral = [this](char C) { FPlaces.push_back(std::make_unique<TcxStandardMaskLiteralItem>(C)); };
    for (size_t I = 0; I < N; ++I) {
        const char C = Mask[I];
        switch (C) {
        case 'L': FPlaces.push_back(std::make_unique<TcxStandardMaskAlphaItem>(Rule, false)); break;
        case 'l': FPlaces.push_back(std::make_unique<TcxStandardMaskAlphaItem>(Rule, true)); break;
        case 'A': FPlaces.push_back(std::make_unique<TcxStandardMaskAlphaNumericItem>(Rule, false)); break;
        case 'a': FPlaces.push_back(std::make_unique<TcxStandardMaskAlphaNumericItem>(Rule, true)); break;
        case 'C': FPlaces.push_back(std::make_unique<TcxStandardMaskASCIIItem>(Rule, false)); break;
        case 'c': FPlaces.push_back(std::make_unique<TcxStandardMaskASCIIItem>(Rule, true)); break;
        case '0': FPlaces.push_back(std::make_unique<TcxStandardMaskNumericItem>(Rule, false)); break;
        case '9': FPlaces.push_back(std::make_unique<TcxStandardMaskNumericItem>(Rule, true)); break;
        case '#': FPlaces.push_back(std::make_unique<TcxStandardMaskNumericSymbolItem>(Rule, true)); break;
        case '>': Rule = mcrUpper; break;
        case '<':
            // The pair <> has to be recognised as a whole; read singly, its '>' would switch to
            // upper case.
            if (I + 1 < N && Mask[I + 1] == '>') {
                Rule = mcrUnchanged;
                ++I;
            } else
                Rule = mcrLower;
            break;
        case '/': AddLiteral(DateSeparator); break;
        case ':': AddLiteral(TimeSeparator); break;
        case '\\':
            // Makes the next character a literal even if it is a mask code. A backslash at the end
            // adds nothing.
            if (I + 1 < N) AddLiteral(Mask[++I]);
            break;
        case ';':
            // Only the last characters of the mask can be options. In 00;1;* the ';' is at 2 of 6,
            // leaving 3 behind it: literals are kept and the blank is '*'. The short form, as in
            // 00;0, leaves the blank at '_'. Any other ';' is a literal.
            if (N - I - 1 == 3 && Mask[I + 2] == ';' && (Mask[I + 1] == '0' || Mask[I + 1] == '1')) {
                KeepLiterals = Mask[I + 1] == '1';
                BlankChar = Mask[I + 3];
                return;
            }
            if (N - I - 1 == 1 && (Mask[I + 1] == '0' || Mask[I + 1] == '1')) {
                KeepLiterals = Mask[I + 1] == '1';
                return;
            }
            AddLiteral(C);
            break;
        default: AddLiteral(C); break;
        }
    }
}

bool TcxStandardMask::IsLiteral(Integer Index) const {
    return dynamic_cast<TcxStandardMaskLiteralItem*>(FPlaces[Index].get()) != nullptr;
}

AnsiString TcxStandardMask::GetBlankTemplate() const {
    AnsiString Result;
    Result.reserve(FPlaces.size());
    for (const auto& P : FPlaces)
        if (auto* L = dynamic_cast<TcxStandardMaskLiteralItem*>(P.get())) Result += L->Literal;
        else Result += BlankChar;
    return Result;
}

// Unlike the blank template, this is the stored form: spaces for the open places, and literals
// only when they are kept.
AnsiString TcxStandardMask::GetEmptyValue() const {
    AnsiString Result;
    for (const auto& P : FPlaces)
        if (auto* L = dynamic_cast<TcxStandardMaskLiteralItem*>(P.get())) {
            if (KeepLiterals) Result += L->Literal;
        } else
            Result += ' ';
    return Result;
}

// Each character goes to the first free place that accepts it, and places passed over stay free
// for later characters. With the mask L0 the text 7a gives a7. A character that finds no place is
// dropped, and unfilled places keep the template's blank or literal.
void TcxStandardMask::Format(AnsiString& Text, bool ConvertCase) {
    AnsiString Result = GetBlankTemplate();
    std::vector<bool> Filled(FPlaces.size(), false);
    for (const char C : Text) {
        char W = C;
        for (size_t P = 0; P < FPlaces.size(); ++P) {
            if (Filled[P]) continue;
            if (FPlaces[P]->Check(W)) {
                Result[P] = ConvertCase ? W : C;
                Filled[P] = true;
                break;
            }
            // A blank or space uses up the open place that refused it, so the following characters
            // keep their positions: with L0 a space and 5 give _5.
            if ((C == BlankChar || C == ' ') && !IsLiteral(static_cast<Integer>(P))) {
                Filled[P] = true;
                break;
            }
        }
    }
    Text = Result;
}

// Goes by position, so Text must already be formatted; anything beyond the last place is cut.
// Without kept literals 12/_4 becomes 12 4.
void TcxStandardMask::Unformat(AnsiString& Text) {
    AnsiString Result;
    const size_t N = std::min(Text.size(), FPlaces.size());
    for (size_t P = 0; P < N; ++P) {
        if (IsLiteral(static_cast<Integer>(P))) {
            if (KeepLiterals) Result += Text[P];
        } else
            Result += Text[P] == BlankChar ? ' ' : Text[P];
    }
    Text = Result;
}

bool TcxStandardMask::IsFullValid(AnsiString& Text) {
    if (Text.size() != FPlaces.size()) return false;
    for (size_t P = 0; P < FPlaces.size(); ++P) {
        // Check writes the converted letter back, so the caller's Text may change case here.
        if (FPlaces[P]->Check(Text[P])) continue;
        // A blank passes only in an optional place: 1_ is valid for the mask 09 but not for 00.
        auto* Many = dynamic_cast<TcxStandardMaskManyItem*>(FPlaces[P].get());
        if (Many && Many->Optional && (Text[P] == BlankChar || Text[P] == ' ')) continue;
        return false;
    }
    return true;
}
