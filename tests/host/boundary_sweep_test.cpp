// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The failure sweep through the module's boundary: a host whose HMI fails the k-th call of one
// of its operations (a variable read or write, a path, the key operation, the error sink, the
// creation of a service), once or from then on, over the whole life of a text topic's Help
// control: made by the module's class factory, sited, shown, every view visited, the timers ticked, left with
// the exit key, released. Every call is answered, each injected failure is reported at most
// once, and, unless the key operation itself is what fails, the exit key still reaches the HMI.
// Under the sanitizers it also shows that no failure of the host leaves the module with a
// dangling object.
#include "test_site.h"

#include "tavro/com_ptr.h"
#include "tavro/diagnostics.h"
#include "tavro/loaded_module.h"
#include "tavro/tavro.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <string>

using namespace tavro::com;
using namespace tavro::host_test;

namespace {

const LoadedModule& sweptModule()
{
    static const LoadedModule loaded = [] {
        LoadedModule m;
        std::string problem;
        loadModule(TAVRO_MODULE, &m, &problem);
        return m;
    }();
    return loaded;
}

// One life of a text topic's help as a host leads it; the HMI's record afterwards.
HmiRecord life(const std::optional<HmiRecord::Injection>& inject)
{
    HmiRecord record;
    record.root = QStringLiteral(TAVRO_EXAMPLE);
    seedVariables(record, record.root + QStringLiteral("/variables.json"));
    // Warning 3: a text topic with its detail groups, no page and no video.
    record.variables.insert(QStringLiteral("ch-1.intern<.hilfe_fehler>"),
                            {QStringLiteral("Ch-1.intern<.hilfe_fehler>"), QVariant(10003)});
    // A variable the HMI lacks: the life reports, so that the error sink is called too.
    record.variables.remove(QStringLiteral("ch-1.param_client<.hinter_hilfe>"));
    record.inject = inject;
    QWidget parent;
    parent.resize(1280, 1024);
    parent.show();
    {
        ComPtr<IClassFactory> factory;
        EXPECT_EQ(sweptModule().getClassObject(CLSID_Help, IID_IClassFactory, factory.putVoid()), S_OK);
        ComPtr<ITavroControl> help;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_ITavroControl, help.putVoid()), S_OK);
        if (FAILED(help->SetSite(makeSite(record, &parent).get())))
            return record;
        EXPECT_EQ(help->Show(), S_OK);
        ComPtr<ITavroDiagnostics> steps;
        EXPECT_EQ(help->QueryInterface(IID_ITavroDiagnostics, steps.putVoid()), S_OK);
        for (LONG key : {2, 1, 3, 6, 5, 4}) {
            const HRESULT hr = steps->PressFooterKey(key);
            EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << key;
        }
        EXPECT_TRUE(SUCCEEDED(steps->PressNotificationKey(1)));
        for (const char16_t* timer : {u"TimerWeiterSchalt", u"WartenTimer"}) {
            BSTR name = SysAllocString(reinterpret_cast<const OLECHAR*>(timer));
            EXPECT_TRUE(SUCCEEDED(steps->Tick(name)));
            SysFreeString(name);
        }
        EXPECT_TRUE(SUCCEEDED(steps->PressFooterKey(11)));
    }
    QCoreApplication::processEvents();
    return record;
}

struct SweepCase {
    const char* operation;
    bool fromThenOn;
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.operation << (c.fromThenOn ? " from then on" : " once"); }

class BoundarySweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(BoundarySweep, everyCallOfTheOperationFailsInTurn)
{
    ASSERT_TRUE(sweptModule().getClassObject);
    const SweepCase c = GetParam();
    const int calls = life(std::nullopt).calls.value(QLatin1String(c.operation));
    ASSERT_GT(calls, 0) << c.operation << " is never called in a help's life";
    for (int k = 1; k <= calls; ++k) {
        SCOPED_TRACE(std::string(c.operation) + " call " + std::to_string(k));
        const HmiRecord r = life(HmiRecord::Injection{QLatin1String(c.operation), k, c.fromThenOn});
        int injected = 0;
        for (const ErrorReport& e : r.errors) {
            EXPECT_FALSE(e.procedure.isEmpty());
            if (e.description.contains(QLatin1String("injected failure")))
                ++injected;
        }
        if (!c.fromThenOn) {
            EXPECT_LE(injected, 1);
        }
        const bool exitKeyCanFail = QLatin1String(c.operation) == QLatin1String("KeyOperation") ||
                                    QLatin1String(c.operation) == QLatin1String("GetApplicationService");
        if (!exitKeyCanFail) {
            EXPECT_TRUE(std::find(r.keyOperations.begin(), r.keyOperations.end(), 1111) != r.keyOperations.end());
        }
    }
}

std::string nameOf(const ::testing::TestParamInfo<SweepCase>& info)
{
    return std::string(info.param.operation) + (info.param.fromThenOn ? "_fromThenOn" : "_once");
}

INSTANTIATE_TEST_SUITE_P(Hmi, BoundarySweep,
                         ::testing::Values(SweepCase{"Read", false}, SweepCase{"Read", true}, SweepCase{"Write", false},
                                           SweepCase{"Write", true}, SweepCase{"Path", false}, SweepCase{"Path", true},
                                           SweepCase{"KeyOperation", false}, SweepCase{"KeyOperation", true},
                                           SweepCase{"ErrMessage", false}, SweepCase{"ErrMessage", true},
                                           SweepCase{"GetVariableService", false},
                                           SweepCase{"GetApplicationService", false},
                                           SweepCase{"CreateErrorSink", false}),
                         nameOf);

}  // namespace
