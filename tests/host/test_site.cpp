// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "test_site.h"

#include "tavro/com_object.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace tavro::host_test {

// Plays the HMI's side of the container protocol for tests, over one HmiRecord that the test owns.
// The site makes a new service object on request, and the services answer from the record and note
// in it what the control did. They hold the record by reference, so it must outlive the site and
// each service a control still keeps. Calls of the services pass through injectedFailure, which
// counts them and can turn them into errors; three callbacks also pass through releaseIfAsked,
// which can drop the host's last reference to the control in the middle of its own call.
QString text(BSTR b) { return b ? QString::fromUtf16(b, SysStringLen(b)) : QString(); }
// The length is passed along, so a NUL inside the text survives, and an empty text becomes an
// allocated BSTR of length 0. The receiver frees it with SysFreeString.
BSTR bstr(const QString& s) { return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s.utf16()), UINT(s.size())); }

namespace {

// The result is DISP_E_EXCEPTION even when the caller passes no EXCEPINFO; then number and text
// are lost. Otherwise the caller owns both strings put in it.
HRESULT fail(EXCEPINFO* e, WORD number, const QString& description)
{
    if (e) {
        *e = EXCEPINFO{};
        e->wCode = number;
        e->bstrDescription = bstr(description);
        e->bstrSource = bstr(QStringLiteral("TestHmi"));
    }
    return DISP_E_EXCEPTION;
}

class Variables : public ComObject<Implements<ITavroVariableService, IID_ITavroVariableService>> {
public:
    explicit Variables(HmiRecord& r) : r_(r) {}
    HRESULT Read(BSTR name, VARIANT* value, EXCEPINFO* e) noexcept override
    {
        if (!value)
            return E_POINTER;
        // Comes before the injected failure, so a Read that is made to fail can still release the
        // control.
        releaseIfAsked(r_, Callback::Read);
        // Makes the value VT_EMPTY before the error returns below, so the caller can clear it
        // whatever the result.
        VariantInit(value);
        if (injectedFailure(r_, "Read"))
            return fail(e, 5, QStringLiteral("injected failure of Read"));
        // Keys are lower case here, in Write and in seedVariables, which makes names match in any
        // letter case; the pair's first half keeps the spelling last written.
        const auto it = r_.variables.constFind(text(name).toLower());
        if (it == r_.variables.constEnd())
            return fail(e, 9, QStringLiteral("unknown variable %1").arg(text(name)));
        const QVariant& v = it->second;
        if (v.typeId() == QMetaType::Bool) {
            value->vt = VT_BOOL;
            value->boolVal = v.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Double) {
            // An int goes out as a double too: 7 is read as 7.0.
            value->vt = VT_R8;
            value->dblVal = v.toDouble();
        } else {
            value->vt = VT_BSTR;
            value->bstrVal = bstr(v.toString());
        }
        return S_OK;
    }
    HRESULT Write(BSTR name, VARIANT* value, EXCEPINFO* e) noexcept override
    {
        if (!value)
            return E_POINTER;
        if (injectedFailure(r_, "Write"))
            return fail(e, 5, QStringLiteral("injected failure of Write"));
        if (value->vt != VT_BSTR)
            return fail(e, 13, QStringLiteral("only texts are written"));
        const QString n = text(name);
        // Replaces or creates: writing "SPEED" after "Speed" leaves one entry, under "speed", and
        // an unknown name becomes a new variable instead of an error.
        r_.variables.insert(n.toLower(), {n, text(value->bstrVal)});
        return S_OK;
    }

private:
    HmiRecord& r_;
};

class Application : public ComObject<Implements<ITavroApplicationService, IID_ITavroApplicationService>> {
public:
    explicit Application(HmiRecord& r) : r_(r) {}
    HRESULT Path(BSTR relativeName, BSTR* fullPath, EXCEPINFO* e) noexcept override
    {
        if (!fullPath)
            return E_POINTER;
        *fullPath = nullptr;
        if (injectedFailure(r_, "Path"))
            return fail(e, 5, QStringLiteral("injected failure of Path"));
        // Names come from Windows panels: "\" separators, any letter case.
        QDir dir(r_.root);
        // Skipping empty parts makes a leading or doubled separator harmless: "\\a\\\\b" gives "a"
        // and "b", both looked up below the root, and an empty name gives the root itself.
        const QStringList parts =
            text(relativeName).split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
        QString path = dir.absolutePath();
        for (const QString& part : parts) {
            // Refused at any depth, so "a\\..\\b" fails as well, although it would end inside the
            // root.
            if (part == QLatin1String(".."))
                return fail(e, 76, QStringLiteral("outside the installation"));
            // A part without a matching entry keeps the caller's spelling, so a file that does not
            // exist still gets a path and S_OK. Where entries differ only in case, the last one
            // listed wins.
            QString found = part;
            for (const QString& entry : QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
                if (entry.compare(part, Qt::CaseInsensitive) == 0)
                    found = entry;
            path += u'/' + found;
        }
        *fullPath = bstr(path);
        return S_OK;
    }
    HRESULT KeyOperation(LONG code, EXCEPINFO* e) noexcept override
    {
        releaseIfAsked(r_, Callback::KeyOperation);
        if (injectedFailure(r_, "KeyOperation"))
            return fail(e, 5, QStringLiteral("injected failure of KeyOperation"));
        r_.keyOperations.push_back(code);
        return S_OK;
    }

private:
    HmiRecord& r_;
};

// Called by name, as the panel's runtime offers it.
class ErrorSink : public ComObject<Implements<IDispatch, IID_IDispatch>> {
public:
    explicit ErrorSink(HmiRecord& r) : r_(r) {}
    HRESULT GetTypeInfoCount(UINT* count) noexcept override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) noexcept override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept override
    {
        const QString name = QString::fromUtf16(names[0]);
        // These two numbers are what Invoke tells the methods apart by.
        ids[0] = name == QLatin1String("ErrMessage") ? 1 : name == QLatin1String("CloseMe") ? 2 : DISPID_UNKNOWN;
        return count == 1 && ids[0] != DISPID_UNKNOWN ? S_OK : DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) noexcept override
    {
        // Counted before the arguments are checked, and under "ErrMessage" for any id but 2.
        if (injectedFailure(r_, id == 2 ? "CloseMe" : "ErrMessage"))
            return DISP_E_EXCEPTION;
        if (id == 2) {
            ++r_.closeMeCalls;
            return S_OK;
        }
        if (id != 1 || p->cArgs != 5)
            return DISP_E_BADPARAMCOUNT;
        releaseIfAsked(r_, Callback::ErrMessage);
        // IDispatch passes arguments in reverse: a[4] is the first, the error number, and a[0] the
        // last, the flag. The first four come by reference, the flag by value.
        VARIANT* a = p->rgvarg;
        r_.errors.push_back(
            {*a[4].pdblVal, text(*a[3].pbstrVal), text(*a[2].pbstrVal), text(*a[1].pbstrVal), a[0].boolVal != 0});
        // Done after the report has copied the texts, so errors keeps the procedure as the control
        // sent it.
        if (!r_.rewrittenProcedure.isEmpty()) {
            SysFreeString(*a[1].pbstrVal);
            *a[1].pbstrVal = bstr(r_.rewrittenProcedure);
        }
        return S_OK;
    }

private:
    HmiRecord& r_;
};

class Site : public ComObject<Implements<ITavroSite, IID_ITavroSite>> {
public:
    Site(HmiRecord& r, QWidget* parent) : r_(r), parent_(parent) {}
    HRESULT GetVariableService(ITavroVariableService** s) noexcept override
    {
        *s = injectedFailure(r_, "GetVariableService") ? nullptr : new Variables(r_);
        return *s ? S_OK : E_FAIL;
    }
    HRESULT GetApplicationService(ITavroApplicationService** s) noexcept override
    {
        *s = injectedFailure(r_, "GetApplicationService") ? nullptr : new Application(r_);
        return *s ? S_OK : E_FAIL;
    }
    HRESULT CreateErrorSink(IDispatch** s) noexcept override
    {
        *s = injectedFailure(r_, "CreateErrorSink") ? nullptr : new ErrorSink(r_);
        return *s ? S_OK : E_FAIL;
    }
    HRESULT CreateProjectTexts(ITavroProjectTexts** t) noexcept override
    {
        *t = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetLanguage(ITavroLanguage** l) noexcept override
    {
        *l = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetParentWidget(void** widget) noexcept override
    {
        *widget = parent_;
        return S_OK;
    }
    HRESULT GetAmbientProperty(LPCOLESTR name, VARIANT* value) noexcept override
    {
        VariantInit(value);
        const QString property = QString::fromUtf16(name);
        // Answered before the record is asked, so an entry of that name in ambientTexts has no
        // effect.
        if (property == QLatin1String("MessageBoxes")) {
            value->vt = VT_BOOL;
            value->boolVal = VARIANT_FALSE;
            return S_OK;
        }
        if (const auto it = r_.ambientTexts.constFind(property); it != r_.ambientTexts.constEnd()) {
            value->vt = VT_BSTR;
            value->bstrVal = bstr(*it);
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    HmiRecord& r_;
    QWidget* parent_;
};

}  // namespace

void releaseIfAsked(HmiRecord& record, Callback callback)
{
    if (record.releaseInside != callback)
        return;
    // Cleared before the reference goes, since the control may call back while it is being
    // destroyed and must not start a second release.
    record.releaseInside.reset();
    record.lastReference.reset();
}

bool injectedFailure(HmiRecord& record, const char* operation)
{
    // Counts from 1 for each operation by itself, also when no failure is set.
    const int call = ++record.calls[QLatin1String(operation)];
    const auto& i = record.inject;
    // With call = 2 the second call alone fails; with fromThenOn the second, third and later ones
    // do.
    return i && i->operation == QLatin1String(operation) && (call == i->call || (i->fromThenOn && call > i->call));
}

ComPtr<ITavroSite> makeSite(HmiRecord& record, QWidget* parent)
{
    // adopt takes over the reference the new object starts with, without adding another.
    return ComPtr<ITavroSite>::adopt(new Site(record, parent));
}

void seedVariables(HmiRecord& record, const QString& jsonFile)
{
    QFile f(jsonFile);
    f.open(QIODevice::ReadOnly);
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    for (auto it = o.begin(); it != o.end(); ++it)
        record.variables.insert(it.key().toLower(), {it.key(), it.value().toVariant()});
}

}  // namespace tavro::host_test
