/*
 * Keeps a process-wide map from upper-cased names to class references, so lookups ignore ASCII
 * case. Registration walks up from a class through its parents, lookup and removal work on the
 * same map, and one mutex guards each access. The mutex is not recursive, so the public functions
 * that build on others call them without holding it.
 */
#include "platform/rtl/ClassRegistry.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Persistent.h"

#include <map>
#include <mutex>

namespace {

AnsiString Key(const AnsiString& Name) {
    AnsiString K = Name;
    for (char& C : K)
        if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 32);
    return K;
}

// A function-local static is built on first use, so classes can be registered from static
// initialisers in other source files.
std::mutex& Lock() {
    static std::mutex M;
    return M;
}

std::map<AnsiString, TClass>& Classes() {
    static std::map<AnsiString, TClass> M;
    return M;
}

// Requires: the lock is held.
void Add(const AnsiString& Name, TClass AClass) {
    auto [It, Inserted] = Classes().emplace(Key(Name), AClass);
    if (!Inserted && It->second != AClass) throw EFilerError("A class named %s already exists", {Name});
}

} // namespace

void RegisterClass(TClass AClass) {
    if (!AClass) return;
    std::lock_guard<std::mutex> L(Lock());
    bool Persistent = AClass->InheritsFrom(TPersistent::ClassRef());
    for (TClass C = AClass; C; C = C->ClassParent()) {
        auto It = Classes().find(Key(C->ClassName()));
        // An ancestor already present ends the walk, as its own registration has dealt with those
        // above it.
        if (It != Classes().end() && It->second == C) break;
        Add(C->ClassName(), C);
        // A class outside the TPersistent branch registers only itself.
        if (!Persistent || C == TPersistent::ClassRef()) break;
    }
}

void RegisterClasses(std::initializer_list<TClass> List) {
    for (TClass C : List)
        RegisterClass(C);
}

void RegisterClassAlias(TClass AClass, const AnsiString& Alias) {
    if (!AClass) return;
    RegisterClass(AClass);
    std::lock_guard<std::mutex> L(Lock());
    Add(Alias, AClass);
}

void UnRegisterClass(TClass AClass) {
    std::lock_guard<std::mutex> L(Lock());
    // Searches by class rather than by name, because aliases sit under other keys.
    for (auto It = Classes().begin(); It != Classes().end();)
        if (It->second == AClass)
            It = Classes().erase(It);
        else
            ++It;
}

void UnRegisterClasses(std::initializer_list<TClass> List) {
    for (TClass C : List)
        UnRegisterClass(C);
}

TClass GetClass(const AnsiString& AClassName) {
    std::lock_guard<std::mutex> L(Lock());
    auto It = Classes().find(Key(AClassName));
    return It == Classes().end() ? nullptr : It->second;
}

TClass FindClass(const AnsiString& ClassName) {
    TClass C = GetClass(ClassName);
    if (!C) throw EClassNotFound("Class %s not found", {ClassName});
    return C;
}
