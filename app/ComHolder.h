// One reference on a COM object, released when the holder goes or is handed a new one, so that no
// path out of a function, early return or exception, keeps an object alive.
#pragma once

#include <unknwn.h>

template <class T>
class ComHolder {
public:
    ComHolder() = default;
    ComHolder(const ComHolder&) = delete;
    ComHolder& operator=(const ComHolder&) = delete;
    ~ComHolder() { reset(); }

    // Where a call that hands out a new reference puts it; the reference held so far goes first.
    T** put() {
        reset();
        return &object;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    T* get() const { return object; }
    T* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }

    void reset() {
        T* old = object;
        object = nullptr;
        if (old != nullptr) old->Release();
    }

private:
    T* object = nullptr;
};
