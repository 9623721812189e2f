// Drives an export filter's modal options dialog on a real display: the
// pointer clicks its images box, a probe point of another control, read back
// from the X server, must turn from one colour to another, and OK closes it.
// The display's headers define names like KeyPress: include this last.
#pragma once

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include "../../platform/vcl/VclDemoX11Support.h"

#include <cstdint>
#include <cstdlib>
#include <functional>

#ifdef KELDRO_HAVE_XTEST
template <class TDialog> class TExportDialogDriver : protected TFormPixels {
public:
    struct TPlan {
        // Where in the dialog's client area the colour is read.
        std::function<TPoint(TDialog*)> Probe;
        TColor Before, After;
        // The images box's state once the click has reached it.
        bool TickedAfter;
        // An environment variable naming a PNG of the dialog before OK.
        const char* SnapshotVariable;
    };

    explicit TExportDialogDriver(TPlan APlan) : Plan(std::move(APlan)) { Current = this; }
    ~TExportDialogDriver() { Current = nullptr; }
    TExportDialogDriver(const TExportDialogDriver&) = delete;
    TExportDialogDriver& operator=(const TExportDialogDriver&) = delete;

    // The dialog is modal: a timer, which its loop runs, drives it one step
    // at a time, each once the last one has shown its effect on the display.
    void Start() { SetTimer(nullptr, 0, 50, &Drive); }

    bool Done() const { return Step == 2; }
    int Step = 0, Ticks = 0;
    std::uint32_t Before = 0, After = 0;

    // A point of the control in its form's client area.
    static TPoint InForm(TControl* C, TForm* F, int X, int Y) {
        const TPoint P = C->ClientToScreen(TPoint{X, Y});
        const TPoint O = F->ClientToScreen(TPoint{0, 0});
        return TPoint{P.X - O.X, P.Y - O.Y};
    }

private:
    TPlan Plan;
    static inline TExportDialogDriver* Current = nullptr;

    static TDialog* OpenDialog() {
        for (Integer I = 0; I < Screen->GetFormCount(); ++I)
            if (auto* D = dynamic_cast<TDialog*>(Screen->GetForms(I))) return D;
        return nullptr;
    }

    static void Drive(HWND, UINT, UINT_PTR Id, DWORD) {
        if (!Current || Current->Step >= 2 || Current->Step < 0) {
            KillTimer(nullptr, Id);
            return;
        }
        Current->Tick();
    }

    void Tick() {
        TDialog* D = OpenDialog();
        if (++Ticks > 600) {
            if (D) D->SetModalResult(mrCancel);
            Step = -1;
            return;
        }
        if (!D || !IsOnDisplay(D->GetHandle()) || !Grab(D)) return;
        const TPoint Probe = Plan.Probe(D);
        TCheckBox* Box = D->chkExportImages;
        switch (Step) {
        case 0: {
            Before = At(Probe.X, Probe.Y);
            if (Before != Rgb(Plan.Before)) return;
            const TPoint Mark = InForm(Box, D, 7, Box->GetHeight() / 2);
            if (ClickOnDisplay(D->GetHandle(), Mark.X, Mark.Y, 1)) Step = 1;
            return;
        }
        case 1: {
            if (Box->GetChecked() != Plan.TickedAfter) return;
            After = At(Probe.X, Probe.Y);
            if (After != Rgb(Plan.After)) return;
            if (const char* Shot = std::getenv(Plan.SnapshotVariable)) SaveWindowPng(D->GetHandle(), Shot);
            TButton* Ok = D->btnOK;
            const TPoint P = InForm(Ok, D, Ok->GetWidth() / 2, Ok->GetHeight() / 2);
            if (ClickOnDisplay(D->GetHandle(), P.X, P.Y, 1)) Step = 2;
            return;
        }
        default: return;
        }
    }
};
#endif
