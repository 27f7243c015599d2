// The COM plumbing under every plug-in object: reference counting, interface faces over the
// travesty vtables, and thunks that turn an ABI call into a member call without letting an
// exception escape.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "travesty/base.h"

namespace vst {

// Result codes under their SDK names.
constexpr v3_result kResultOk = V3_OK;
constexpr v3_result kResultTrue = V3_TRUE;
constexpr v3_result kResultFalse = V3_FALSE;
constexpr v3_result kInvalidArgument = static_cast<v3_result>(V3_INVALID_ARG);
constexpr v3_result kNotImplemented = static_cast<v3_result>(V3_NOT_IMPLEMENTED);
constexpr v3_result kInternalError = static_cast<v3_result>(V3_INTERNAL_ERR);
constexpr v3_result kNoInterface = static_cast<v3_result>(V3_NO_INTERFACE);
constexpr v3_result kOutOfMemory = static_cast<v3_result>(V3_NOMEM);

inline bool sameIid(const v3_tuid a, const v3_tuid b) { return std::memcmp(a, b, sizeof(v3_tuid)) == 0; }

// A reference-counted object: the last release deletes it.
class ComObject {
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;
    virtual ~ComObject() = default;

    // On success *obj holds the interface with one more reference; else null and kNoInterface.
    virtual v3_result queryInterface(const v3_tuid iid, void** obj) = 0;
    uint32_t addRef() noexcept { return refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t release() noexcept {
        const uint32_t left = refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<uint32_t> refs{1};
};

// One interface of an object: what a host holds is the address of a face, whose first word is
// the vtable pointer the ABI expects; the second word leads back to the object.
struct Face {
    const void* vtable;
    void* owner;
};

template <class C>
C* ownerOf(void* self) {
    return static_cast<C*>(static_cast<Face*>(self)->owner);
}

template <class C>
void bindFace(Face& face, const void* vtable, C* owner) {
    face.vtable = vtable;
    face.owner = owner;
}

// Answers an interface query with a face of the object, adding a reference.
inline v3_result answerWith(ComObject& object, Face& face, void** obj) {
    object.addRef();
    *obj = &face;
    return kResultOk;
}

// Thunk<&C::method, failed>::call is the vtable entry for a member function of C: it forwards the
// call and hands `failed` back when the member threw. What a failure is depends on the slot's
// meaning, not its type (a count and a result code are both 32-bit): a result code for the calls
// that return one (ResultThunk), 0 for counts, sizes and flags, the root unit for a unit id, null
// for an object.
template <auto Method, auto Failed>
struct Thunk;

template <class C, class R, class... A, R (C::*Method)(A...), auto Failed>
struct Thunk<Method, Failed> {
    static R V3_API call(void* self, A... args) noexcept {
        try {
            return (ownerOf<C>(self)->*Method)(args...);
        } catch (...) {
            if constexpr (!std::is_void_v<R>) return static_cast<R>(Failed);
        }
    }
};

// The entry of a call that answers with a result code.
template <auto Method>
using ResultThunk = Thunk<Method, kInternalError>;

template <class C>
v3_result V3_API queryThunk(void* self, const v3_tuid iid, void** obj) noexcept {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (iid == nullptr) return kInvalidArgument;
    try {
        return ownerOf<C>(self)->queryInterface(iid, obj);
    } catch (...) {
        *obj = nullptr;
        return kNoInterface;
    }
}
template <class C>
uint32_t V3_API refThunk(void* self) noexcept {
    return ownerOf<C>(self)->addRef();
}
template <class C>
uint32_t V3_API unrefThunk(void* self) noexcept {
    return ownerOf<C>(self)->release();
}
template <class C>
constexpr v3_funknown unknownEntries() {
    return {queryThunk<C>, refThunk<C>, unrefThunk<C>};
}

// Calls on a host's or another object's interface pointer (T** as the ABI hands it over).
template <class T>
T* methods(T** obj) {
    return v3_cpp_obj(obj);
}
template <class T>
uint32_t addRefOf(T** obj) {
    return obj != nullptr ? v3_cpp_obj_ref(obj) : 0;
}
template <class T>
uint32_t releaseOf(T** obj) {
    return obj != nullptr ? v3_cpp_obj_unref(obj) : 0;
}
// The interface iid of obj, or null; the result holds its own reference.
template <class Out, class T>
Out** queryOf(T** obj, const v3_tuid iid) {
    if (obj == nullptr) return nullptr;
    void* out = nullptr;
    auto* unknown = static_cast<v3_funknown*>(static_cast<void*>(*obj));
    if (unknown->query_interface(obj, iid, &out) != kResultOk) return nullptr;
    return static_cast<Out**>(out);
}

// Holds one reference on a host interface.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() { reset(); }
    // Takes over a reference the caller already owns.
    void adopt(T** obj) {
        reset();
        ptr = obj;
    }
    // Adds a reference of its own.
    void share(T** obj) {
        addRefOf(obj);
        reset();
        ptr = obj;
    }
    void reset() {
        T** old = ptr;
        ptr = nullptr;
        releaseOf(old);
    }
    T** get() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }

private:
    T** ptr = nullptr;
};

// UTF-16 strings of the ABI.
void copyToString128(const char* ascii, v3_str_128 out);
// At most size - 1 units; always terminated.
void copyAsciiToUtf16(const char* ascii, int16_t* out, int size);
// Characters above 0x7F become '?'.
void narrowToAscii(const int16_t* text, char* out, int size);

}  // namespace vst
