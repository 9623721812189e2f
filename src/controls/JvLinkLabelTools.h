// Small helpers of the link label: string and rectangle routines (class
// operations only) and the rectangle list the node tree collects into.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "platform/win/DrawDefs.h"
#include "support/JvComponent.h"

#include <vector>

K_EXCEPTION(EGenericToolsError, EJvException);

// A holder of class operations: making one raises EGenericToolsError.
class TStaticObject : public TObject {
    K_CLASS(TStaticObject, TObject)
public:
    TStaticObject();
};

class TStringTools : public TStaticObject {
    K_CLASS(TStringTools, TStaticObject)
public:
    static bool BeginsWith(const AnsiString& S, const AnsiString& Prefix);
    static bool EndsWith(const AnsiString& S, const AnsiString& Suffix);
    // Removes every CR LF pair; a lone CR or LF stays.
    static AnsiString RemoveCRLF(const AnsiString& S);
    // Replaces the first occurrence again and again while there is one;
    // true when anything was replaced. Requires: Pattern is not empty, and
    // Replacement does not contain Pattern (else it would never end).
    static bool ReplaceAll(const AnsiString& Pattern, const AnsiString& Replacement, AnsiString& S);
};

class TGraphicTools : public TStaticObject {
    K_CLASS(TGraphicTools, TStaticObject)
public:
    // All four edges count as inside.
    static bool PointInRect(const TRect& Rect, const TPoint& Point);
};

// The rectangles a subtree's text runs were drawn in.
class TRectList : public TObject {
    K_CLASS(TRectList, TObject)
public:
    Integer Count() const { return static_cast<Integer>(FRects.size()); }
    void Add(const TRect& R) { FRects.push_back(R); }
    virtual void Clear() { FRects.clear(); }
    const TRect& operator[](Integer Index) const {
        KELDRO_ASSERT_INDEX(Index, FRects.size());
        return FRects[Index];
    }

private:
    std::vector<TRect> FRects;
};
