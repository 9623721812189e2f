// Every file a user can pick to bring values into the window (the universal
// settings', a mode's, a pattern's and a backup's Import, and the pattern
// editor's Import), picked as a picture of 10,000 x 10,000 pixels, as the
// same picture cut short, and as a file of plain text: each is refused once,
// naming the file, and leaves the window's values and patterns as they were.
#include "core/MainForm.h"

#include "CoreTestSupport.h"
#include "DistinctItemsSupport.h"
#include "MainFormSession.h"
#include "PatternEditorSupport.h"
#include "core/FileTransfers.h"
#include "core/LiveValues.h"
#include "core/PatternEditor.h"
#include "core/PatternGrid.h"
#include "core/ProgramTables.h"
#include "platform/db/Field.h"
#include "platform/rtl/Files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// A whole grey baseline picture of Width x Height pixels: one component,
// tables of one code each, every block a zero difference and its end.
std::string GreyPicture(int Width, int Height) {
    auto Segment = [](unsigned char Marker, const std::string& Data) {
        const std::size_t Length = Data.size() + 2;
        return std::string{'\xFF', static_cast<char>(Marker), static_cast<char>(Length >> 8),
                           static_cast<char>(Length & 0xFF)} +
               Data;
    };
    auto Word = [](int V) { return std::string{static_cast<char>(V >> 8), static_cast<char>(V & 0xFF)}; };
    std::string Out = "\xFF\xD8";
    Out += Segment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    Out += Segment(0xDB, std::string(1, '\0') + std::string(64, '\1'));
    Out += Segment(0xC0, std::string(1, '\x08') + Word(Height) + Word(Width) + std::string("\x01\x01\x11\x00", 4));
    const std::string OneCode = std::string(1, '\x01') + std::string(15, '\0') + std::string(1, '\0');
    Out += Segment(0xC4, std::string(1, '\x00') + OneCode);
    Out += Segment(0xC4, std::string(1, '\x10') + OneCode);
    Out += Segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6));
    const std::size_t Blocks = static_cast<std::size_t>((Width + 7) / 8) * static_cast<std::size_t>((Height + 7) / 8);
    Out += std::string((Blocks * 2 + 7) / 8, '\0');
    Out += "\xFF\xD9";
    return Out;
}

struct TPicked {
    const char* Name;
    std::function<std::string()> Bytes;
};

const TPicked PickedFiles[] = {
    {"large.jpg", [] { return GreyPicture(10000, 10000); }},
    {"cut.jpg", [] { return GreyPicture(10000, 10000).substr(0, 200000); }},
    {"notes.jpg",
     [] {
         std::string Text;
         for (int I = 0; I < 200; ++I)
             Text += "These are notes, not a picture.\n";
         return Text;
     }},
};

struct TPicker {
    const char* What;
    std::function<void(TfrmMain*)> Pick;
    const char* Kind;
};

const TPicker Pickers[] = {
    {"universal settings: Import", [](TfrmMain* F) { F->btnUniversalSettingsImportClick(nullptr); },
     "a universal settings"},
    {"modes: Import", [](TfrmMain* F) { F->btnModesImportClick(nullptr); }, "a mode"},
    {"patterns: Import", [](TfrmMain* F) { F->btnPImportClick(nullptr); }, "a pattern"},
    {"backup: Import", [](TfrmMain* F) { F->btnBImportClick(nullptr); }, "a detector backup"},
};

class PickedFilesTest : public TMainFormSessionTest {
protected:
    void SetUp() override {
        TMainFormSessionTest::SetUp();
        F = S->Form;
        char Name[] = "/tmp/keldro-picked-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(Name));
        Dir = Name;
        for (const TPicked& P : PickedFiles) {
            std::ofstream(Dir / P.Name, std::ios::binary) << P.Bytes();
        }
        Patterns().SelectedPatternSlot = 5;
        Patterns().Slot(5) = DistinctPattern(41);
    }
    void TearDown() override {
        TMainFormSessionTest::TearDown();
        std::filesystem::remove_all(Dir);
    }
    // The live values and every pattern, as text.
    AnsiString Values() {
        AnsiString Text;
        for (Integer Mode = 0; Mode < LiveModeCount; ++Mode) {
            TDataSet* T = Live(Mode);
            for (Integer I = 0; I < T->GetFieldCount(); ++I)
                Text += T->GetField(I)->GetAsString() + "|";
            Text += PatternToText(Patterns().ModePattern(Mode)) + "\n";
        }
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            Text += PatternToText(Patterns().Slot(Slot)) + "\n";
        return Text;
    }

    TfrmMain* F = nullptr;
    TScriptedDialogs Dialogs;
    std::filesystem::path Dir;
};

} // namespace

TEST_F(PickedFilesTest, APictureOrAnyOtherFileImportedIsRefusedOnceAndChangesNothing) {
    for (const TPicker& P : Pickers) {
        for (const TPicked& File : PickedFiles) {
            SCOPED_TRACE(std::string(P.What) + " with " + File.Name);
            const AnsiString Before = Values();
            Dialogs.Answer = AnsiString((Dir / File.Name).string());
            const std::size_t Asks = Dialogs.Asked.size();
            try {
                P.Pick(F);
                ADD_FAILURE() << "taken";
            } catch (const EInOutError& E) {
                EXPECT_NE(AnsiString::npos, E.GetMessage().find(File.Name)) << E.GetMessage();
                EXPECT_NE(AnsiString::npos, E.GetMessage().find(AnsiString("is not ") + P.Kind))
                    << E.GetMessage();
            }
            EXPECT_EQ(Asks + 1, Dialogs.Asked.size()) << "one dialog, no box after it";
            EXPECT_EQ(Before, Values());
            for (Integer Mode = 0; Mode < LiveModeCount; ++Mode)
                EXPECT_EQ(dsBrowse, Live(Mode)->GetState()) << Mode;
        }
    }
}

// The pattern editor's Import, inside the editor opened on slot 5: each
// file is refused, the editor keeps its pattern, and the slot keeps its own
// once the editor is left.
TEST_F(PickedFilesTest, APictureImportedIntoThePatternEditorIsRefusedAndTheEditorKeepsItsPattern) {
    std::vector<AnsiString> Refused;
    bool Kept = true;
    WhenPatternEditorRuns(F, [&](TfrmPattern* E) {
        for (const TPicked& File : PickedFiles) {
            const AnsiString Before = PatternToText(E->EditorPattern);
            Dialogs.Answer = AnsiString((Dir / File.Name).string());
            try {
                E->btnImportClick(nullptr);
            } catch (const EInOutError& Error) {
                Refused.push_back(Error.GetMessage());
            }
            Kept = Kept && Before == PatternToText(E->EditorPattern);
        }
        E->btnAcceptAndCloseClick(nullptr);
    });
    const AnsiString Slot = PatternToText(Patterns().Slot(5));
    F->btnPEditClick(nullptr);
    ASSERT_EQ(std::size(PickedFiles), Refused.size());
    for (std::size_t I = 0; I < Refused.size(); ++I)
        EXPECT_NE(AnsiString::npos, Refused[I].find(PickedFiles[I].Name)) << Refused[I];
    EXPECT_TRUE(Kept);
    EXPECT_EQ(Slot, PatternToText(Patterns().Slot(5)));
}
