// File drag-out through OLE drag and drop.
#include "winpanel/FileDrag.h"

#include "winpanel/ShellFolders.h"

#include <ole2.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

// The shell's drag helper needs a drop source: a null one is refused. Drop on the release of the
// button that drags, cancel on Escape.
class FileDropSource final : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
            *out = static_cast<IDropSource*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }  // lives on the stack

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override {
        if (escapePressed) return DRAGDROP_S_CANCEL;
        if ((keyState & (MK_LBUTTON | MK_RBUTTON)) == 0) return DRAGDROP_S_DROP;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    ULONG references = 1;
};

// DoDragDrop needs OLE (not only COM) on this thread; balanced when this call started it.
class OleScope {
public:
    OleScope() : result(OleInitialize(nullptr)) {}
    ~OleScope() {
        if (SUCCEEDED(result)) OleUninitialize();
    }
    bool ready() const { return SUCCEEDED(result); }

private:
    HRESULT result;
};

template <typename T>
void releaseComObject(T*& object) {
    if (object != nullptr) object->Release();
    object = nullptr;
}

}  // namespace

HRESULT runFileDrag(const std::string& path) {
    OleScope ole;
    if (!ole.ready()) return E_FAIL;
    const std::wstring shellPath = toShellPath(path);
    if (shellPath.empty()) return E_INVALIDARG;
    IShellItem* item = nullptr;
    HRESULT result = SHCreateItemFromParsingName(shellPath.c_str(), nullptr, IID_IShellItem,
                                                 reinterpret_cast<void**>(&item));
    if (FAILED(result)) return result;
    IDataObject* data = nullptr;
    result = item->BindToHandler(nullptr, BHID_DataObject, IID_IDataObject,
                                 reinterpret_cast<void**>(&data));
    if (SUCCEEDED(result)) {
        ReleaseCapture();  // the drag tracks the mouse itself from here on
        FileDropSource source;
        DWORD effect = DROPEFFECT_NONE;
        result = DoDragDrop(data, &source, DROPEFFECT_COPY, &effect);
        releaseComObject(data);
    }
    releaseComObject(item);
    return result;
}
