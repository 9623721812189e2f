#include "report/designer/frDesignerCommands.h"

#include "report/engine/frBandView.h"
#include "report/engine/frPage.h"
#include "report/engine/frView.h"

#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cstdint>
#include <vector>

Integer frArrowScore(const TfrView* S, const TfrView* C, TfrArrow Arrow) {
    const Integer x = S->Left, y = S->Top, o = S->Left + S->Width, t = S->Top + S->Height;
    const Integer CRight = C->Left + C->Width, CBottom = C->Top + C->Height;
    if (Arrow.DX != 0) {
        Integer v;
        if (CBottom < y)
            v = y - CBottom;
        else if (C->Top > t)
            v = C->Top - t;
        else if (C->Top <= y && CBottom >= t)
            v = 0;
        else
            v = C->Top - y;
        if (Arrow.DX > 0) {
            if (C->Left <= x) v = 10000;
            return v + (C->Left >= o ? C->Left - o : C->Left - x);
        }
        if (CRight >= o) v = 10000;
        return v + (CRight <= x ? x - CRight : o - CRight);
    }
    Integer u;
    if (CRight < x)
        u = x - CRight;
    else if (C->Left > o)
        u = C->Left - o;
    else if (C->Left > x)
        u = C->Left - x;
    else
        u = CRight >= o ? 0 : C->Left - x;
    if (Arrow.DY > 0) {
        if (C->Top <= y) u = 10000;
        return u + (C->Top >= t ? C->Top - t : C->Top - y);
    }
    if (CBottom >= t) u = 10000;
    return u + (CBottom <= y ? y - CBottom : t - CBottom);
}

TfrView* frFindArrowNeighbour(const TfrPage* Page, const TfrView* S, TfrArrow Arrow) {
    TfrView* Best = nullptr;
    Integer BestScore = 10000;
    for (TfrView* C : Page->Objects) {
        if (C == S || C->Selected || C->Kind == gtBand) continue;
        const Integer Score = frArrowScore(S, C, Arrow);
        if (Score < BestScore) {
            BestScore = Score;
            Best = C;
        }
    }
    return Best;
}

bool frMoveAgainst(TfrView* S, const TfrView* R, TfrArrow Arrow) {
    if (S->Restrictions & frrfDontMove) return false;
    const Integer x = S->Left, y = S->Top, o = S->Left + S->Width, t = S->Top + S->Height;
    if (Arrow.DX > 0 && R->Left >= o) {
        S->Left = R->Left - S->Width;
    } else if (Arrow.DY > 0 && t < R->Top) {
        S->Top = R->Top - S->Height;
    } else if (Arrow.DX < 0 && x >= R->Left + R->Width) {
        S->Left = R->Left + R->Width;
    } else if (Arrow.DY < 0 && y >= R->Top + R->Height) {
        S->Top = R->Top + R->Height;
    } else {
        return false;
    }
    return true;
}

void frNudgeSelection(TfrPage* Page, TfrArrow Arrow, bool Resize) {
    for (TfrView* V : Page->Objects) {
        if (!V->Selected) continue;
        if (Resize && !(V->Restrictions & frrfDontSize)) {
            V->Width += Arrow.DX;
            V->Height += Arrow.DY;
        } else if (!(V->Restrictions & frrfDontMove)) {
            V->Left += Arrow.DX;
            V->Top += Arrow.DY;
        }
    }
}

Integer frRoundToGrid(Integer Value, Integer GridSize) {
    if (GridSize <= 0) return Value;
    const long long G = GridSize;
    long long Q = Value / G, R = Value % G;
    if (R < 0) {
        R += G;
        --Q;
    }
    // R in [0, G): up past the half, to the even multiple on the half.
    if (2 * R > G || (2 * R == G && (Q % 2 != 0))) ++Q;
    const long long Result = Q * G;
    return static_cast<Integer>(std::clamp<long long>(Result, INT32_MIN, INT32_MAX));
}

void frFitSelectionToGrid(TfrPage* Page, Integer GridSize) {
    for (TfrView* V : Page->Objects) {
        if (!V->Selected) continue;
        V->Left = frRoundToGrid(V->Left, GridSize);
        V->Top = frRoundToGrid(V->Top, GridSize);
        V->Width = frRoundToGrid(V->Width, GridSize);
        V->Height = frRoundToGrid(V->Height, GridSize);
        if (V->Width == 0) V->Width = GridSize;
        if (V->Height == 0) V->Height = GridSize;
    }
}

namespace {
bool Reorderable(const TfrView* V) {
    return V->Selected && !(V->Restrictions & frrfDontMove);
}
} // namespace

void frBringSelectionToFront(TfrPage* Page) {
    std::stable_partition(Page->Objects.begin(), Page->Objects.end(),
                          [](const TfrView* V) { return !Reorderable(V); });
}

void frSendSelectionToBack(TfrPage* Page) {
    std::stable_partition(Page->Objects.begin(), Page->Objects.end(), Reorderable);
}

Integer frDeleteSelection(TfrPage* Page) {
    Integer Count = 0;
    for (Integer I = static_cast<Integer>(Page->Objects.size()) - 1; I >= 0; --I) {
        TfrView* V = Page->Objects[static_cast<std::size_t>(I)];
        if (!V->Selected || (V->Restrictions & frrfDontDelete)) continue;
        auto* Band = dynamic_cast<TfrBandView*>(V);
        if (Band && Band->GetBandType() == btChild)
            for (TfrView* O : Page->Objects)
                if (auto* Other = dynamic_cast<TfrBandView*>(O);
                    Other && SameText(Other->ChildBand, Band->Name))
                    Other->ChildBand.clear();
        Page->Delete(I);
        ++Count;
    }
    return Count;
}
