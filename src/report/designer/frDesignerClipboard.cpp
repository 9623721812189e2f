/*
 * Turns report objects into separate clipboard entries and pastes such entries onto a page. An
 * entry holds the object's kind, its class name and then the data the object saves itself, so the
 * reader can create the right object before loading it. Pasting first reads the entries and finds
 * the top left corner of the group, then places the objects relative to it. The page owns the
 * pasted objects, and the returned pointers merely tell the caller which were added.
 */
#include "report/designer/frDesignerClipboard.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frBandView.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frView.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <climits>

namespace {
// Writer and reader both set the global frVersion to this value, so an entry is read in the format
// it was written in, whatever version the open report has.
constexpr Integer ClipboardVersion = 25;

bool IsAddInClass(const AnsiString& ClassName) {
    for (Integer I = 0; I < frAddInCount(); ++I)
        if (frAddIn(I).ClassRef->ClassName() == ClassName) return true;
    return false;
}

// Bands of these types may occur more than once on a page.
bool RepeatableBandType(Byte Type) {
    return (Type >= 4 && Type <= 12) || Type == 16 || Type == 17;
}

// Gives 0 for an object that is not a band as well, so frPasteEntries asks IsBand before it trusts
// the type.
Byte BandTypeOf(const TfrView* View) {
    const auto* Band = dynamic_cast<const TfrBandView*>(View);
    return Band ? Band->GetBandType() : 0;
}

bool IsBand(const TfrView* View) {
    return View->Kind == gtBand && dynamic_cast<const TfrBandView*>(View);
}
} // namespace

void frWriteClipboardEntry(TfrView* View, TStream* Stream) {
    const Integer SavedVersion = frVersion;
    const Byte SavedMode = View->StreamMode;
    // Restores the global version and the object's mode even if saving throws. A version left
    // changed would affect later loads and saves.
    ScopeGuard Restore([&] {
        frVersion = SavedVersion;
        View->StreamMode = SavedMode;
    });
    frVersion = ClipboardVersion;
    View->StreamMode = 0;
    WriteStreamByte(Stream, View->Kind);
    WriteStreamString(Stream, View->ClassName());
    View->SaveToStream(Stream);
}

std::unique_ptr<TfrView> frReadClipboardEntry(TStream* Stream) {
    const Integer SavedVersion = frVersion;
    ScopeGuard Restore([&] { frVersion = SavedVersion; });
    try {
        // Rewinds the entry, so the same stream can be pasted more than once.
        Stream->SetPosition(0);
        const Byte Kind = ReadStreamByte(Stream);
        const AnsiString ClassName = ReadStreamString(Stream);
        // An unknown add-in would leave the library's load error set.
        if (Kind == gtAddIn && !IsAddInClass(ClassName)) return nullptr;
        // Owned from the start, so an object whose loading throws is freed.
        std::unique_ptr<TfrView> View(CreateReportObject(Kind, ClassName));
        if (!View) return nullptr;
        frVersion = ClipboardVersion;
        View->StreamMode = 0;
        View->LoadFromStream(Stream);
        return View;
    } catch (const Exception&) {
        // A damaged entry is not pasted; the others still are.
        return nullptr;
    }
}

std::vector<TfrView*> frPasteEntries(TfrPage* Page, const std::vector<TStream*>& Entries,
                                     const TfrPasteTarget& Target) {
    std::vector<TfrView*> Added;
    if (!Page) return Added;
    std::vector<std::unique_ptr<TfrView>> Pasteable;
    Integer MinLeft = 32767, MinTop = 32767;
    for (TStream* Entry : Entries) {
        std::unique_ptr<TfrView> View = frReadClipboardEntry(Entry);
        if (!View) continue;
        const bool OneTaken = std::any_of(Page->Objects.begin(), Page->Objects.end(), [&](const TfrView* O) {
            return O->Kind == View->Kind && O->ClassName() == View->ClassName() && (O->Flags & flOnePerPage);
        });
        // Skipped before the minimums are taken, so a refused object does not shift the group.
        if (OneTaken) continue;
        MinLeft = std::min(MinLeft, View->Left);
        MinTop = std::min(MinTop, View->Top);
        Pasteable.push_back(std::move(View));
    }
    // A grid of 0 or less would break the divisions below.
    const Integer Grid = Target.GridSize > 0 ? Target.GridSize : 1;
    // Widened: positions come from the stream and may lie anywhere.
    auto Place = [](Integer Value, Integer Shift, Integer Min) {
        const long long P = static_cast<long long>(Value) + Shift - Min;
        return static_cast<Integer>(std::clamp<long long>(P, INT_MIN, INT_MAX));
    };
    // Moves the group into view when the surface is scrolled, in whole grid steps. With
    // SurfaceLeft -50 and a grid of 8 the shift is 8 * 6 = 48, so objects at 40 and 100 land at 48
    // and 108.
    const Integer ShiftX =
        Target.SurfaceLeft < 0 ? Grid * ((-static_cast<long long>(Target.SurfaceLeft)) / Grid) : 0;
    const Integer ShiftY =
        Target.SurfaceTop < 0 ? Grid * ((-static_cast<long long>(Target.SurfaceTop)) / Grid) : 0;
    for (std::unique_ptr<TfrView>& View : Pasteable) {
        if (IsBand(View.get()) && !RepeatableBandType(BandTypeOf(View.get()))) {
            const Byte Type = BandTypeOf(View.get());
            // Checked against the page as it grows, so of two pasted bands of the same single type
            // the second is dropped.
            const bool Present =
                std::any_of(Page->Objects.begin(), Page->Objects.end(),
                            [&](const TfrView* O) { return IsBand(O) && BandTypeOf(O) == Type; });
            if (Present) continue;
        }
        if (frFindReportObject && frFindReportObject(View->Name)) View->CreateUniqueName();
        View->SetPropValue("Name", Variant(View->Name));
        View->Left = Place(View->Left, ShiftX, MinLeft);
        // With a target band the objects all start at its top, and their vertical distances are
        // given up.
        View->Top = Target.Band ? Target.Band->Top : Place(View->Top, ShiftY, MinTop);
        View->Selected = 1;
        // Added to the page while View still owns the object, so a failed push_back leaks nothing.
        Page->Objects.push_back(View.get());
        Added.push_back(View.release());
    }
    return Added;
}
