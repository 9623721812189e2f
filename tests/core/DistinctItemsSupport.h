// Every item the detector and the window hold, each with values of its own,
// so that each field tells where a reply went: the detector holds the "held"
// values (My Mode 1..4 with volume gains 16..19), the window the values
// "before" a download, different again.
#pragma once

#include "CoreTestSupport.h"
#include "MainFormSession.h"
#include "core/DetectorCommand.h"
#include "core/DeviceRecords.h"
#include "core/LiveValues.h"
#include "core/PatternSlots.h"
#include "core/ProgramTables.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

inline TPreferenceValues HeldPreferences() {
    return {9, true, false, true, true};
}
inline TPreferenceValues PreferencesBefore() {
    return {20, false, true, false, false};
}
inline TUniversalValues HeldUniversal() {
    return {true, 17, -2, 12, 44, 8, 11};
}
inline TUniversalValues UniversalBefore() {
    return {false, 3, 1, 25, 6, 27, 2};
}
// Mode K: 0 the Current Mode, 1..4 My Mode 1..4.
inline TModeValues HeldModeValues(int K) {
    TModeValues V = DistinctModeSettings(K);
    V.VolumeGain = 15 + K;
    return V;
}
inline TModeValues ModeValuesBefore(int K) {
    TModeValues V = DistinctModeSettings(K);
    V.VolumeGain = 25 + K;
    V.Limits = 27 - K;
    return V;
}
// A pattern of Seed's own: striped patterns repeat every five seeds, so the
// seed is also written in bits down the last column.
inline TPatternGrid DistinctPattern(int Seed) {
    TPatternGrid P = StripedPattern(Seed);
    for (int Bit = 0; Bit < 8; ++Bit)
        P.Set(PatternColumns, 1 + Bit, (Seed >> Bit) & 1);
    return P;
}
// Slots 9..12 are the patterns of My Mode 1..4.
inline TPatternGrid HeldModePattern(int K) {
    return DistinctPattern(40 + K);
}
inline TPatternGrid ModePatternBefore(int K) {
    return DistinctPattern(120 + K);
}
inline TPatternGrid HeldSlotPattern(Integer Slot) {
    return Slot > 8 ? HeldModePattern(Slot - 8) : DistinctPattern(Slot);
}
inline TPatternGrid SlotPatternBefore(Integer Slot) {
    return Slot > 8 ? ModePatternBefore(Slot - 8) : DistinctPattern(100 + Slot);
}

// The detector holds the held values of every item.
inline void PutHeldItems(TDetectorModel& Model) {
    const auto P = PreferencesPayload(HeldPreferences());
    for (std::size_t I = 2; I < P.size(); ++I)
        Model.SetPreferencesByte(I, P[I]);
    const auto U = UniversalPayload(HeldUniversal());
    for (std::size_t I = 2; I < U.size(); ++I)
        Model.SetUniversalByte(I, U[I]);
    for (int K = 0; K < LiveModeCount; ++K) {
        const auto M = ModePayload(LiveModeSelector(K), HeldModeValues(K), HeldModePattern(K));
        for (std::size_t I = 12; I < M.size(); ++I)
            Model.SetModeByte(LiveModeSelector(K), I, M[I]);
    }
    for (Integer Slot = 1; Slot <= 8; ++Slot)
        Model.SetSlotPattern(PatternSlotSelector(Slot), PackedBytes(HeldSlotPattern(Slot)));
}

// The window holds the held values (Held) or the values before a download.
inline void PutWindowItems(TfrmMain* Form, bool Held) {
    TDataSet* T0 = Form->GetTables()->Live(0);
    EditAndPost(T0, [&] {
        AssignPreferences(T0, LivePreferenceNames, Held ? HeldPreferences() : PreferencesBefore());
        AssignUniversal(T0, LiveUniversalNames, Held ? HeldUniversal() : UniversalBefore());
    });
    TPatternArrays& Patterns = Form->GetPatterns();
    for (int K = 0; K < LiveModeCount; ++K) {
        TDataSet* T = Form->GetTables()->Live(K);
        EditAndPost(T,
                    [&] { AssignMode(T, LiveModeNames(), Held ? HeldModeValues(K) : ModeValuesBefore(K)); });
        Patterns.ModePattern(K) = Held ? HeldModePattern(K) : ModePatternBefore(K);
    }
    for (Integer Slot = 1; Slot <= 8; ++Slot)
        Patterns.Slot(Slot) = Held ? HeldSlotPattern(Slot) : SlotPatternBefore(Slot);
}
inline void PutWindowItems(TMainFormSession& S, bool Held) {
    PutWindowItems(S.Form, Held);
}

inline void ExpectPreferenceFields(const TPreferenceValues& Expected, const TPreferenceValues& Got) {
    EXPECT_EQ(Expected.Contrast, Got.Contrast) << "contrast";
    EXPECT_EQ(Expected.PinpointMode, Got.PinpointMode) << "pinpoint mode";
    EXPECT_EQ(Expected.ShowSensitivity, Got.ShowSensitivity) << "show sensitivity";
    EXPECT_EQ(Expected.ShowModeInfo, Got.ShowModeInfo) << "show mode info";
    EXPECT_EQ(Expected.DisplayTimeout, Got.DisplayTimeout) << "display timeout";
}

inline void ExpectUniversalFields(const TUniversalValues& Expected, const TUniversalValues& Got) {
    EXPECT_EQ(Expected.Sensitivity, Got.Sensitivity) << "sensitivity";
    EXPECT_EQ(Expected.ManualLevel, Got.ManualLevel) << "manual level";
    EXPECT_EQ(Expected.AutoLevel, Got.AutoLevel) << "auto level";
    EXPECT_EQ(Expected.VolumeLimit, Got.VolumeLimit) << "volume limit";
    EXPECT_EQ(Expected.ThresholdLevel, Got.ThresholdLevel) << "threshold level";
    EXPECT_EQ(Expected.ThresholdPitch, Got.ThresholdPitch) << "threshold pitch";
    EXPECT_EQ(Expected.NoiseCancel, Got.NoiseCancel) << "noise cancel";
}

inline void ExpectModeFields(const TModeValues& Expected, const TModeValues& Got) {
    EXPECT_EQ(Expected.VolumeGain, Got.VolumeGain) << "volume gain";
    EXPECT_EQ(Expected.Response, Got.Response) << "response";
    EXPECT_EQ(Expected.Tones, Got.Tones) << "tones";
    EXPECT_EQ(Expected.ToneIdSounds, Got.ToneIdSounds) << "tone ID sounds";
    EXPECT_EQ(Expected.Variability, Got.Variability) << "variability";
    EXPECT_EQ(Expected.Limits, Got.Limits) << "limits";
    EXPECT_EQ(Expected.RecoveryFast, Got.RecoveryFast) << "recovery fast";
    EXPECT_EQ(Expected.RecoveryDeep, Got.RecoveryDeep) << "recovery deep";
    EXPECT_EQ(Expected.Ground, Got.Ground) << "ground";
    EXPECT_EQ(Expected.TrashDensity, Got.TrashDensity) << "trash density";
}

// Which items a download took from the detector; the others keep the
// values before.
struct TItemsTaken {
    bool Preferences = false;
    bool Universal = false;
    std::array<bool, LiveModeCount> Modes{};
    std::array<bool, PatternSlotCount + 1> Slots{}; // 1..12
};

// Every item taken, as a whole download that came through leaves the window.
inline TItemsTaken EveryItemTaken() {
    TItemsTaken Taken;
    Taken.Preferences = Taken.Universal = true;
    Taken.Modes.fill(true);
    Taken.Slots.fill(true);
    return Taken;
}

// Each item of the window, field by field: held when taken, else as before.
inline void ExpectWindowItems(TMainFormSession& S, const TItemsTaken& Taken) {
    TDataSet* T0 = S.Form->GetTables()->Live(0);
    {
        SCOPED_TRACE("preferences");
        ExpectPreferenceFields(Taken.Preferences ? HeldPreferences() : PreferencesBefore(),
                               ReadPreferences(T0, LivePreferenceNames));
    }
    {
        SCOPED_TRACE("universal settings");
        ExpectUniversalFields(Taken.Universal ? HeldUniversal() : UniversalBefore(),
                              ReadUniversal(T0, LiveUniversalNames));
    }
    TPatternArrays& Patterns = S.Form->GetPatterns();
    for (int K = 0; K < LiveModeCount; ++K) {
        SCOPED_TRACE(LiveModeText(K));
        ExpectModeFields(Taken.Modes[K] ? HeldModeValues(K) : ModeValuesBefore(K),
                         ReadMode(S.Form->GetTables()->Live(K), LiveModeNames()));
        // A My Mode's pattern is slot 8 + K too: the slot's own download
        // comes after the mode's.
        const bool PatternTaken = Taken.Modes[K] || (K > 0 && Taken.Slots[8 + K]);
        EXPECT_TRUE((PatternTaken ? HeldModePattern(K) : ModePatternBefore(K)) == Patterns.ModePattern(K))
            << "pattern";
    }
    for (Integer Slot = 1; Slot <= 8; ++Slot)
        EXPECT_TRUE((Taken.Slots[Slot] ? HeldSlotPattern(Slot) : SlotPatternBefore(Slot)) ==
                    Patterns.Slot(Slot))
            << PatternSlotText(Slot);
}

// Byte 11 of report K (1..4) of a reply as the detector sends it: of a mode
// (seven reports) at record offset 64K, in the pattern; of a slot (six
// reports) at packed pattern byte 64K - 14. Cells are (K, value).
inline void PutModeCells(TDetectorModel& Model, Byte Mode, const std::vector<std::pair<int, Byte>>& Cells) {
    for (auto [Report, Value] : Cells)
        Model.SetModeByte(Mode, 64 * static_cast<std::size_t>(Report), Value);
}
inline void PutSlotCells(TDetectorModel& Model, Byte Slot, const std::vector<std::pair<int, Byte>>& Cells) {
    TDetectorBytes Packed = Model.GetSlotPattern(Slot);
    for (auto [Report, Value] : Cells)
        Packed[64 * static_cast<std::size_t>(Report) - 14] = Value;
    Model.SetSlotPattern(Slot, Packed);
}

// A record as the program reads it from a reply: at offset 11 of the read
// buffer, in Reports reports.
inline std::vector<Byte> AsReply(const TDetectorBytes& Record, int Reports) {
    std::vector<Byte> Reply(static_cast<std::size_t>(Reports) * 64, 0);
    std::copy(Record.begin(), Record.end(), Reply.begin() + 11);
    return Reply;
}

// What the detector holds, read as the program reads a reply.
inline TModeValues ModeHeldBy(const TDetectorModel& Model, Byte Selector) {
    return ModeFromReply(AsReply(Model.GetModeRecord(Selector), 7).data());
}
inline TPatternGrid ModePatternHeldBy(const TDetectorModel& Model, Byte Selector) {
    return ModePatternFromReply(AsReply(Model.GetModeRecord(Selector), 7).data());
}
inline TPatternGrid SlotPatternHeldBy(const TDetectorModel& Model, Byte Selector) {
    return PatternFromReply(AsReply(Model.GetPatternRecord(Selector), 6).data());
}
inline TPreferenceValues PreferencesHeldBy(const TDetectorModel& Model) {
    return PreferencesFromReply(AsReply(Model.GetPreferencesRecord(), 1).data());
}
inline TUniversalValues UniversalHeldBy(const TDetectorModel& Model) {
    return UniversalFromReply(AsReply(Model.GetUniversalRecord(), 1).data());
}

// Each item of the window, field by field: as the detector holds it when
// taken, else as before.
inline void ExpectWindowItemsAsHeld(TfrmMain* Form, const TDetectorModel& Model, const TItemsTaken& Taken) {
    TDataSet* T0 = Form->GetTables()->Live(0);
    {
        SCOPED_TRACE("preferences");
        ExpectPreferenceFields(Taken.Preferences ? PreferencesHeldBy(Model) : PreferencesBefore(),
                               ReadPreferences(T0, LivePreferenceNames));
    }
    {
        SCOPED_TRACE("universal settings");
        ExpectUniversalFields(Taken.Universal ? UniversalHeldBy(Model) : UniversalBefore(),
                              ReadUniversal(T0, LiveUniversalNames));
    }
    TPatternArrays& Patterns = Form->GetPatterns();
    for (int K = 0; K < LiveModeCount; ++K) {
        SCOPED_TRACE(LiveModeText(K));
        const Byte Selector = LiveModeSelector(K);
        ExpectModeFields(Taken.Modes[K] ? ModeHeldBy(Model, Selector) : ModeValuesBefore(K),
                         ReadMode(Form->GetTables()->Live(K), LiveModeNames()));
        // A My Mode's pattern is slot 8 + K too: the slot's own download
        // comes after the mode's.
        const bool PatternTaken = Taken.Modes[K] || (K > 0 && Taken.Slots[8 + K]);
        EXPECT_TRUE((PatternTaken ? ModePatternHeldBy(Model, Selector) : ModePatternBefore(K)) ==
                    Patterns.ModePattern(K))
            << "pattern";
    }
    for (Integer Slot = 1; Slot <= 8; ++Slot)
        EXPECT_TRUE((Taken.Slots[Slot] ? SlotPatternHeldBy(Model, PatternSlotSelector(Slot))
                                       : SlotPatternBefore(Slot)) == Patterns.Slot(Slot))
            << PatternSlotText(Slot);
}
inline void ExpectWindowItemsAsHeld(TMainFormSession& S, const TItemsTaken& Taken) {
    ExpectWindowItemsAsHeld(S.Form, S.Detector.GetModel(), Taken);
}
