/*
 * Turns filter conditions into three things: a yes-or-no answer for a record value, text for a
 * filter expression, and words for a caption. cxFilterOperatorClassOf maps a kind number to a
 * factory, and the object it makes reaches field name, wildcards and options through its criteria
 * item. Values become text in GetValueExpression, which first offers them to the virtual
 * GetListExpression, so pairs and lists come back to it element by element. Negative operators
 * derive from their positive ones and invert the result. Date operators need Prepare before they
 * evaluate or write an expression, because it fills in their range.
 */
#include "ui/data/cxFilterOperators.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxDataUtils.h"
#include "ui/data/cxFilter.h"
#include "ui/data/cxFilterUtils.h"
#include "ui/data/cxVariants.h"

#include <vector>

// A const at namespace scope would be local to this source file; the extern declarations in the
// header are what give these four external linkage.
const TResStringRec cxSFilterBoolOperatorAnd = {0, "cxSFilterBoolOperatorAnd", "and"};
const TResStringRec cxSFilterBoolOperatorOr = {0, "cxSFilterBoolOperatorOr", "or"};
const TResStringRec cxSFilterBoolOperatorNot = {0, "cxSFilterBoolOperatorNot", "not"};
const TResStringRec cxSFilterBlankCaption = {0, "cxSFilterBlankCaption", "blank"};

namespace {

const TResStringRec cxSFilterOperatorEqual = {0, "cxSFilterOperatorEqual", "equals"};
const TResStringRec cxSFilterOperatorNotEqual = {0, "cxSFilterOperatorNotEqual", "does not equal"};
const TResStringRec cxSFilterOperatorLess = {0, "cxSFilterOperatorLess", "is less than"};
const TResStringRec cxSFilterOperatorLessEqual = {0, "cxSFilterOperatorLessEqual",
                                                  "is less than or equal to"};
const TResStringRec cxSFilterOperatorGreater = {0, "cxSFilterOperatorGreater", "is greater than"};
const TResStringRec cxSFilterOperatorGreaterEqual = {0, "cxSFilterOperatorGreaterEqual",
                                                     "is greater than or equal to"};
const TResStringRec cxSFilterOperatorLike = {0, "cxSFilterOperatorLike", "like"};
const TResStringRec cxSFilterOperatorNotLike = {0, "cxSFilterOperatorNotLike", "not like"};
const TResStringRec cxSFilterOperatorBeginsWith = {0, "cxSFilterOperatorBeginsWith", "begins with"};
const TResStringRec cxSFilterOperatorDoesNotBeginWith = {0, "cxSFilterOperatorDoesNotBeginWith",
                                                         "does not begin with"};
const TResStringRec cxSFilterOperatorEndsWith = {0, "cxSFilterOperatorEndsWith", "ends with"};
const TResStringRec cxSFilterOperatorDoesNotEndWith = {0, "cxSFilterOperatorDoesNotEndWith",
                                                       "does not end with"};
const TResStringRec cxSFilterOperatorContains = {0, "cxSFilterOperatorContains", "contains"};
const TResStringRec cxSFilterOperatorDoesNotContain = {0, "cxSFilterOperatorDoesNotContain",
                                                       "does not contain"};
const TResStringRec cxSFilterOperatorBetween = {0, "cxSFilterOperatorBetween", "between"};
const TResStringRec cxSFilterOperatorNotBetween = {0, "cxSFilterOperatorNotBetween", "not between"};
const TResStringRec cxSFilterOperatorInList = {0, "cxSFilterOperatorInList", "in"};
const TResStringRec cxSFilterOperatorNotInList = {0, "cxSFilterOperatorNotInList", "not in"};
const TResStringRec cxSFilterOperatorIsNull = {0, "cxSFilterOperatorIsNull", "is blank"};
const TResStringRec cxSFilterOperatorIsNotNull = {0, "cxSFilterOperatorIsNotNull", "is not blank"};
// Date operators, by kind - 12.
const TResStringRec cxSFilterDateWords[12] = {
    {0, "cxSFilterOperatorYesterday", "is yesterday"},  {0, "cxSFilterOperatorToday", "is today"},
    {0, "cxSFilterOperatorTomorrow", "is tomorrow"},    {0, "cxSFilterOperatorLastWeek", "is last week"},
    {0, "cxSFilterOperatorLastMonth", "is last month"}, {0, "cxSFilterOperatorLastYear", "is last year"},
    {0, "cxSFilterOperatorThisWeek", "is this week"},   {0, "cxSFilterOperatorThisMonth", "is this month"},
    {0, "cxSFilterOperatorThisYear", "is this year"},   {0, "cxSFilterOperatorNextWeek", "is next week"},
    {0, "cxSFilterOperatorNextMonth", "is next month"}, {0, "cxSFilterOperatorNextYear", "is next year"},
};

AnsiString Caption(const TResStringRec& ARec) {
    return cxFilterLoadString(ARec);
}

// "NOT (" + text + ")".
AnsiString Negated(const AnsiString& AText) {
    // The brackets make NOT cover the whole text. With "(A = 1) AND (B = 2)" a bare NOT would, by
    // the usual precedence, negate the first comparison alone.
    return "NOT (" + AText + ")";
}

} // namespace

// The data engine stands below the control foundation, so it reads its words
// through the platform's loader, which honours the same replacement hook.
AnsiString cxFilterLoadString(const TResStringRec& ARec) {
    // Nothing is cached here, so the text is asked for again at every call.
    return LoadResString(&ARec);
}

// Gives the words from the kind alone, without an operator object. A like condition is therefore
// plain "like" here, while TcxFilterLikeOperator::GetDisplayText picks its words from the pattern.
AnsiString cxFilterOperatorKindText(TcxFilterOperatorKindByte AKind, bool ANullTest) {
    // Indexed directly by kind, so the order must match the kind numbers: 0 is equal, 6 is like,
    // 11 is not in list.
    static const TResStringRec* const Words[12] = {
        &cxSFilterOperatorEqual,      &cxSFilterOperatorNotEqual, &cxSFilterOperatorLess,
        &cxSFilterOperatorLessEqual,  &cxSFilterOperatorGreater,  &cxSFilterOperatorGreaterEqual,
        &cxSFilterOperatorLike,       &cxSFilterOperatorNotLike,  &cxSFilterOperatorBetween,
        &cxSFilterOperatorNotBetween, &cxSFilterOperatorInList,   &cxSFilterOperatorNotInList};
    // The blank tests come before the table lookup, because kinds 0 and 1 also have entries there
    // and would return "equals" and "does not equal".
    if (ANullTest && AKind == foEqual) return Caption(cxSFilterOperatorIsNull);
    if (ANullTest && AKind == foNotEqual) return Caption(cxSFilterOperatorIsNotNull);
    if (AKind < 12) return Caption(*Words[AKind]);
    // Date kinds start at 12 and index their own table from zero: kind 15 gives entry 3, "is last
    // week".
    if (AKind <= foNextYear) return Caption(cxSFilterDateWords[AKind - foYesterday]);
    // Kinds above 23 give empty text instead of reading past the table.
    return "";
}

// --- base ---

TcxFilterCriteria* TcxFilterOperator::GetCriteria() const {
    return FCriteriaItem->GetCriteria();
}

AnsiString TcxFilterOperator::FieldName() const {
    return FCriteriaItem->GetFieldName();
}

// By default the expression is the value's text alone, with no field name or operator. Classes
// that can write a complete condition override this.
AnsiString TcxFilterOperator::GetExpression(const Variant& AValue) {
    return GetValueExpression(AValue);
}

// Writes a value as expression text by type: NULL for null, quoted text for dates and strings, the
// criteria's own text for booleans, and the plain conversion for the rest.
AnsiString TcxFilterOperator::GetValueExpression(const Variant& AValue) {
    AnsiString Result;
    // Pairs and lists are taken over here by the between and in-list classes, which call back for
    // their elements. The finished list skips the formatting step at the end, but its scalar
    // elements have each passed through it.
    if (GetListExpression(AValue, Result)) return Result;
    TcxFilterCriteria* Criteria = GetCriteria();
    if (VarIsNull(AValue))
        Result = "NULL";
    else if (IsDateTimeVariant(AValue))
        Result = "'" + Criteria->GetDateTimeText(AValue) + "'";
    else if (VarIsStr(AValue)) {
        // Quotes inside the text are doubled so the expression reads back as
        // the same value.
        AnsiString S = VarToStr(AValue);
        // Example: O'Neil becomes 'O''Neil', with the outer quotes added around the doubled inner
        // one.
        Result = "'";
        for (char C : S) {
            Result += C;
            if (C == '\'') Result += '\'';
        }
        Result += "'";
    } else if (VarType(AValue) == varBoolean)
        Result = Criteria->GetValueText(AValue);
    else
        Result = VarToStr(AValue);
    // The criteria is handed the text last, together with the item and the raw value, after the
    // type-specific form has been built.
    Criteria->FormatFilterTextValue(FCriteriaItem, AValue, Result);
    return Result;
}

// --- equal ---

bool TcxFilterEqualOperator::HasOwnExpression() {
    // An array holds one value per field, which a single "field = value" cannot express, so the
    // operator then writes the condition itself.
    return VarIsArray(GetCriteriaItem()->GetValue());
}

// For an array value, pairs the field names with the elements by position. Field name "A;B" with
// values 1 and 2 gives "(A = 1) AND (B = 2)". A single value gives just its own text.
AnsiString TcxFilterEqualOperator::GetExpression(const Variant& AValue) {
    if (!VarIsArray(AValue)) return GetValueExpression(AValue);
    std::vector<AnsiString> Names;
    AnsiString Fields = FieldName();
    // The scan position is 1-based and is carried from one call of GetNextSemicolonToken to the
    // next.
    Integer Pos = 1;
    AnsiString Token;
    while (GetNextSemicolonToken(Fields, Pos, Token))
        Names.push_back(Token);
    AnsiString Result;
    Integer Low = VarArrayLowBound(AValue, 1), High = VarArrayHighBound(AValue, 1);
    for (Integer I = Low; I <= High; ++I) {
        // The array need not start at zero, so the name index is the distance from the low bound.
        size_t N = static_cast<size_t>(I - Low);
        AnsiString Name = N < Names.size() ? Names[N] : AnsiString();
        if (I > Low) Result += " AND ";
        Result += "(" + Name + " = " + GetValueExpression(AValue.GetElement(I)) + ")";
    }
    return Result;
}

// Equality rests on CompareVariants, the same comparison the ordering operators use, so the two
// families agree on when values are equal.
bool TcxFilterEqualOperator::Evaluate(const Variant& R, const Variant& F) {
    return CompareVariants(R, F) == 0;
}

AnsiString TcxFilterEqualOperator::GetDisplayText() {
    return Caption(cxSFilterOperatorEqual);
}

AnsiString TcxFilterNotEqualOperator::GetExpression(const Variant& AValue) {
    // The base class is named explicitly; a plain GetExpression call would dispatch back to this
    // override and recurse without end. Two fields give "NOT ((A = 1) AND (B = 2))".
    return Negated(TcxFilterEqualOperator::GetExpression(AValue));
}

bool TcxFilterNotEqualOperator::Evaluate(const Variant& R, const Variant& F) {
    // An exact inverse: whatever equal rejects, this accepts, including values that
    // CompareVariants finds different because of their type.
    return !TcxFilterEqualOperator::Evaluate(R, F);
}

AnsiString TcxFilterNotEqualOperator::GetDisplayText() {
    return Caption(cxSFilterOperatorNotEqual);
}

// --- orderings ---

bool TcxFilterCompareOperator::Evaluate(const Variant& R, const Variant& F) {
    // The record value is the left operand, so a negative result means it lies below the filter
    // value. Swapping the arguments would reverse all four orderings.
    return Accepts(CompareVariants(R, F));
}

AnsiString TcxFilterLessOperator::GetDisplayText() {
    return Caption(cxSFilterOperatorLess);
}
AnsiString TcxFilterLessEqualOperator::GetDisplayText() {
    return Caption(cxSFilterOperatorLessEqual);
}
AnsiString TcxFilterGreaterOperator::GetDisplayText() {
    return Caption(cxSFilterOperatorGreater);
}
AnsiString TcxFilterGreaterEqualOperator::GetDisplayText() {
    return Caption(cxSFilterOperatorGreaterEqual);
}

// --- like ---

namespace {
// Null and unassigned values are read as empty text, so a like test also gives an answer for blank
// records.
AnsiString LikeText(const Variant& V) {
    return VarIsNull(V) || VarIsEmpty(V) ? AnsiString() : VarToStr(V);
}
} // namespace

bool TcxFilterLikeOperator::Evaluate(const Variant& R, const Variant& F) {
    TcxFilterCriteria* Criteria = GetCriteria();
    // Both wildcard characters come from the criteria, so a pattern has to be written with the
    // ones configured there.
    return MatchLikePattern(LikeText(R), LikeText(F), Criteria->GetPercentWildcard(),
                            Criteria->GetUnderscoreWildcard());
}

// Drops a wildcard that directly follows one already kept. With % as the wildcard, "%%ab%%%"
// becomes "%ab%"; single wildcards inside the text stay.
AnsiString TcxFilterLikeOperator::CleanedValue(const AnsiString& AText) {
    const char W = GetCriteria()->GetPercentWildcard();
    AnsiString Result;
    for (char C : AText)
        if (!(C == W && !Result.empty() && Result.back() == W)) Result += C;
    return Result;
}

// Classifies the condition's stored value by its outer wildcards. With %, "ab%" is 1, "%ab" is 2,
// "%ab%" is 3 and "ab" is 0. Wildcards further inside do not count, so "a%b%" is also 1.
int TcxFilterLikeOperator::PatternShape() {
    AnsiString S = CleanedValue(LikeText(GetCriteriaItem()->GetValue()));
    // A lone wildcard would count as both first and last character and be captioned "contains"; it
    // stays a plain like. The check also keeps front and back away from empty text.
    if (S.size() < 2) return 0;
    const char W = GetCriteria()->GetPercentWildcard();
    bool Begins = S.front() == W, Ends = S.back() == W;
    if (Begins && Ends) return 3;
    if (Begins) return 2;
    return Ends ? 1 : 0;
}

AnsiString TcxFilterLikeOperator::GetDisplayText() {
    // Indexed by PatternShape; the table in TcxFilterNotLikeOperator::GetDisplayText must keep the
    // same order.
    static const TResStringRec* const Words[4] = {&cxSFilterOperatorLike, &cxSFilterOperatorBeginsWith,
                                                  &cxSFilterOperatorEndsWith, &cxSFilterOperatorContains};
    return Caption(*Words[PatternShape()]);
}

// Strips the outer wildcards when the caption already says "begins with" or "contains": "%ab%" is
// shown as "ab". Without the description option the pattern is left as it is.
void TcxFilterLikeOperator::PrepareDisplayText(AnsiString& AText) {
    if (!GetCriteria()->GetOptions().Contains(fcoShowOperatorDescription)) return;
    AText = CleanedValue(AText);
    // Text that is a single wildcard after cleaning is kept, in line with PatternShape, which
    // captions it as plain "like".
    if (AText.size() < 2) return;
    const char W = GetCriteria()->GetPercentWildcard();
    if (AText.front() == W) AText.erase(0, 1);
    if (!AText.empty() && AText.back() == W) AText.pop_back();
}

bool TcxFilterNotLikeOperator::Evaluate(const Variant& R, const Variant& F) {
    // A null record is matched as empty text, so it passes whenever the pattern does not match
    // empty text.
    return !TcxFilterLikeOperator::Evaluate(R, F);
}

AnsiString TcxFilterNotLikeOperator::GetDisplayText() {
    static const TResStringRec* const Words[4] = {
        &cxSFilterOperatorNotLike, &cxSFilterOperatorDoesNotBeginWith, &cxSFilterOperatorDoesNotEndWith,
        &cxSFilterOperatorDoesNotContain};
    return Caption(*Words[PatternShape()]);
}

// --- between ---

namespace {
// A pair needs at least two elements: bounds 0 to 1 differ by 1 and qualify, a one-element array
// does not. Elements after the second are ignored.
bool IsPair(const Variant& V) {
    return VarIsArray(V) && VarArrayHighBound(V, 1) - VarArrayLowBound(V, 1) >= 1;
}
// Offset 0 is the lower limit and 1 the upper one, counted from the array's own low bound. Call it
// after IsPair has accepted the value.
Variant Bound(const Variant& V, Integer Offset) {
    return V.GetElement(VarArrayLowBound(V, 1) + Offset);
}
} // namespace

bool TcxFilterBetweenOperator::HasOwnExpression() {
    // A criteria setting decides whether the range is spelled out as two comparisons by
    // GetExpression or left in the "a AND b" form of GetListExpression.
    return GetCriteria()->GetTranslateBetween();
}

// Spells the range out with the field in both halves: for limits 1 and 5 on field F, "(1 <= F) AND
// (F <= 5)". Anything but a pair gives the value's text.
AnsiString TcxFilterBetweenOperator::GetExpression(const Variant& AValue) {
    if (!IsPair(AValue)) return GetValueExpression(AValue);
    AnsiString Field = FieldName();
    return "(" + GetValueExpression(Bound(AValue, 0)) + " <= " + Field + ") AND (" + Field +
           " <= " + GetValueExpression(Bound(AValue, 1)) + ")";
}

// Gives the operand text that follows BETWEEN, such as "1 AND 5". GetValueExpression calls this
// again for both limits; a scalar limit is no pair, so the false result sends it on to the scalar
// formatting.
bool TcxFilterBetweenOperator::GetListExpression(const Variant& AValue, AnsiString& AText) {
    if (!IsPair(AValue)) return false;
    AText = GetValueExpression(Bound(AValue, 0)) + " AND " + GetValueExpression(Bound(AValue, 1));
    return true;
}

// Turns display text such as "1;5" into "1 and 5", using the localized word. The split is at the
// first semicolon.
void TcxFilterBetweenOperator::PrepareDisplayText(AnsiString& AText) {
    size_t P = AText.find(';');
    AnsiString First = Trim(AText.substr(0, P));
    // Without a semicolon P is npos, and npos + 1 wraps to 0, so an unchecked substr would repeat
    // the whole text as the second limit.
    AnsiString Second = P == AnsiString::npos ? AnsiString() : Trim(AText.substr(P + 1));
    AText = First + " " + Caption(cxSFilterBoolOperatorAnd) + " " + Second;
}

// Both limits belong to the range: for 1 and 5, the values 1 and 5 match. The limits are not
// reordered, so 5 and 1 match no number. A filter value that is no pair matches nothing.
bool TcxFilterBetweenOperator::Evaluate(const Variant& R, const Variant& F) {
    if (!IsPair(F)) return false;
    return CompareVariants(Bound(F, 0), R) <= 0 && CompareVariants(R, Bound(F, 1)) <= 0;
}

AnsiString TcxFilterBetweenOperator::GetDisplayText() {
    return Caption(cxSFilterOperatorBetween);
}

AnsiString TcxFilterNotBetweenOperator::GetExpression(const Variant& AValue) {
    return Negated(TcxFilterBetweenOperator::GetExpression(AValue));
}

bool TcxFilterNotBetweenOperator::Evaluate(const Variant& R, const Variant& F) {
    // Being the plain inverse, this accepts every record when the filter value is not a pair.
    return !TcxFilterBetweenOperator::Evaluate(R, F);
}

AnsiString TcxFilterNotBetweenOperator::GetDisplayText() {
    return Caption(cxSFilterOperatorNotBetween);
}

// --- in list ---

bool TcxFilterInListOperator::HasOwnExpression() {
    // As with between, a criteria setting selects the spelled-out form, here a chain of equality
    // tests.
    return GetCriteria()->GetTranslateIn();
}

// Repeats the field for each element: values 1 and 2 on field F give "(F = 1) OR (F = 2)". An
// empty array gives empty text.
AnsiString TcxFilterInListOperator::GetExpression(const Variant& AValue) {
    if (!VarIsArray(AValue)) return GetValueExpression(AValue);
    AnsiString Field = FieldName();
    AnsiString Result;
    Integer Low = VarArrayLowBound(AValue, 1), High = VarArrayHighBound(AValue, 1);
    for (Integer I = Low; I <= High; ++I) {
        if (I > Low) Result += " OR ";
        Result += "(" + Field + " = " + GetValueExpression(AValue.GetElement(I)) + ")";
    }
    return Result;
}

// Gives the bracketed operand of IN, such as "(1, 2)". Elements go back through
// GetValueExpression, so strings and dates in the list are quoted like single values.
bool TcxFilterInListOperator::GetListExpression(const Variant& AValue, AnsiString& AText) {
    if (!VarIsArray(AValue)) return false;
    AText = "(";
    Integer Low = VarArrayLowBound(AValue, 1), High = VarArrayHighBound(AValue, 1);
    for (Integer I = Low; I <= High; ++I) {
        if (I > Low) AText += ", ";
        AText += GetValueExpression(AValue.GetElement(I));
    }
    AText += ")";
    return true;
}

// Turns "1;2" into "(1, 2)" for display. The tokens are copied unchanged, and text without tokens
// becomes "()".
void TcxFilterInListOperator::PrepareDisplayText(AnsiString& AText) {
    AnsiString Result = "(";
    Integer Pos = 1;
    AnsiString Token;
    bool First = true;
    while (GetNextSemicolonToken(AText, Pos, Token)) {
        if (!First) Result += ", ";
        Result += Token;
        First = false;
    }
    AText = Result + ")";
}

// Stops at the first equal element. Elements are compared with the Variant equality operator, not
// with CompareVariants as in the other comparisons. An empty list or a non-array matches nothing.
bool TcxFilterInListOperator::Evaluate(const Variant& R, const Variant& F) {
    if (!VarIsArray(F)) return false;
    Integer Low = VarArrayLowBound(F, 1), High = VarArrayHighBound(F, 1);
    for (Integer I = Low; I <= High; ++I)
        if (F.GetElement(I) == R) return true;
    return false;
}

AnsiString TcxFilterInListOperator::GetDisplayText() {
    return Caption(cxSFilterOperatorInList);
}

AnsiString TcxFilterNotInListOperator::GetExpression(const Variant& AValue) {
    return Negated(TcxFilterInListOperator::GetExpression(AValue));
}

bool TcxFilterNotInListOperator::Evaluate(const Variant& R, const Variant& F) {
    // An empty list or a filter value that is no array therefore lets every record pass.
    return !TcxFilterInListOperator::Evaluate(R, F);
}

AnsiString TcxFilterNotInListOperator::GetDisplayText() {
    return Caption(cxSFilterOperatorNotInList);
}

// --- null ---

void TcxFilterNullOperator::PrepareDisplayText(AnsiString& AText) {
    // With descriptions shown, the caption "is blank" says everything, and a value after it would
    // be redundant.
    if (GetCriteria()->GetOptions().Contains(fcoShowOperatorDescription)) AText.clear();
}

bool TcxFilterNullOperator::Evaluate(const Variant& R, const Variant&) {
    // The criteria item decides which record values count as null; the filter value plays no part.
    return GetCriteriaItem()->IsNullValue(R);
}

AnsiString TcxFilterNullOperator::GetDisplayText() {
    return Caption(cxSFilterOperatorIsNull);
}

bool TcxFilterNotNullOperator::Evaluate(const Variant& R, const Variant& F) {
    return !TcxFilterNullOperator::Evaluate(R, F);
}

AnsiString TcxFilterNotNullOperator::GetDisplayText() {
    return Caption(cxSFilterOperatorIsNotNull);
}

// --- dates ---

TcxFilterDateOperator::TcxFilterDateOperator(TcxFilterCriteriaItem* ACriteriaItem,
                                             TcxFilterOperatorKindByte AKind)
    : TcxFilterOperator(ACriteriaItem), FKind(AKind) {}

void cxGetFilterDateRange(TcxFilterOperatorKindByte AKind, TDateTime AToday, TDateTime& AStart,
                          TDateTime& AEnd) {
    Word Y, M, D;
    DecodeDate(AToday, Y, M, D);
    // Counts months from year 0 so that offsets cross year ends without special cases. January
    // 2024 with offset -1 gives 24287, which is year 2023, month 12; December 2024 with offset 1
    // gives 24300, which is 2025, month 1.
    auto MonthStart = [&](int AOffset) {
        int Index = Y * 12 + (M - 1) + AOffset;
        return EncodeDate(static_cast<Word>(Index / 12), static_cast<Word>(Index % 12 + 1), 1);
    };
    auto YearStart = [&](int AOffset) { return EncodeDate(static_cast<Word>(Y + AOffset), 1, 1); };
    // Weeks begin on the day WeekStartOf chooses, and the three week ranges are whole multiples of
    // 7 days from it.
    TDateTime Week = WeekStartOf(AToday);
    switch (AKind) {
    case foYesterday:
        // A TDateTime counts in days, so adding 1 moves one day. A time part in AToday would shift
        // the day ranges, hence the caller should pass a plain date.
        AStart = AToday - 1;
        AEnd = AToday;
        break;
    case foToday:
        AStart = AToday;
        AEnd = AToday + 1;
        break;
    case foTomorrow:
        AStart = AToday + 1;
        AEnd = AToday + 2;
        break;
    case foLastWeek:
        AStart = Week - 7;
        AEnd = Week;
        break;
    case foThisWeek:
        AStart = Week;
        AEnd = Week + 7;
        break;
    case foNextWeek:
        AStart = Week + 7;
        AEnd = Week + 14;
        break;
    case foLastMonth:
        // Each end is the first day of the following month, so month lengths and leap years need
        // no handling.
        AStart = MonthStart(-1);
        AEnd = MonthStart(0);
        break;
    case foThisMonth:
        AStart = MonthStart(0);
        AEnd = MonthStart(1);
        break;
    case foNextMonth:
        AStart = MonthStart(1);
        AEnd = MonthStart(2);
        break;
    case foLastYear:
        AStart = YearStart(-1);
        AEnd = YearStart(0);
        break;
    case foThisYear:
        AStart = YearStart(0);
        AEnd = YearStart(1);
        break;
    case foNextYear:
        AStart = YearStart(1);
        AEnd = YearStart(2);
        break;
    default:
        // Start equal to end is an empty half-open range, so an unknown kind matches no record.
        AStart = AEnd = AToday;
        break;
    }
}

// "Today" is taken at each change of the criteria, not at each evaluation.
void TcxFilterDateOperator::Prepare() {
    // Date returns the current day without a time, so the range begins and ends at midnight.
    cxGetFilterDateRange(FKind, Date(), FStart, FEnd);
}

bool TcxFilterDateOperator::Evaluate(const Variant& R, const Variant&) {
    // Blank records are rejected before the comparison, so they fall in no date range.
    if (GetCriteriaItem()->IsNullValue(R)) return false;
    // The end is excluded: for today, a record at 23:59 matches and one at the next midnight does
    // not. The filter value is ignored.
    return Variant::MakeDate(FStart) <= R && R < Variant::MakeDate(FEnd);
}

// Writes the prepared range and ignores the value passed in. The second test is a strict "<",
// unlike between's "<=", to agree with Evaluate.
AnsiString TcxFilterDateOperator::GetExpression(const Variant&) {
    AnsiString Field = FieldName();
    return "(" + GetValueExpression(Variant::MakeDate(FStart)) + " <= " + Field + ") AND (" + Field + " < " +
           GetValueExpression(Variant::MakeDate(FEnd)) + ")";
}

AnsiString TcxFilterDateOperator::GetDisplayText() {
    // The kind is checked on both sides because it indexes a table of 12 entries; other kinds give
    // empty text.
    return FKind >= foYesterday && FKind <= foNextYear ? Caption(cxSFilterDateWords[FKind - foYesterday])
                                                       : AnsiString();
}

// --- classes by kind ---

namespace {
template <class T> TcxFilterOperator* CreateOperator(TcxFilterCriteriaItem* AItem) {
    // The object comes from plain new, and this code keeps no pointer to it, so releasing it is up
    // to the caller.
    return new T(AItem);
}
// A factory pointer takes just the criteria item, so the kind is fixed as a template argument,
// giving one function per date kind.
template <TcxFilterOperatorKindByte K> TcxFilterOperator* CreateDateOperator(TcxFilterCriteriaItem* AItem) {
    return new TcxFilterDateOperator(AItem, K);
}
} // namespace

TcxFilterOperatorClass cxFilterOperatorClassOf(TcxFilterOperatorKindByte AKind, bool ANull) {
    // The null forms are chosen before the table, which would otherwise give the ordinary
    // operators. Like with null becomes the same blank test as equal; other kinds ignore ANull.
    if (ANull && (AKind == foEqual || AKind == foLike)) return &CreateOperator<TcxFilterNullOperator>;
    if (ANull && (AKind == foNotEqual || AKind == foNotLike))
        return &CreateOperator<TcxFilterNotNullOperator>;
    // Indexed by kind, so the entries must stay in kind order. A new kind needs an entry here, a
    // caption word, and a matching change to the upper limit below.
    static const TcxFilterOperatorClass Classes[] = {
        &CreateOperator<TcxFilterEqualOperator>,   &CreateOperator<TcxFilterNotEqualOperator>,
        &CreateOperator<TcxFilterLessOperator>,    &CreateOperator<TcxFilterLessEqualOperator>,
        &CreateOperator<TcxFilterGreaterOperator>, &CreateOperator<TcxFilterGreaterEqualOperator>,
        &CreateOperator<TcxFilterLikeOperator>,    &CreateOperator<TcxFilterNotLikeOperator>,
        &CreateOperator<TcxFilterBetweenOperator>, &CreateOperator<TcxFilterNotBetweenOperator>,
        &CreateOperator<TcxFilterInListOperator>,  &CreateOperator<TcxFilterNotInListOperator>,
        &CreateDateOperator<foYesterday>,          &CreateDateOperator<foToday>,
        &CreateDateOperator<foTomorrow>,           &CreateDateOperator<foLastWeek>,
        &CreateDateOperator<foLastMonth>,          &CreateDateOperator<foLastYear>,
        &CreateDateOperator<foThisWeek>,           &CreateDateOperator<foThisMonth>,
        &CreateDateOperator<foThisYear>,           &CreateDateOperator<foNextWeek>,
        &CreateDateOperator<foNextMonth>,          &CreateDateOperator<foNextYear>,
    };
    return AKind <= foNextYear ? Classes[AKind] : nullptr;
}
