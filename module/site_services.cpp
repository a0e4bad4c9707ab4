// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/site_services.h"

#include "module/host_call.h"
#include "src/shared/failure.h"
#include "src/shared/variant.h"

namespace tavro::module {

namespace {

// A text this side allocated and frees.
class OwnedText {
public:
    explicit OwnedText(const QString& text) : b_(toBstr(text)) {}
    OwnedText() = default;
    // SysFreeString accepts null, so an empty holder needs no test.
    ~OwnedText() { SysFreeString(b_); }
    OwnedText(const OwnedText&) = delete;
    OwnedText& operator=(const OwnedText&) = delete;
    BSTR get() const { return b_; }
    // For out parameters: frees the text held so far and offers an empty slot, so a callee that
    // writes nothing leaves null and one that writes hands over ownership.
    BSTR* put()
    {
        SysFreeString(b_);
        b_ = nullptr;
        return &b_;
    }
    QString text() const { return fromBstr(b_); }
    // Holds a text in place of one another side has freed.
    void takeOver(BSTR replacement) { b_ = replacement; }

private:
    BSTR b_ = nullptr;
};

// The failure record of one call. It starts zeroed because checkResult reads its fields even if
// the host wrote none, and checkResult also frees the strings in it.
struct Failed {
    EXCEPINFO info{};
};

// Turns the controls' variable calls into calls on the site's COM service; a failing result comes
// back to the controls as a Failure thrown by checkResult.
class SiteVariableService : public VariableService {
public:
    explicit SiteVariableService(ComPtr<ITavroVariableService> s) : s_(std::move(s)) {}
    Value read(const QString& name) override
    {
        OwnedText n(name);
        OwnedVariant v;
        Failed f;
        const HostCall calling;
        checkResult(s_->Read(n.get(), &v, &f.info), f.info, "variable service: Read");
        return toValue(v.get());
    }
    void write(const QString& name, const Value& value) override
    {
        OwnedText n(name);
        OwnedVariant v;
        // Converted before the host is called, so a value that cannot be converted never reaches
        // it.
        toVariant(value, v.get());
        Failed f;
        const HostCall calling;
        checkResult(s_->Write(n.get(), &v, &f.info), f.info, "variable service: Write");
    }

private:
    ComPtr<ITavroVariableService> s_;
};

class SiteApplicationService : public ApplicationService {
public:
    explicit SiteApplicationService(ComPtr<ITavroApplicationService> s) : s_(std::move(s)) {}
    QString path(const QString& relativeName) override
    {
        // The second text is the out parameter: put() lends its slot to the host, and its
        // destructor frees the result even if checkResult throws.
        OwnedText n(relativeName), full;
        Failed f;
        const HostCall calling;
        checkResult(s_->Path(n.get(), full.put(), &f.info), f.info, "application service: Path");
        return full.text();
    }
    void keyOperation(std::int32_t code) override
    {
        Failed f;
        const HostCall calling;
        checkResult(s_->KeyOperation(code, &f.info), f.info, "application service: KeyOperation");
    }

private:
    ComPtr<ITavroApplicationService> s_;
};

// The sink's two operations are called by name, as on the panel's own runtime.
class SiteErrorSink : public ErrorSink {
public:
    explicit SiteErrorSink(ComPtr<IDispatch> s) : s_(std::move(s)) {}
    void ErrMessage(double& number, QString& description, QString& source, QString& procedure, bool firstCall) override
    {
        OwnedText d(description), s(source), p(procedure);
        // Automation takes arguments last to first: args[4] is the first parameter, the number,
        // and args[0] the last, firstCall.
        VARIANT args[5];
        for (VARIANT& a : args)
            VariantInit(&a);
        // The sink gets pointers to these copies of the string pointers, so a replaced text can be
        // told afterwards by comparing with what d, s and p still hold.
        BSTR texts[3] = {d.get(), s.get(), p.get()};
        args[0].vt = VT_BOOL;
        args[0].boolVal = firstCall ? VARIANT_TRUE : VARIANT_FALSE;
        args[1].vt = VT_BYREF | VT_BSTR;
        args[1].pbstrVal = &texts[2];
        args[2].vt = VT_BYREF | VT_BSTR;
        args[2].pbstrVal = &texts[1];
        args[3].vt = VT_BYREF | VT_BSTR;
        args[3].pbstrVal = &texts[0];
        args[4].vt = VT_BYREF | VT_R8;
        // Points at the caller's own variable, so a number changed by the sink needs no copying
        // back.
        args[4].pdblVal = &number;
        call(u"ErrMessage", args, 5);
        // The texts are in-out: a sink that changes one frees the text it was given and hands
        // out a new one, which is ours to free.
        OwnedText* given[3] = {&d, &s, &p};
        QString* targets[3] = {&description, &source, &procedure};
        for (int k = 0; k < 3; ++k)
            if (texts[k] != given[k]->get()) {
                // The old pointer is already freed by the sink, so it is overwritten here; put()
                // would free it a second time.
                given[k]->takeOver(texts[k]);
                *targets[k] = given[k]->text();
            }
    }
    void CloseMe() override { call(u"CloseMe", nullptr, 0); }

private:
    void call(const char16_t* name, VARIANT* args, UINT count)
    {
        const HostCall calling;
        LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
        DISPID id = DISPID_UNKNOWN;
        EXCEPINFO e{};
        // The identifier is asked for on each call and not kept. checkResult leaves the record's
        // strings null, so the same record can serve Invoke.
        checkResult(s_->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id), e, "error sink: GetIDsOfNames");
        // All arguments are positional: the null and the zero say that none is named.
        DISPPARAMS parameters{args, nullptr, count, 0};
        UINT argumentError = 0;
        checkResult(s_->Invoke(id, IID_NULL, 0x409, DISPATCH_METHOD, &parameters, nullptr, &e, &argumentError), e,
                    "error sink: Invoke");
    }
    ComPtr<IDispatch> s_;
};

// Passes project text calls on to the site's service, with the same handling of texts and failures
// as the other wrappers.
class SiteProjectTexts : public ProjectTexts {
public:
    explicit SiteProjectTexts(ComPtr<ITavroProjectTexts> s) : s_(std::move(s)) {}
    void openProject(const QString& projectFile) override
    {
        OwnedText n(projectFile);
        Failed f;
        const HostCall calling;
        checkResult(s_->OpenProject(n.get(), &f.info), f.info, "project texts: OpenProject");
    }
    void followUp() override
    {
        Failed f;
        const HostCall calling;
        checkResult(s_->FollowUp(&f.info), f.info, "project texts: FollowUp");
    }
    QString textByKey(std::int32_t language, const QString& key, std::int32_t option) override
    {
        OwnedText k(key), text;
        Failed f;
        const HostCall calling;
        checkResult(s_->TextByKey(language, k.get(), option, text.put(), &f.info), f.info, "project texts: TextByKey");
        return text.text();
    }
    void closeProject() override
    {
        Failed f;
        const HostCall calling;
        checkResult(s_->CloseProject(&f.info), f.info, "project texts: CloseProject");
    }

private:
    ComPtr<ITavroProjectTexts> s_;
};

// Accepts a service only if the call succeeded and also gave an object; success with a null
// pointer throws CannotCreateObject, so the wrappers are not built around null.
template <class T>
ComPtr<T> obtain(HRESULT status, ComPtr<T> p, const char* what)
{
    EXCEPINFO none{};
    checkResult(status, none, what);
    if (!p)
        throw Failure(CannotCreateObject,
                      QStringLiteral("ActiveX component can't create object: %1").arg(QLatin1String(what)));
    return p;
}

}  // namespace

void checkResult(HRESULT status, EXCEPINFO& failure, const char* what)
{
    // A host may postpone filling in the record; this has to run before any field is read.
    if (failure.pfnDeferredFillIn)
        failure.pfnDeferredFillIn(&failure);
    // Copied before the strings are freed below. Freeing happens on success as well, since the
    // host may have filled the record anyway, and the nulls keep a reused record from being freed
    // twice.
    const QString description = fromBstr(failure.bstrDescription);
    const QString source = fromBstr(failure.bstrSource);
    SysFreeString(failure.bstrDescription);
    SysFreeString(failure.bstrSource);
    SysFreeString(failure.bstrHelpFile);
    failure.bstrDescription = failure.bstrSource = failure.bstrHelpFile = nullptr;
    if (SUCCEEDED(status))
        return;
    // A host puts a failure's number in wCode, or in scode when it does not fit 16 bits.
    const std::int32_t number = failure.wCode ? failure.wCode : failure.scode ? failure.scode : status;
    throw Failure(number,
                  description.isEmpty() ? QStringLiteral("Automation error 0x%1 in %2")
                                              .arg(static_cast<std::uint32_t>(status), 8, 16, QLatin1Char('0'))
                                              .arg(QLatin1String(what))
                                        : description,
                  source.isEmpty() ? QStringLiteral("Tavro") : source, lcHmi);
}

std::unique_ptr<VariableService> SiteAccess::variables() const
{
    const HostCall calling;
    ComPtr<ITavroVariableService> s;
    // The result is kept apart so that obtain can judge it together with the pointer.
    const HRESULT hr = site_->GetVariableService(s.put());
    return std::make_unique<SiteVariableService>(obtain(hr, std::move(s), "variable service"));
}

std::unique_ptr<ApplicationService> SiteAccess::application() const
{
    const HostCall calling;
    ComPtr<ITavroApplicationService> s;
    const HRESULT hr = site_->GetApplicationService(s.put());
    return std::make_unique<SiteApplicationService>(obtain(hr, std::move(s), "application service"));
}

std::unique_ptr<ErrorSink> SiteAccess::errorSink() const
{
    const HostCall calling;
    ComPtr<IDispatch> s;
    const HRESULT hr = site_->CreateErrorSink(s.put());
    return std::make_unique<SiteErrorSink>(obtain(hr, std::move(s), "error sink"));
}

std::unique_ptr<ProjectTexts> SiteAccess::projectTexts() const
{
    const HostCall calling;
    ComPtr<ITavroProjectTexts> s;
    const HRESULT hr = site_->CreateProjectTexts(s.put());
    return std::make_unique<SiteProjectTexts>(obtain(hr, std::move(s), "project text service"));
}

std::int32_t SiteAccess::language() const
{
    const HostCall calling;
    // The language object is asked for once. The flag is set before the call, so a site that
    // refuses is not asked again, and the pointer then stays null.
    if (!languageAsked_) {
        languageAsked_ = true;
        if (FAILED(site_->GetLanguage(language_.put())))
            language_.reset();
    }
    LONG l = 1033;
    // The number itself is fetched on each call, so a language object that changes its answer is
    // followed. A failure restores 1033, whatever was written to l.
    if (language_ && FAILED(language_->CurrentLanguage(&l)))
        l = 1033;
    return l;
}

std::optional<QString> SiteAccess::textForKey(const QString& key) const
{
    // Called for its side effect of fetching the language object; the number is not needed here.
    language();
    if (!language_)
        return std::nullopt;
    const HostCall calling;
    OwnedText k(key), text;
    // Compared with S_OK because S_FALSE, the answer for a key without a text, would pass
    // SUCCEEDED.
    if (language_->TextForKey(k.get(), text.put()) != S_OK)
        return std::nullopt;
    return text.text();
}

void* SiteAccess::parentWidget() const
{
    const HostCall calling;
    void* widget = nullptr;
    // On failure the pointer is ignored even if the host wrote one.
    if (FAILED(site_->GetParentWidget(&widget)))
        return nullptr;
    return widget;
}

std::optional<QString> SiteAccess::ambientText(const char* name) const
{
    const HostCall calling;
    // Kept in a variable because utf16() points into it, and it must last until the host returns.
    const QString n = QString::fromLatin1(name);
    OwnedVariant v;
    if (FAILED(site_->GetAmbientProperty(reinterpret_cast<LPCOLESTR>(n.utf16()), &v)))
        return std::nullopt;
    OwnedVariant text;
    // A property that cannot be turned into text counts as not given, just like one the host does
    // not know.
    if (FAILED(changeType(text.get(), v.get(), VT_BSTR)))
        return std::nullopt;
    return fromBstr(text.get().bstrVal);
}

std::optional<bool> SiteAccess::ambientBoolean(const char* name) const
{
    const HostCall calling;
    const QString n = QString::fromLatin1(name);
    OwnedVariant v;
    if (FAILED(site_->GetAmbientProperty(reinterpret_cast<LPCOLESTR>(n.utf16()), &v)))
        return std::nullopt;
    OwnedVariant b;
    // No value, rather than false, lets the caller choose the default; for "MessageBoxes" that is
    // true.
    if (FAILED(changeType(b.get(), v.get(), VT_BOOL)))
        return std::nullopt;
    // Automation's true is -1, so the test is against zero and not for 1.
    return b.get().boolVal != 0;
}

}  // namespace tavro::module
