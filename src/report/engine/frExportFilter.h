// TfrExportFilter: the base of the report's export filters. The report
// drives it (TfrReport::ExportTo, frReportExport.cpp): options dialog, file
// created, begin of document, per page begin / one data call per object
// and one text call per line a memo draws / end, end of document. The base
// writes nothing.
#pragma once

#include "report/engine/Forward.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Types.h"
#include "platform/win/DrawDefs.h"

#include <vector>

class TStream;
class TfrView;

// One piece of a collected text line; Next is the following piece of the
// same line.
struct TfrTextRec {
    TfrTextRec* Next = nullptr;
    Integer X = 0;
    AnsiString Text;
};

using TBeforeExportEvent = TMethodPtr<void(AnsiString& FileName, bool& bContinue)>;
using TAfterExportEvent = TMethodPtr<void(const AnsiString& FileName)>;

class TfrExportFilter : public TComponent {
    K_CLASS(TfrExportFilter, TComponent)
public:
    explicit TfrExportFilter(TComponent* AOwner = nullptr);
    ~TfrExportFilter() override;
    static void Published(TPublisher& P);

    // Disposes every chain of Lines and empties it.
    virtual void ClearLines();
    // The options dialog's modal result; anything but mrOk cancels.
    virtual Integer ShowModal();
    virtual void OnBeginDoc() {}
    virtual void OnEndDoc() {}
    virtual void OnBeginPage() {}
    virtual void OnEndPage() {}
    virtual void OnData(Integer X, Integer Y, TfrView* View);
    virtual void OnText(const TRect& DrawRect, Integer X, Integer Y, const AnsiString& Text, Integer FrameTyp,
                        TfrView* View);

    bool Default = false;
    bool ShowDialog = true;
    TBeforeExportEvent OnBeforeExport;
    TAfterExportEvent OnAfterExport;

    // During an export: the output file (the report's) and its name.
    TStream* Stream = nullptr;
    AnsiString FileName;
    std::vector<TfrTextRec*> Lines; // first piece of each collected line, owned
};
