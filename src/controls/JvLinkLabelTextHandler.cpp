/*
 * Breaks styled text runs into words, wraps them at the right edge and draws them line by line.
 * Runs and breaks queue in FBuffer until a space or a break shows that the last word is complete,
 * since a word may go on in the next run. EmptyBuffer then lays the queue out in order, moving the
 * shared position FCurrentX, FCurrentY from run to run. Word widths stay in the runs for later
 * layouts, while the rectangles are rebuilt. The caller has to call EmptyBuffer after the last
 * run, or text with no closing space stays undrawn.
 */
#include "controls/JvLinkLabelTextHandler.h"

#include "platform/vcl/Graphics.h"

namespace {

// The end (0-based, exclusive) of the word starting at 1-based Pos.
size_t WordEnd(const AnsiString& Text, Integer Pos) {
    // Pos counts from 1, find from 0. For "ab cd", Pos 1 finds the space at 2 and gives 3, so the
    // word keeps its space; Pos 4 finds none and gives the size, 5.
    auto Space = Text.find(' ', static_cast<size_t>(Pos - 1));
    return Space == AnsiString::npos ? Text.size() : Space + 1;
}

AnsiString FirstWord(const AnsiString& Text) {
    return Text.substr(0, WordEnd(Text, 1));
}

TPoint OriginOf(TStringNode* Run) {
    auto Root = dynamic_cast<TAreaNode*>(Run->Root);
    return Root ? Root->StartPos : TPoint{0, 0};
}

AnsiString TrimRightBlanks(const AnsiString& S) {
    auto End = S.find_last_not_of(' ');
    return End == AnsiString::npos ? AnsiString() : S.substr(0, End + 1);
}

} // namespace

AnsiString TWordEnumerator::Peek() const {
    if (!HasNext()) throw ETextHandlerError("TWordEnumerator.GetNext: No more words to return");
    size_t End = WordEnd(FText, FPos);
    return FText.substr(static_cast<size_t>(FPos - 1), End - static_cast<size_t>(FPos - 1));
}

AnsiString TWordEnumerator::GetNext() {
    AnsiString Word = Peek();
    FPos += static_cast<Integer>(Word.size());
    ++FCount;
    return Word;
}

TTextHandler::TTextHandler(const TRect& R, Integer StartX, Integer StartY, TCanvas* Canvas)
    : FRect(R), FCurrentX(StartX), FCurrentY(StartY), FCanvas(Canvas) {
    // Measured in the plain style, so the line height does not depend on the style the canvas
    // happens to hold.
    TFontStyles Saved = Canvas->GetFont()->GetStyle();
    Canvas->GetFont()->SetStyle(TFontStyles{});
    FLineHeight = Canvas->TextHeight("Yy");
    Canvas->GetFont()->SetStyle(Saved);
}

TTextHandler::~TTextHandler() = default;

void TTextHandler::AddText(TStringNode* Run, TFontStyles Style, TColor Color) {
    // A leading space ends the pending word, so the older runs go out before this one is queued.
    // "foo" followed by "bar " stays together until the closing space, which lets MeasureWord see
    // both.
    if (TStringTools::BeginsWith(Run->Text, " ")) EmptyBuffer();
    TElement E;
    E.Run = Run;
    E.Style = Style;
    E.Color = Color;
    FBuffer.push_back(E);
    if (TStringTools::EndsWith(Run->Text, " ")) EmptyBuffer();
}

void TTextHandler::AddLineBreak() {
    TElement E;
    E.IsAction = true;
    E.Action = atLineBreak;
    FBuffer.push_back(E);
    EmptyBuffer();
}

void TTextHandler::AddParagraphBreak() {
    TElement E;
    E.IsAction = true;
    E.Action = atParagraphBreak;
    FBuffer.push_back(E);
    EmptyBuffer();
}

// Has to be called before the area's first run is laid out, because LayOutRun looks the observer
// up by that run and then drops it.
void TTextHandler::ObserveStart(IStartingPosObserver* Observer, TAreaNode* Area) {
    auto Run = dynamic_cast<TStringNode*>(Area->FirstNodeOfClass(TStringNode::ClassRef()));
    if (Run) FObservers.push_back(TObserver{Observer, Area, Run});
}

void TTextHandler::EmptyBuffer() {
    for (size_t K = 0; K < FBuffer.size(); ++K) {
        const TElement& E = FBuffer[K];
        if (E.IsAction) {
            FCurrentX = 0;
            FCurrentY += E.Action == atParagraphBreak ? 2 * FLineHeight : FLineHeight;
        } else if (E.Run) {
            LayOutRun(K);
        } else {
            throw ETextHandlerError(
                "TTextHandler.EmptyBuffer: Unsupported TParentTextElement descendant encountered");
        }
    }
    // Cleared after the loop, not element by element: MeasureWord looks ahead from K into the rest
    // of the buffer.
    FBuffer.clear();
}

void TTextHandler::DrawLine(const AnsiString& Line, TStringNode* Run, TPoint Origin) {
    FCanvas->TextOut(FCurrentX + Origin.X, FCurrentY + Origin.Y, TrimRightBlanks(Line));
    // The rectangle leaves Origin out and includes the trailing blank that TextOut was not given.
    Run->AddRect(TRect{FCurrentX, FCurrentY, FCurrentX + FCanvas->TextWidth(Line), FCurrentY + FLineHeight});
}

void TTextHandler::LayOutRun(size_t K) {
    TStringNode* Run = FBuffer[K].Run;
    // Nested areas can start with the same run, so the search goes on after a match.
    for (auto I = FObservers.begin(); I != FObservers.end();) {
        if (I->Run == Run) {
            I->Observer->StartFound(FCurrentX, FCurrentY, I->Area);
            I = FObservers.erase(I);
        } else {
            ++I;
        }
    }
    FCanvas->GetFont()->SetStyle(FBuffer[K].Style);
    FCanvas->GetFont()->SetColor(FBuffer[K].Color);
    const TPoint Origin = OriginOf(Run);
    AnsiString Line;
    Integer LineWidth = 0;
    Run->ClearRects();
    TWordEnumerator Words(Run->Text);
    while (Words.HasNext()) {
        AnsiString W = Words.GetNext();
        const Integer N = Words.Count();
        TWordInfo Info;
        if (Run->HasWordInfo(N - 1)) {
            Info = Run->GetWordInfo(N - 1);
        } else {
            Info = MeasureWord(K, W, N, !Words.HasNext());
            Run->AddWordInfo(Info.EndsWithSpace, Info.SpaceWidth, Info.Width);
        }
        LineWidth += Info.Width;
        // A trailing space may hang over the edge. At X 60 with Right 100, a word 42 wide with a
        // space of 4 ends visibly at 98 and stays.
        Integer Visible = LineWidth - (Info.EndsWithSpace ? Info.SpaceWidth : 0);
        bool FirstOfCaption = FCurrentX == FRect.Left && FCurrentY == FRect.Top && N == 1;
        bool Glued = Run->Continued && N == 1;
        if (Visible + FCurrentX + Origin.X >= FRect.Right && W != " " && !FirstOfCaption && !Glued) {
            DrawLine(Line, Run, Origin);
            Line.clear();
            FCurrentX = 0;
            LineWidth = Info.Width;
            FCurrentY += FLineHeight;
        } else if (Glued && Words.HasNext()) {
            // A glued word measured 0: its width counted with the word it continues.
            LineWidth += FCanvas->TextWidth(W);
        }
        Line += W;
    }
    DrawLine(Line, Run, Origin);
    // LineWidth may include first words of the following runs, so the position advances by the
    // width of the text really drawn.
    FCurrentX += FCanvas->TextWidth(Line);
}

TWordInfo TTextHandler::MeasureWord(size_t K, const AnsiString& Word, Integer N, bool IsLast) {
    TStringNode* Run = FBuffer[K].Run;
    const bool Glued = Run->Continued && N == 1;
    TWordInfo Info;
    Info.Width = Glued ? 0 : FCanvas->TextWidth(Word);
    Info.EndsWithSpace = TStringTools::EndsWith(Word, " ");
    Info.SpaceWidth = FCanvas->TextWidth(" ");
    // A glued first word was already counted, with what follows it, by the run where the word
    // began.
    if (!IsLast || Glued) return Info;
    // The last word may go on in the next runs: their first words count with it.
    for (size_t I = K + 1; I < FBuffer.size(); ++I) {
        const TElement& Prev = FBuffer[I - 1];
        const TElement& Next = FBuffer[I];
        if (Prev.IsAction || Next.IsAction || !Prev.Run || !Next.Run) break;
        if (TStringTools::EndsWith(Prev.Run->Text, " ") || TStringTools::BeginsWith(Next.Run->Text, " "))
            break;
        AnsiString First = FirstWord(Next.Run->Text);
        FCanvas->GetFont()->SetStyle(Next.Style);
        Info.Width += FCanvas->TextWidth(First);
        Next.Run->Continued = true;
        if (I == FBuffer.size() - 1) {
            Info.EndsWithSpace = TStringTools::EndsWith(First, " ");
            Info.SpaceWidth = FCanvas->TextWidth(" ");
        }
        // A space inside the next run ends the word: "foo" before "bar baz" adds the width of "bar
        // " and stops.
        if (First.size() < Next.Run->Text.size()) break;
    }
    // The look-ahead left another run's style on the canvas, and run K is still to be drawn.
    FCanvas->GetFont()->SetStyle(FBuffer[K].Style);
    return Info;
}
