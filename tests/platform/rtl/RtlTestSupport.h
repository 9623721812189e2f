// Helpers shared by the run-time library's tests.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A fresh directory under /tmp, named the caller's way ("\" separators),
// removed at the end (read-only entries included).
class TempDir {
public:
    TempDir() {
        char Template[] = "/tmp/keldro-rtl-XXXXXX";
        if (!::mkdtemp(Template)) throw std::runtime_error("mkdtemp failed");
        FOS = Template;
        FPath = PathFromOS(FOS);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() { std::system(("chmod -R u+w '" + FOS + "'; rm -rf '" + FOS + "'").c_str()); }
    AnsiString operator/(const AnsiString& Name) const { return FPath + "\\" + Name; }
    const AnsiString& Path() const { return FPath; }
    const std::string& OS() const { return FOS; }

private:
    std::string FOS;
    AnsiString FPath;
};

struct ListDeleter {
    void operator()(TStringList* L) const { L->Free(); }
};
using ListPtr = std::unique_ptr<TStringList, ListDeleter>;
inline ListPtr NewList() {
    return ListPtr(new TStringList());
}

// The lines of L.
inline std::vector<std::string> Items(TStrings* L) {
    std::vector<std::string> R;
    for (Integer I = 0; I < L->GetCount(); ++I)
        R.push_back(L->Get(I));
    return R;
}

// The message of the E that Fn raises, or "(nothing raised)".
template <class E, class F> AnsiString MessageOf(F&& Fn) {
    try {
        Fn();
    } catch (const E& Err) {
        return Err.GetMessage();
    }
    return "(nothing raised)";
}

// What running a conversion gave: a value, or an exception's class and text.
struct TOutcome {
    bool Raised = false;
    Variant Value;
    AnsiString ErrorClass;
    AnsiString Message;
};

inline TOutcome Attempt(const std::function<Variant()>& Fn) {
    TOutcome R;
    try {
        R.Value = Fn();
    } catch (const Exception& E) {
        R.Raised = true;
        R.ErrorClass = E.ClassName();
        R.Message = E.GetMessage();
    }
    return R;
}
