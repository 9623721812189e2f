// Embedded-document objects: the held bytes pass through records, blob
// fields and the editor unchanged; an empty object stores one byte and
// draws its placeholder; only a fixed-size object passes its size on.
#include "report/objects/frOleView.h"

#include "ReportObjectsSupport.h"
#include "platform/db/ArrayDataSetSupport.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/objects/frObjects.h"

#include "platform/db/BlobField.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Arith.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/OleCtnrs.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

#include <memory>
#include <vector>

using OleView = ReportObjects;

namespace {

const std::vector<Byte> Document = {'K', 'O', 'L', 'E', 4, 0, 0, 0, 1, 2, 0, 255};

void Hold(TOleContainer* C, const std::vector<Byte>& Bytes) {
    TMemoryStream S;
    S.WriteBuffer(Bytes.data(), Integer(Bytes.size()));
    S.SetPosition(0);
    C->LoadFromStream(&S);
}

void Hold(TfrOLEView& V, const std::vector<Byte>& Bytes = Document) {
    Hold(V.OleContainer, Bytes);
}

std::vector<Byte> Tail(const std::vector<Byte>& Bytes, size_t N) {
    return std::vector<Byte>(Bytes.end() - Integer(N), Bytes.end());
}

} // namespace

TEST_F(OleView, AnEmptyObjectStoresOneZeroByteAndDrawsItsPlaceholder) {
    TfrOLEView V;
    EXPECT_EQ(V.Flags, flStretched);
    EXPECT_EQ(V.BaseName, "Ole");
    EXPECT_FALSE(V.OleContainer->GetVisible());
    EXPECT_FALSE(V.OleContainer->GetAllowInPlace());
    EXPECT_FALSE(V.OleContainer->GetAutoVerbMenu());
    EXPECT_EQ(V.OleContainer->GetBorderStyle(), bsNone);
    EXPECT_EQ(V.OleContainer->GetSizeMode(), smClip);
    EXPECT_EQ(V.OleContainer->GetParent(), frOleForm());
    TfrView Plain;
    const std::vector<Byte> Bytes = Record(&V);
    ASSERT_EQ(Bytes.size(), Record(&Plain).size() + 1);
    EXPECT_EQ(Bytes.back(), 0);

    DocMode = 0;
    V.SetBounds(10, 10, 100, 40);
    auto S = Sheet(130, 60);
    V.Draw(S->GetCanvas());
    TCanvas* C = S->GetCanvas();
    // The empty picture's grey frame at (x + 1, y + 2), its transparent last row.
    EXPECT_EQ(C->GetPixel(11, 12), clGray);
    EXPECT_EQ(C->GetPixel(26, 24), clGray);
    EXPECT_EQ(C->GetPixel(11, 25), clWhite);
    // "[OLE]" in black from x + 20.
    Integer Ink = 0, MinX = 1000;
    for (Integer Y = 12; Y < 28; ++Y)
        for (Integer X = 28; X < 80; ++X)
            if (C->GetPixel(X, Y) == clBlack) {
                ++Ink;
                MinX = std::min(MinX, X);
            }
    EXPECT_GT(Ink, 15);
    EXPECT_GE(MinX, 30);
    EXPECT_LT(MinX, 34);
}

TEST_F(OleView, HeldBytesPassThroughTheRecordUnchanged) {
    TfrOLEView V;
    Hold(V);
    const std::vector<Byte> Bytes = Record(&V);
    EXPECT_EQ(Tail(Bytes, Document.size() + 1)[0], 1);
    EXPECT_EQ(Tail(Bytes, Document.size()), Document);
    TfrOLEView Back;
    Load(&Back, Bytes);
    ASSERT_TRUE(Back.OleContainer->HasObject());
    EXPECT_EQ(Record(&Back), Bytes);
    // A held document draws the container's picture, not the placeholder.
    DocMode = 1;
    Back.SetBounds(10, 10, 100, 40);
    Back.FrameTyp = 0;
    auto S = Sheet(130, 60);
    Back.Draw(S->GetCanvas());
    Integer Silver = 0, Black = 0;
    for (Integer Y = 10; Y < 51; ++Y)
        for (Integer X = 10; X < 111; ++X) {
            const TColor P = S->GetCanvas()->GetPixel(X, Y);
            Silver += P == clSilver;
            Black += P == clBlack;
        }
    EXPECT_EQ(S->GetCanvas()->GetPixel(10, 10), clGray);
    EXPECT_GT(Silver, 2000);
    EXPECT_EQ(Black, 0);
    // Loading a record without a document empties the object.
    TfrOLEView Empty;
    Load(&Back, Record(&Empty));
    EXPECT_FALSE(Back.OleContainer->HasObject());
}

TEST_F(OleView, DamagedDocumentsAreReadErrors) {
    TfrOLEView V;
    const std::vector<Byte> Good = Record(&V);
    const std::vector<std::vector<Byte>> Bad = {
        {1, 'X', 'O', 'L', 'E', 0, 0, 0, 0},
        {1, 'K', 'O', 'L', 'E', 9, 0, 0, 0, 1, 2},
        {1, 'K', 'O'},
        {},
    };
    for (const auto& Tail : Bad) {
        std::vector<Byte> Bytes(Good.begin(), Good.end() - 1);
        Bytes.insert(Bytes.end(), Tail.begin(), Tail.end());
        TfrOLEView Back;
        EXPECT_THROW(Load(&Back, Bytes), EReadError) << Tail.size();
        EXPECT_FALSE(Back.OleContainer->HasObject());
    }
}

TEST_F(OleView, OnlyAFixedSizeObjectPassesItsSizeOn) {
    struct TCase {
        bool Stretched, Held;
        TPoint Want;
    };
    const TCase Cases[] = {{true, true, {0, 0}},
                           {false, false, {0, 0}},
                           {false, true, {MulDiv(96, 2540, 96), MulDiv(48, 2540, 96)}}};
    for (const TCase& C : Cases) {
        TfrOLEView V;
        V.SetPropValue("Stretched", Variant(C.Stretched));
        EXPECT_EQ(V.GetPropValue("STRETCHED").AsBoolean(), C.Stretched);
        if (C.Held) Hold(V);
        V.SetBounds(0, 0, 96, 48);
        V.Resized();
        EXPECT_EQ(V.OleContainer->GetExtent().X, C.Want.X) << C.Stretched << C.Held;
        EXPECT_EQ(V.OleContainer->GetExtent().Y, C.Want.Y);
    }
}

// Each record's value replaces the document: the container's own form, or
// another program's bytes kept as they are (drawn as the placeholder of a
// held document, as in a report file); a null or empty value holds none.
TEST_F(OleView, BlobFieldsReplaceTheDocument) {
    const std::vector<Byte> Elsewhere = {0xD0, 0xCF, 0x11, 0xE0, 'K', 'O', 'L', 'E', 0, 9};
    auto Text = [](const std::vector<Byte>& B) { return AnsiString(reinterpret_cast<const char*>(B.data()), B.size()); };
    const struct {
        const char* Name;
        bool Null;
        std::vector<Byte> Value;
        bool Held, Foreign;
        std::vector<Byte> Want;
    } Rows[] = {
        {"own form", false, Document, true, false, {1, 2, 0, 255}},
        {"null", true, {}, false, false, {}},
        {"another program's", false, Elsewhere, true, true, Elsewhere},
        {"empty", false, {}, false, false, {}},
        {"own head, short", false, {'K', 'O', 'L', 'E', 9, 0, 0, 0, 1}, true, true, {'K', 'O', 'L', 'E', 9, 0, 0, 0, 1}},
    };
    TArrayDataSet Table;
    Table.GetFieldDefs()->Add("Doc", ftBlob);
    for (const auto& R : Rows) {
        Table.AddRow({});
        Table.Rows().back().Cells[0] = {R.Null, Text(R.Value)};
    }
    Table.Open();
    TField* Field = Table.FieldByName("Doc");
    TfrOLEView V;
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.Name);
        V.GetBlob(Field);
        EXPECT_EQ(V.OleContainer->HasObject(), R.Held);
        EXPECT_EQ(V.OleContainer->IsForeign(), R.Foreign);
        EXPECT_EQ(V.OleContainer->GetData(), R.Want);
        if (R.Held) {
            // It draws the held document's picture, not the empty placeholder.
            DocMode = 1;
            V.SetBounds(10, 10, 100, 40);
            auto S = Sheet(130, 60);
            V.Draw(S->GetCanvas());
            EXPECT_EQ(S->GetCanvas()->GetPixel(60, 40), clSilver);
        }
        Table.Next();
    }
}

TEST_F(OleView, TheEditorKeepsTheObjectAsItWasAndEmptiesItsOwnContainer) {
    TStandInDesigner Designer;
    TfrOLEView V;
    Hold(V);
    for (bool ByClose : {false, true}) {
        bool Seen = false;
        auto Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind == dkMessageBox) {
                A = TDialogAnswer(IDOK);
                return true;
            }
            if (R.Kind != dkForm) return false;
            auto* F = dynamic_cast<TfrOleForm*>(R.Form);
            EXPECT_EQ(R.Title, "OLE object");
            EXPECT_NE(F, nullptr);
            if (!F) return false;
            Seen = true;
            EXPECT_EQ(F->OleContainer1->GetData(), (std::vector<Byte>{1, 2, 0, 255}));
            // Nothing can be inserted: the held document stays.
            F->InsertButton->Click();
            F->EditButton->Click();
            EXPECT_TRUE(F->OleContainer1->HasObject());
            EXPECT_EQ(F->InsertButton->GetCaption(), "&Insert...");
            EXPECT_EQ(F->CloseButton->GetCaption(), "&Close");
            A.Result = ByClose ? F->CloseButton->GetModalResult() : mrCancel;
            return true;
        });
        ScopeGuard Restore([&] { SetDialogResponder(Previous); });
        V.ShowEditor();
        EXPECT_TRUE(Seen);
        EXPECT_EQ(Designer.Changes, ByClose ? 1 : 0);
        EXPECT_EQ(V.OleContainer->GetData(), (std::vector<Byte>{1, 2, 0, 255}));
        EXPECT_FALSE(frOleForm()->OleContainer1->HasObject());
    }
}

// Nothing here can make or open a document: the editor's Insert and Edit
// each say so in one message, with or without a document held, and leave
// the editor's container as it was.
TEST_F(OleView, InsertAndEditSayThatNoDocumentCanBeMadeOrOpenedHere) {
    TfrOleForm* F = frOleForm();
    ASSERT_NE(F, nullptr);
    std::vector<AnsiString> Shown;
    auto Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkMessageBox) return false;
        Shown.push_back(R.Title + "|" + R.Text);
        A = TDialogAnswer(IDOK);
        return true;
    });
    ScopeGuard Restore([&] {
        SetDialogResponder(Previous);
        F->OleContainer1->DestroyObject();
    });
    for (bool Held : {false, true})
        for (TButton* B : {F->InsertButton, F->EditButton}) {
            SCOPED_TRACE(B->GetCaption() + (Held ? " held" : " empty"));
            F->OleContainer1->DestroyObject();
            if (Held) {
                TMemoryStream S;
                S.WriteBuffer(Document.data(), Integer(Document.size()));
                S.SetPosition(0);
                F->OleContainer1->LoadFromStream(&S);
            }
            Shown.clear();
            B->Click();
            EXPECT_EQ(Shown,
                      std::vector<AnsiString>{
                          "OLE object|Embedded documents of other programs cannot be made or opened here."});
            EXPECT_EQ(F->OleContainer1->HasObject(), Held);
        }
}

// Whatever the editor's container holds when "Close" ends it becomes the
// object's (a replaced document, or none at all); ending it otherwise (a
// cancel, or the window's title bar closing it as it runs) leaves the
// object as it was.
TEST_F(OleView, CloseGivesTheObjectWhatTheEditorHolds) {
    const std::vector<Byte> Other = {'K', 'O', 'L', 'E', 2, 0, 0, 0, 7, 8};
    enum TEnd { ByClose, Cancelled, ByTitleBar };
    const struct {
        const char* Name;
        bool Replace; // else the editor's document is destroyed
        TEnd End;
        std::vector<Byte> Want; // empty: no document
    } Cases[] = {
        {"replaced, Close", true, ByClose, {7, 8}},
        {"replaced, cancelled", true, Cancelled, {1, 2, 0, 255}},
        {"replaced, title bar", true, ByTitleBar, {1, 2, 0, 255}},
        {"destroyed, Close", false, ByClose, {}},
        {"destroyed, cancelled", false, Cancelled, {1, 2, 0, 255}},
        {"destroyed, title bar", false, ByTitleBar, {1, 2, 0, 255}},
    };
    TStandInDesigner Designer;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TfrOLEView V;
        Hold(V);
        bool Shown = false;
        auto Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            auto* F = dynamic_cast<TfrOleForm*>(R.Form);
            if (R.Kind != dkForm || !F) return false;
            Shown = true;
            if (C.Replace)
                Hold(F->OleContainer1, Other);
            else
                F->OleContainer1->DestroyObject();
            if (C.End == ByTitleBar) {
                // The window runs for real and is closed as its title bar's
                // button closes it.
                PostMessage(F->GetHandle(), WM_CLOSE, 0, 0);
                return false;
            }
            A.Result = C.End == ByClose ? F->CloseButton->GetModalResult() : mrCancel;
            return true;
        });
        ScopeGuard Restore([&] { SetDialogResponder(Previous); });
        V.ShowEditor();
        EXPECT_TRUE(Shown);
        EXPECT_FALSE(frOleForm()->GetVisible());
        EXPECT_EQ(V.OleContainer->HasObject(), !C.Want.empty());
        EXPECT_EQ(V.OleContainer->GetData(), C.Want);
        EXPECT_FALSE(frOleForm()->OleContainer1->HasObject());
    }
}

// The inspector's "OLE" opens the editor on the object; "DataField" is the
// field chooser of the designer's hooks.
TEST_F(OleView, TheInspectorsOleOpensTheEditorAndDataFieldTheFieldChooser) {
    // The shown designer installs its hooks before the inspector asks for
    // the properties.
    const TfrEditorHooks SavedHooks = frEditorHooks;
    TObject* Chosen = nullptr;
    frEditorHooks.DataField = [&](TObject* O) { Chosen = O; };
    ScopeGuard RestoreHooks([&] { frEditorHooks = SavedHooks; });
    TfrOLEView V;
    Hold(V);
    V.DefineProperties();
    Integer Opened = 0;
    auto Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        auto* F = dynamic_cast<TfrOleForm*>(R.Form);
        if (R.Kind != dkForm || !F) return false;
        ++Opened;
        EXPECT_EQ(F->OleContainer1->GetData(), (std::vector<Byte>{1, 2, 0, 255}));
        EXPECT_EQ(F->EditButton->GetCaption(), "&Edit...");
        A.Result = mrCancel;
        return true;
    });
    ScopeGuard Restore([&] { SetDialogResponder(Previous); });
    const TfrPropRec* Ole = V.FindPropRec("OLE");
    ASSERT_NE(Ole, nullptr);
    ASSERT_TRUE(Ole->PropEditor);
    Ole->PropEditor(&V);
    EXPECT_EQ(Opened, 1);
    const TfrPropRec* Field = V.FindPropRec("DataField");
    ASSERT_NE(Field, nullptr);
    EXPECT_EQ(Field->PropType, frdtOneObject | frdtHasEditor | frdtString);
    EXPECT_EQ(Chosen, nullptr);
    ASSERT_TRUE(Field->PropEditor);
    Field->PropEditor(&V);
    EXPECT_EQ(Chosen, &V);
}

// Drawn at a scale (a preview's zoom), the object is placed, filled and
// framed at its scaled place, its container takes the scaled size, and its
// own coordinates are given back afterwards; held or not.
TEST_F(OleView, ADrawnObjectIsFilledFramedAndGivesItsCoordinatesBack) {
    for (bool Held : {false, true}) {
        SCOPED_TRACE(Held ? "held" : "empty");
        TfrOLEView V;
        if (Held) Hold(V);
        DocMode = 1;
        V.SetBounds(10, 10, 40, 30);
        V.FillColor = clYellow;
        V.FrameTyp = 0xF;
        V.FrameColor = clBlue;
        V.ScaleX = V.ScaleY = 2;
        V.OffsetX = 5;
        V.OffsetY = 3;
        auto S = Sheet(140, 100);
        V.Draw(S->GetCanvas());
        EXPECT_EQ(V.Left, 10);
        EXPECT_EQ(V.Top, 10);
        EXPECT_EQ(V.Width, 40);
        EXPECT_EQ(V.Height, 30);
        EXPECT_EQ(V.OleContainer->GetWidth(), 80);
        EXPECT_EQ(V.OleContainer->GetHeight(), 60);
        // Scaled: (25, 23) to (105, 83); the frame, two pixels wide at this
        // scale, takes the pixel before each edge line too.
        TCanvas* C = S->GetCanvas();
        Integer Blue = 0, Yellow = 0;
        for (Integer Y = 0; Y < 100; ++Y)
            for (Integer X = 0; X < 140; ++X) {
                const TColor P = C->GetPixel(X, Y);
                const bool Inside = X >= 24 && X <= 105 && Y >= 22 && Y <= 83;
                if (P != clWhite) {
                    EXPECT_TRUE(Inside) << "ink at " << X << "," << Y;
                }
                const bool Edge = X <= 25 || X >= 104 || Y <= 23 || Y >= 82;
                if (P == clBlue) {
                    ++Blue;
                    EXPECT_TRUE(Edge) << "frame at " << X << "," << Y;
                }
                Yellow += P == clYellow;
            }
        EXPECT_GE(Blue, 2 * 80 + 2 * 60 - 4) << "the frame goes round";
        // The held document's picture covers the fill; the placeholder leaves most of it.
        if (Held)
            EXPECT_EQ(C->GetPixel(90, 70), clSilver);
        else
            EXPECT_GT(Yellow, 80 * 60 / 2);
    }
}

TEST_F(OleView, ObjectsOutliveTheEditorWindow) {
    auto V = std::make_unique<TfrOLEView>();
    Hold(*V);
    ASSERT_EQ(V->OleContainer->GetParent(), frOleForm());
    frDoneReportObjects();
    EXPECT_EQ(frOleForm(), nullptr);
    // Its container is still its own.
    EXPECT_TRUE(V->OleContainer->HasObject());
    EXPECT_EQ(V->OleContainer->GetParent(), nullptr);
    V.reset();
    frInitReportObjects();
}

TEST_F(OleView, RegisteredWithTheEditorsPictureAndHint) {
    bool Registered = false;
    for (Integer I = 0; I < frAddInCount(); ++I)
        if (frAddIn(I).ClassRef == TfrOLEView::ClassRef()) {
            Registered = true;
            EXPECT_EQ(frAddIn(I).ButtonHint, "Insert OLE object");
            ASSERT_NE(frAddIn(I).ButtonBmp, nullptr);
            EXPECT_GT(frAddIn(I).ButtonBmp->GetWidth(), 0);
            EXPECT_EQ(frAddIn(I).ButtonBmp, frOleForm()->Image1->GetPicture()->GetBitmap()) << "the editor's picture";
        }
    EXPECT_TRUE(Registered);
    TfrOLEView V;
    V.DefineProperties();
    ASSERT_NE(V.FindPropRec("OLE"), nullptr);
    EXPECT_TRUE(V.FindPropRec("OLE")->PropType & frdtHasEditor);
    EXPECT_EQ(V.FindPropRec("Stretched")->PropType, frdtBoolean);
    EXPECT_NE(V.FindPropRec("DataField"), nullptr);
}

TEST_F(OleView, ThePlaceholderStaysInsideTheObjectAndNeedsASize) {
    DocMode = 1;
    struct TCase {
        Integer Width, Height;
    };
    // Too narrow for the text at x + 20; no height at all.
    for (const TCase& K : {TCase{40, 40}, TCase{100, 0}, TCase{0, 40}}) {
        TfrOLEView V;
        V.FrameTyp = 0;
        V.SetBounds(10, 10, K.Width, K.Height);
        auto S = Sheet(130, 60);
        V.Draw(S->GetCanvas());
        Integer Inside = 0;
        for (Integer Y = 0; Y < 60; ++Y)
            for (Integer X = 0; X < 130; ++X) {
                if (S->GetCanvas()->GetPixel(X, Y) == clWhite) continue;
                const bool In = X >= 10 && X <= 10 + K.Width && Y >= 10 && Y <= 10 + K.Height;
                EXPECT_TRUE(In) << K.Width << "x" << K.Height << " ink at " << X << "," << Y;
                if (!In) return;
                ++Inside;
            }
        if (K.Width > 0 && K.Height > 0)
            EXPECT_GT(Inside, 0);
        else
            EXPECT_EQ(Inside, 0) << K.Width << "x" << K.Height;
    }
}
