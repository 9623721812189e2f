// The classic edit mask (the picture string database fields carry): one
// position item per character place, and the text operations the standard
// mask mode needs.
//
// Mask characters:
//   L l  letter (required / optional)      A a  letter or digit
//   C c  any character                     0 9  digit
//   #    digit, "+" or "-" (optional)      >  upper case, <  lower case, <> unchanged
//   /    regional date separator           :  regional time separator
//   \x   x as a literal                    anything else: a literal
// A leading "!" is dropped. At the very end, ";k;b" (k "0" or "1") sets
// whether literals are kept in the value and the blank character b; ";k"
// alone sets the first only. Any other ";" is a literal.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/Object.h"

#include <memory>
#include <vector>

class TcxStandardMaskCustomItem : public TObject {
    K_CLASS(TcxStandardMaskCustomItem, TObject)
public:
    // Whether the place takes Ch; may change Ch's case.
    virtual bool Check(char& Ch) = 0;
};

class TcxStandardMaskLiteralItem : public TcxStandardMaskCustomItem {
    K_CLASS(TcxStandardMaskLiteralItem, TcxStandardMaskCustomItem)
public:
    explicit TcxStandardMaskLiteralItem(char ALiteral) : Literal(ALiteral) {}
    bool Check(char& Ch) override { return Ch == Literal; }
    char Literal;
};

enum TcxStandardMaskCaseRule : Byte { mcrUpper = 0, mcrLower = 1, mcrUnchanged = 2 };

// An editable place. Check converts the character's case by the rule and
// answers from the character as it was given.
class TcxStandardMaskManyItem : public TcxStandardMaskCustomItem {
    K_CLASS(TcxStandardMaskManyItem, TcxStandardMaskCustomItem)
public:
    TcxStandardMaskManyItem(TcxStandardMaskCaseRule ACaseRule, bool AOptional)
        : CaseRule(ACaseRule), Optional(AOptional) {}
    bool Check(char& Ch) override;
    TcxStandardMaskCaseRule CaseRule;
    bool Optional;

protected:
    virtual bool Accepts(char Ch) = 0;
};

class TcxStandardMaskAlphaItem : public TcxStandardMaskManyItem {
    K_CLASS(TcxStandardMaskAlphaItem, TcxStandardMaskManyItem)
public:
    using TcxStandardMaskManyItem::TcxStandardMaskManyItem;

protected:
    bool Accepts(char Ch) override;
};

class TcxStandardMaskAlphaNumericItem : public TcxStandardMaskManyItem {
    K_CLASS(TcxStandardMaskAlphaNumericItem, TcxStandardMaskManyItem)
public:
    using TcxStandardMaskManyItem::TcxStandardMaskManyItem;

protected:
    bool Accepts(char Ch) override;
};

class TcxStandardMaskASCIIItem : public TcxStandardMaskManyItem {
    K_CLASS(TcxStandardMaskASCIIItem, TcxStandardMaskManyItem)
public:
    using TcxStandardMaskManyItem::TcxStandardMaskManyItem;

protected:
    bool Accepts(char) override { return true; }
};

class TcxStandardMaskNumericItem : public TcxStandardMaskManyItem {
    K_CLASS(TcxStandardMaskNumericItem, TcxStandardMaskManyItem)
public:
    using TcxStandardMaskManyItem::TcxStandardMaskManyItem;

protected:
    bool Accepts(char Ch) override;
};

class TcxStandardMaskNumericSymbolItem : public TcxStandardMaskManyItem {
    K_CLASS(TcxStandardMaskNumericSymbolItem, TcxStandardMaskManyItem)
public:
    using TcxStandardMaskManyItem::TcxStandardMaskManyItem;

protected:
    bool Accepts(char Ch) override;
};

class TcxStandardMask : public TObject {
    K_CLASS(TcxStandardMask, TObject)
public:
    TcxStandardMask();
    ~TcxStandardMask() override;

    // Never fails: every text is a mask.
    void Compile(const AnsiString& Mask);
    void Clear();

    Integer Count() const { return static_cast<Integer>(FPlaces.size()); }
    TcxStandardMaskCustomItem* Places(Integer Index) const {
        KELDRO_ASSERT_INDEX(Index, FPlaces.size());
        return FPlaces[Index].get();
    }
    bool IsLiteral(Integer Index) const;

    // The text of an empty value while editing: literals and blank characters.
    AnsiString GetBlankTemplate() const;
    // The value of an empty text: spaces for editable places, the literals
    // when they are kept.
    AnsiString GetEmptyValue() const;
    // Lays Text onto the template (characters with or without the literals
    // land in the same places); ConvertCase stores the case the places want.
    void Format(AnsiString& Text, bool ConvertCase);
    // The value of a formatted text: blanks become spaces, literals stay only
    // when they are kept.
    void Unformat(AnsiString& Text);
    // Every place filled as it must be (optional places may stay blank).
    bool IsFullValid(AnsiString& Text);

    char BlankChar = '_';
    bool KeepLiterals = true;
    const AnsiString& MaskText() const { return FMaskText; }

private:
    void Parse(const AnsiString& Mask);

    std::vector<std::unique_ptr<TcxStandardMaskCustomItem>> FPlaces;
    AnsiString FMaskText;
};
