// Class registries: one that pairs a key class with a partner class and
// answers the partner of the nearest registered ancestor, and one of
// classes with descriptions, found by class name.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/Object.h"

#include <utility>
#include <vector>

class TcxRegisteredClassList : public TObject {
    K_CLASS(TcxRegisteredClassList, TObject)
public:
    TcxRegisteredClassList() = default;

    // Scanning from the last pair: true at the first pair whose key is AClass
    // or an ancestor (Index its position); a pair whose key descends from
    // AClass sets Index and the scan goes on.
    virtual bool Find(TClass AClass, Integer& Index);
    virtual void Register(TClass AKeyClass, TClass APartnerClass);
    // Removes every pair equal to (AKeyClass, APartnerClass).
    virtual void Unregister(TClass AKeyClass, TClass APartnerClass);
    void Clear() { FItems.clear(); }
    // The partner of the nearest registered ancestor (or the class itself).
    TClass FindClass(TClass AClass);
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    TClass GetKeyClass(Integer Index) const {
        KELDRO_ASSERT_INDEX(Index, FItems.size());
        return FItems[Index].first;
    }
    TClass GetPartnerClass(Integer Index) const {
        KELDRO_ASSERT_INDEX(Index, FItems.size());
        return FItems[Index].second;
    }

private:
    std::vector<std::pair<TClass, TClass>> FItems;
};

class TcxRegisteredClasses : public TObject {
    K_CLASS(TcxRegisteredClasses, TObject)
public:
    explicit TcxRegisteredClasses(bool ARegisterClasses = false) : FRegisterClasses(ARegisterClasses) {}

    void Register(TClass AClass, const AnsiString& ADescription);
    void Unregister(TClass AClass);
    // Exact, case-sensitive match of the class name; null when none.
    TClass FindByClassName(const AnsiString& AClassName) const;
    Integer IndexOfClass(TClass AClass) const;
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    TClass GetClass(Integer Index) const {
        KELDRO_ASSERT_INDEX(Index, FItems.size());
        return FItems[Index].second;
    }
    const AnsiString& GetDescription(Integer Index) const {
        KELDRO_ASSERT_INDEX(Index, FItems.size());
        return FItems[Index].first;
    }
    void Clear() { FItems.clear(); }

private:
    bool FRegisterClasses;
    std::vector<std::pair<AnsiString, TClass>> FItems;
};
