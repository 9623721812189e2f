// Layout of the link label's text runs: runs are broken into words, lines
// wrap at the right edge of the layout rectangle, text is drawn with the
// canvas's TextOut, and the rectangle of every piece drawn is kept in its
// run for hit tests. Words that span runs of different styles (no space
// between the runs) are kept together. Positions are relative to the
// drawing origin, the StartPos of the runs' root.
#pragma once

#include "controls/JvLinkLabelTree.h"

#include <memory>
#include <vector>

class TCanvas;

K_EXCEPTION(ETextHandlerError, EJvException);

// Told where an area begins once the first run inside it is laid out.
class IStartingPosObserver {
public:
    virtual ~IStartingPosObserver() = default;
    virtual void StartFound(Integer X, Integer Y, TAreaNode* Area) = 0;
};

// Reads a text word by word: a word runs up to and including the next
// space, so two spaces give a word with one space and a lone space.
class TWordEnumerator {
public:
    explicit TWordEnumerator(const AnsiString& Text) : FText(Text) {}
    bool HasNext() const { return FPos <= static_cast<Integer>(FText.size()); }
    // Both raise ETextHandlerError when no word is left.
    AnsiString GetNext();
    AnsiString Peek() const;
    Integer Count() const { return FCount; }

private:
    AnsiString FText;
    Integer FPos = 1;
    Integer FCount = 0;
};

class TTextHandler {
public:
    TTextHandler(const TRect& R, Integer StartX, Integer StartY, TCanvas* Canvas);
    ~TTextHandler();

    void AddText(TStringNode* Run, TFontStyles Style, TColor Color);
    void AddLineBreak();
    void AddParagraphBreak();
    // Lays out and draws every pending element.
    void EmptyBuffer();
    bool IsBufferEmpty() const { return FBuffer.empty(); }
    // Area's start is told when its first text run is laid out (never when
    // it has none).
    void ObserveStart(IStartingPosObserver* Observer, TAreaNode* Area);

    Integer GetCurrentX() const { return FCurrentX; }
    Integer GetCurrentY() const { return FCurrentY; }
    Integer GetLineHeight() const { return FLineHeight; }
    TCanvas* GetCanvas() const { return FCanvas; }
    Integer LaidOutHeight() const { return FCurrentY + FLineHeight; }

private:
    struct TElement {
        bool IsAction = false;
        TActionType Action = atLineBreak;
        TStringNode* Run = nullptr;
        TFontStyles Style;
        TColor Color = 0;
    };
    struct TObserver {
        IStartingPosObserver* Observer;
        TAreaNode* Area;
        TStringNode* Run;
    };
    void LayOutRun(size_t K);
    TWordInfo MeasureWord(size_t K, const AnsiString& Word, Integer N, bool IsLast);
    void DrawLine(const AnsiString& Line, TStringNode* Run, TPoint Origin);

    TRect FRect;
    Integer FCurrentX, FCurrentY;
    TCanvas* FCanvas;
    Integer FLineHeight = 0;
    std::vector<TElement> FBuffer;
    std::vector<TObserver> FObservers;
};
