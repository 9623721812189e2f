/*
 * Builds a cross-table from a dataset: cells found by a row key and a column key, with totals and
 * header text in the same sorted grid. TfrArray keeps keys and cells, TfrCrossGroupItem
 * accumulates one level of totals, and TfrCross::Build runs the steps. Records are summed into
 * data cells, total keys are inserted, their cells computed, and headers added last. Slot 0 of a
 * cell, reached as index -1, first holds group start positions and later numeric codes from the
 * header steps. Inserting a key shifts positions, so the order of steps matters.
 */
#include "report/objects/frCross.h"

#include "report/engine/frDataDictionary.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// Numeric key parts are padded to this width, and FromText takes the width as the sign of a
// number: "12" stays text, while the same digits padded to 32 characters read as a number.
const Integer KeyPartWidth = 32;

// A closing ";" adds no empty name, but a doubled one in the middle does: "A;;B" gives A, an empty
// name and B. Empty text gives no names.
std::vector<AnsiString> SplitNames(const AnsiString& Text) {
    std::vector<AnsiString> Names;
    size_t Start = 0;
    while (Start < Text.size()) {
        size_t End = Text.find(';', Start);
        if (End == AnsiString::npos) End = Text.size();
        Names.push_back(Text.substr(Start, End - Start));
        Start = End + 1;
    }
    return Names;
}

// Turns "Year+;Month+" into "Year+;Month". The innermost field thus carries no "+", as a subtotal
// there would repeat single keys; the grand total is added without any mark.
AnsiString StripTrailingMarks(AnsiString Text) {
    while (!Text.empty() && (Text.back() == '+' || Text.back() == ';'))
        Text.pop_back();
    return Text;
}

// The whole trimmed text must be consumed, so "12 pcs" is refused. The locale's decimal separator
// is turned into a point before strtod sees it.
bool ReadNumber(const AnsiString& Text, double& Value) {
    AnsiString T = Trim(Text);
    if (T.empty()) return false;
    for (char& C : T)
        if (C == DecimalSeparator) C = '.';
    char* End = nullptr;
    Value = std::strtod(T.c_str(), &End);
    return End && *End == 0;
}

Integer CompareNumbers(double A, double B) {
    // Not-a-number sorts after every number and equals itself.
    bool NA = std::isnan(A), NB = std::isnan(B);
    if (NA || NB) return NA == NB ? 0 : (NA ? 1 : -1);
    return A < B ? -1 : (A > B ? 1 : 0);
}

// Headers sort before data and subtotals, the grand total last. The total and header steps rely on
// it: header keys take the first positions and the grand key the final one.
Integer Rank(const TfrCrossKey& K) {
    switch (K.Kind) {
    case TfrCrossKeyKind::Header:
        return 0;
    case TfrCrossKeyKind::Grand:
        return 2;
    default:
        return 1;
    }
}

bool IsString(const Variant& V) {
    return VarIsStr(V);
}

} // namespace

// ---- Keys

TfrCrossKey TfrCrossKey::Header(Integer ACode) {
    TfrCrossKey K;
    K.Kind = TfrCrossKeyKind::Header;
    K.Code = ACode;
    return K;
}

// Null and empty values become 0 and so share a key with a real zero. 1.5 gives "1.500000" behind
// 24 blanks. Text passes unchanged.
TfrCrossKeyPart TfrCrossKey::MakePart(const Variant& Value) {
    TfrCrossKeyPart P;
    if (IsString(Value)) {
        P.Text = VarToStr(Value);
        return P;
    }
    double D = VarIsNull(Value) || VarIsEmpty(Value) ? 0.0 : Value.AsDouble();
    char Buf[512];
    // Number is read back from the rounded text, so values that agree to six decimals become one
    // key, and the key survives a trip through Text and FromText. The longest finite double takes
    // 317 characters in this format, which the buffer holds.
    std::snprintf(Buf, sizeof Buf, "%2.6f", D);
    P.Numeric = true;
    P.Number = std::strtod(Buf, nullptr);
    AnsiString Text = Buf;
    if (DecimalSeparator != '.') std::replace(Text.begin(), Text.end(), '.', DecimalSeparator);
    if (static_cast<Integer>(Text.size()) < KeyPartWidth) Text.insert(0, KeyPartWidth - Text.size(), ' ');
    P.Text = std::move(Text);
    return P;
}

// Reads the form that Text writes: "A;B" is data, "A+;+" the subtotal of A, "A;B+" a grand key,
// and "A+;++" a grand key that took its parts from a subtotal. A single character below 32 is a
// header code.
TfrCrossKey TfrCrossKey::FromText(const AnsiString& S) {
    TfrCrossKey K;
    if (S.size() == 1 && static_cast<unsigned char>(S[0]) < 32)
        return Header(static_cast<unsigned char>(S[0]));
    AnsiString Body = S;
    if (Body.size() >= 3 && Body.compare(Body.size() - 3, 3, "+;+") == 0) {
        K.Kind = TfrCrossKeyKind::Total;
        Body.resize(Body.size() - 3);
    } else if (!Body.empty() && Body.back() == '+') {
        K.Kind = TfrCrossKeyKind::Grand;
        Body.pop_back();
        if (Body.size() >= 3 && Body.compare(Body.size() - 3, 3, "+;+") == 0) {
            K.GrandOfTotal = true;
            Body.resize(Body.size() - 3);
        }
    }
    size_t Start = 0;
    while (true) {
        size_t End = Body.find(';', Start);
        TfrCrossKeyPart P;
        P.Text = Body.substr(Start, End == AnsiString::npos ? AnsiString::npos : End - Start);
        double D;
        if (static_cast<Integer>(P.Text.size()) >= KeyPartWidth && ReadNumber(P.Text, D)) {
            P.Numeric = true;
            P.Number = D;
        }
        K.Parts.push_back(std::move(P));
        if (End == AnsiString::npos) break;
        Start = End + 1;
    }
    return K;
}

AnsiString TfrCrossKey::Text() const {
    if (Kind == TfrCrossKeyKind::Header) return AnsiString(1, static_cast<char>(Code));
    AnsiString S;
    for (size_t I = 0; I < Parts.size(); ++I) {
        if (I) S += ';';
        S += Parts[I].Text;
    }
    if (Kind == TfrCrossKeyKind::Total || (Kind == TfrCrossKeyKind::Grand && GrandOfTotal)) S += "+;+";
    if (Kind == TfrCrossKeyKind::Grand) S += '+';
    return S;
}

// Numbers come before text. Text is compared without regard to case, so "North" and "NORTH" are
// one group.
Integer frCompareCrossParts(const TfrCrossKeyPart& A, const TfrCrossKeyPart& B) {
    if (A.Numeric && B.Numeric) return CompareNumbers(A.Number, B.Number);
    if (A.Numeric != B.Numeric) return A.Numeric ? -1 : 1;
    Integer R = AnsiCompareText(A.Text, B.Text);
    return R < 0 ? -1 : (R > 0 ? 1 : 0);
}

// Gives the grid's order: with years and months, (2020,1), (2020,2), subtotal (2020), (2021,1).
// Zero means the same entry, so the lookups and the maps in Collect treat such keys as one.
Integer frCompareCrossKeys(const TfrCrossKey& A, const TfrCrossKey& B) {
    Integer RA = Rank(A), RB = Rank(B);
    if (RA != RB) return RA < RB ? -1 : 1;
    if (RA == 0) return A.Code < B.Code ? -1 : (A.Code > B.Code ? 1 : 0);
    // Grand keys are equal whatever parts they carry, so an axis holds at most one and any grand
    // key finds it.
    if (RA == 2) return 0;
    size_t NA = A.Parts.size(), NB = B.Parts.size();
    for (size_t I = 0; I < std::min(NA, NB); ++I)
        if (Integer R = frCompareCrossParts(A.Parts[I], B.Parts[I])) return R;
    if (NA == NB) {
        if (A.Kind == B.Kind) return 0;
        return A.IsTotal() ? 1 : -1;
    }
    // A subtotal follows every longer key of its group.
    const TfrCrossKey& Shorter = NA < NB ? A : B;
    Integer ShorterFirst = Shorter.IsTotal() ? 1 : -1;
    return NA < NB ? ShorterFirst : -ShorterFirst;
}

namespace {

struct TKeyLess {
    bool operator()(const TfrCrossKey& A, const TfrCrossKey& B) const { return frCompareCrossKeys(A, B) < 0; }
};

// Binary search, valid only while the list is in frCompareCrossKeys order. Gives -1 for a missing
// key.
template <class T> Integer FindSorted(const std::vector<T>& List, const TfrCrossKey& Key) {
    auto It = std::lower_bound(List.begin(), List.end(), Key, [](const T& E, const TfrCrossKey& K) {
        return frCompareCrossKeys(E.Key, K) < 0;
    });
    if (It == List.end() || frCompareCrossKeys(It->Key, Key) != 0) return -1;
    return static_cast<Integer>(It - List.begin());
}

// Keeps the order by inserting at the lower bound. Later entries move up by one, so positions and
// references taken earlier may no longer hold.
template <class T> Integer InsertSorted(std::vector<T>& List, T&& Item) {
    auto It = std::lower_bound(List.begin(), List.end(), Item.Key, [](const T& E, const TfrCrossKey& K) {
        return frCompareCrossKeys(E.Key, K) < 0;
    });
    auto Inserted = List.insert(It, std::move(Item));
    return static_cast<Integer>(Inserted - List.begin());
}

} // namespace

// ---- TfrArray

TfrArray::TfrArray(Integer ACellItemsCount) : FCellItemsCount(ACellItemsCount > 0 ? ACellItemsCount : 0) {}

TfrArray::~TfrArray() {
    Clear();
}

void TfrArray::Clear() {
    FRows.clear();
    FColumns.clear();
}

Integer TfrArray::FindRow(const TfrCrossKey& Key) const {
    return FindSorted(FRows, Key);
}

Integer TfrArray::FindColumn(const TfrCrossKey& Key) const {
    return FindSorted(FColumns, Key);
}

Integer TfrArray::AddRow(const TfrCrossKey& Key) {
    Integer Pos = FindRow(Key);
    if (Pos >= 0) return Pos;
    return InsertSorted(FRows, TRow{Key, {}});
}

// Ordinal is the column's place in each row's Cells and stays fixed when sorted positions move.
// Adding B and then A gives positions A 0, B 1 but ordinals A 1, B 0, so no row has to be
// rearranged.
Integer TfrArray::AddColumn(const TfrCrossKey& Key) {
    Integer Pos = FindColumn(Key);
    if (Pos >= 0) return Pos;
    Integer Ordinal = ColumnCount();
    return InsertSorted(FColumns, TColumn{Key, Ordinal});
}

// Rows grow only as cells are written, so a short row or an empty slot means no cell and gives
// null, as do positions outside the grid.
const TfrArrayCell* TfrArray::CellAt(Integer RowPos, Integer ColPos) const {
    if (RowPos < 0 || RowPos >= RowCount() || ColPos < 0 || ColPos >= ColumnCount()) return nullptr;
    const TRow& Row = FRows[static_cast<size_t>(RowPos)];
    size_t Ordinal = static_cast<size_t>(FColumns[static_cast<size_t>(ColPos)].Ordinal);
    if (Ordinal >= Row.Cells.size() || Row.Cells[Ordinal].empty()) return nullptr;
    return &Row.Cells[Ordinal];
}

// Both positions must be valid; they are not checked. A new cell gets one slot more than there are
// cell fields, all Null. The reference holds until the row grows or a row is inserted.
TfrArrayCell& TfrArray::MakeCell(Integer RowPos, Integer ColPos) {
    TRow& Row = FRows[static_cast<size_t>(RowPos)];
    size_t Ordinal = static_cast<size_t>(FColumns[static_cast<size_t>(ColPos)].Ordinal);
    if (Ordinal >= Row.Cells.size()) Row.Cells.resize(Ordinal + 1);
    TfrArrayCell& Cell = Row.Cells[Ordinal];
    if (Cell.empty()) Cell.assign(static_cast<size_t>(FCellItemsCount) + 1, Null());
    return Cell;
}

Variant TfrArray::GetCell(const TfrCrossKey& Row, const TfrCrossKey& Col, Integer Index) const {
    return GetCellByIndex(FindRow(Row), FindColumn(Col), Index);
}

Variant TfrArray::GetCell(const AnsiString& Row, const AnsiString& Col, Integer Index) const {
    return GetCell(TfrCrossKey::FromText(Row), TfrCrossKey::FromText(Col), Index);
}

void TfrArray::SetCell(const TfrCrossKey& Row, const TfrCrossKey& Col, Integer Index, const Variant& Value) {
    Integer RowPos = AddRow(Row);
    Integer ColPos = AddColumn(Col);
    if (Index < -1 || Index >= FCellItemsCount) return;
    MakeCell(RowPos, ColPos)[static_cast<size_t>(Index + 1)] = Value;
}

void TfrArray::SetCell(const AnsiString& Row, const AnsiString& Col, Integer Index, const Variant& Value) {
    SetCell(TfrCrossKey::FromText(Row), TfrCrossKey::FromText(Col), Index, Value);
}

Variant TfrArray::GetCellByIndex(Integer RowPos, Integer ColPos, Integer Index) const {
    if (Index < -1 || Index >= FCellItemsCount) return Null();
    const TfrArrayCell* Cell = CellAt(RowPos, ColPos);
    return Cell ? (*Cell)[static_cast<size_t>(Index + 1)] : Null();
}

Variant TfrArray::GetCellArray(Integer RowPos, Integer ColPos) const {
    const TfrArrayCell* Cell = CellAt(RowPos, ColPos);
    if (!Cell) return Null();
    Variant A = VarArrayCreate({-1, FCellItemsCount - 1}, varVariant);
    for (Integer I = -1; I < FCellItemsCount; ++I)
        VarArrayPut(A, (*Cell)[static_cast<size_t>(I + 1)], {I});
    return A;
}

// Slot 0 of an existing cell is left alone, so what is kept there survives. Fields outside the
// array's bounds become Null; a value that is no array just makes sure the cell exists.
void TfrArray::SetCellArray(Integer RowPos, Integer ColPos, const Variant& Values) {
    if (RowPos < 0 || RowPos >= RowCount() || ColPos < 0 || ColPos >= ColumnCount()) return;
    TfrArrayCell& Cell = MakeCell(RowPos, ColPos);
    if (!VarIsArray(Values)) return;
    Integer Low = VarArrayLowBound(Values, 1), High = VarArrayHighBound(Values, 1);
    for (Integer I = 0; I < FCellItemsCount; ++I)
        Cell[static_cast<size_t>(I + 1)] = I >= Low && I <= High ? VarArrayGet(Values, {I}) : Null();
}

// ---- TfrCrossGroupItem

TfrCrossGroupItem::TfrCrossGroupItem(TfrCross* ACross, Integer ACellItemsCount, Integer ALevel,
                                     const TfrCrossKey& FirstKey)
    : Cross(ACross), CellItemsCount(ACellItemsCount), Level(ALevel),
      Totals(static_cast<size_t>(ACellItemsCount)), Counts(ACellItemsCount) {
    Reset(FirstKey, 0);
}

// Opens a new group at Key. Minimum and maximum start at Null so that the first value is taken
// whatever its sign; the adding functions start at 0.
void TfrCrossGroupItem::Reset(const TfrCrossKey& Key, Integer AStartIndex) {
    StartIndex = AStartIndex;
    Parts = Key.Parts;
    for (Integer I = 0; I < CellItemsCount; ++I) {
        const AnsiString& F = Cross->FFuncs[static_cast<size_t>(I)];
        Counts[I] = 0;
        // A field without a function is never totalled: its totals stay Null.
        Totals[static_cast<size_t>(I)] = F.empty() || F == "min" || F == "max" ? Null() : Variant(0);
    }
}

// A data key ends the group when its part at this level differs from the stored one; parts at
// other levels are not looked at. Header and grand keys end nothing.
bool TfrCrossGroupItem::IsBreak(const TfrCrossKey& Key) const {
    // A subtotal ends the group of its own level.
    if (Key.IsTotal()) return Level == static_cast<Integer>(Key.Parts.size()) - 1;
    if (Key.Kind != TfrCrossKeyKind::Data) return false;
    size_t L = static_cast<size_t>(Level);
    return Level >= 0 && L < Key.Parts.size() && L < Parts.size() &&
           frCompareCrossParts(Key.Parts[L], Parts[L]) != 0;
}

// Counts are added like sums, since Collect has already turned them into numbers per cell. For
// "avg" the sum and the number of non-null cells are kept until CalcAverages divides.
void TfrCrossGroupItem::AddValues(const TfrArrayCell* Cell) {
    if (!Cell) return;
    for (Integer I = 0; I < CellItemsCount; ++I) {
        if (static_cast<size_t>(I + 1) >= Cell->size()) break;
        const Variant& V = (*Cell)[static_cast<size_t>(I + 1)];
        if (VarIsNull(V) || VarIsEmpty(V)) continue;
        const AnsiString& F = Cross->FFuncs[static_cast<size_t>(I)];
        Variant& T = Totals[static_cast<size_t>(I)];
        if (F == "sum" || F == "count")
            T = T + V;
        else if (F == "min") {
            if (VarIsNull(T) || VarCompareOp(T, V, opCmpGT)) T = V;
        } else if (F == "max") {
            if (VarIsNull(T) || VarCompareOp(T, V, opCmpLT)) T = V;
        } else if (F == "avg") {
            T = T + V;
            Counts[I] = Counts[I] + 1;
        }
    }
}

// Replaces the running sum by the mean, so Reset must come before more values are added. Without
// values the result is Null, not 0.
void TfrCrossGroupItem::CalcAverages() {
    for (Integer I = 0; I < CellItemsCount; ++I)
        if (Cross->FFuncs[static_cast<size_t>(I)] == "avg") {
            Variant& T = Totals[static_cast<size_t>(I)];
            T = Counts[I] ? Variant(T.AsDouble() / Counts[I]) : Null();
        }
}

// ---- TfrCross

TfrCross::TfrCross(TDataSet* ADataSet, const AnsiString& CellFieldsText, const AnsiString& ColFieldsText,
                   const AnsiString& RowFieldsText, TfrDataDictionary* ADictionary)
    : TfrArray(static_cast<Integer>(SplitNames(CellFieldsText).size())), SourceDataSet(ADataSet),
      Dictionary(ADictionary) {
    RowFields = SplitNames(StripTrailingMarks(RowFieldsText));
    ColFields = SplitNames(StripTrailingMarks(ColFieldsText));
    CellFields = SplitNames(CellFieldsText);
    // FFuncs runs parallel to CellFields; the cell text keeps its closing "+", which FuncName
    // reads as a sum.
    for (const AnsiString& F : CellFields)
        FFuncs.push_back(FuncName(F));
    RowTypes.assign(RowFields.size(), varEmpty);
    ColTypes.assign(ColFields.size(), varEmpty);
}

TfrCross::~TfrCross() = default;

// "Amount" gives no function, "Amount+" gives "sum" and "Amount+AVG" gives "avg".
AnsiString TfrCross::FuncName(const AnsiString& FieldName) {
    size_t P = FieldName.find('+');
    if (P == AnsiString::npos) return AnsiString();
    AnsiString F = AnsiLowerCase(FieldName.substr(P + 1));
    return F.empty() ? AnsiString("sum") : F;
}

AnsiString TfrCross::PureName(const AnsiString& FieldName) {
    return FieldName.substr(0, FieldName.find('+'));
}

// Without a dictionary, what precedes the last dot is dropped: "Orders.Amount+avg" looks up
// "Amount".
TField* TfrCross::ResolveField(const AnsiString& Name) const {
    AnsiString Real = PureName(Name);
    if (Dictionary)
        Real = Dictionary->ShortRealName(Real);
    else if (size_t Dot = Real.rfind('.'); Dot != AnsiString::npos)
        Real = Real.substr(Dot + 1);
    return SourceDataSet->FieldByName(Real);
}

// Types remembers the type of the last non-null, non-string value of each field, which
// DisplayValue needs because the key itself holds just text and a number.
TfrCrossKey TfrCross::MakeKey(const std::vector<TField*>& Fields, std::vector<TVarType>& Types) const {
    TfrCrossKey K;
    K.Parts.reserve(Fields.size());
    for (size_t I = 0; I < Fields.size(); ++I) {
        Variant V = Fields[I]->GetValue();
        K.Parts.push_back(TfrCrossKey::MakePart(V));
        if (!IsString(V) && !VarIsNull(V) && !VarIsEmpty(V)) Types[I] = VarType(V);
    }
    return K;
}

void TfrCross::Collect() {
    SourceDataSet->Open();
    SourceDataSet->First();
    std::vector<TField*> RowF, ColF, CellF;
    for (const AnsiString& N : RowFields)
        RowF.push_back(ResolveField(N));
    for (const AnsiString& N : ColFields)
        ColF.push_back(ResolveField(N));
    for (const AnsiString& N : CellFields)
        CellF.push_back(ResolveField(N));

    // Keys are gathered in maps (no list moves per new key) and laid out in
    // order once the records are read.
    std::map<TfrCrossKey, size_t, TKeyLess> RowIndex, ColIndex;
    // Rows and Cols stand in order of first appearance, and the maps give a key's place in them.
    // That place is also the column's Ordinal, so the sorts below leave the cells valid.
    std::vector<TRow> Rows;
    std::vector<TColumn> Cols;
    for (; !SourceDataSet->GetEof(); SourceDataSet->Next()) {
        TfrCrossKey RK = MakeKey(RowF, RowTypes);
        TfrCrossKey CK = MakeKey(ColF, ColTypes);
        auto R = RowIndex.try_emplace(std::move(RK), Rows.size());
        if (R.second) Rows.push_back(TRow{R.first->first, {}});
        auto C = ColIndex.try_emplace(std::move(CK), Cols.size());
        if (C.second) Cols.push_back(TColumn{C.first->first, static_cast<Integer>(Cols.size())});
        TRow& Row = Rows[R.first->second];
        size_t Ordinal = C.first->second;
        if (Ordinal >= Row.Cells.size()) Row.Cells.resize(Ordinal + 1);
        TfrArrayCell& Cell = Row.Cells[Ordinal];
        if (Cell.empty()) Cell.assign(static_cast<size_t>(FCellItemsCount) + 1, Null());
        for (size_t I = 0; I < CellF.size(); ++I) {
            Variant V = CellF[I]->GetValue();
            // Each record gives 1 or 0, so the addition below counts non-null values.
            if (FFuncs[I] == "count") V = Variant(VarIsNull(V) || VarIsEmpty(V) ? 0 : 1);
            Variant& Slot = Cell[I + 1];
            // A missing value leaves what the cell holds.
            if (VarIsNull(Slot) || VarIsEmpty(Slot))
                Slot = V;
            else if (!VarIsNull(V) && !VarIsEmpty(V))
                Slot = Slot + V;
        }
    }
    std::sort(Rows.begin(), Rows.end(),
              [](const TRow& A, const TRow& B) { return TKeyLess()(A.Key, B.Key); });
    std::sort(Cols.begin(), Cols.end(),
              [](const TColumn& A, const TColumn& B) { return TKeyLess()(A.Key, B.Key); });
    FRows = std::move(Rows);
    FColumns = std::move(Cols);
}

// With Year+ and Month over (2020,1), (2020,2), (2021,1) the added keys are the subtotals (2020)
// and (2021) and one grand key.
void TfrCross::AddTotalKeys(bool Columns) {
    const std::vector<AnsiString>& Fields = Columns ? ColFields : RowFields;
    auto HasPlus = [&](size_t Level) {
        return Level < Fields.size() && !Fields[Level].empty() && Fields[Level].back() == '+';
    };
    Integer Count = Columns ? ColumnCount() : RowCount();
    if (Count == 0) return;
    // Collected first and inserted after the walk: an insertion would shift the positions and
    // references the walk uses.
    std::vector<TfrCrossKey> Totals;
    // The subtotals of the previous key's groups that end before Current
    // (Current null: every group ends), deepest first.
    auto AddGroupTotals = [&](const TfrCrossKey& Prev, const TfrCrossKey* Current) {
        size_t N = Prev.Parts.size();
        size_t D = 0;
        // D becomes the first level at which the two keys differ; the groups from there down have
        // ended, the outer ones go on.
        if (Current) {
            while (D < N && D < Current->Parts.size() &&
                   frCompareCrossParts(Prev.Parts[D], Current->Parts[D]) == 0)
                ++D;
            if (D >= N) return;
        }
        for (size_t A = N; A-- > D;)
            if (HasPlus(A)) {
                TfrCrossKey T;
                T.Kind = TfrCrossKeyKind::Total;
                T.Parts.assign(Prev.Parts.begin(), Prev.Parts.begin() + static_cast<std::ptrdiff_t>(A + 1));
                Totals.push_back(std::move(T));
            }
    };
    auto KeyAt = [&](Integer I) -> const TfrCrossKey& { return Columns ? ColumnKey(I) : RowKey(I); };
    Integer PrevPos = 0;
    for (Integer I = 0; I < Count; ++I) {
        const TfrCrossKey& K = KeyAt(I);
        if (K.Kind != TfrCrossKeyKind::Data || frCompareCrossKeys(K, KeyAt(PrevPos)) == 0) continue;
        AddGroupTotals(KeyAt(PrevPos), &K);
        PrevPos = I;
    }
    AddGroupTotals(KeyAt(Count - 1), nullptr);
    TfrCrossKey Grand;
    Grand.Kind = TfrCrossKeyKind::Grand;
    Totals.push_back(Grand); // filled below from the last key
    // Only keys enter here; the cells are made by the totals.
    for (TfrCrossKey& T : Totals) {
        // The grand key is the last in Totals, so the subtotals are already in the list and Last
        // may be one of them; GrandOfTotal records that for the key's text.
        if (T.IsGrand()) {
            const TfrCrossKey& Last = KeyAt((Columns ? ColumnCount() : RowCount()) - 1);
            T.Parts = Last.Parts;
            T.GrandOfTotal = Last.IsTotal();
        }
        if (Columns)
            AddColumn(T);
        else
            AddRow(T);
    }
}

// Walks the keys of one axis once per line of the other, adding data cells to the grand item
// (Items[0]) and to one item per level, and writes an item's totals when its total key comes up.
// Needs the keys from AddTotalKeys, with the grand key last.
void TfrCross::MakeTotals(bool Columns) {
    const std::vector<AnsiString>& Fields = Columns ? ColFields : RowFields;
    Integer Walked = Columns ? ColumnCount() : RowCount();
    Integer Other = Columns ? RowCount() : ColumnCount();
    if (Walked == 0 || Other == 0) return;
    auto KeyAt = [&](Integer I) -> const TfrCrossKey& { return Columns ? ColumnKey(I) : RowKey(I); };
    auto Cell = [&](Integer O, Integer C) { return Columns ? CellAt(O, C) : CellAt(C, O); };
    Integer NLevels = static_cast<Integer>(Fields.size());
    std::vector<std::unique_ptr<TfrCrossGroupItem>> Items;
    Items.push_back(std::make_unique<TfrCrossGroupItem>(this, FCellItemsCount, NLevels, KeyAt(0)));
    for (Integer L = 0; L < NLevels; ++L)
        Items.push_back(std::make_unique<TfrCrossGroupItem>(this, FCellItemsCount, L, KeyAt(0)));

    for (Integer O = 0; O < Other; ++O) {
        for (auto& Item : Items)
            Item->Reset(KeyAt(0), 0);
        for (Integer C = 0; C < Walked; ++C) {
            const TfrCrossKey& Key = KeyAt(C);
            bool KeyIsTotal = Key.IsTotal() || Key.IsGrand();
            for (size_t N = 0; N < Items.size(); ++N) {
                TfrCrossGroupItem& Item = *Items[N];
                bool Grand = N == 0;
                bool LastOfGrand = Grand && C == Walked - 1;
                if (LastOfGrand || (!Grand && Item.IsBreak(Key))) {
                    size_t L = static_cast<size_t>(Item.Level);
                    // A level with "+" has its subtotal key before the next group's data, so it
                    // breaks there and writes into that key's cell. A level without "+" writes
                    // nothing and just starts over at the next group.
                    bool Writes =
                        Grand || (L < Fields.size() && !Fields[L].empty() && Fields[L].back() == '+');
                    if (Writes && FCellItemsCount > 0) {
                        Item.CalcAverages();
                        Variant Values = VarArrayCreate({0, FCellItemsCount - 1}, varVariant);
                        for (Integer I = 0; I < FCellItemsCount; ++I)
                            VarArrayPut(Values, Item.Totals[static_cast<size_t>(I)], {I});
                        if (Columns) {
                            SetCellArray(O, C, Values);
                            // MakeAverages later needs to know where the group began; slot 0 in
                            // the first row keeps it for a total column, slot 0 in the first
                            // column for a total row.
                            MakeCell(0, C)[0] = Item.StartIndex;
                        } else {
                            SetCellArray(C, O, Values);
                            MakeCell(C, 0)[0] = Item.StartIndex;
                        }
                    }
                    // The group after a subtotal begins at the next data key, so further total
                    // keys in between are passed over.
                    Integer Next = C;
                    while (Next < Walked && (KeyAt(Next).IsTotal() || KeyAt(Next).IsGrand()))
                        ++Next;
                    if (Next < Walked) Item.Reset(KeyAt(Next), C);
                    if (KeyIsTotal || LastOfGrand) break;
                    // A break at a data key: the key's values still belong to
                    // the new group of this item and to every deeper item.
                }
                // Total keys are left out, or their values would be counted a second time.
                if (!KeyIsTotal) Item.AddValues(Cell(O, C));
            }
        }
    }
}

// Recomputes the averages where a total row meets a total column. MakeTotals leaves a mean of
// means there: groups with means 10 (one cell) and 20 (three cells) give 15, while the four cells
// average 17.5.
void TfrCross::MakeAverages() {
    bool Any = std::find(FFuncs.begin(), FFuncs.end(), "avg") != FFuncs.end();
    Integer NR = RowCount(), NC = ColumnCount();
    if (Any && NR > 0 && NC > 0) {
        for (Integer J = 0; J < NR; ++J) {
            if (!(RowKey(J).IsTotal() || J == NR - 1)) continue;
            Variant FirstRowV = GetCellByIndex(J, 0, -1);
            for (Integer K = 0; K < NC; ++K) {
                if (!(ColumnKey(K).IsTotal() || K == NC - 1)) continue;
                Variant FirstColV = GetCellByIndex(0, K, -1);
                Integer FirstRow = VarIsNumeric(FirstRowV) ? FirstRowV.AsInteger() : 0;
                Integer FirstCol = VarIsNumeric(FirstColV) ? FirstColV.AsInteger() : 0;
                FirstRow = std::clamp(FirstRow, 0, NR);
                FirstCol = std::clamp(FirstCol, 0, NC);
                for (Integer I = 0; I < FCellItemsCount; ++I) {
                    if (FFuncs[static_cast<size_t>(I)] != "avg") continue;
                    double Sum = 0;
                    Integer Count = 0;
                    // The group's data lie between its start and its total; subtotals of inner
                    // groups within the range are skipped.
                    for (Integer R = FirstRow; R < J; ++R) {
                        if (RowKey(R).IsTotal() || RowKey(R).IsGrand()) continue;
                        for (Integer C = FirstCol; C < K; ++C) {
                            if (ColumnKey(C).IsTotal() || ColumnKey(C).IsGrand()) continue;
                            Variant V = GetCellByIndex(R, C, I);
                            if (!VarIsNull(V) && !VarIsEmpty(V)) {
                                Sum += V.AsDouble();
                                ++Count;
                            }
                        }
                    }
                    MakeCell(J, K)[static_cast<size_t>(I + 1)] = Count ? Variant(Sum / Count) : Null();
                }
            }
        }
    }
    // Start positions are wiped even when no field is averaged, because the header steps use the
    // same slot for their codes.
    for (Integer J = 0; J < NR; ++J)
        if (const TfrArrayCell* C = CellAt(J, 0)) const_cast<TfrArrayCell*>(C)->at(0) = Null();
    for (Integer K = 0; K < NC; ++K)
        if (const TfrArrayCell* C = CellAt(0, K)) const_cast<TfrArrayCell*>(C)->at(0) = Null();
}

// The padding is trimmed from text, dates are rebuilt from their number, and other numbers lose
// the fixed six decimals: "1.500000" shows as 1.5.
Variant TfrCross::DisplayValue(const TfrCrossKeyPart& Part, TVarType Type) const {
    if (Type == varDate) return Variant::MakeDate(Part.Numeric ? Part.Number : 0.0);
    if (Type == varEmpty || Type == varNull || Type == varString || Type == varOleStr || !Part.Numeric)
        return Variant(Trim(Part.Text));
    return Variant(FloatToStr(Part.Number));
}

namespace {

// The level from which a key shows values after Prev (levels before it
// continue Prev's groups).
size_t FirstShownLevel(const TfrCrossKey* Prev, const TfrCrossKey& Key) {
    // After (2020,1) the key (2020,2) gives 1, so the year is not repeated.
    if (!Prev || Prev->Kind == TfrCrossKeyKind::Header || Prev->IsGrand()) return 0;
    size_t Limit = Prev->Parts.size();
    if (Prev->IsTotal() && Limit > 0) --Limit; // the total's own level never matches
    size_t L = 0;
    while (L < Limit && L < Key.Parts.size() && frCompareCrossParts(Prev->Parts[L], Key.Parts[L]) == 0)
        ++L;
    return L;
}

void OrKind(TfrArrayCell& Cell, Integer Bits) {
    Variant& K = Cell[0];
    Integer Old = VarIsNull(K) || VarIsEmpty(K) ? 0 : K.AsInteger();
    K = Old | Bits;
}

} // namespace

// Adds one title row and one row per column level above the data. The first column holds a data
// key, so its part count is the full depth H; header codes 0..H become rows 0..H.
void TfrCross::MakeColumnHeaders() {
    Integer NC = ColumnCount();
    const TfrCrossKey& First = ColumnKey(0);
    Integer H = static_cast<Integer>(First.Parts.size());
    ColumnLevelCount = H;
    TfrCrossKey FirstCol = First;
    for (Integer Code = 0; Code <= H; ++Code)
        SetCell(TfrCrossKey::Header(Code), FirstCol, 0, AnsiString());
    auto Put = [&](Integer Row, Integer Col, Integer Kind) { MakeCell(Row, Col)[0] = Kind; };
    auto PutValue = [&](Integer Row, Integer Col, const Variant& V) {
        if (FCellItemsCount > 0)
            MakeCell(Row, Col)[1] = V;
        else
            MakeCell(Row, Col);
    };
    // Title row.
    for (Integer C = 0; C < NC; ++C)
        Put(0, C, 10);
    PutValue(0, 0, ColumnFieldsCaption);
    Put(0, 0, 14);
    Put(0, NC - 1, 9);
    // Grand-total column.
    for (Integer R = 1; R <= H; ++R)
        Put(R, NC - 1, 5);
    if (H >= 1) {
        PutValue(1, NC - 1, GrandColumnTotalCaption);
        Put(1, NC - 1, 13);
    }
    const TfrCrossKey* Prev = nullptr;
    for (Integer C = 0; C < NC - 1; ++C) {
        const TfrCrossKey& Key = ColumnKey(C);
        // With three levels, a subtotal of one part (T = 1) has its caption in row 1, and rows 2
        // and 3 get a code but no text.
        if (Key.IsTotal()) {
            Integer T = static_cast<Integer>(Key.Parts.size());
            for (Integer R = 1; R < T; ++R)
                Put(R, C, 8);
            if (T <= H) {
                PutValue(T, C, ColumnTotalCaption);
                Put(T, C, 13);
            }
            for (Integer R = T + 1; R <= H; ++R)
                Put(R, C, 5);
        } else {
            size_t Shown = FirstShownLevel(Prev, Key);
            for (size_t A = 0; A < Key.Parts.size() && static_cast<Integer>(A) < H; ++A) {
                Integer R = 1 + static_cast<Integer>(A);
                if (A < Shown)
                    Put(R, C, 8);
                else {
                    PutValue(R, C, DisplayValue(Key.Parts[A], A < ColTypes.size() ? ColTypes[A] : varEmpty));
                    Put(R, C, 13);
                }
            }
        }
        Prev = &Key;
    }
}

void TfrCross::MakeRowHeaders() {
    // Set by MakeColumnHeaders, which must have run: rows 0..H are its headers and H + 1 is the
    // first data row.
    Integer H = ColumnLevelCount;
    Integer NR = RowCount();
    if (NR <= H + 1) return;
    Integer W = static_cast<Integer>(RowKey(H + 1).Parts.size()) + ShowCellCaptions;
    RowHeaderCount = W;
    TfrCrossKey FirstRow = RowKey(0);
    for (Integer Code = 0; Code < W; ++Code)
        SetCell(FirstRow, TfrCrossKey::Header(Code), 0, AnsiString());
    // Counted after the header columns went in; these moved the data columns to W and beyond.
    Integer NC = ColumnCount();
    auto Put = [&](Integer Row, Integer Col, Integer Kind) { MakeCell(Row, Col)[0] = Kind; };
    auto PutValue = [&](Integer Row, Integer Col, const Variant& V) {
        if (FCellItemsCount > 0)
            MakeCell(Row, Col)[1] = V;
        else
            MakeCell(Row, Col);
    };
    Integer Last = NR - 1;
    PutValue(Last, 0, GrandRowTotalCaption);
    Put(Last, 0, 14);
    for (Integer C = 1; C < W; ++C)
        Put(Last, C, 10);
    if (ShowCellCaptions)
        for (Integer R = H + 1; R <= Last; ++R) {
            PutValue(R, W - 1, CellCaptions);
            Put(R, W - 1, 15);
        }
    for (Integer R = 0; R <= H; ++R)
        for (Integer C = 0; C < W; ++C)
            Put(R, C, 0);
    Integer Levels = W - ShowCellCaptions;
    const TfrCrossKey* Prev = nullptr;
    for (Integer R = H + 1; R < Last; ++R) {
        const TfrCrossKey& Key = RowKey(R);
        if (Key.IsTotal()) {
            Integer G = static_cast<Integer>(Key.Parts.size());
            for (Integer C = 0; C < G - 1; ++C)
                Put(R, C, 4);
            if (G - 1 < Levels) {
                PutValue(R, G - 1, RowTotalCaption);
                Put(R, G - 1, 12);
            }
            for (Integer C = G; C < Levels; ++C)
                Put(R, C, 10);
        } else {
            size_t Shown = FirstShownLevel(Prev, Key);
            for (size_t A = 0; A < Key.Parts.size() && static_cast<Integer>(A) < Levels; ++A) {
                Integer C = static_cast<Integer>(A);
                if (A < Shown)
                    Put(R, C, 4);
                else {
                    PutValue(R, C, DisplayValue(Key.Parts[A], A < RowTypes.size() ? RowTypes[A] : varEmpty));
                    Put(R, C, 12);
                }
            }
        }
        Prev = &Key;
    }
    for (Integer C = W; C < NC; ++C) {
        OrKind(MakeCell(Last, C), 15);
        OrKind(MakeCell(H, C), 2);
    }
    if (Last - 1 >= 0)
        for (Integer C = 0; C < Levels; ++C)
            OrKind(MakeCell(Last - 1, C), 2);
}

void TfrCross::Build() {
    Collect();
    if (ColumnCount() == 0) return;
    // Both axes get their total keys before any total is computed, so both passes see the
    // positions where totals cross.
    AddTotalKeys(true);
    AddTotalKeys(false);
    MakeTotals(true);
    // Running second, the row pass also adds up the column totals, which fills the cells where
    // totals cross.
    MakeTotals(false);
    // Averages use stored positions, so they must be done before the header keys shift the grid.
    MakeAverages();
    MakeColumnHeaders();
    MakeRowHeaders();
}
