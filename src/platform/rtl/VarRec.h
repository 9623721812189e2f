// One argument of an open "array of const" (Format, Exception's formatted
// constructor). It refers to the caller's value, which outlives the call.
#pragma once

#include "platform/rtl/Forward.h"
#include "platform/rtl/Types.h"

#include <initializer_list>
#include <type_traits>

// A tagged value whose constructors are implicit, so that a braced list of mixed arguments becomes
// TVarRecs. Strings, Currency and Variant are held by address, not copied, so a record must not be
// kept after the call it was built for.
struct TVarRec {
    enum TVType : Byte {
        vtInteger = 0,
        vtBoolean = 1,
        vtChar = 2,
        vtExtended = 3,
        vtString = 4,
        vtPointer = 5,
        vtPChar = 6,
        vtObject = 7,
        vtClass = 8,
        vtWideChar = 9,
        vtPWideChar = 10,
        vtAnsiString = 11,
        vtCurrency = 12,
        vtVariant = 13,
        vtInterface = 14,
        vtWideString = 15,
        vtInt64 = 16,
    };

    TVType VType;
    // VType tells which member was written, and only that one may be read.
    union {
        Integer VInteger;
        bool VBoolean;
        char VChar;
        WideChar VWideChar;
        Extended VExtended;
        Int64 VInt64;
        const void* VPointer;
        const char* VPChar;
        const WideChar* VPWideChar;
        TObject* VObject;
        TClass VClass;
        const AnsiString* VAnsiString;
        const WideString* VWideString;
        const Currency* VCurrency;
        const Variant* VVariant;
    };

    TVarRec(int V) : VType(vtInteger), VInteger(V) {}
    TVarRec(short V) : VType(vtInteger), VInteger(V) {}
    TVarRec(signed char V) : VType(vtInteger), VInteger(V) {}
    TVarRec(unsigned char V) : VType(vtInteger), VInteger(V) {}
    TVarRec(unsigned short V) : VType(vtInteger), VInteger(V) {}
    // An unsigned value may exceed the Integer range, so it is held in 64 bits: 3000000000 stays
    // positive.
    TVarRec(unsigned V) : VType(vtInt64), VInt64(V) {}
    TVarRec(long V) : VType(vtInt64), VInt64(V) {}
    TVarRec(long long V) : VType(vtInt64), VInt64(V) {}
    // The cast keeps the bits, so a value above the Int64 maximum reads back as negative.
    TVarRec(unsigned long V) : VType(vtInt64), VInt64(static_cast<Int64>(V)) {}
    TVarRec(unsigned long long V) : VType(vtInt64), VInt64(static_cast<Int64>(V)) {}
    TVarRec(bool V) : VType(vtBoolean), VBoolean(V) {}
    TVarRec(char V) : VType(vtChar), VChar(V) {}
    TVarRec(char16_t V) : VType(vtWideChar), VWideChar(V) {}
    // Each floating-point type widens to Extended, leaving the reader one form to handle.
    TVarRec(float V) : VType(vtExtended), VExtended(V) {}
    TVarRec(double V) : VType(vtExtended), VExtended(V) {}
    TVarRec(long double V) : VType(vtExtended), VExtended(V) {}
    TVarRec(const char* V) : VType(vtPChar), VPChar(V) {}
    TVarRec(const char16_t* V) : VType(vtPWideChar), VPWideChar(V) {}
    TVarRec(const AnsiString& V) : VType(vtAnsiString), VAnsiString(&V) {}
    TVarRec(const WideString& V) : VType(vtWideString), VWideString(&V) {}
    TVarRec(const Currency& V) : VType(vtCurrency), VCurrency(&V) {}
    TVarRec(const Variant& V) : VType(vtVariant), VVariant(&V) {}
    TVarRec(TClass V) : VType(vtClass), VClass(V) {}
    // Without this overload a literal nullptr would be ambiguous between the pointer constructors.
    TVarRec(std::nullptr_t) : VType(vtPointer), VPointer(nullptr) {}
    // The exclusions keep text and class references out. A non-const char* would otherwise match
    // T* better than const char* and be stored as a bare address instead of text.
    template <class T, class = std::enable_if_t<!std::is_same_v<std::remove_cv_t<T>, char> &&
                                                !std::is_same_v<std::remove_cv_t<T>, char16_t> &&
                                                !std::is_same_v<std::remove_cv_t<T>, TMetaClass>>>
    TVarRec(T* V) {
        // T has to be a complete class here for the base test. Converting to TObject* also adjusts
        // the address where the TObject part is not at the start of T, which a void* would not do.
        if constexpr (std::is_base_of_v<TObject, T>) {
            VType = vtObject;
            VObject = const_cast<std::remove_cv_t<T>*>(V);
        } else {
            VType = vtPointer;
            VPointer = V;
        }
    }
};

using TVarRecs = std::initializer_list<TVarRec>;
