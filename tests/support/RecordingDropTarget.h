// A drop target of the tests' own: accepts a copy and reads the dropped file's name, so a real
// drag-out can be followed to where it lands.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <string>

// Accepts any drag as a copy and records how it went: entries, drops, the effects the source
// offered and the path of the first dropped file. OLE calls DragEnter, then DragOver, then
// DragLeave or Drop, and a test reads the public fields afterwards.
class RecordingDropTarget final : public IDropTarget {
public:
    int enters = 0;
    int drops = 0;
    DWORD offered = 0;
    std::wstring droppedPath;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
            *out = static_cast<IDropTarget*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count is fixed and Release never deletes, so the owner decides the lifetime and must
    // keep the object alive while OLE holds it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        ++enters;
        // Stored before the mask below narrows it to a copy.
        offered = *effect;
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        ++drops;
        FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium = {};
        if (SUCCEEDED(data->GetData(&format, &medium))) {
            auto drop = static_cast<HDROP>(medium.hGlobal);
            // With no buffer the call returns the length without the terminator. An 8-character
            // path needs 9, and the resize then drops the null.
            const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
            droppedPath.assign(length + 1, L'\0');
            DragQueryFileW(drop, 0, droppedPath.data(), length + 1);
            droppedPath.resize(length);
            // Frees the handle behind `drop`, so the path has to be copied first.
            ReleaseStgMedium(&medium);
        }
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
};
