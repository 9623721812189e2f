// The metaclass of the grid's components that build their parts from
// virtual class getters (the grid, its views): those parts can be made only
// once the whole object exists, so every creation by class reference runs
// AfterConstruction, and code that creates one directly uses Create<T>.
#pragma once

#include "platform/rtl/Component.h"

struct TcxGridComponentMeta : TComponentMeta {
    using TComponentMeta::TComponentMeta;
    template <class Self, class Base> struct Impl : TComponentMeta::Impl<Self, Base> {
        using TComponentMeta::Impl<Self, Base>::Impl;
        TComponent* Create(TComponent* AOwner) const override {
            if constexpr (std::is_constructible_v<Self, TComponent*> && !std::is_abstract_v<Self>) {
                Self* Result = new Self(AOwner);
                Result->AfterConstruction();
                return Result;
            } else
                return Base::Create(AOwner);
        }
    };
};

// A grid component of class T, whole.
template <class T> T* cxCreateGridComponent(TComponent* AOwner) {
    T* Result = new T(AOwner);
    Result->AfterConstruction();
    return Result;
}
