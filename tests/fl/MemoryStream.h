// A COM IStream over bytes in memory, as FL hands one to SaveRestoreState; it can fail reads,
// hand them over in small pieces and end early.
#pragma once

#include <objidl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// Serves a byte vector through the COM stream interface. Read hands out bytes from position
// onward, while Write appends at the end and leaves position alone, so written bytes are read
// after those already there. A test sets the public fields directly to shape the next Read. Seek
// and the remaining stream calls return E_NOTIMPL. The owner must keep the object alive for its
// users, since Release only counts down and frees nothing.
class MemoryStream final : public IStream {
public:
    std::vector<uint8_t> bytes;
    std::size_t position = 0;
    ULONG pieceSize = 0xffffffffu;   // most bytes one Read hands over
    bool failReads = false;
    int refs = 1;

    explicit MemoryStream(std::vector<uint8_t> data = {}) : bytes(std::move(data)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (id == IID_IUnknown || id == IID_IStream || id == IID_ISequentialStream) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }

    HRESULT STDMETHODCALLTYPE Read(void* out, ULONG count, ULONG* read) override {
        // Returns before the buffer, position or *read is touched, so the same bytes are still to
        // come once failReads is cleared.
        if (failReads) return STG_E_READFAULT;
        // position must not exceed bytes.size(), or the unsigned subtraction wraps. With 10 bytes
        // and a pieceSize of 4, repeated reads of 8 give 4, 4, 2 and then 0 bytes, each with
        // S_FALSE.
        const std::size_t n = std::min<std::size_t>({count, pieceSize, bytes.size() - position});
        if (n > 0) std::memcpy(out, bytes.data() + position, n);
        position += n;
        if (read != nullptr) *read = static_cast<ULONG>(n);
        return n < count ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG count, ULONG* written) override {
        const auto* from = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), from, from + count);
        if (written != nullptr) *written = count;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }
};
