/*
 * Arithmetic on half-open rectangles: Left and Top lie inside, Right and Bottom just outside.
 * Results built from two rectangles are worked out before they are stored, so Dest may be the same
 * rectangle as A or B. A null pointer makes the writing functions answer FALSE and leave
 * everything untouched.
 */
#include "platform/win/DrawDefs.h"

#include <algorithm>

BOOL SetRect(LPRECT R, int Left, int Top, int Right, int Bottom) {
    if (!R) return FALSE;
    *R = {Left, Top, Right, Bottom};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT R) {
    return SetRect(R, 0, 0, 0, 0);
}
BOOL CopyRect(LPRECT Dest, LPCRECT Src) {
    if (!Dest || !Src) return FALSE;
    *Dest = *Src;
    return TRUE;
}
// Null counts as empty, and so does a rectangle turned inside out.
BOOL IsRectEmpty(LPCRECT R) {
    return !R || R->Left >= R->Right || R->Top >= R->Bottom;
}
BOOL PtInRect(LPCRECT R, TPoint P) {
    return R && P.X >= R->Left && P.X < R->Right && P.Y >= R->Top && P.Y < R->Bottom;
}
BOOL OffsetRect(LPRECT R, int DX, int DY) {
    if (!R) return FALSE;
    R->Left += DX;
    R->Right += DX;
    R->Top += DY;
    R->Bottom += DY;
    return TRUE;
}
// Negative amounts shrink, and nothing stops the sides from crossing: {0, 0, 10, 10} by -6 becomes
// {6, 6, 4, 4}, which IsRectEmpty calls empty.
BOOL InflateRect(LPRECT R, int DX, int DY) {
    if (!R) return FALSE;
    R->Left -= DX;
    R->Right += DX;
    R->Top -= DY;
    R->Bottom += DY;
    return TRUE;
}
BOOL IntersectRect(LPRECT Dest, LPCRECT A, LPCRECT B) {
    if (!Dest || !A || !B) return FALSE;
    TRect R{std::max(A->Left, B->Left), std::max(A->Top, B->Top), std::min(A->Right, B->Right),
            std::min(A->Bottom, B->Bottom)};
    if (R.Left >= R.Right || R.Top >= R.Bottom) {
        *Dest = {};
        return FALSE;
    }
    *Dest = R;
    return TRUE;
}
// An empty side is ignored wherever it lies, since its coordinates would otherwise stretch the
// result.
BOOL UnionRect(LPRECT Dest, LPCRECT A, LPCRECT B) {
    if (!Dest || !A || !B) return FALSE;
    if (IsRectEmpty(A)) {
        *Dest = IsRectEmpty(B) ? TRect{} : *B;
    } else if (IsRectEmpty(B)) {
        *Dest = *A;
    } else {
        *Dest = {std::min(A->Left, B->Left), std::min(A->Top, B->Top), std::max(A->Right, B->Right),
                 std::max(A->Bottom, B->Bottom)};
    }
    return !IsRectEmpty(Dest);
}
// {0, 0, 10, 10} less {0, 0, 4, 10} leaves {4, 0, 10, 10}; less {4, 0, 6, 10} it stays whole, as
// two pieces would remain.
BOOL SubtractRect(LPRECT Dest, LPCRECT A, LPCRECT B) {
    if (!Dest || !A || !B) return FALSE;
    TRect R = *A;
    TRect I;
    if (IntersectRect(&I, A, B)) {
        // Only a cut that removes a whole side leaves a rectangle.
        if (I.Top == R.Top && I.Bottom == R.Bottom) {
            if (I.Left == R.Left)
                R.Left = I.Right;
            else if (I.Right == R.Right)
                R.Right = I.Left;
        } else if (I.Left == R.Left && I.Right == R.Right) {
            if (I.Top == R.Top)
                R.Top = I.Bottom;
            else if (I.Bottom == R.Bottom)
                R.Bottom = I.Top;
        }
    }
    *Dest = R;
    return !IsRectEmpty(&R);
}
BOOL EqualRect(LPCRECT A, LPCRECT B) {
    return A && B && *A == *B;
}
