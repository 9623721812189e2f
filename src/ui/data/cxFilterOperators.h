// The operator objects of filter conditions: each judges a record value
// against the condition's filter value and writes its part of the filter
// expression and caption.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

using TcxFilterOperatorKindByte = Byte;

// Forward declarations are enough, since this header uses these types just through pointers,
// references and extern declarations.
class Variant;
class TcxFilterCriteria;
class TcxFilterCriteriaItem;
struct TResStringRec;

// Caption words of the criteria (localizable).
extern const TResStringRec cxSFilterBoolOperatorAnd;
extern const TResStringRec cxSFilterBoolOperatorOr;
extern const TResStringRec cxSFilterBoolOperatorNot;
extern const TResStringRec cxSFilterBlankCaption;
// The text of a library resource string (a registered replacement, else the
// built-in text).
AnsiString cxFilterLoadString(const TResStringRec& ARec);
// The caption word of an operator kind (0..23); with ANullTest, equal and not
// equal give the blank tests' words.
AnsiString cxFilterOperatorKindText(TcxFilterOperatorKindByte AKind, bool ANullTest);

// Base of the operators. A subclass must supply Evaluate and GetOperatorText; the other virtuals
// have defaults that suit an operator with a single value and no special caption.
class TcxFilterOperator : public TObject {
    K_CLASS(TcxFilterOperator, TObject)
public:
    // Stores the pointer without taking ownership. The item must outlive the operator, because
    // field name and criteria are read through it at each use.
    explicit TcxFilterOperator(TcxFilterCriteriaItem* ACriteriaItem) : FCriteriaItem(ACriteriaItem) {}

    virtual AnsiString GetExpression(const Variant& AValue);
    // Text of the value by itself. It calls GetListExpression first, so a subclass changes how
    // arrays are written by overriding that one.
    virtual AnsiString GetValueExpression(const Variant& AValue);
    // Rewrites the value's display text in place to fit the caption; the default leaves it alone.
    virtual void PrepareDisplayText(AnsiString&) {}
    // Hook for state worked out ahead of evaluation. The date operator computes its range here;
    // operators without such state need nothing.
    virtual void Prepare() {}
    // Returns true when it has written the value into the text argument. False means the value is
    // no list for this operator and is to be formatted as a scalar.
    virtual bool GetListExpression(const Variant&, AnsiString&) { return false; }
    virtual bool Evaluate(const Variant& ARecordValue, const Variant& AFilterValue) = 0;
    // Falls back on the operator text. A subclass that defines GetOperatorText through
    // GetDisplayText must override this one too, or the two would call each other endlessly.
    virtual AnsiString GetDisplayText() { return GetOperatorText(); }
    virtual AnsiString GetOperatorText() = 0;
    // The between and in-list families return true; their PrepareDisplayText also reshapes the
    // text without consulting fcoShowOperatorDescription.
    virtual bool IsDescriptionShown() { return false; }
    // Tells whether GetExpression is to supply a whole condition, field name included, rather than
    // the operand alone.
    virtual bool HasOwnExpression() { return false; }

    TcxFilterCriteriaItem* GetCriteriaItem() const { return FCriteriaItem; }
    TcxFilterCriteria* GetCriteria() const;

protected:
    AnsiString FieldName() const;

private:
    // Not owned; the destructor does not release it.
    TcxFilterCriteriaItem* FCriteriaItem;
};

// Also the base of the blank tests, which take over its "=" text but replace Evaluate.
class TcxFilterEqualOperator : public TcxFilterOperator {
    K_CLASS(TcxFilterEqualOperator, TcxFilterOperator)
public:
    using TcxFilterOperator::TcxFilterOperator;
    AnsiString GetExpression(const Variant& AValue) override;
    bool Evaluate(const Variant& ARecordValue, const Variant& AFilterValue) override;
    AnsiString GetDisplayText() override;
    AnsiString GetOperatorText() override { return "="; }
    // Depends on the condition's current value, so the answer can change when that value does.
    bool HasOwnExpression() override;
};

// Inherits HasOwnExpression, so an array value makes it write its own condition too, wrapped in
// NOT.
class TcxFilterNotEqualOperator : public TcxFilterEqualOperator {
    K_CLASS(TcxFilterNotEqualOperator, TcxFilterEqualOperator)
public:
    using TcxFilterEqualOperator::TcxFilterEqualOperator;
    AnsiString GetExpression(const Variant& AValue) override;
    bool Evaluate(const Variant& ARecordValue, const Variant& AFilterValue) override;
    AnsiString GetDisplayText() override;
    AnsiString GetOperatorText() override { return "<>"; }
};

// The four orderings differ only in their test of the comparison result.
class TcxFilterCompareOperator : public TcxFilterOperator {
    K_CLASS(TcxFilterCompareOperator, TcxFilterOperator)
public:
    using TcxFilterOperator::TcxFilterOperator;
    bool Evaluate(const Variant& ARecordValue, const Variant& AFilterValue) override;

protected:
    // Receives the sign of record compared with filter value. Record 3 against filter 5 gives a
    // negative number, which "<" and "<=" accept.
    virtual bool Accepts(int ACompareResult) = 0;
};

// Test is an expression in R, the parameter name of Accepts, so the two must stay in step.
// GetDisplayText is merely declared, and each generated class needs its definition in the source
// file.
#define K_FILTER_COMPARE_OPERATOR(Name, Text, Test)                                                          \
    class Name : public TcxFilterCompareOperator {                                                           \
        K_CLASS(Name, TcxFilterCompareOperator)                                                              \
    public:                                                                                                  \
        using TcxFilterCompareOperator::TcxFilterCompareOperator;                                            \
        AnsiString GetDisplayText() override;                                                                \
        AnsiString GetOperatorText() override { return Text; }                                               \
                                                                                                             \
    protected:                                                                                               \
        bool Accepts(int R) override { return Test; }                                                        \
    };
K_FILTER_COMPARE_OPERATOR(TcxFilterLessOperator, "<", R < 0)
K_FILTER_COMPARE_OPERATOR(TcxFilterLessEqualOperator, "<=", R <= 0)
K_FILTER_COMPARE_OPERATOR(TcxFilterGreaterOperator, ">", R > 0)
K_FILTER_COMPARE_OPERATOR(TcxFilterGreaterEqualOperator, ">=", R >= 0)
#undef K_FILTER_COMPARE_OPERATOR

class TcxFilterLikeOperator : public TcxFilterOperator {
    K_CLASS(TcxFilterLikeOperator, TcxFilterOperator)
public:
    using TcxFilterOperator::TcxFilterOperator;
    // Removes the outer wildcards when the caption words already express them.
    void PrepareDisplayText(AnsiString& AText) override;
    bool Evaluate(const Variant& ARecordValue, const Variant& AFilterValue) override;
    AnsiString GetDisplayText() override;
    AnsiString GetOperatorText() override { return "LIKE"; }

protected:
    // The filter value with each double any-run wildcard made single.
    AnsiString CleanedValue(const AnsiString& AText);
    // 0 like, 1 begins with, 2 ends with, 3 contains.
    int PatternShape();
};

// Shares pattern cleaning and classification with like, so both describe the same pattern in
// matching words, such as "contains" and "does not contain".
class TcxFilterNotLikeOperator : public TcxFilterLikeOperator {
    K_CLASS(TcxFilterNotLikeOperator, TcxFilterLikeOperator)
public:
    using TcxFilterLikeOperator::TcxFilterLikeOperator;
    bool Evaluate(const Variant& ARecordValue, const Variant& AFilterValue) override;
    AnsiString GetDisplayText() override;
    AnsiString GetOperatorText() override { return "NOT LIKE"; }
};

// Expects an array of at least two elements as filter value, lower limit first. Both limits are
// part of the range.
class TcxFilterBetweenOperator : public TcxFilterOperator {
    K_CLASS(TcxFilterBetweenOperator, TcxFilterOperator)
public:
    using TcxFilterOperator::TcxFilterOperator;
    AnsiString GetExpression(const Variant& AValue) override;
    void PrepareDisplayText(AnsiString& AText) override;
    bool GetListExpression(const Variant& AValue, AnsiString& AText) override;
    bool Evaluate(const Variant& ARecordValue, const Variant& AFilterValue) override;
    AnsiString GetDisplayText() override;
    AnsiString GetOperatorText() override { return "BETWEEN"; }
    bool IsDescriptionShown() override { return true; }
    // Follows the criteria's between setting, not the value.
    bool HasOwnExpression() override;
};

// Writes its own expression as the between form inside NOT. The operand text from
// GetListExpression and the display text are inherited unchanged.
class TcxFilterNotBetweenOperator : public TcxFilterBetweenOperator {
    K_CLASS(TcxFilterNotBetweenOperator, TcxFilterBetweenOperator)
public:
    using TcxFilterBetweenOperator::TcxFilterBetweenOperator;
    AnsiString GetExpression(const Variant& AValue) override;
    bool Evaluate(const Variant& ARecordValue, const Variant& AFilterValue) override;
    AnsiString GetDisplayText() override;
    AnsiString GetOperatorText() override { return "NOT BETWEEN"; }
};

// Expects an array of any length as filter value; a single value that is not wrapped in an array
// matches no record.
class TcxFilterInListOperator : public TcxFilterOperator {
    K_CLASS(TcxFilterInListOperator, TcxFilterOperator)
public:
    using TcxFilterOperator::TcxFilterOperator;
    AnsiString GetExpression(const Variant& AValue) override;
    void PrepareDisplayText(AnsiString& AText) override;
    bool GetListExpression(const Variant& AValue, AnsiString& AText) override;
    bool Evaluate(const Variant& ARecordValue, const Variant& AFilterValue) override;
    AnsiString GetDisplayText() override;
    AnsiString GetOperatorText() override { return "IN"; }
    bool IsDescriptionShown() override { return true; }
    bool HasOwnExpression() override;
};

// Inherits the bracketed list and its display form; the test result and the spelled-out expression
// are inverted.
class TcxFilterNotInListOperator : public TcxFilterInListOperator {
    K_CLASS(TcxFilterNotInListOperator, TcxFilterInListOperator)
public:
    using TcxFilterInListOperator::TcxFilterInListOperator;
    AnsiString GetExpression(const Variant& AValue) override;
    bool Evaluate(const Variant& ARecordValue, const Variant& AFilterValue) override;
    AnsiString GetDisplayText() override;
    AnsiString GetOperatorText() override { return "NOT IN"; }
};

// Tests the record through the criteria item and ignores the filter value. The inherited pieces
// write "=" as operator and NULL for a null value.
class TcxFilterNullOperator : public TcxFilterEqualOperator {
    K_CLASS(TcxFilterNullOperator, TcxFilterEqualOperator)
public:
    using TcxFilterEqualOperator::TcxFilterEqualOperator;
    void PrepareDisplayText(AnsiString& AText) override;
    bool Evaluate(const Variant& ARecordValue, const Variant& AFilterValue) override;
    AnsiString GetDisplayText() override;
    // Overrides the equal operator's look at the value, so a blank test never asks for an
    // expression of its own.
    bool HasOwnExpression() override { return false; }
};

// Needs its own "<>" because the inherited operator text is the "=" of equal.
class TcxFilterNotNullOperator : public TcxFilterNullOperator {
    K_CLASS(TcxFilterNotNullOperator, TcxFilterNullOperator)
public:
    using TcxFilterNullOperator::TcxFilterNullOperator;
    bool Evaluate(const Variant& ARecordValue, const Variant& AFilterValue) override;
    AnsiString GetDisplayText() override;
    AnsiString GetOperatorText() override { return "<>"; }
};

// A date range [start, end) worked out from today's date by Prepare.
class TcxFilterDateOperator : public TcxFilterOperator {
    K_CLASS(TcxFilterDateOperator, TcxFilterOperator)
public:
    // Sets the kind alone. The range stays empty until Prepare runs, and until then Evaluate finds
    // no match.
    TcxFilterDateOperator(TcxFilterCriteriaItem* ACriteriaItem, TcxFilterOperatorKindByte AKind);
    AnsiString GetExpression(const Variant& AValue) override;
    // The caption, such as "is last week", is complete by itself, and the filter value is not
    // used.
    void PrepareDisplayText(AnsiString& AText) override { AText.clear(); }
    // Must run again when the day changes, since the stored range does not move by itself.
    void Prepare() override;
    bool Evaluate(const Variant& ARecordValue, const Variant& AFilterValue) override;
    // Reverses the base class's direction, where the display text comes from the operator text.
    // GetDisplayText is overridden below, which keeps this from looping.
    AnsiString GetOperatorText() override { return GetDisplayText(); }
    AnsiString GetDisplayText() override;
    // A date range has no single operator symbol, so the condition is written out as two
    // comparisons with the field.
    bool HasOwnExpression() override { return true; }

    // The range is meaningful after Prepare; before it, both ends are 0.
    TDateTime GetRangeStart() const { return FStart; }
    TDateTime GetRangeEnd() const { return FEnd; }
    TcxFilterOperatorKindByte GetKind() const { return FKind; }

private:
    TcxFilterOperatorKindByte FKind;
    // Equal start and end form an empty range, so an unprepared operator matches nothing.
    TDateTime FStart = 0;
    TDateTime FEnd = 0;
};

// The range [Start, End) of a date operator kind (12..23) for the given day.
void cxGetFilterDateRange(TcxFilterOperatorKindByte AKind, TDateTime AToday, TDateTime& AStart,
                          TDateTime& AEnd);

// Creates the operator object of a condition (the condition's kind decides
// the date range of a date operator).
using TcxFilterOperatorClass = TcxFilterOperator* (*)(TcxFilterCriteriaItem* ACriteriaItem);
// The operator class of a kind, or of its null form (kinds 0, 1, 6, 7) when
// ANull; nothing for a kind outside 0..23.
TcxFilterOperatorClass cxFilterOperatorClassOf(TcxFilterOperatorKindByte AKind, bool ANull);
