// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The module as a host sees it: registered into a registry file, found through the class
// registry, loaded by the path the registry names, its controls created by ProgID and by class
// id through the class factory, sited, called by dispatch id. This test links none of the
// controls' code: only the public headers, the class registry library behind them and Qt.
#include "test_site.h"

#include "tavro/class_registry.h"
#include "tavro/com_ptr.h"
#include "tavro/diagnostics.h"
#include "tavro/loaded_module.h"
#include "tavro/tavro.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <string>

using namespace tavro::com;
using namespace tavro::host_test;

namespace {

// A file that cannot be opened reads as empty bytes, so the comparison in the test fails with a
// visible difference.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so afterwards the file holds just these bytes. It is closed when f goes out
// of scope, before the module reads it.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// The module stays loaded for the whole run, as in a host.
struct TestModule {
    LoadedModule entries;
    std::string problem;  // why it did not load
    // The result is not kept: after a failed load getClassObject is null, which SetUp checks,
    // printing problem as the reason.
    TestModule() { loadModule(TAVRO_MODULE, &entries, &problem); }
};

const TestModule& testModule()
{
    // Loaded on first use, which is in the first SetUp and so after main has created the
    // QApplication.
    static const TestModule loaded;
    return loaded;
}

const LoadedModule& module() { return testModule().entries; }

// Each test gets its own temporary folder, registry file, record of what the HMI saw and parent
// widget. The loaded module is the one thing the tests share, so a control left alive in one test
// would show in canUnloadNow of a later one.
class Host : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(module().getClassObject) << testModule().problem;
        registryFile = dir.filePath(QStringLiteral("classes.reg"));
        // The module is loaded once for the whole run while this path changes with each test, so
        // the module has to read the variable when it is called, not when it is loaded.
        qputenv("TAVRO_REGISTRY", QFile::encodeName(registryFile));
        record.root = QStringLiteral(TAVRO_EXAMPLE);
        // The record is filled before any control is created, since a control can read variables
        // as early as SetSite.
        seedVariables(record, record.root + QStringLiteral("/variables.json"));
        parent.resize(1280, 1024);
    }
    void TearDown() override { qunsetenv("TAVRO_REGISTRY"); }

    // A control by ProgID or class id, through the registry and the class factory, sited.
    HRESULT create(const QString& progIdOrClsid, REFIID riid, void** object, bool site = true)
    {
        const std::string name = progIdOrClsid.toStdString();
        std::string problem;
        // The registration names the module this test loaded, so the process runs one copy.
        const auto registered = findClass(name, &problem);
        // ADD_FAILURE with a return replaces ASSERT here, because gtest's ASSERT macros can only
        // be used in functions returning void.
        if (!registered) {
            ADD_FAILURE() << problem;
            return REGDB_E_CLASSNOTREG;
        }
        LoadedModule named;
        EXPECT_EQ(loadModule(registered->module, &named, &problem), S_OK) << problem;
        // Equal function addresses show that the registered path led to the copy already loaded.
        // With a second copy, canUnloadNow would be asked of a module that holds none of the
        // controls.
        EXPECT_EQ(named.getClassObject, module().getClassObject);
        ComPtr<ITavroControl> control;
        // The control is created as ITavroControl whatever the caller wants, because siting goes
        // through that interface; riid is asked for last.
        if (HRESULT hr = createInstance(name, IID_ITavroControl, control.putVoid(), &problem); FAILED(hr)) {
            ADD_FAILURE() << problem;
            return hr;
        }
        if (site) {
            // The site returned by makeSite lives only to the end of this statement here, so a
            // control that goes on using it must hold its own reference.
            if (HRESULT hr = control->SetSite(makeSite(record, &parent).get()); FAILED(hr))
                return hr;
        }
        // The caller's reference comes from this query, and the local one is dropped on return. If
        // the interface is not supported, the control therefore ends here and the caller gets
        // E_NOINTERFACE without a recorded failure.
        return control->QueryInterface(riid, object);
    }

    QTemporaryDir dir;
    QString registryFile;
    HmiRecord record;
    QWidget parent;
};

// The VARIANT only points at the caller's variable: p must stay valid during the call, and
// clearing the VARIANT would not free what p refers to.
VARIANT reference(VARTYPE type, void* p)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | type;
    v.byref = p;
    return v;
}

// Arguments are given last parameter first, the order DISPPARAMS requires. The vector is a copy,
// so the callee gets writable storage without touching the caller's VARIANTs. Neither a result nor
// exception details are asked for.
HRESULT call(IDispatch* d, DISPID id, WORD flags, std::vector<VARIANT> reversed, bool namedPut = false,
             UINT* argumentError = nullptr)
{
    DISPID put = DISPID_PROPERTYPUT;
    // A property put must name its new value with DISPID_PROPERTYPUT. Named arguments come first
    // in the array, so that name belongs to reversed[0], and cNamedArgs is then 1.
    DISPPARAMS p{reversed.data(), namedPut ? &put : nullptr, UINT(reversed.size()), namedPut ? 1u : 0u};
    return d->Invoke(id, IID_NULL, 0x409, flags, &p, nullptr, nullptr, argumentError);
}

// SMSMail's Start for alarm 7 of machine 1 ("M1"), put with value.
HRESULT putStart(IDispatch* smsmail, const VARIANT& value)
{
    SHORT machine = 1, fault = 7;
    BSTR designation = bstr(QStringLiteral("M1"));
    // In declared order the arguments are machine, designation, fault and the value; reversed, the
    // value comes first, where the named put expects it.
    const HRESULT hr =
        call(smsmail, DISPID_SMSMail_Start, DISPATCH_PROPERTYPUT,
             {value, reference(VT_I2, &fault), reference(VT_BSTR, &designation), reference(VT_I2, &machine)}, true);
    // The VARIANT referred to the variable itself, so this frees whatever text designation holds
    // after the call, even if the callee replaced it.
    SysFreeString(designation);
    return hr;
}

VARIANT trueValue()
{
    VARIANT value;
    VariantInit(&value);
    // An automation true is VARIANT_TRUE, which is -1; startCountsOnlyTrueAsTrue shows that 1 in a
    // VT_BOOL does not count.
    value.vt = VT_BOOL;
    value.boolVal = VARIANT_TRUE;
    return value;
}

// The caller owns the returned BSTR, so it is freed once the JSON has been parsed. Text that does
// not parse gives an empty object, and the lookups in the tests then fail.
QJsonObject describe(ITavroDiagnostics* help)
{
    BSTR json = nullptr;
    EXPECT_EQ(help->Describe(&json), S_OK);
    const QJsonObject described = QJsonDocument::fromJson(text(json).toUtf8()).object();
    SysFreeString(json);
    return described;
}

// A copy of the example installation in folder, for a test that takes files out of it.
void copyExample(const QString& folder)
{
    const QDir example(QStringLiteral(TAVRO_EXAMPLE));
    QDirIterator files(example.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // The path relative to the example is kept, so a file in a subfolder lands in the same
        // subfolder of the copy.
        const QString copy = folder + u'/' + example.relativeFilePath(file);
        // QFile::copy creates no folders, so the target's folder must exist first.
        QDir().mkpath(QFileInfo(copy).path());
        // A failed ASSERT leaves only this function; the calling test goes on, already marked as
        // failed.
        ASSERT_TRUE(QFile::copy(file, copy)) << copy.toStdString();
    }
}

// The warnings logged while one is alive, as "category: text".
struct LoggedWarnings {
    // The list is static and shared, so it is emptied here; otherwise warnings of an earlier
    // instance would be counted again.
    LoggedWarnings()
    {
        kept().clear();
        // Qt takes a plain function pointer, so the lambda can capture nothing and has to reach
        // the list through the static kept(). The former handler is not called, so messages logged
        // meanwhile are not printed.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg)
                kept() << QString::fromLatin1(context.category ? context.category : "") + QStringLiteral(": ") + text;
        });
    }
    ~LoggedWarnings() { qInstallMessageHandler(previous); }
    static QStringList& kept()
    {
        static QStringList warnings;
        return warnings;
    }
    QStringList of(const char* category) const
    {
        // The pattern is anchored and the category escaped, so the dot in "tavro.help" matches
        // only a dot and the colon ends the name: "tavro.helper: x" is not included.
        return kept().filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(category) + ": "));
    }
    QtMessageHandler previous = nullptr;
};

QString labelText(QWidget& parent, const QString& name)
{
    auto* label = parent.findChild<QLabel*>(name);
    // A missing label gives a marker instead of an empty string, which keeps it apart from a label
    // without text.
    return label ? label->text() : QStringLiteral("<none>");
}

TEST_F(Host, registersTwiceAsOnceAndUnregistersExactlyItsEntries)
{
    // An entry of another program is there beforehand; registering and unregistering must both
    // leave it alone.
    writeAll(registryFile, "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\Other.Thing]\n@=\"kept\"\n\n");
    ASSERT_EQ(module().registerServer(), S_OK);
    const QByteArray once = readAll(registryFile);
    ASSERT_EQ(module().registerServer(), S_OK);
    // Byte equality shows that the second run neither repeats nor reorders entries.
    EXPECT_EQ(readAll(registryFile), once);
    for (const char* expected :
         {"[HKEY_CLASSES_ROOT\\CLSID\\{5A345E6A-3B06-11D4-8AFA-0020CB081F7A}\\InprocServer32]\n@=\"",
          "\"ThreadingModel\"=\"Apartment\"",
          "[HKEY_CLASSES_ROOT\\Tavro.Help\\CLSID]\n@=\"{5A345E6A-3B06-11D4-8AFA-0020CB081F7A}\"",
          "[HKEY_CLASSES_ROOT\\CLSID\\{0FD5A4CD-6C6D-46B5-B31B-516387FF2A3F}\\Control]",
          "[HKEY_CLASSES_ROOT\\CLSID\\{0FD5A4CD-6C6D-46B5-B31B-516387FF2A3F}\\MiscStatus]\n@=\"131473\"",
          "Tavro.so, 30001\"", "Tavro.so, 30000\"",
          "[HKEY_CLASSES_ROOT\\Interface\\{9C4F733F-CF67-40A2-81C3-2B209800B9E1}]\n@=\"SMSMail___v0\"",
          "[HKEY_CLASSES_ROOT\\Interface\\{F359E7C2-50EE-48D6-B96D-9F8115EB2D66}\\ProxyStubClsid32]\n@=\"{00020424-"
          "0000-0000-C000-000000000046}\"",
          "[HKEY_CLASSES_ROOT\\TypeLib\\{5A345E68-3B06-11D4-8AFA-0020CB081F7A}\\7.1]\n@=\"Tavro\""})
        EXPECT_TRUE(once.contains(expected)) << expected;
    // The count catches an interface registered too often or not at all, which the substring
    // checks above would miss.
    EXPECT_EQ(once.count("\\ProxyStubClsid32]"), 6);
    ASSERT_EQ(module().unregisterServer(), S_OK);
    // After unregistering, the file must match the starting text byte for byte, blank lines
    // included.
    EXPECT_EQ(readAll(registryFile),
              "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\Other.Thing]\n@=\"kept\"\n\n");
}

TEST_F(Host, aDamagedOrUnwritableRegistryFailsAndStaysAsItWas)
{
    // The last line opens a quoted value name and never closes it, so the file cannot be read as a
    // registry file.
    const QByteArray damaged = "Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\X]\n\"broken=\n";
    writeAll(registryFile, damaged);
    EXPECT_EQ(module().registerServer(), REGDB_E_DAMAGED);
    EXPECT_EQ(module().unregisterServer(), REGDB_E_DAMAGED);
    // Both calls must give up before writing, so that the damaged file is still there to be
    // repaired.
    EXPECT_EQ(readAll(registryFile), damaged);
    // A folder where the file should be.
    const QString folder = dir.filePath(QStringLiteral("taken.reg"));
    QDir().mkpath(folder);
    // Replaces the path set by SetUp for the remaining calls; TearDown removes the variable either
    // way.
    qputenv("TAVRO_REGISTRY", QFile::encodeName(folder));
    EXPECT_TRUE(FAILED(module().registerServer()));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(Host, helpByProgIdDrawsFramesFillsDetailsAndLocksTheFooter)
{
    ASSERT_EQ(module().registerServer(), S_OK);
    ComPtr<IDispatch> help;
    ASSERT_EQ(create(QStringLiteral("Tavro.Help"), IID__Help, help.putVoid()), S_OK);
    ComPtr<ITavroControl> control;
    ASSERT_EQ(help->QueryInterface(IID_ITavroControl, control.putVoid()), S_OK);
    ASSERT_EQ(control->Show(), S_OK);
    parent.show();
    QCoreApplication::processEvents();
    // A live control keeps the module in use; S_FALSE means it must not be unloaded yet.
    EXPECT_EQ(module().canUnloadNow(), S_FALSE);

    // Rahmen: a green and red frame in the gap between the last text line and the detail rows.
    VARIANT x1, y1, x2;
    // The three coordinates are passed as a long, a float and a text on purpose: Rahmen has to
    // convert each of them.
    for (VARIANT* v : {&x1, &y1, &x2})
        VariantInit(v);
    x1.vt = VT_I4;
    x1.lVal = 1500;
    y1.vt = VT_R4;
    y1.fltVal = 11295;
    x2.vt = VT_BSTR;
    x2.bstrVal = bstr(QStringLiteral("4500"));
    SHORT y2 = 11385;
    // Colours carry red in the lowest byte, so 0x00FF00 is green and 0x0000FF is red.
    LONG green = 0x00FF00, red = 0x0000FF;
    ASSERT_EQ(call(help.get(), DISPID_Help_Rahmen, DISPATCH_METHOD,
                   {reference(VT_I4, &red), reference(VT_I4, &green), reference(VT_I2, &y2), reference(VT_VARIANT, &x2),
                    reference(VT_VARIANT, &y1), reference(VT_VARIANT, &x1)}),
              S_OK);
    // Frees the text in x2, which the call only borrowed through the reference.
    VariantClear(&x2);
    void* widget = nullptr;
    ASSERT_EQ(control->GetWidget(&widget), S_OK);
    QCoreApplication::processEvents();
    const QImage image = static_cast<QWidget*>(widget)->grab().toImage();
    // There are 15 units to a pixel. Column 200 is 3000 units, midway between 1500 and 4500; the
    // upper edge is at 11295 / 15 = 753 and the lower one at 11385 / 15 = 759.
    EXPECT_EQ(QColor(image.pixel(200, qRound(11295 / 15.0))), QColor(0, 255, 0));
    EXPECT_EQ(QColor(image.pixel(200, qRound(11385 / 15.0))), QColor(255, 0, 0));

    // Untenanzeigen: the sensor group shows the topic's CPU field.
    BSTR group = bstr(QStringLiteral("Sensor")), field = bstr(QStringLiteral("CPU"));
    ASSERT_EQ(call(help.get(), DISPID_Help_Untenanzeigen, DISPATCH_METHOD,
                   {reference(VT_BSTR, &field), reference(VT_BSTR, &group)}),
              S_OK);
    SysFreeString(group);
    SysFreeString(field);
    EXPECT_FALSE(labelText(parent, QStringLiteral("CPU(1)")).isEmpty());
    EXPECT_EQ(labelText(parent, QStringLiteral("Sensor(1)")), labelText(parent, QStringLiteral("CPU(1)")));

    // FußzeileFreigabe, through the dual interface's vtable: locking disables every key.
    auto* dual = reinterpret_cast<ITavroHelp*>(help.get());
    // Searching from parent works because the control's widgets are placed below the site's parent
    // widget.
    auto* exitKey = parent.findChild<QAbstractButton*>(QStringLiteral("key11"));
    ASSERT_TRUE(exitKey);
    EXPECT_TRUE(exitKey->isEnabled());
    VARIANT_BOOL freigabe = VARIANT_FALSE;
    ASSERT_EQ(dual->FusszeileFreigabe(&freigabe), S_OK);
    EXPECT_FALSE(exitKey->isEnabled());
    freigabe = VARIANT_TRUE;
    ASSERT_EQ(call(help.get(), DISPID_Help_FusszeileFreigabe, DISPATCH_METHOD, {reference(VT_BOOL, &freigabe)}), S_OK);
    // The text after << is evaluated only when the expectation fails, so front() is not reached on
    // an empty list. Other checks of record.errors rely on the same.
    EXPECT_TRUE(record.errors.empty()) << record.errors.front().description.toStdString();

    // Both pointers refer to one control, so both must go before the module can report that it is
    // unused.
    help.reset();
    control.reset();
    EXPECT_EQ(module().canUnloadNow(), S_OK);
}

TEST_F(Host, helpDiagnosticsDescribeTheScreenAndTakeTheOperatorsSteps)
{
    ASSERT_EQ(module().registerServer(), S_OK);
    ComPtr<ITavroDiagnostics> unsited;
    // The last argument leaves the control without a site, the state in which diagnostics must
    // refuse to work.
    ASSERT_EQ(create(QStringLiteral("Tavro.Help"), IID_ITavroDiagnostics, unsited.putVoid(), false), S_OK);
    BSTR json = nullptr;
    EXPECT_EQ(unsited->Describe(&json), E_UNEXPECTED);
    EXPECT_EQ(unsited->PressFooterKey(11), E_UNEXPECTED);
    unsited.reset();
    ComPtr<IUnknown> smsmail;
    // Creation and siting succeed here; only the final query in create fails, so E_NOINTERFACE
    // comes back without an added failure.
    EXPECT_EQ(create(QStringLiteral("Tavro.SMSMail"), IID_ITavroDiagnostics, smsmail.putVoid()), E_NOINTERFACE);

    ComPtr<ITavroDiagnostics> help;
    ASSERT_EQ(create(QStringLiteral("Tavro.Help"), IID_ITavroDiagnostics, help.putVoid()), S_OK);
    ComPtr<ITavroControl> control;
    ASSERT_EQ(help->QueryInterface(IID_ITavroControl, control.putVoid()), S_OK);
    ASSERT_EQ(control->Show(), S_OK);
    parent.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(help->Describe(nullptr), E_POINTER);
    ASSERT_EQ(help->Describe(&json), S_OK);
    const QJsonObject described = QJsonDocument::fromJson(text(json).toUtf8()).object();
    SysFreeString(json);
    EXPECT_EQ(described.value("state").toObject().value("OCXName").toString(), QStringLiteral("Tavro"));
    EXPECT_EQ(described.value("footer").toArray().size(), 11);
    EXPECT_FALSE(described.value("children").toObject().isEmpty());
    EXPECT_GT(described.value("control").toObject().value("width").toDouble(), 0.0);

    BSTR noSuchTimer = bstr(QStringLiteral("KeinTimer"));
    // S_FALSE is a success code, so a caller testing only FAILED() would not notice that the timer
    // name is unknown.
    EXPECT_EQ(help->Tick(noSuchTimer), S_FALSE);
    SysFreeString(noSuchTimer);
    EXPECT_EQ(help->PressNotificationKey(9), S_FALSE);
    // The exit key leaves the help through the application service.
    ASSERT_EQ(help->PressFooterKey(11), S_OK);
    // The vector holds one operation, so this also proves that the key press was not delivered
    // twice.
    EXPECT_EQ(record.keyOperations, std::vector<LONG>{1111});
    EXPECT_TRUE(record.errors.empty()) << record.errors.front().description.toStdString();

    help.reset();
    control.reset();
    EXPECT_EQ(module().canUnloadNow(), S_OK);
}

TEST_F(Host, theSitesAmbientKeysChangeWhichKeyboardKeysPressTheHelpsKeys)
{
    ASSERT_EQ(module().registerServer(), S_OK);
    // Footer key 11 leaves the help with key operation 1111.
    const struct {
        // An empty optional means that the site offers no "Keys" text at all, which differs from
        // offering an empty one.
        std::optional<QString> keys;
        Qt::Key typed;
        // Traced through the cases: "F12=11" adds F12 while F11 keeps working, and "F11=" takes
        // F11 away. "F11=,F12=12" fails as a whole, because the footer has only 11 keys, so its
        // valid first part has no effect either and F11 still gives 1111.
        std::vector<LONG> operations;
    } cases[] = {
        {std::nullopt, Qt::Key_F11, {1111}},
        {QStringLiteral("F12=11"), Qt::Key_F12, {1111}},
        {QStringLiteral("F12=11"), Qt::Key_F11, {1111}},
        {QStringLiteral("F11=, F12=11"), Qt::Key_F11, {}},
        {QStringLiteral("F11=, F12=11"), Qt::Key_F12, {1111}},
        // Not understood: the default keys hold.
        {QStringLiteral("F11=,F12=12"), Qt::Key_F11, {1111}},
        {QStringLiteral("F11=,F12=12"), Qt::Key_F12, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.value_or(QStringLiteral("<none>")).toStdString() + " " +
                     QKeySequence(c.typed).toString().toStdString());
        // The record is shared by all cases, so the operations and the ambient text of the
        // previous one are removed first.
        record.keyOperations.clear();
        record.ambientTexts.clear();
        if (c.keys)
            record.ambientTexts.insert(QStringLiteral("Keys"), *c.keys);
        // Must exist before the control is created, so that warnings logged while it is created
        // and sited are caught as well.
        const LoggedWarnings warnings;
        ComPtr<ITavroControl> control;
        ASSERT_EQ(create(QStringLiteral("Tavro.Help"), IID_ITavroControl, control.putVoid()), S_OK);
        ASSERT_EQ(control->Show(), S_OK);
        parent.show();
        parent.activateWindow();
        // The window is made active explicitly, because keyboard shortcuts in Qt depend on the
        // active window.
        QApplication::setActiveWindow(&parent);
        void* widget = nullptr;
        ASSERT_EQ(control->GetWidget(&widget), S_OK);
        QTest::keyClick(static_cast<QWidget*>(widget), c.typed);
        QCoreApplication::processEvents();
        EXPECT_EQ(record.keyOperations, c.operations);
        const QStringList logged = warnings.of("tavro.help");
        // Only the rejected text may warn, and then just once, naming both the setting and the
        // part that was not understood.
        if (c.keys && c.keys->contains(QLatin1String("F12=12"))) {
            ASSERT_EQ(logged.size(), 1) << logged.join(u'\n').toStdString();
            EXPECT_TRUE(logged.front().contains(QLatin1String("\"Keys\"")));
            EXPECT_TRUE(logged.front().contains(QLatin1String("\"F12=12\""))) << logged.front().toStdString();
        } else {
            EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
        }
        // Released inside the loop, so that a control left alive is reported under the case that
        // caused it.
        control.reset();
        EXPECT_EQ(module().canUnloadNow(), S_OK);
    }
    EXPECT_TRUE(record.errors.empty()) << record.errors.front().description.toStdString();
}

TEST_F(Host, theOperatorMessagesOfTheModuleAreInEveryHelpControlsDescription)
{
    ASSERT_EQ(module().registerServer(), S_OK);
    QTemporaryDir installation;
    // The test deletes pictures, so it works on a copy and leaves the example used by the other
    // tests intact.
    copyExample(installation.path());
    // Has to be set before create, since the pictures are already looked for while the control is
    // being sited.
    record.root = installation.path();
    // Two pictures of the notification keys are missing.
    const QString esms = installation.filePath(QStringLiteral("Tavro/Tavro_ESMS_1280.gif"));
    const QString mmail = installation.filePath(QStringLiteral("Tavro/Tavro_MMail_1280.gif"));
    ASSERT_TRUE(QFile::remove(esms) && QFile::remove(mmail));
    // The comparison is of whole arrays, so the order counts as well: ESMS first, then MMail.
    const QJsonArray shown{QStringLiteral("Picture '%1' can not be loaded !").arg(esms),
                           QStringLiteral("Picture '%1' can not be loaded !").arg(mmail)};

    ComPtr<ITavroDiagnostics> first;
    ASSERT_EQ(create(QStringLiteral("Tavro.Help"), IID_ITavroDiagnostics, first.putVoid()), S_OK);
    // Show is not called: the messages are in the description as soon as the control is sited.
    EXPECT_EQ(describe(first.get()).value("messages"), QJsonValue(shown));
    // A second control of the same module state carries the first one's messages and its own.
    ComPtr<ITavroDiagnostics> second;
    ASSERT_EQ(create(QStringLiteral("Tavro.Help"), IID_ITavroDiagnostics, second.putVoid()), S_OK);
    // The second control misses the same two pictures, and its messages are appended without
    // removing duplicates: 2 + 2 = 4.
    EXPECT_EQ(describe(second.get()).value("messages"), QJsonValue(QJsonArray{shown[0], shown[1], shown[0], shown[1]}));
    // The first control reports four as well, because the list belongs to the module state and not
    // to one control.
    EXPECT_EQ(describe(first.get()).value("messages"), describe(second.get()).value("messages"));
    // The state ends with the last control, so both have to go before a new state can begin.
    first.reset();
    second.reset();
    EXPECT_EQ(module().canUnloadNow(), S_OK);

    // A new module state starts without messages.
    record.root = QStringLiteral(TAVRO_EXAMPLE);
    ComPtr<ITavroDiagnostics> later;
    ASSERT_EQ(create(QStringLiteral("Tavro.Help"), IID_ITavroDiagnostics, later.putVoid()), S_OK);
    // The complete example gives no messages of its own, so an empty array shows that the four
    // earlier ones are gone.
    EXPECT_EQ(describe(later.get()).value("messages"), QJsonValue(QJsonArray()));
}

TEST_F(Host, smsmailByClassIdAnswersItsEarlierInterfaceAndTakesStartAsAPropertyPut)
{
    ASSERT_EQ(module().registerServer(), S_OK);
    ComPtr<IDispatch> current, earlier;
    ASSERT_EQ(create(QStringLiteral("{0FD5A4CD-6C6D-46B5-B31B-516387FF2A3F}"), IID__SMSMail, current.putVoid()), S_OK);
    ASSERT_EQ(current->QueryInterface(IID_SMSMail___v0, earlier.putVoid()), S_OK);
    // The earlier interface id is answered with the same pointer, so a host built against it calls
    // the same members by the same dispatch ids.
    EXPECT_EQ(earlier.get(), current.get());
    ComPtr<ITavroControl> control;
    ASSERT_EQ(current->QueryInterface(IID_ITavroControl, control.putVoid()), S_OK);
    // At 15 units to a pixel this is 1280 by 621 pixels.
    ASSERT_EQ(control->SetExtent(19200, 9315), S_OK);
    ASSERT_EQ(control->Show(), S_OK);

    ASSERT_EQ(putStart(earlier.get(), trueValue()), S_OK);
    // All three colour bytes are equal, so the check below does not depend on their order.
    LONG grey = 0x808080;
    ASSERT_EQ(call(earlier.get(), DISPID_SMSMail_BackColor, DISPATCH_PROPERTYPUT, {reference(VT_I4, &grey)}, true),
              S_OK);
    // zero and top stay VT_EMPTY after VariantInit, and Rahmen has to take them as 0. The frame
    // thus runs from 0,0 to 19200,9000, or 1280 by 600 pixels, with the colours left out.
    VARIANT zero, width, top;
    for (VARIANT* v : {&zero, &width, &top})
        VariantInit(v);
    width.vt = VT_I4;
    width.lVal = 19200;
    SHORT bottom = 9000;
    ASSERT_EQ(call(earlier.get(), DISPID_SMSMail_Rahmen, DISPATCH_METHOD,
                   {reference(VT_I2, &bottom), reference(VT_VARIANT, &width), reference(VT_VARIANT, &top),
                    reference(VT_VARIANT, &zero)}),
              S_OK);
    void* widget = nullptr;
    ASSERT_EQ(control->GetWidget(&widget), S_OK);
    QCoreApplication::processEvents();
    const QImage image = static_cast<QWidget*>(widget)->grab().toImage();
    // This is the middle of the frame, where the background set through BackColor must show, since
    // a frame is only drawn along its edges.
    EXPECT_EQ(QColor(image.pixel(640, 300)), QColor(0x80, 0x80, 0x80));
    // Start took the fault from the HMI: its keys send it.
    auto* key = static_cast<QWidget*>(widget)->findChild<QAbstractButton*>(QStringLiteral("Senden(1)"));
    ASSERT_TRUE(key);
    key->click();
    // The record keys variables by their lower-case name; second is the value and first the name
    // as spelled by the HMI.
    EXPECT_TRUE(record.variables.value(QStringLiteral("ch-1.m1_t_sms<.mm1_sms>")).second.toString().startsWith(u'1'));
}

// Start's value is an automation boolean: only -1 starts the wait for a pending request. A
// VARIANT_BOOL holding any other value counts as false; a number converts as OLE Automation
// converts it (any number but 0 is True).
TEST_F(Host, startCountsOnlyTrueAsTrue)
{
    ASSERT_EQ(module().registerServer(), S_OK);
    const struct {
        const char* name;
        VARTYPE type;
        // One SHORT serves both types, since VARIANT_BOOL and VT_I2 are both 16 bits wide. The
        // value 1 shows the difference: false as VT_BOOL, true as a number.
        SHORT value;
        bool waits;
    } cases[] = {
        {"booleanTrue", VT_BOOL, -1, true},  {"booleanOne", VT_BOOL, 1, false},
        {"booleanFalse", VT_BOOL, 0, false}, {"booleanOdd", VT_BOOL, 0x7FFF, false},
        {"numberMinusOne", VT_I2, -1, true}, {"numberOne", VT_I2, 1, true},
        {"numberZero", VT_I2, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A request is pending: a started control shows its waiting symbol and locks its keys.
        record.variables.insert(QStringLiteral("ch-1.m1_t_sms<.mm1_sms>"),
                                {QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>"), QVariant(QStringLiteral("11|x"))});
        ComPtr<IDispatch> smsmail;
        ASSERT_EQ(create(QStringLiteral("Tavro.SMSMail"), IID__SMSMail, smsmail.putVoid()), S_OK);
        ComPtr<ITavroControl> control;
        ASSERT_EQ(smsmail->QueryInterface(IID_ITavroControl, control.putVoid()), S_OK);
        ASSERT_EQ(control->Show(), S_OK);
        VARIANT value;
        VariantInit(&value);
        value.vt = c.type;
        // The value goes into the union member that belongs to vt, so it is read back as the type
        // it claims to be.
        if (c.type == VT_BOOL)
            value.boolVal = c.value;
        else
            value.iVal = c.value;
        ASSERT_EQ(putStart(smsmail.get(), value), S_OK);
        void* widget = nullptr;
        ASSERT_EQ(control->GetWidget(&widget), S_OK);
        auto* window = static_cast<QWidget*>(widget);
        auto* symbol = window->findChild<QWidget*>(QStringLiteral("WartenSym"));
        auto* key = window->findChild<QAbstractButton*>(QStringLiteral("Senden(1)"));
        ASSERT_TRUE(symbol && key);
        // The parent is never shown in this test, so isVisible() would be false in every case.
        // isVisibleTo asks whether the symbol would appear if the window did.
        EXPECT_EQ(symbol->isVisibleTo(window), c.waits);
        EXPECT_EQ(key->isEnabled(), !c.waits);
    }
}

TEST_F(Host, aHostConnectedToTheEventInterfacesReceivesNothingAndCanLeave)
{
    ASSERT_EQ(module().registerServer(), S_OK);
    // Each entry holds the current event interface and an earlier one. Help has a single id, so it
    // stands in both places and is simply tried twice.
    for (const auto& [progId, events, earlierEvents] :
         {std::tuple{QStringLiteral("Tavro.Help"), DIID___Help, DIID___Help},
          std::tuple{QStringLiteral("Tavro.SMSMail"), DIID___SMSMail, DIID___SMSMail_v0}}) {
        ComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(create(progId, IID_IConnectionPointContainer, container.putVoid()), S_OK);
        for (const IID& iid : {events, earlierEvents}) {
            ComPtr<IConnectionPoint> point;
            ASSERT_EQ(container->FindConnectionPoint(iid, point.put()), S_OK);
            IID got;
            ASSERT_EQ(point->GetConnectionInterface(&got), S_OK);
            // Either id leads to the same connection point, which names the current interface even
            // when it was found by the earlier one.
            EXPECT_EQ(got, events);
            // The sink: any dispatch object of the host; the site's error sink will do.
            const ComPtr<ITavroSite> site = makeSite(record, &parent);
            ComPtr<IDispatch> sink;
            ASSERT_EQ(site->CreateErrorSink(sink.put()), S_OK);
            DWORD cookie = 0;
            ASSERT_EQ(point->Advise(sink.get(), &cookie), S_OK);
            EXPECT_NE(cookie, 0u);
            // A cookie that was never given out must be refused without disturbing the real
            // connection, which the next line still ends normally.
            EXPECT_EQ(point->Unadvise(cookie + 100), CONNECT_E_NOCONNECTION);
            EXPECT_EQ(point->Unadvise(cookie), S_OK);
        }
        ComPtr<IConnectionPoint> none;
        // IID__Help is an interface for calling the control, not one for events, so neither
        // control has a connection point for it.
        EXPECT_EQ(container->FindConnectionPoint(IID__Help, none.put()), CONNECT_E_NOCONNECTION);
    }
    EXPECT_EQ(record.errors.size(), 0u);
    // Containers, points, sites and sinks all went out of scope inside the loop, so anything still
    // counted here would be a leak.
    EXPECT_EQ(module().canUnloadNow(), S_OK);
}

TEST_F(Host, anErrorSinkThatChangesItsInOutTextsAsComDoesIsSafe)
{
    ASSERT_EQ(module().registerServer(), S_OK);
    // A fault without a topic is a failure the control reports; the sink hands back a new
    // procedure text each time and frees the one it was given.
    record.variables.insert(QStringLiteral("ch-1.intern<.hilfe_fehler>"),
                            {QStringLiteral("Ch-1.intern<.hilfe_fehler>"), QVariant(99999)});
    record.rewrittenProcedure = QStringLiteral("seen by the HMI");
    // A second round is needed because damage to the control's own text would only show in the
    // next report.
    for (int round = 0; round < 2; ++round) {
        ComPtr<ITavroControl> control;
        ASSERT_EQ(create(QStringLiteral("Tavro.Help"), IID_ITavroControl, control.putVoid()), S_OK);
        ASSERT_EQ(control->Show(), S_OK);
        QCoreApplication::processEvents();
    }
    // An ASSERT, because front() and back() below need entries to exist.
    ASSERT_GE(record.errors.size(), 2u);
    // The record keeps the text as it reached the sink. Had the replacement found its way into the
    // control's own text, the last report would carry "seen by the HMI" instead.
    EXPECT_EQ(record.errors.front().procedure, record.errors.back().procedure);
    EXPECT_NE(record.errors.front().procedure, record.rewrittenProcedure);
}

TEST_F(Host, aHostThatReleasesAControlInsideItsOwnCallbackIsAnsweredAndTheControlGoesAfterwards)
{
    ASSERT_EQ(module().registerServer(), S_OK);
    // The record holds the host's only reference to the control; the trigger gets the
    // interface asked for without a reference of its own, and the HMI drops the record's inside
    // the callback named.
    const auto keyboardF11 = [this](void* object) {
        // The cast from void* is right only for a case that asks for IID_ITavroControl, as the
        // keyboard case below does.
        auto* control = static_cast<ITavroControl*>(object);
        control->Show();
        parent.show();
        parent.activateWindow();
        QApplication::setActiveWindow(&parent);
        void* widget = nullptr;
        control->GetWidget(&widget);
        // The callback drops the last host reference during this click, so the control is not
        // touched afterwards. A key click returns no result, hence the fixed S_OK.
        QTest::keyClick(static_cast<QWidget*>(widget), Qt::Key_F11);
        return S_OK;
    };
    const struct {
        const char* name;
        const char* progId;
        const IID& iid;
        // False only for the SetSite case: its trigger does the siting itself, and a control
        // accepts a site just once.
        bool sited;
        Callback callback;
        // The object passed in has the interface named by iid, and each trigger casts it back to
        // exactly that type.
        std::function<HRESULT(void*)> trigger;
        bool endsWithTheCall;  // else when the events the call caused are processed
    } cases[] = {
        {"ErrMessage during Invoke", PROGID_Help, IID__Help, true, Callback::ErrMessage,
         [](void* object) {
             // A bottom edge that overflows 16 bits: a failure the control reports.
             VARIANT x1, y1, x2;
             for (VARIANT* v : {&x1, &y1, &x2}) {
                 VariantInit(v);
                 v->vt = VT_I4;
                 v->lVal = 1500;
             }
             SHORT y2 = -32768;
             LONG green = 0x00FF00, red = 0x0000FF;
             return call(static_cast<IDispatch*>(object), DISPID_Help_Rahmen, DISPATCH_METHOD,
                         {reference(VT_I4, &red), reference(VT_I4, &green), reference(VT_I2, &y2),
                          reference(VT_VARIANT, &x2), reference(VT_VARIANT, &y1), reference(VT_VARIANT, &x1)});
         },
         true},
        {"Read during SetSite", PROGID_Help, IID_ITavroControl, false, Callback::Read,
         [this](void* object) { return static_cast<ITavroControl*>(object)->SetSite(makeSite(record, &parent).get()); },
         true},
        {"Read during SMSMail's Start", PROGID_SMSMail, IID__SMSMail, true, Callback::Read,
         [](void* object) { return putStart(static_cast<IDispatch*>(object), trueValue()); }, true},
        {"KeyOperation during the exit key pressed through the diagnostics", PROGID_Help, IID_ITavroDiagnostics, true,
         Callback::KeyOperation,
         [this](void* object) {
             auto* help = static_cast<ITavroDiagnostics*>(object);
             ComPtr<ITavroControl> control;
             help->QueryInterface(IID_ITavroControl, control.putVoid());
             control->Show();
             // Without this reset the local pointer would keep the control alive through the key
             // press, and the record's reference would not be the last one.
             control.reset();
             parent.show();
             return help->PressFooterKey(11);
         },
         true},
        {"KeyOperation during the exit key pressed on the keyboard", PROGID_Help, IID_ITavroControl, true,
         Callback::KeyOperation, keyboardF11, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record.errors.clear();
        record.keyOperations.clear();
        void* object = nullptr;
        ASSERT_EQ(create(QString::fromLatin1(c.progId), c.iid, &object, c.sited), S_OK);
        // create hands over one reference, which adopt takes without adding to it; the raw pointer
        // used by the trigger therefore owns nothing.
        record.lastReference = ComPtr<IUnknown>::adopt(static_cast<IUnknown*>(object));
        // Set only after create, because siting already makes Read calls, and one of those would
        // otherwise release the control too early.
        record.releaseInside = c.callback;
        // The call must still return its normal result although the host's last reference went
        // while it was running.
        EXPECT_EQ(c.trigger(object), S_OK);
        // The site clears this when it makes the callback; if it is still set, the case tested
        // nothing.
        EXPECT_FALSE(record.releaseInside) << "the callback was not made";
        EXPECT_FALSE(record.lastReference);
        if (!c.endsWithTheCall) {
            // On the keyboard path the key's event handling is still using the control's widgets,
            // so the control outlives the click and ends only when events are processed.
            EXPECT_EQ(module().canUnloadNow(), S_FALSE) << "the control went beneath its own key's handling";
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(module().canUnloadNow(), S_OK);
        if (c.callback == Callback::ErrMessage) {
            EXPECT_FALSE(record.errors.empty());
        }
        if (c.callback == Callback::KeyOperation) {
            EXPECT_EQ(record.keyOperations, std::vector<LONG>{1111});
        }
    }
}

// The web engine refuses its sandbox to root; this host, like any, leaves that to the module.
TEST_F(Host, aPageTopicShowsItsPageWhateverUserTheHostRunsAs)
{
    ASSERT_EQ(module().registerServer(), S_OK);
    // Alarm 12 of the example has a page.
    record.variables.insert(QStringLiteral("ch-1.intern<.hilfe_fehler>"),
                            {QStringLiteral("Ch-1.intern<.hilfe_fehler>"), QVariant(12)});
    ComPtr<ITavroDiagnostics> help;
    ASSERT_EQ(create(QStringLiteral("Tavro.Help"), IID_ITavroDiagnostics, help.putVoid()), S_OK);
    ComPtr<ITavroControl> control;
    ASSERT_EQ(help->QueryInterface(IID_ITavroControl, control.putVoid()), S_OK);
    ASSERT_EQ(control->Show(), S_OK);
    parent.show();
    // A page loads asynchronously, so the description below is read only after this wait; 30000 is
    // the upper limit, not a fixed delay.
    EXPECT_EQ(help->WaitForPage(30000), S_OK);
    const QJsonObject browser = describe(help.get()).value("children").toObject().value("WebBrowser").toObject();
    // Only the end is compared, since the front of the address depends on where the example is
    // installed.
    EXPECT_TRUE(browser.value("page").toString().endsWith(QLatin1String("12.htm")))
        << browser.value("page").toString().toStdString();
    EXPECT_TRUE(browser.value("loaded").toBool());
    EXPECT_TRUE(record.errors.empty()) << record.errors.front().description.toStdString();
}

TEST_F(Host, badCallsGetHresultsNeverACrash)
{
    ASSERT_EQ(module().registerServer(), S_OK);
    // Starts non-null, so that the null check after the failed call proves the out pointer was
    // cleared.
    void* object = reinterpret_cast<void*>(1);
    // An interface id is passed where a class id belongs, so no class matches.
    EXPECT_EQ(module().getClassObject(IID__Help, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(module().getClassObject(CLSID_Help, IID_IClassFactory, nullptr), E_POINTER);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(module().getClassObject(CLSID_Help, IID_IClassFactory, factory.putVoid()), S_OK);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IConnectionPoint, &object), E_NOINTERFACE);
    // Any non-null outer object asks for aggregation; the factory merely serves as a pointer that
    // is at hand.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory.get()), IID_IUnknown, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);

    // An unsited control refuses its members but answers bad calls the same way.
    ComPtr<IDispatch> unsited;
    ASSERT_EQ(create(QStringLiteral("Tavro.Help"), IID_IDispatch, unsited.putVoid(), false), S_OK);
    VARIANT_BOOL f = VARIANT_TRUE;
    // The pair of calls shows the order of checks: with proper arguments the missing site is the
    // error, while a wrong argument count is reported first.
    EXPECT_EQ(call(unsited.get(), DISPID_Help_FusszeileFreigabe, DISPATCH_METHOD, {reference(VT_BOOL, &f)}),
              E_UNEXPECTED);
    EXPECT_EQ(call(unsited.get(), DISPID_Help_FusszeileFreigabe, DISPATCH_METHOD, {}), DISP_E_BADPARAMCOUNT);
    ComPtr<ITavroControl> unsitedControl;
    ASSERT_EQ(unsited->QueryInterface(IID_ITavroControl, unsitedControl.putVoid()), S_OK);
    // A refused null site leaves the control unsited, which the Show call after it confirms.
    EXPECT_EQ(unsitedControl->SetSite(nullptr), E_POINTER);
    EXPECT_EQ(unsitedControl->Show(), E_UNEXPECTED);

    ComPtr<IDispatch> help;
    ASSERT_EQ(create(QStringLiteral("Tavro.Help"), IID__Help, help.putVoid()), S_OK);
    EXPECT_EQ(help->QueryInterface(IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(help->QueryInterface(IID__Help, nullptr), E_POINTER);
    ComPtr<ITavroControl> control;
    ASSERT_EQ(help->QueryInterface(IID_ITavroControl, control.putVoid()), S_OK);
    const ComPtr<ITavroSite> another = makeSite(record, &parent);
    EXPECT_EQ(control->SetSite(another.get()), E_UNEXPECTED);  // set once only
    EXPECT_EQ(control->GetExtent(nullptr, nullptr), E_POINTER);

    LONG wrong = 0;
    // Starts at 99 so that the 0 checked below must have been written by Invoke. It is an index
    // into the reversed array, where the only argument is number 0.
    UINT argumentError = 99;
    EXPECT_EQ(call(help.get(), DISPID_Help_FusszeileFreigabe, DISPATCH_METHOD, {reference(VT_I4, &wrong)}, false,
                   &argumentError),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argumentError, 0u);
    EXPECT_EQ(call(help.get(), DISPID_Help_FusszeileFreigabe, DISPATCH_METHOD,
                   {reference(VT_BOOL, &f), reference(VT_BOOL, &f)}),
              DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(call(help.get(), 0x60030009, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
    // The type is right but the reference points nowhere, which must be noticed before it is
    // followed.
    EXPECT_EQ(call(help.get(), DISPID_Help_FusszeileFreigabe, DISPATCH_METHOD, {reference(VT_BOOL, nullptr)}),
              E_POINTER);
    EXPECT_EQ(help->Invoke(DISPID_Help_Rahmen, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              E_POINTER);
    auto* dual = reinterpret_cast<ITavroHelp*>(help.get());
    EXPECT_EQ(dual->Untenanzeigen(nullptr, nullptr), E_POINTER);
    // Member names are matched without regard to case, as automation clients such as Visual Basic
    // expect.
    LPOLESTR names[1] = {const_cast<LPOLESTR>(u"untenANZEIGEN")};
    DISPID id = 0;
    EXPECT_EQ(help->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id), S_OK);
    EXPECT_EQ(id, DISPID_Help_Untenanzeigen);
    // Start is a member of SMSMail, so Help must not know it.
    names[0] = const_cast<LPOLESTR>(u"Start");
    EXPECT_EQ(help->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(help->GetIDsOfNames(IID_NULL, nullptr, 1, 0x409, &id), E_POINTER);
}

}  // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication exists, because its constructor picks the platform;
    // offscreen lets the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The controls' browser is Qt WebEngine, which wants shared OpenGL contexts from the start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Created before the tests run and alive until they end, since widgets need it. Qt removes its
    // own arguments first and gtest then reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
