// The print scheduler through libcups (see Spooler.h).
#include "platform/win/Spooler.h"

// The driver descriptions are how the scheduler announces papers with their
// printable areas and media sources; libcups marks their calls as old.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/cups.h>
#include <cups/ppd.h>
#include <cups/pwg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace {

// A connection to the scheduler, or none: a missing one is found at once
// (a local socket or a refused port), never waited for long.
struct TConnection {
    http_t* Http = nullptr;
    TConnection() {
        // CUPS_SERVER is read afresh, so the scheduler it names is the one asked.
        cupsSetServer(nullptr);
        Http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 2000, nullptr);
    }
    ~TConnection() {
        if (Http) httpClose(Http);
    }
};

std::string Text(ipp_attribute_t* A) {
    const char* S = A ? ippGetString(A, 0, nullptr) : nullptr;
    return S ? S : "";
}

// What a printer without a driver description prints at when it announces
// no resolution of its own.
constexpr int DefaultDpi = 300;
// The papers offered when a printer announces none.
constexpr const char* DefaultMedia[] = {"iso_a4_210x297mm", "na_letter_8.5x11in"};

// A paper by its self-describing name, the whole sheet printable: a queue
// without a driver description says nothing of the device's margins.
bool MediaPaper(const char* Name, TSpoolerPaper& Out) {
    pwg_media_t* M = Name ? pwgMediaForPWG(Name) : nullptr;
    if (!M || M->width <= 0 || M->length <= 0) return false;
    Out = TSpoolerPaper();
    Out.Keyword = M->ppd ? M->ppd : M->pwg;
    Out.Text = Out.Keyword;
    Out.Width = M->width * 72.0 / 2540;
    Out.Length = M->length * 72.0 / 2540;
    Out.Right = Out.Width;
    Out.Top = Out.Length;
    return true;
}

// A destination without a driver description (a raw queue): what its
// attributes announce, else A4 and Letter at 300 dots per inch. False when
// the scheduler does not know the destination.
bool DescribeWithoutDriver(http_t* Http, const std::string& Printer, TSpoolerPrinter& Out) {
    char Uri[HTTP_MAX_URI];
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, Uri, sizeof(Uri), "ipp", nullptr, "localhost", 0,
                         "/printers/%s", Printer.c_str()) != HTTP_URI_STATUS_OK)
        return false;
    ipp_t* Request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(Request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, Uri);
    const char* Wanted[] = {"printer-name", "media-supported", "media-default", "printer-resolution-default"};
    ippAddStrings(Request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, Wanted);
    ipp_t* Response = cupsDoRequest(Http, Request, "/");
    if (!Response) return false;
    std::unique_ptr<ipp_t, void (*)(ipp_t*)> Free(Response, [](ipp_t* R) { ippDelete(R); });
    if (ippGetStatusCode(Response) > IPP_STATUS_OK_CONFLICTING ||
        !ippFindAttribute(Response, "printer-name", IPP_TAG_NAME))
        return false;
    std::vector<std::string> Media;
    if (ipp_attribute_t* A = ippFindAttribute(Response, "media-supported", IPP_TAG_ZERO))
        for (int I = 0; I < ippGetCount(A); ++I)
            if (const char* M = ippGetString(A, I, nullptr)) Media.emplace_back(M);
    if (Media.empty()) Media.assign(std::begin(DefaultMedia), std::end(DefaultMedia));
    for (const std::string& M : Media) {
        TSpoolerPaper P;
        if (MediaPaper(M.c_str(), P)) Out.Papers.push_back(P);
    }
    TSpoolerPaper Default;
    if (MediaPaper(Text(ippFindAttribute(Response, "media-default", IPP_TAG_ZERO)).c_str(), Default))
        Out.DefaultPaper = Default.Keyword;
    else if (!Out.Papers.empty())
        Out.DefaultPaper = Out.Papers.front().Keyword;
    Out.XDpi = Out.YDpi = DefaultDpi;
    if (ipp_attribute_t* R = ippFindAttribute(Response, "printer-resolution-default", IPP_TAG_RESOLUTION)) {
        ipp_res_t Units;
        int Y = 0;
        const int X = ippGetResolution(R, 0, &Y, &Units);
        const double PerInch = Units == IPP_RES_PER_CM ? 2.54 : 1;
        if (X > 0 && Y > 0) {
            Out.XDpi = static_cast<int>(X * PerInch + 0.5);
            Out.YDpi = static_cast<int>(Y * PerInch + 0.5);
        }
    }
    return true;
}

} // namespace

std::vector<std::string> SpoolerPrinters(int& Default) {
    std::vector<std::string> Names;
    Default = -1;
    TConnection C;
    if (!C.Http) return Names;
    ipp_t* Request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    const char* Wanted[] = {"printer-name"};
    ippAddStrings(Request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, Wanted);
    if (ipp_t* Response = cupsDoRequest(C.Http, Request, "/")) {
        for (ipp_attribute_t* A = ippFirstAttribute(Response); A; A = ippNextAttribute(Response))
            if (ippGetName(A) && std::strcmp(ippGetName(A), "printer-name") == 0) Names.push_back(Text(A));
        ippDelete(Response);
    }
    if (Names.empty()) return Names;
    Default = 0;
    ipp_t* Ask = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    if (ipp_t* Response = cupsDoRequest(C.Http, Ask, "/")) {
        std::string Name = Text(ippFindAttribute(Response, "printer-name", IPP_TAG_NAME));
        for (std::size_t I = 0; I < Names.size(); ++I)
            if (Names[I] == Name) Default = static_cast<int>(I);
        ippDelete(Response);
    }
    return Names;
}

bool SpoolerDescribe(const std::string& Printer, TSpoolerPrinter& Out) {
    Out = TSpoolerPrinter();
    TConnection C;
    if (!C.Http) return false;
    char File[1024] = {};
    time_t Modified = 0;
    if (cupsGetPPD3(C.Http, Printer.c_str(), &Modified, File, sizeof(File)) != HTTP_STATUS_OK)
        return DescribeWithoutDriver(C.Http, Printer, Out);
    std::unique_ptr<char, void (*)(char*)> Remove(File, [](char* F) { ::unlink(F); });
    ppd_file_t* Ppd = ppdOpenFile(File);
    if (!Ppd) return false;
    ppdMarkDefaults(Ppd);
    for (int I = 0; I < Ppd->num_sizes; ++I) {
        const ppd_size_t& S = Ppd->sizes[I];
        if (std::strcmp(S.name, "Custom") == 0) continue;
        TSpoolerPaper P;
        P.Keyword = S.name;
        ppd_choice_t* Choice = ppdFindChoice(ppdFindOption(Ppd, "PageSize"), S.name);
        P.Text = Choice && Choice->text[0] ? Choice->text : S.name;
        P.Width = S.width;
        P.Length = S.length;
        P.Left = S.left;
        P.Bottom = S.bottom;
        P.Right = S.right;
        P.Top = S.top;
        Out.Papers.push_back(P);
    }
    if (ppd_option_t* Size = ppdFindOption(Ppd, "PageSize")) Out.DefaultPaper = Size->defchoice;
    if (ppd_option_t* Slot = ppdFindOption(Ppd, "InputSlot")) {
        for (int I = 0; I < Slot->num_choices; ++I)
            Out.Sources.push_back({Slot->choices[I].choice, Slot->choices[I].text});
        Out.DefaultSource = Slot->defchoice;
    }
    // A driver description that names no resolution (a generic PostScript
    // one) prints at the usual one.
    int X = DefaultDpi, Y = DefaultDpi;
    if (ppd_attr_t* Res = ppdFindAttr(Ppd, "DefaultResolution", nullptr); Res && Res->value) {
        switch (std::sscanf(Res->value, "%dx%d", &X, &Y)) {
        case 1:
            Y = X;
            break;
        case 2:
            break;
        default:
            X = Y = DefaultDpi;
        }
    }
    Out.XDpi = X;
    Out.YDpi = Y;
    ppdClose(Ppd);
    return true;
}

int SpoolerSubmit(const TSpoolerJob& Job) {
    TConnection C;
    if (!C.Http) return 0;
    cups_option_t* Options = nullptr;
    int Count = 0;
    Count = cupsAddOption("copies", std::to_string(Job.Copies < 1 ? 1 : Job.Copies).c_str(), Count, &Options);
    Count = cupsAddOption("document-format", "application/pdf", Count, &Options);
    if (!Job.Media.empty()) Count = cupsAddOption("media", Job.Media.c_str(), Count, &Options);
    if (!Job.Source.empty()) Count = cupsAddOption("InputSlot", Job.Source.c_str(), Count, &Options);
    // The document's sheets already lie as they should print.
    Count = cupsAddOption("orientation-requested", Job.Landscape ? "4" : "3", Count, &Options);
    const int Id = cupsPrintFile2(C.Http, Job.Printer.c_str(), Job.File.c_str(), Job.Title.c_str(), Count, Options);
    cupsFreeOptions(Count, Options);
    return Id;
}
#pragma GCC diagnostic pop
