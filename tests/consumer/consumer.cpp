// A complete host of its own in under a hundred lines, built against an installed Tavro: a site over
// the installation's variables and folder; the Help control made through the class registry, sited,
// shown and asked what it shows. Usage: tavro_consumer INSTALLATION
#include <tavro/class_registry.h>
#include <tavro/com_object.h>
#include <tavro/com_ptr.h>
#include <tavro/diagnostics.h>
#include <tavro/installation_path.h>
#include <tavro/site.h>
#include <tavro/tavro.h>
#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
using namespace tavro::com;

static QString text(BSTR b) { return b ? QString::fromUtf16(b, SysStringLen(b)) : QString(); }
// The text is newly allocated, and whoever receives it has to free it.
static BSTR bstr(const QString& s) { return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s.utf16()), s.size()); }

// The panel's process variables: the installation's variables.json; writes are taken and kept.
struct Variables : ComObject<Implements<ITavroVariableService, IID_ITavroVariableService>> {
    QJsonObject values;
    // The variant is initialised before any branch, so the caller can clear it even after a
    // failure. Numbers go out as VT_R8, whole ones too: 12 arrives as 12.0. A JSON null, array or
    // object is known but has no matching type, so it succeeds as an empty variant.
    HRESULT Read(BSTR name, VARIANT* value, EXCEPINFO*) noexcept override
    {
        const QJsonValue v = values.value(text(name));
        VariantInit(value);
        if (v.isBool())
            value->vt = VT_BOOL, value->boolVal = v.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        else if (v.isDouble())
            value->vt = VT_R8, value->dblVal = v.toDouble();
        else if (v.isString())
            value->vt = VT_BSTR, value->bstrVal = bstr(v.toString());
        return v.isUndefined() ? DISP_E_EXCEPTION : S_OK;  // an unknown variable fails
    }
    HRESULT Write(BSTR name, VARIANT* value, EXCEPINFO*) noexcept override
    {
        // Text is the one type kept. Anything else is stored as JSON null, which keeps the name
        // known: a later Read succeeds and returns empty.
        values.insert(text(name), value->vt == VT_BSTR ? QJsonValue(text(value->bstrVal)) : QJsonValue());
        return S_OK;
    }
};

struct Application : ComObject<Implements<ITavroApplicationService, IID_ITavroApplicationService>> {
    std::string root;
    HRESULT Path(BSTR name, BSTR* fullPath, EXCEPINFO*) noexcept override
    {
        // A name without a path gives a null text together with the failure, so the out parameter
        // is set either way.
        const auto path = installationPath(root, text(name).toStdString());
        *fullPath = path ? bstr(QString::fromStdString(*path)) : nullptr;
        return path ? S_OK : DISP_E_EXCEPTION;
    }
    HRESULT KeyOperation(LONG code, EXCEPINFO*) noexcept override { return std::printf("key %ld\n", long(code)), S_OK; }
};

struct Site : ComObject<Implements<ITavroSite, IID_ITavroSite>> {
    ComPtr<Variables> variables = ComPtr<Variables>::adopt(new Variables);
    ComPtr<Application> application = ComPtr<Application>::adopt(new Application);
    HRESULT GetVariableService(ITavroVariableService** s) noexcept override
    {
        // The reference is added for the receiver, who releases it; the site keeps its own.
        return variables->AddRef(), *s = variables.get(), S_OK;
    }
    HRESULT GetApplicationService(ITavroApplicationService** s) noexcept override
    {
        return application->AddRef(), *s = application.get(), S_OK;
    }
    // This host offers no error sink, project texts or language. The out pointers are still set to
    // null, so a caller does not pick up a stale address, and main expects the control to be sited
    // and shown without these services.
    HRESULT CreateErrorSink(IDispatch** s) noexcept override { return *s = nullptr, E_NOTIMPL; }
    HRESULT CreateProjectTexts(ITavroProjectTexts** t) noexcept override { return *t = nullptr, E_NOTIMPL; }
    HRESULT GetLanguage(ITavroLanguage** l) noexcept override { return *l = nullptr, E_NOTIMPL; }
    // Success with a null widget tells the control that there is no parent, which differs from a
    // failed call.
    HRESULT GetParentWidget(void** widget) noexcept override { return *widget = nullptr, S_OK; }
    HRESULT GetAmbientProperty(LPCOLESTR, VARIANT* v) noexcept override
    {
        return VariantInit(v), DISP_E_MEMBERNOTFOUND;
    }
};

int main(int argc, char** argv)
{
    // The application object must exist before any widget is made. Being declared first it is also
    // destroyed last, after the control and the site below have been released.
    QApplication app(argc, argv);
    auto site = ComPtr<Site>::adopt(new Site);
    // Without exactly one argument the current folder is taken as the installation.
    site->application->root = argc == 2 ? argv[1] : ".";
    QFile seed(QString::fromStdString(site->application->root) + QStringLiteral("/variables.json"));
    if (!seed.open(QIODevice::ReadOnly))
        return std::fprintf(stderr, "tavro_consumer: no variables.json in %s\n", site->application->root.c_str()), 1;
    // A file that is not a JSON object gives an empty set of variables, and each Read then fails
    // until something is written.
    site->variables->values = QJsonDocument::fromJson(seed.readAll()).object();
    std::string problem;
    ComPtr<ITavroControl> help;
    if (FAILED(createInstance(PROGID_Help, IID_ITavroControl, help.putVoid(), &problem)))
        return std::fprintf(stderr, "tavro_consumer: %s\n", problem.c_str()), 1;
    ComPtr<ITavroDiagnostics> diagnostics;
    BSTR json = nullptr;
    // The order matters: the control gets its site before it is shown, and is described after
    // that. The chain stops at the first failure, so later calls do not run on a control that is
    // not ready.
    if (FAILED(help->SetSite(site.get())) || FAILED(help->Show()) ||
        FAILED(help->QueryInterface(IID_ITavroDiagnostics, diagnostics.putVoid())) ||
        FAILED(diagnostics->Describe(&json)))
        return std::fprintf(stderr, "tavro_consumer: the Help control does not answer\n"), 1;
    const QJsonObject state = QJsonDocument::fromJson(text(json).toUtf8()).object().value("state").toObject();
    // The text was copied for parsing above, so the BSTR the control handed over can be freed
    // here.
    SysFreeString(json);
    std::printf("tavro_consumer: help for fault %d of machine %s, %d lines\n", state.value("Fehlernummer").toInt(),
                qPrintable(state.value("MaschinenBezeichnung").toString()), state.value("ZeilenAnzahl").toInt());
    // The exit code is the test result: 0 when the control reports at least one line of help. A
    // missing entry reads as 0 lines and so counts as failure.
    return state.value("ZeilenAnzahl").toInt() > 0 ? 0 : 1;
}
