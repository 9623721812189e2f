#include "ui/data/cxVariants.h"

#include "platform/rtl/Variant.h"
#include "platform/rtl/VariantFmtBcd.h"
#include "platform/rtl/VariantSqlTimeStamp.h"

#include <vector>

// Orders the steps above leave to the platform's variant rules, as they
// come out:
// - Boolean against Boolean: False before True.
// - Boolean against a number: as the integer -1 (True) or 0 (False).
// - Empty equals 0 and ''.
// - An 8-bit string against a wide one: widened, then by UTF-16 code units.
// - A date against a text: the text converted to a date; one that does not
//   read is a conversion error (-1 both ways).
int CompareVariants(const Variant& V1, const Variant& V2) {
    if (VarIsArray(V1) || VarIsArray(V2)) return CompareVariantArrays(V1, V2);
    try {
        if (V1 == V2) return 0;
        if (VarIsNull(V1)) return -1;
        if (VarIsNull(V2)) return 1;
        return V1 < V2 ? -1 : 1;
    } catch (const EVariantError&) {
        // Kinds that have no common order: "less" either way, so a sort stays
        // total over the comparable values and never fails on the others.
        return -1;
    }
}

int CompareVariantArrays(const Variant& V1, const Variant& V2) {
    const bool A1 = VarIsArray(V1), A2 = VarIsArray(V2);
    if (A1 && !A2) return 1;
    if (!A1 && A2) return -1;
    if (!A1) return CompareVariants(V1, V2);
    const Integer H1 = VarArrayHighBound(V1, 1), H2 = VarArrayHighBound(V2, 1);
    if (H1 != H2) return H1 - H2;
    for (Integer I = 0; I <= H1; ++I) {
        int R = CompareVariants(V1.GetElement(I), V2.GetElement(I));
        if (R != 0) return R;
    }
    return 0;
}

bool VariantsCompareEqual(const Variant& V1, const Variant& V2) {
    return CompareVariants(V1, V2) == 0;
}

bool VariantsEqual(const Variant& V1, const Variant& V2) {
    const bool B1 = VarType(V1) == varBoolean, B2 = VarType(V2) == varBoolean;
    if (VarIsNull(V1) || VarIsNull(V2) || (!B1 && !B2)) return VariantsCompareEqual(V1, V2);
    try {
        return Variant(VarToStr(V1)) == Variant(VarToStr(V2));
    } catch (const EVariantError&) {
        return false;
    }
}

bool IsDateTimeVarType(Word VType) {
    return VType == varDate || VType == VarSQLTimeStamp();
}

bool IsDateTimeVariant(const Variant& V) {
    return IsDateTimeVarType(VarType(V) & varTypeMask);
}

bool IsNumericOrBcdVariant(const Variant& V) {
    return VarIsNumeric(V) || VarIsFMTBcd(V);
}

bool IsNullOrEmptyStringVariant(const Variant& V) {
    if (VarIsNull(V)) return true;
    if (!VarIsStr(V)) return false;
    return V.GetVType() == varOleStr ? V.GetVOleStrRaw().empty() : V.GetVStringRaw().empty();
}

Variant MakeVarArrayOfOne(const Variant& V) {
    return VarArrayOf({V});
}

Variant MakeVarArrayOfTwo(const Variant& V1, const Variant& V2) {
    return VarArrayOf({V1, V2});
}

void AppendToVarArray(Variant& VarArray, const Variant& V) {
    const Integer High = VarArrayHighBound(VarArray, 1);
    std::vector<Variant> Items;
    Items.reserve(static_cast<std::size_t>(High) + 2);
    for (Integer I = 0; I <= High; ++I)
        Items.push_back(VarArray.GetElement(I));
    Items.push_back(V);
    VarArray = VarArrayOf(Items);
}
