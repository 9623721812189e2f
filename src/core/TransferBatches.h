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
// The batches name the slot of each request themselves, so a late reply
// lands in its own slot; the window selects the last slot when a batch has
// run (the slot buttons wait while one runs). A batch stops at the first
// part that could not be written whole, and once the detector is gone.
//
// A download is given the time the link gives any request: the next part
// is asked for only once the reply was taken or the link gave it up
// (CommandTimeout), so a slow detector is read whole and a silent one costs
// only its own part (and the link's grace for it, during which the next
// request is held). A reply that comes after its part was given up on is
// its own part's, not the next one's (the link writes the next request only
// once the detector owes the one before nothing): it is dropped and its part
// counts as not read. Every batch ends by telling which parts reached the
// detector (an upload) or came from it whole (a download) and which did not.
#pragma once

#include "platform/rtl/Types.h"

#include <functional>
#include <vector>

class TDetectorLink;

struct TBatchOutcome {
    bool Upload = false;
    // The detector went away during the batch.
    bool DetectorGone = false;
    // A download stopped by a close, asked for from outside or by the user.
    bool Closing = false;
    // For an upload the parts that reached the detector whole, for a
    // download the parts whose reply was taken, in order.
    std::vector<AnsiString> Done;
    // The others, in order; a download's part given up on names why
    // ("My Mode 3 (no complete reply)").
    std::vector<AnsiString> Missing;
    // Of a download's missing parts: some got no whole reply in time (or
    // were not asked for), some were answered but the answer was not taken
    // (cut short, not told apart ...).
    bool Unanswered = false;
    bool NotTaken = false;
};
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
    // A batch has run (cursor and sound restored), before OnFinished; the
    // "done" sound has played when nothing was missing.
    std::function<void(const TBatchOutcome& Outcome)> OnEnded;

    bool IsRunning() const { return FRunning; }
    // A whole-detector batch keeps the sound switch off while it runs and
    // gives it back afterwards: what the user sets the switch to meanwhile
    // is what is given back.
    bool IsMuting() const { return FMuting; }
    bool GetSoundAfter() const { return FSoundAfter; }
    void SetSoundAfter(bool On) { FSoundAfter = On; }
    // The window is being closed by its user: a running download stops as
    // it stops for a close asked for from outside, without waiting for the
    // part in flight; an upload goes on to its end.
    void StopForClose() { FStopForClose = FRunning; }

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
    // Sends the parts with their waits; stops once the detector is gone, and
    // a download once a close is asked for from outside.
    void SendParts(const std::vector<TPart>& Parts, bool Upload);
    bool DetectorPresent() const;
    // Waits while a download runs, until its reply is taken, the link gives
    // it up or a close is asked for.
    void AwaitIdle();
    // A close was asked for, from outside or by the window's user.
    bool CloseAsked() const;
    void ShowMode(Integer Mode);

    TDetectorTransfers* FTransfers;
    TDetectorLink* FLink;
    TPatternArrays* FPatterns;
    bool FRunning = false;
    bool FStopForClose = false;
    bool FMuting = false;
    bool FSoundAfter = false;
    Integer FShownMode = 0;
    TBatchOutcome FOutcome;
};
