// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The site tavro-panel hands its control, called as the module calls it: the panel's HMI
// answers through it exactly as it answers the controls' code in process.
#include "apps/panel/panel_site.h"
#include "apps/panel/state_dump.h"
#include "src/shared/failure.h"
#include "src/shared/variant.h"

#include <gtest/gtest.h>

namespace tavro::panel {
namespace {

using namespace tavro::com;

// Drives the panel's site through its COM interfaces and compares the answers with the platform
// object behind it. Every test but the last builds a SiteOnExample, asks its site for a service or
// sink, calls that, and checks the returned code and value or what the platform recorded. The
// platform is the shared state: writes, error reports and key operations made through the site
// show up there. It is declared before the site, so it is built first and outlives it.
struct SiteOnExample {
    hmi::PanelPlatform platform{QStringLiteral(TAVRO_EXAMPLE)};
    ComPtr<ITavroSite> site;

    // The example's project texts in German, from the module the build registered.
    explicit SiteOnExample(SiteSettings settings = {})
    {
        ComPtr<ITavroInstallationTexts> texts;
        std::string problem;
        // Gtest's ASSERT macros return from the function, which a constructor does not allow, so a
        // failed open is recorded with its problem text and construction goes on.
        EXPECT_EQ(openInstallationTexts(TAVRO_EXAMPLE, 1031, texts.put(), &problem), S_OK) << problem;
        site = makePanelSite(platform, std::move(settings), texts, nullptr);
    }
    ComPtr<ITavroVariableService> variables()
    {
        ComPtr<ITavroVariableService> v;
        EXPECT_EQ(site->GetVariableService(v.put()), S_OK);
        return v;
    }
};

// Owns one BSTR for the scope of a test: the calls borrow b as an input argument, and the
// destructor frees it, also when an ASSERT returns early.
struct Text {
    BSTR b;
    explicit Text(const QString& s) : b(toBstr(s)) {}
    ~Text() { SysFreeString(b); }
};

TEST(PanelSite, variablesKeepTheirKindBothWays)
{
    SiteOnExample s;
    auto variables = s.variables();
    Text name(QStringLiteral("Ch-1.intern<.hilfe_fehler>"));
    OwnedVariant seeded;
    ASSERT_EQ(variables->Read(name.b, &seeded, nullptr), S_OK);
    EXPECT_EQ(seeded.get().vt, VT_I4);
    EXPECT_EQ(seeded.get().lVal, 7);

    // One value per kind: text, double, bool, an integer above 2147483647 that VT_I4 cannot hold,
    // and null. All go to the same variable, so each write also has to replace the kind left
    // before it.
    const Value values[] = {Value(QStringLiteral("11|Alarm:7")), Value(2.5), Value(true), Value(123456789012LL),
                            Value::null()};
    for (const Value& value : values) {
        OwnedVariant written, read;
        toVariant(value, written.get());
        ASSERT_EQ(variables->Write(name.b, &written, nullptr), S_OK);
        ASSERT_EQ(variables->Read(name.b, &read, nullptr), S_OK);
        // The type tag is compared apart from the value, so a number that came back in another
        // VARIANT type fails here.
        EXPECT_EQ(read.get().vt, written.get().vt);
        EXPECT_EQ(toJson(toValue(read.get())), toJson(value));
    }
    // Five writes give five entries; neither the seeded 7 nor the reads count.
    EXPECT_EQ(s.platform.variables.controlWrites().size(), std::size(values));
}

TEST(PanelSite, aFailureComesBackWithTheNumberDescriptionAndSourceOfThePanel)
{
    SiteOnExample s;
    const QString unknown = QStringLiteral("Ch-1.intern<.gibt_es_nicht>");
    std::optional<Failure> direct;
    // The same read made directly on the platform supplies the expected number, description and
    // source, so none of them is spelled out here.
    try {
        s.platform.createVariables()->read(unknown);
    } catch (const Failure& f) {
        direct = f;
    }
    ASSERT_TRUE(direct);

    Text name(unknown);
    OwnedVariant value;
    EXCEPINFO info{};
    EXPECT_EQ(s.variables()->Read(name.b, &value, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(info.wCode, direct->number());
    EXPECT_EQ(fromBstr(info.bstrDescription), direct->description());
    EXPECT_EQ(fromBstr(info.bstrSource), direct->source());
    // The strings in a filled EXCEPINFO belong to the caller, who has to free them.
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    // Without an EXCEPINFO the failure is still one.
    EXPECT_EQ(s.variables()->Read(name.b, &value, nullptr), DISP_E_EXCEPTION);
}

TEST(PanelSite, theErrorSinkTakesReportsByNameIntoThePanelsLog)
{
    SiteOnExample s;
    ComPtr<IDispatch> sink;
    ASSERT_EQ(s.site->CreateErrorSink(sink.put()), S_OK);
    DISPID ids[2]{};
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"errmessage"), const_cast<LPOLESTR>(u"CLOSEME")};
    ASSERT_EQ(sink->GetIDsOfNames(IID_NULL, &names[0], 1, 0x409, &ids[0]), S_OK);
    ASSERT_EQ(sink->GetIDsOfNames(IID_NULL, &names[1], 1, 0x409, &ids[1]), S_OK);
    LPOLESTR other[] = {const_cast<LPOLESTR>(u"Raise")};
    DISPID none = 0;
    EXPECT_EQ(sink->GetIDsOfNames(IID_NULL, other, 1, 0x409, &none), DISP_E_UNKNOWNNAME);

    double number = 3024;
    BSTR texts[3] = {toBstr(QStringLiteral("cannot open")), toBstr(QStringLiteral("Tavro.Database")),
                     toBstr(QStringLiteral("UserControl_Initialize"))};
    VARIANT args[5];
    for (VARIANT& a : args)
        VariantInit(&a);
    args[0].vt = VT_BOOL;
    args[0].boolVal = VARIANT_TRUE;
    // IDispatch takes arguments last first: args[4] is the number and args[0] the closing flag.
    // With k = 0, 1, 2 the description, source and procedure land in args[3], args[2] and args[1].
    for (int k = 0; k < 3; ++k) {
        // VT_BYREF makes the argument point at the test's own variable: the sink has to follow the
        // pointer, and the strings stay the test's to free.
        args[3 - k].vt = VT_BYREF | VT_BSTR;
        args[3 - k].pbstrVal = &texts[k];
    }
    args[4].vt = VT_BYREF | VT_R8;
    args[4].pdblVal = &number;
    DISPPARAMS parameters{args, nullptr, 5, 0};
    EXPECT_EQ(sink->Invoke(ids[0], IID_NULL, 0x409, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr), S_OK);
    // A count of 4 covers args[0] to args[3] and so leaves out the number, which is the first
    // argument.
    DISPPARAMS tooFew{args, nullptr, 4, 0};
    EXPECT_EQ(sink->Invoke(ids[0], IID_NULL, 0x409, DISPATCH_METHOD, &tooFew, nullptr, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    DISPPARAMS noArguments{nullptr, nullptr, 0, 0};
    EXPECT_EQ(sink->Invoke(ids[1], IID_NULL, 0x409, DISPATCH_METHOD, &noArguments, nullptr, nullptr, nullptr), S_OK);
    for (BSTR t : texts)
        SysFreeString(t);

    // Three Invoke calls leave one report: the refused one and the CLOSEME one add nothing. The
    // ASSERT also keeps front() from being called on an empty list.
    ASSERT_EQ(s.platform.errors.reports().size(), 1u);
    const auto& r = s.platform.errors.reports().front();
    EXPECT_EQ(r.number, 3024);
    EXPECT_EQ(r.description, QStringLiteral("cannot open"));
    EXPECT_EQ(r.source, QStringLiteral("Tavro.Database"));
    EXPECT_EQ(r.procedure, QStringLiteral("UserControl_Initialize"));
    EXPECT_TRUE(r.first);
}

TEST(PanelSite, theApplicationServiceIsTheInstallationAndTheHmisKeyOperation)
{
    SiteOnExample s;
    ComPtr<ITavroApplicationService> application;
    ASSERT_EQ(s.site->GetApplicationService(application.put()), S_OK);
    Text dot(QStringLiteral("."));
    BSTR full = nullptr;
    ASSERT_EQ(application->Path(dot.b, &full, nullptr), S_OK);
    EXPECT_EQ(fromBstr(full), s.platform.installation.resolve(QStringLiteral(".")));
    SysFreeString(full);
    EXPECT_EQ(application->KeyOperation(1111, nullptr), S_OK);
    EXPECT_EQ(s.platform.keyOperations, std::vector<std::int32_t>{1111});
}

TEST(PanelSite, ambientSettingsLanguageAndNullPointers)
{
    SiteOnExample s(SiteSettings{QStringLiteral("DejaVu Sans"), false, QStringLiteral("F12=1")});
    const auto ambient = [&](const char16_t* name, VARIANT& v) { return s.site->GetAmbientProperty(name, &v); };
    OwnedVariant font, boxes, keys, unknown;
    ASSERT_EQ(ambient(u"FontSubstitute", font.get()), S_OK);
    EXPECT_EQ(fromBstr(font.get().bstrVal), QStringLiteral("DejaVu Sans"));
    ASSERT_EQ(ambient(u"MessageBoxes", boxes.get()), S_OK);
    EXPECT_EQ(boxes.get().vt, VT_BOOL);
    EXPECT_EQ(boxes.get().boolVal, VARIANT_FALSE);
    ASSERT_EQ(ambient(u"keys", keys.get()), S_OK);
    EXPECT_EQ(fromBstr(keys.get().bstrVal), QStringLiteral("F12=1"));
    EXPECT_EQ(ambient(u"UserMode", unknown.get()), DISP_E_MEMBERNOTFOUND);
    OwnedVariant noKeys;
    // With default settings Keys is reported as not found. The temporary fixture lives until the
    // end of the statement, so its site is still there during the call.
    EXPECT_EQ(SiteOnExample().site->GetAmbientProperty(u"Keys", &noKeys), DISP_E_MEMBERNOTFOUND);

    ComPtr<ITavroLanguage> language;
    ASSERT_EQ(s.site->GetLanguage(language.put()), S_OK);
    LONG current = 0;
    EXPECT_EQ(language->CurrentLanguage(&current), S_OK);
    EXPECT_EQ(current, 1031);
    Text key(QStringLiteral("0"));
    BSTR text = nullptr;
    // S_FALSE still passes SUCCEEDED, so a caller has to compare with S_OK or check the pointer
    // before using the text.
    EXPECT_EQ(language->TextForKey(key.b, &text), S_FALSE);  // a key the project lacks
    EXPECT_EQ(text, nullptr);

    EXPECT_EQ(s.site->GetVariableService(nullptr), E_POINTER);
    EXPECT_EQ(s.site->GetAmbientProperty(nullptr, &unknown), E_POINTER);
    EXPECT_EQ(s.variables()->Read(key.b, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(language->TextForKey(key.b, nullptr), E_POINTER);
}

// What each text service receives: the language the caption's key without its "@", the project
// text service the panel's own project path and the heading's key with it.
TEST(PanelSite, theProjectTextsAnswerAsTheControlsAsk)
{
    SiteOnExample s;
    ComPtr<ITavroLanguage> language;
    ASSERT_EQ(s.site->GetLanguage(language.put()), S_OK);
    Text caption(QStringLiteral("Tavro.15"));
    BSTR text = nullptr;
    ASSERT_EQ(language->TextForKey(caption.b, &text), S_OK);
    EXPECT_EQ(fromBstr(text), QStringLiteral("Nocke"));
    SysFreeString(text);

    ComPtr<ITavroProjectTexts> project;
    ASSERT_EQ(s.site->CreateProjectTexts(project.put()), S_OK);
    Text panelPath(QStringLiteral("C:\\Kestrano\\Program\\Kestrano.vws"));
    ASSERT_EQ(project->OpenProject(panelPath.b, nullptr), S_OK);
    EXPECT_EQ(project->FollowUp(nullptr), S_OK);
    Text heading(QStringLiteral("@Alarms.M1.7"));
    // The language comes with the call: 1033 gives English text although the fixture opened the
    // texts with 1031.
    ASSERT_EQ(project->TextByKey(1033, heading.b, 0, &text, nullptr), S_OK);
    EXPECT_EQ(fromBstr(text), QStringLiteral("Alarm 7: Oil pressure low"));
    SysFreeString(text);
    Text missing(QStringLiteral("@Alarms.M1.999"));
    // Here a missing key is S_OK with an empty text, unlike TextForKey above, which answers
    // S_FALSE.
    ASSERT_EQ(project->TextByKey(1033, missing.b, 0, &text, nullptr), S_OK);
    EXPECT_EQ(fromBstr(text), QString());
    SysFreeString(text);
    EXPECT_EQ(project->CloseProject(nullptr), S_OK);
}

// A folder that is no installation is said in words that name it.
TEST(PanelSite, projectTextsOfAMissingInstallationNameIt)
{
    ComPtr<ITavroInstallationTexts> texts;
    std::string problem;
    EXPECT_EQ(openInstallationTexts("/nonexistent/panel", 1033, texts.put(), &problem), DISP_E_EXCEPTION);
    // A failed open leaves the out pointer empty, so there is nothing to release.
    EXPECT_FALSE(texts);
    EXPECT_NE(problem.find("/nonexistent/panel"), std::string::npos) << problem;
}

}  // namespace
}  // namespace tavro::panel
