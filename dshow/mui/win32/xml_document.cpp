/*
 * Loads an XML resource into the text table through the system's DOM parser, using late-bound
 * calls only. MuiParseXml creates the document, loads the bytes from a memory stream, finds the
 * "mui" element and passes its child nodes one by one to the table, which decides what to keep.
 * COM must already be initialised on the calling thread, or the document cannot be created and the
 * parse returns false. The small wrapper classes free their strings and streams on every return
 * path.
 */
#include "dshow/mui/win32/xml_document.h"

#include <objbase.h>
#include <shlwapi.h>

#include <optional>
#include <string>

#include "dshow/mui/win32/dispatch_object.h"

namespace vandrel::mui {
namespace {

// The parser's DOM document class and the document interface it is asked
// for (its first members are the dispatch part this code calls through).
constexpr CLSID kDomDocumentClass = {
    0xf6d90f11, 0x9c73, 0x11d3, {0xb3, 0x2e, 0x00, 0xc0, 0x4f, 0x99, 0x0b, 0xb4}};
constexpr IID kXmlDomDocument2 = {
    0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// Owns a BSTR for the length of a scope. TextArgument only borrows the string, so a Text must
// outlive the call it is passed to.
class Text {
  public:
    explicit Text(const wchar_t* text) : text_(SysAllocString(text)) {}
    ~Text() { SysFreeString(text_); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    BSTR get() const { return text_; }

  private:
    BSTR text_;
};

class Stream {
  public:
    // The stream takes a copy of the bytes. It is null when it cannot be created, which
    // LoadFromBytes tests.
    Stream(const void* bytes, std::size_t length)
        : stream_(SHCreateMemStream(static_cast<const BYTE*>(bytes), static_cast<UINT>(length))) {}
    ~Stream() {
        if (stream_ != nullptr) stream_->Release();
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    IStream* get() const { return stream_; }

  private:
    IStream* stream_;
};

DispatchObject CreateDocument() {
    IDispatch* document = nullptr;
    if (FAILED(CoCreateInstance(kDomDocumentClass, nullptr, CLSCTX_INPROC_SERVER, kXmlDomDocument2,
                                reinterpret_cast<void**>(&document)))) {
        return {};
    }
    return DispatchObject(document);
}

bool LoadFromBytes(const DispatchObject& document, const void* bytes, std::size_t length) {
    // With async off, load returns only after parsing has finished, so the nodes can be read
    // straight away.
    document.Put(L"async", BoolArgument(false));
    document.Put(L"validateOnParse", BoolArgument(false));
    document.Put(L"resolveExternals", BoolArgument(false));
    Stream stream(bytes, length);
    if (stream.get() == nullptr) return false;
    Variant loaded;
    // Only S_OK will do here, not other success codes, and the boolean that load returns must be
    // true as well.
    if (document.Get(L"load", loaded.get(), {UnknownArgument(stream.get())}) != S_OK) return false;
    return loaded.value().vt == VT_BOOL && loaded.value().boolVal == VARIANT_TRUE;
}

// The text of the attribute `name`, when the element has it.
std::optional<std::wstring> AttributeText(const DispatchObject& attributes, const wchar_t* name) {
    Text attributeName(name);
    DispatchObject attribute =
        attributes.ObjectMember(L"getNamedItem", {TextArgument(attributeName.get())});
    // A missing attribute gives no value, whereas one that is present but empty gives an empty
    // string.
    if (!attribute) return std::nullopt;
    Variant text;
    if (FAILED(attribute.Get(L"text", text.get())) || text.value().vt != VT_BSTR)
        return std::nullopt;
    const BSTR value = text.value().bstrVal;
    // SysStringLen answers 0 for a null BSTR, so null becomes an empty string.
    return std::wstring(value != nullptr ? value : L"", SysStringLen(value));
}

// MuiAddString: the element's attributes as the table takes them.
void AddString(const DispatchObject& node, MuiMode mode, MuiTextTable& table) {
    MuiStrElement element;
    DispatchObject attributes = node.ObjectMember(L"attributes");
    element.hasAttributes = static_cast<bool>(attributes);
    if (element.hasAttributes) {
        element.id = AttributeText(attributes, L"id");
        if (element.id) element.val = AttributeText(attributes, L"val");
    }
    table.AddString(element, mode);
}

}  // namespace

bool MuiParseXml(const void* bytes, std::size_t length, MuiMode mode, MuiTextTable& table) {
    DispatchObject document = CreateDocument();
    if (!document || !LoadFromBytes(document, bytes, length)) return false;
    // The leading slashes let the element stand at any depth; the first match is used.
    Text path(L"//mui");
    DispatchObject root = document.ObjectMember(L"selectSingleNode", {TextArgument(path.get())});
    if (!root) return false;
    DispatchObject children = root.ObjectMember(L"childNodes");
    Variant count;
    // The count is converted in place to VT_I4, because the loop below reads lVal.
    if (!children || FAILED(children.Get(L"length", count.get())) ||
        FAILED(VariantChangeType(count.get(), count.get(), 0, VT_I4))) {
        return false;
    }
    for (long index = 0; index < count.value().lVal; ++index) {
        // A child that cannot be fetched is skipped and the rest are still read. Element names are
        // not checked; nodes without attributes are dropped by the table.
        if (DispatchObject child = children.ObjectMember(L"item", {LongArgument(index)})) {
            AddString(child, mode, table);
        }
    }
    return true;
}

}  // namespace vandrel::mui
