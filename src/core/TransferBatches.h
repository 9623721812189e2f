// The batches: Download All and Upload All of the twelve pattern slots, and
// the whole-detector download and upload (preferences, universal settings,
// the five editable modes and the twelve slots). Each request is followed
// by a wait that keeps the program responsive (DelayPumping), so replies
// are parsed inside the waits; a download refused because the previous one
// is still running is skipped.
//
// Only one batch runs at a time; a second one asked for meanwhile (from
// inside a wait) is refused. The cursor, and for the whole-detector batches
// the muted sound switch, are restored on every way out.
//
// The batches name the slot of each request themselves and leave the
// page's selected slot alone: what the user marked stays what the slot
// buttons work on. A batch stops at the first part that could not be
// written whole, and once the detector is gone; a batch cut off so tells
// which parts reached the detector (an upload) or came from it whole (a
// download).
#pragma once

#include "platform/rtl/Types.h"

#include <functional>
#include <vector>

class TDetectorLink;
class TDetectorTransfers;
class TPatternArrays;

class TTransferBatches {
public:
    TTransferBatches(TDetectorTransfers* Transfers, TDetectorLink* Link, TPatternArrays* Patterns);
    TTransferBatches(const TTransferBatches&) = delete;
    TTransferBatches& operator=(const TTransferBatches&) = delete;

    // The mode the whole-detector batches are working on (the modes page
    // shows it); ends with the Current Mode.
    std::function<void(Integer Mode)> OnShownModeChanged;
    // Plays a sound by name (the window's PlaySound).
    std::function<void(const AnsiString& Name)> OnPlaySound;
    // A batch has ended (the window closes now if that was asked meanwhile).
    std::function<void()> OnFinished;
    // A batch stopped because the detector went away. For an upload Done
    // holds the parts that reached it whole, for a download the parts whose
    // reply was taken, in order; Missing holds the others.
    std::function<void(bool Upload, const std::vector<AnsiString>& Done,
                       const std::vector<AnsiString>& Missing)>
        OnCutOff;

    bool IsRunning() const { return FRunning; }

    // Each returns false when refused because a batch is running.
    bool DownloadAllPatterns();
    bool UploadAllPatterns();
    bool DownloadEverything();
    bool UploadEverything();

private:
    // One request of a batch: its name in the cut-off message and the
    // request itself (false when refused).
    struct TPart {
        AnsiString Name;
        std::function<void()> Before;
        std::function<bool()> Send;
        Cardinal Wait;
    };
    template <class F> bool Run(bool Mute, F&& Body);
    // Sends the parts with their waits; stops once the detector is gone.
    void SendParts(const std::vector<TPart>& Parts, bool Upload);
    bool DetectorPresent() const;
    void ShowMode(Integer Mode);

    TDetectorTransfers* FTransfers;
    TDetectorLink* FLink;
    TPatternArrays* FPatterns;
    bool FRunning = false;
    Integer FShownMode = 0;
    bool FCutOffUpload = false;
    std::vector<AnsiString> FCutOffDone, FCutOffMissing;
};
