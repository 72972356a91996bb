#pragma once

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

// A COM interface released when it goes.
template <class T> class TComPtr
{
public:
    TComPtr() = default;
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    ~TComPtr()
    {
        if (FPointer)
            FPointer->Release();
    }
    T** Out() { return &FPointer; }
    T* operator->() const { return FPointer; }
    T* Get() const { return FPointer; }

private:
    T* FPointer = nullptr;
};

// COM on this thread for as long as this lives; a thread that has it already keeps it.
class TComScope
{
public:
    TComScope() : FResult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;
    ~TComScope()
    {
        if (SUCCEEDED(FResult))
            CoUninitialize();
    }

private:
    HRESULT FResult;
};

// The imaging factory, with COM around it (released before COM goes: members end in reverse).
class TWicFactory
{
public:
    TWicFactory()
    {
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory,
                                    reinterpret_cast<void**>(FFactory.Out()))))
            return;
    }
    // Null when the system has no imaging component.
    IWICImagingFactory* operator->() const { return FFactory.Get(); }
    IWICImagingFactory* Get() const { return FFactory.Get(); }

private:
    TComScope FCom;
    TComPtr<IWICImagingFactory> FFactory;
};
