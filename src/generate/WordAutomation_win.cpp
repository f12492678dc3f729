#include "WordAutomation.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h> // brings the COM and automation declarations (ole2.h, oleauto.h)

// Word converts the document through its automation interface, by late-bound calls by name:
//   app = "Word.Application"; doc = app.Documents.Open(FileName);
//   doc.SaveAs(FileName, FileFormat = 2 (plain text), AddToRecentFile = false); app.Quit()
// Word stays invisible and the document is not closed separately: Quit closes it. Word's plain-text
// format is 8-bit text in the system's ANSI code page, which is the program's code page here.

namespace {

constexpr long kWordFormatText = 2; // wdFormatText

// One reference to an automation object.
class Dispatch
{
public:
    Dispatch() = default;
    explicit Dispatch(IDispatch* object) : m_object(object) {}
    ~Dispatch()
    {
        if (m_object) {
            m_object->Release();
        }
    }
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;
    Dispatch(Dispatch&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    Dispatch& operator=(Dispatch&& other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    IDispatch* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    IDispatch* m_object = nullptr;
};

// A VARIANT that clears itself.
class Variant
{
public:
    Variant() { VariantInit(&m_value); }
    ~Variant() { VariantClear(&m_value); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    static Variant text(const std::wstring& value)
    {
        Variant v;
        V_VT(&v.m_value) = VT_BSTR;
        V_BSTR(&v.m_value) = SysAllocString(value.c_str());
        return v;
    }
    static Variant integer(long value)
    {
        Variant v;
        V_VT(&v.m_value) = VT_I4;
        V_I4(&v.m_value) = value;
        return v;
    }
    static Variant boolean(bool value)
    {
        Variant v;
        V_VT(&v.m_value) = VT_BOOL;
        V_BOOL(&v.m_value) = value ? VARIANT_TRUE : VARIANT_FALSE;
        return v;
    }

    Variant(Variant&& other) noexcept
    {
        m_value = other.m_value;
        VariantInit(&other.m_value);
    }

    VARIANT* get() { return &m_value; }

    // Takes the object out of a result that holds one.
    Dispatch takeDispatch()
    {
        if (V_VT(&m_value) != VT_DISPATCH || !V_DISPATCH(&m_value)) {
            return Dispatch();
        }
        Dispatch object(V_DISPATCH(&m_value));
        VariantInit(&m_value); // the reference now belongs to object
        return object;
    }

private:
    VARIANT m_value;
};

struct NamedArgument
{
    const wchar_t* name;
    Variant value;
};

std::wstring describeFailure(HRESULT result, const EXCEPINFO* exception)
{
    if (exception && exception->bstrDescription) {
        return exception->bstrDescription;
    }
    wchar_t code[32];
    std::swprintf(code, std::size(code), L"error 0x%08lx", static_cast<unsigned long>(result));
    return code;
}

// Calls member of object by name, with named arguments; *cause says why when it fails.
bool invoke(IDispatch* object, WORD kind, const wchar_t* member, std::vector<NamedArgument>& arguments, Variant* result,
            std::wstring* cause)
{
    std::vector<LPOLESTR> names;
    names.push_back(const_cast<LPOLESTR>(member));
    for (const NamedArgument& argument : arguments) {
        names.push_back(const_cast<LPOLESTR>(argument.name));
    }
    std::vector<DISPID> ids(names.size());
    HRESULT hr =
        object->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()), LOCALE_USER_DEFAULT, ids.data());
    if (FAILED(hr)) {
        *cause = L"Word does not know \"" + std::wstring(member) + L"\" (" + describeFailure(hr, nullptr) + L")";
        return false;
    }

    // Every argument is named; by convention they are passed last to first.
    std::vector<VARIANT> values;
    std::vector<DISPID> namedIds;
    for (size_t i = arguments.size(); i-- > 0;) {
        values.push_back(*arguments[i].value.get());
        namedIds.push_back(ids[i + 1]);
    }
    DISPPARAMS parameters{};
    parameters.rgvarg = values.empty() ? nullptr : values.data();
    parameters.rgdispidNamedArgs = namedIds.empty() ? nullptr : namedIds.data();
    parameters.cArgs = static_cast<UINT>(values.size());
    parameters.cNamedArgs = static_cast<UINT>(namedIds.size());

    EXCEPINFO exception{};
    hr = object->Invoke(ids[0], IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters, result ? result->get() : nullptr,
                        &exception, nullptr);
    if (exception.pfnDeferredFillIn) {
        exception.pfnDeferredFillIn(&exception);
    }
    if (FAILED(hr)) {
        *cause = L"Word failed at \"" + std::wstring(member) + L"\": " + describeFailure(hr, &exception);
    }
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return SUCCEEDED(hr);
}

// COM for this thread, for as long as the conversion lasts. The window's thread usually has it
// already; a thread that uses another apartment model keeps it.
class ComScope
{
public:
    ComScope() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope()
    {
        if (SUCCEEDED(m_result)) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

    bool usable() const { return SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE; }

private:
    HRESULT m_result;
};

bool convert(const std::wstring& documentPath, const std::wstring& textPath, std::wstring* cause)
{
    ComScope com;
    if (!com.usable()) {
        *cause = L"COM cannot be used on this thread";
        return false;
    }

    CLSID classId{};
    if (FAILED(CLSIDFromProgID(L"Word.Application", &classId))) {
        *cause = L"Microsoft Word is not installed";
        return false;
    }
    IDispatch* created = nullptr;
    const HRESULT hr =
        CoCreateInstance(classId, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&created));
    if (FAILED(hr)) {
        *cause = L"Microsoft Word cannot be started (" + describeFailure(hr, nullptr) + L")";
        return false;
    }
    Dispatch word(created);

    std::vector<NamedArgument> none;
    bool ok = false;
    {
        Variant documentsResult;
        Variant documentResult;
        ok = invoke(word.get(), DISPATCH_PROPERTYGET, L"Documents", none, &documentsResult, cause);
        Dispatch documents = ok ? documentsResult.takeDispatch() : Dispatch();
        if (ok && !documents) {
            *cause = L"Word gave no documents collection";
            ok = false;
        }
        if (ok) {
            std::vector<NamedArgument> open;
            open.push_back({L"FileName", Variant::text(documentPath)});
            // .rtf and .odt open through a converter; Word may ask which one unless told not to.
            open.push_back({L"ConfirmConversions", Variant::boolean(false)});
            ok = invoke(documents.get(), DISPATCH_METHOD, L"Open", open, &documentResult, cause);
        }
        Dispatch document = ok ? documentResult.takeDispatch() : Dispatch();
        if (ok && !document) {
            *cause = L"Word opened no document";
            ok = false;
        }
        if (ok) {
            std::vector<NamedArgument> saveAs;
            saveAs.push_back({L"FileName", Variant::text(textPath)});
            saveAs.push_back({L"FileFormat", Variant::integer(kWordFormatText)});
            saveAs.push_back({L"AddToRecentFile", Variant::boolean(false)});
            ok = invoke(document.get(), DISPATCH_METHOD, L"SaveAs", saveAs, nullptr, cause);
        }
    }
    // Quit also after a failure, so that no invisible Word stays behind; the first failure is the one
    // reported.
    std::wstring quitCause;
    const bool quit = invoke(word.get(), DISPATCH_METHOD, L"Quit", none, nullptr, &quitCause);
    if (ok && !quit) {
        *cause = quitCause;
        ok = false;
    }
    return ok;
}

} // namespace

namespace WordAutomation {

bool isInstalled()
{
    ComScope com;
    CLSID classId{};
    return com.usable() && SUCCEEDED(CLSIDFromProgID(L"Word.Application", &classId));
}

bool saveAsPlainText(const std::wstring& documentPath, const std::wstring& textPath, std::wstring* cause)
{
    return convert(documentPath, textPath, cause);
}

} // namespace WordAutomation
