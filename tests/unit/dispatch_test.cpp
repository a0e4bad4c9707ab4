// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Calls by dispatch id on the described interfaces, as a host's IDispatch::Invoke makes them.
#include "src/packaging/dispatch.h"
#include "tavro/tavro.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace tavro::com;
using namespace tavro;
using namespace tavro::packaging;

namespace {

// Drives invoke, idsOfNames and changeType with hand-built variants and checks the result codes,
// the converted values and what is written back. Most calls go through a Recorder, whose target
// turns the arguments it receives into a line of text that the test compares. The arguments stand
// in the array as IDispatch expects them, last parameter first, so index 0 is the last parameter.
// References in the variants point at locals of the test, which must live until the call returns.
const InterfaceDescription& helpInterface() { return library().classes.at(0).defaultInterface; }
const InterfaceDescription& smsmailInterface() { return library().classes.at(1).defaultInterface; }

// VariantInit leaves the value itself unset, so the caller must fill the member that fits the
// type.
VARIANT byValue(VARTYPE type)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    return v;
}
VARIANT shortValue(SHORT s)
{
    VARIANT v = byValue(VT_I2);
    v.iVal = s;
    return v;
}
// The variant only borrows p; whoever made the pointed-to value still has to free it.
VARIANT reference(VARTYPE type, void* p)
{
    VARIANT v = byValue(VT_BYREF | type);
    v.byref = p;
    return v;
}

// What the member received, as text.
struct Recorder {
    QStringList calls;
    // The returned function captures this, so the Recorder must outlive every call made through
    // it.
    CallTarget target()
    {
        return [this](const MemberDescription& m, CallArguments& a) {
            QStringList parts;
            // Reads through the accessor of the declared parameter type, so the text shows the
            // value after conversion. Types without a case of their own, such as variants, are
            // read as single.
            for (std::size_t i = 0; i < m.parameters.size(); ++i) {
                switch (m.parameters[i].type) {
                case VT_BOOL: parts << (a.boolean(i) ? QStringLiteral("true") : QStringLiteral("false")); break;
                case VT_I2: parts << QString::number(a.int16(i)); break;
                case VT_I4: parts << QString::number(a.int32(i)); break;
                case VT_BSTR: parts << a.text(i); break;
                default: parts << QString::number(double(a.single(i))); break;
                }
            }
            calls << m.name + u'(' + parts.join(QStringLiteral(", ")) + u')';
            // Flips the argument after it has been recorded, so that a test can see the new value
            // arrive in its own variable.
            if (m.id == DISPID_Help_FusszeileFreigabe)
                a.setBoolean(0, !a.boolean(0));
        };
    }
};

TEST(Dispatch, positionalArgumentsComeLastToFirstAndByReferenceOnesAreWrittenBack)
{
    Recorder r;
    VARIANT x1 = shortValue(100), y1 = byValue(VT_R4), x2 = byValue(VT_BSTR);
    y1.fltVal = 2.5f;
    x2.bstrVal = SysAllocString(u"300");
    SHORT y2 = 400;
    LONG f1 = 0xFFFFFF, f2 = 0x808080;
    // The array runs from f2 back to x1. The first three parameters are references to variants
    // holding a short, a float and a text; the text "300" arrives as the number 300, and 0xFFFFFF
    // as 16777215.
    VARIANT args[6] = {reference(VT_I4, &f2),      reference(VT_I4, &f1),      reference(VT_I2, &y2),
                       reference(VT_VARIANT, &x2), reference(VT_VARIANT, &y1), reference(VT_VARIANT, &x1)};
    DISPPARAMS p{args, nullptr, 6, 0};
    EXPECT_EQ(invoke(helpInterface(), DISPID_Help_Rahmen, IID_NULL, DISPATCH_METHOD, &p, nullptr, nullptr, r.target()),
              S_OK);
    EXPECT_EQ(r.calls, QStringList{QStringLiteral("Rahmen(100, 2.5, 300, 400, 16777215, 8421504)")});
    VariantClear(&x2);

    VARIANT_BOOL freigabe = VARIANT_TRUE;
    VARIANT one[1] = {reference(VT_BOOL, &freigabe)};
    DISPPARAMS q{one, nullptr, 1, 0};
    // Automation clients that cannot tell a method call from a property read set both flags, and
    // the method must still be found.
    EXPECT_EQ(invoke(helpInterface(), DISPID_Help_FusszeileFreigabe, IID_NULL, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                     &q, nullptr, nullptr, r.target()),
              S_OK);
    // VARIANT_TRUE went in; the target's setBoolean reached the variable through the reference.
    EXPECT_EQ(freigabe, VARIANT_FALSE);
}

TEST(Dispatch, propertyPutTakesItsValueAsTheNamedArgument)
{
    Recorder r;
    SHORT machine = 1, fault = 7;
    BSTR designation = SysAllocString(u"M1");
    VARIANT value = byValue(VT_BOOL);
    value.boolVal = VARIANT_TRUE;
    // Named arguments come first in the array, so the new value is at index 0 and the three
    // positional ones follow, last to first. The recorded text shows the value as the last
    // parameter.
    VARIANT args[4] = {value, reference(VT_I2, &fault), reference(VT_BSTR, &designation), reference(VT_I2, &machine)};
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS p{args, &named, 4, 1};
    EXPECT_EQ(invoke(smsmailInterface(), DISPID_SMSMail_Start, IID_NULL, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr,
                     r.target()),
              S_OK);
    EXPECT_EQ(r.calls, QStringList{QStringLiteral("Start(1, M1, 7, true)")});

    // Without the named argument the value is missing; as a method the member is not there.
    DISPPARAMS unnamed{args, nullptr, 4, 0};
    EXPECT_EQ(invoke(smsmailInterface(), DISPID_SMSMail_Start, IID_NULL, DISPATCH_PROPERTYPUT, &unnamed, nullptr,
                     nullptr, r.target()),
              DISP_E_PARAMNOTOPTIONAL);
    EXPECT_EQ(
        invoke(smsmailInterface(), DISPID_SMSMail_Start, IID_NULL, DISPATCH_METHOD, &p, nullptr, nullptr, r.target()),
        DISP_E_MEMBERNOTFOUND);
    // Still the one call from the start: neither refused call reached the target.
    EXPECT_EQ(r.calls.size(), 1);
    SysFreeString(designation);
}

// A by-value argument may come by reference, as OLE Automation takes it: Start's value as
// VT_BYREF | VT_BOOL, or as a reference of another type that converts. A by-reference parameter
// still takes only a reference of its own type, which it writes back.
TEST(Dispatch, aByValueArgumentMayComeByReference)
{
    Recorder r;
    SHORT machine = 1, fault = 7;
    BSTR designation = SysAllocString(u"M1");
    VARIANT_BOOL on = VARIANT_TRUE;
    LONG off = 0;
    // The second value is a LONG holding 0, which must arrive as false although the parameter is a
    // boolean.
    for (VARIANT value : {reference(VT_BOOL, &on), reference(VT_I4, &off)}) {
        VARIANT args[4] = {value, reference(VT_I2, &fault), reference(VT_BSTR, &designation),
                           reference(VT_I2, &machine)};
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS p{args, &named, 4, 1};
        EXPECT_EQ(invoke(smsmailInterface(), DISPID_SMSMail_Start, IID_NULL, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr,
                         r.target()),
                  S_OK);
    }
    EXPECT_EQ(r.calls,
              (QStringList{QStringLiteral("Start(1, M1, 7, true)"), QStringLiteral("Start(1, M1, 7, false)")}));
    SysFreeString(designation);
}

TEST(Dispatch, badCallsAreAnsweredWithTheirHresultAndTheArgumentsIndex)
{
    SHORT y2 = 1;
    LONG f = 0;
    // A valid argument list that each case changes in one place. Indexes 0 to 2 are the references
    // for the last three parameters, and 3 to 5 are plain shorts for the first three.
    VARIANT good[6] = {reference(VT_I4, &f), reference(VT_I4, &f), reference(VT_I2, &y2),
                       shortValue(1),        shortValue(2),        shortValue(3)};
    VARIANT text = byValue(VT_BSTR);
    text.bstrVal = SysAllocString(u"abc");
    LONG wide = 5;
    struct Case {
        const char* what;
        DISPID member;
        WORD flags;
        int replaced;  // index in rgvarg to replace, or -1
        VARIANT replacement;
        UINT count;
        HRESULT expected;
        // An index into the argument array, not a parameter number: 5 is the first parameter. 99
        // means that invoke must leave the variable untouched, as no single argument is to blame.
        UINT argumentError;
    } cases[] = {
        {"unknown member", 0x1234, DISPATCH_METHOD, -1, {}, 6, DISP_E_MEMBERNOTFOUND, 99},
        {"too few", DISPID_Help_Rahmen, DISPATCH_METHOD, -1, {}, 5, DISP_E_BADPARAMCOUNT, 99},
        {"by-reference of another type", DISPID_Help_Rahmen, DISPATCH_METHOD, 2, reference(VT_I4, &wide), 6,
         DISP_E_TYPEMISMATCH, 2},
        {"text that is no number for a variant", DISPID_Help_Rahmen, DISPATCH_METHOD, 5, text, 6, DISP_E_TYPEMISMATCH,
         5},
        {"overflow of a 16-bit integer", DISPID_Help_Rahmen, DISPATCH_METHOD, 2,
         [] {
             // 70000 is above 32767, the largest 16-bit integer. A LONG passed by value is
             // converted, so the range is what fails here, while the reference to a LONG at the
             // same index fails by its type.
             VARIANT v = byValue(VT_I4);
             v.lVal = 70000;
             return v;
         }(),
         6, DISP_E_OVERFLOW, 2},
        {"a missing argument", DISPID_Help_Rahmen, DISPATCH_METHOD, 0,
         [] {
             // This error code in a variant is how Automation passes an argument that the caller
             // left out.
             VARIANT v = byValue(VT_ERROR);
             v.scode = DISP_E_PARAMNOTFOUND;
             return v;
         }(),
         6, DISP_E_PARAMNOTOPTIONAL, 0},
        {"a null reference", DISPID_Help_Rahmen, DISPATCH_METHOD, 1, reference(VT_I4, nullptr), 6, E_POINTER, 1},
    };
    for (const Case& c : cases) {
        VARIANT args[6];
        // Copies afresh, so that the replacement of one case does not leak into the next.
        std::copy(std::begin(good), std::end(good), args);
        if (c.replaced >= 0)
            args[c.replaced] = c.replacement;
        // Skips from the front of the array: with a count of 5 the last parameter is dropped and
        // the first one stays at the end.
        DISPPARAMS p{args + (6 - c.count), nullptr, c.count, 0};
        UINT argumentError = 99;
        bool called = false;
        EXPECT_EQ(invoke(helpInterface(), c.member, IID_NULL, c.flags, &p, nullptr, &argumentError,
                         [&](const MemberDescription&, CallArguments& a) {
                             // Reads the three variant parameters before setting the flag, so text
                             // such as "abc" must fail at the latest here and called stays false.
                             for (std::size_t i = 0; i < 3; ++i)
                                 a.single(i);
                             called = true;
                         }),
                  c.expected)
            << c.what;
        EXPECT_EQ(argumentError, c.argumentError) << c.what;
        EXPECT_FALSE(called) << c.what;
    }
    // The arguments are good this time, so only the interface id, which must be IID_NULL, or the
    // null parameter block can cause the error. The target is empty because neither call may get
    // as far as using it.
    DISPPARAMS p{good, nullptr, 6, 0};
    EXPECT_EQ(invoke(helpInterface(), DISPID_Help_Rahmen, IID_IDispatch, DISPATCH_METHOD, &p, nullptr, nullptr, {}),
              DISP_E_UNKNOWNINTERFACE);
    EXPECT_EQ(invoke(helpInterface(), DISPID_Help_Rahmen, IID_NULL, DISPATCH_METHOD, nullptr, nullptr, nullptr, {}),
              E_POINTER);
    // The table and the argument arrays hold plain copies that share this one string, so it is
    // freed once, after the last call.
    VariantClear(&text);
}

TEST(Dispatch, namesMatchWithoutRegardToCaseAndParametersByTheirNames)
{
    // The first name is the member and the ones after it are its parameters.
    LPOLESTR names[3] = {const_cast<LPOLESTR>(u"fußzeileFREIGABE"), const_cast<LPOLESTR>(u"freigabe"), nullptr};
    DISPID ids[3];
    EXPECT_EQ(idsOfNames(helpInterface(), IID_NULL, names, 2, ids), S_OK);
    EXPECT_EQ(ids[0], DISPID_Help_FusszeileFreigabe);
    EXPECT_EQ(ids[1], 0);
    names[0] = const_cast<LPOLESTR>(u"RAHMEN");
    names[1] = const_cast<LPOLESTR>(u"y2");
    names[2] = const_cast<LPOLESTR>(u"z9");
    EXPECT_EQ(idsOfNames(helpInterface(), IID_NULL, names, 3, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_Help_Rahmen);
    // Parameter ids count from 0 in declared order, the reverse of the argument array, so y2 as
    // the fourth parameter is 3. The names that are known get their ids even though z9 makes the
    // whole call fail.
    EXPECT_EQ(ids[1], 3);
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);
    names[0] = const_cast<LPOLESTR>(u"Navigate");
    EXPECT_EQ(idsOfNames(helpInterface(), IID_NULL, names, 1, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
}

TEST(Dispatch, byValueArgumentsConvertAsOleAutomationDoes)
{
    const auto number = [](double d) {
        VARIANT v = byValue(VT_R8);
        v.dblVal = d;
        return v;
    };
    const auto text = [](const char16_t* t) {
        VARIANT v = byValue(VT_BSTR);
        v.bstrVal = SysAllocString(t);
        return v;
    };
    VARIANT boolean = byValue(VT_BOOL);
    boolean.boolVal = VARIANT_TRUE;
    struct Case {
        VARIANT in;
        VARTYPE to;
        HRESULT status;
        double expected;
    } cases[] = {
        {number(2.5), VT_I2, S_OK, 2},
        {number(3.5), VT_I2, S_OK, 4},
        {number(-2.5), VT_I2, S_OK, -2},
        {number(32767.5), VT_I2, DISP_E_OVERFLOW, 0},
        {number(1e10), VT_I4, DISP_E_OVERFLOW, 0},
        {text(u" 12 "), VT_I2, S_OK, 12},
        {text(u"M1"), VT_I2, DISP_E_TYPEMISMATCH, 0},
        {boolean, VT_I4, S_OK, -1},
        {byValue(VT_EMPTY), VT_I2, S_OK, 0},
        {byValue(VT_NULL), VT_I2, DISP_E_TYPEMISMATCH, 0},
        {text(u"true"), VT_BOOL, S_OK, -1},
        {number(0.5), VT_BOOL, S_OK, -1},
        {number(7), VT_R4, S_OK, 7},
    };
    for (Case& c : cases) {
        OwnedVariant out;
        EXPECT_EQ(changeType(out.get(), c.in, c.to), c.status) << c.expected;
        if (c.status == S_OK) {
            // Converting the result once more to a double lets one expected column serve every
            // target type; a true boolean compares as -1.
            OwnedVariant asDouble;
            ASSERT_EQ(changeType(asDouble.get(), out.get(), VT_R8), S_OK);
            EXPECT_EQ(asDouble.get().dblVal, c.expected);
            EXPECT_EQ(out.get().vt, c.to);
        } else {
            // A failed conversion must leave the target empty rather than half filled.
            EXPECT_EQ(out.get().vt, VT_EMPTY);
        }
        // Frees the strings made by text(); the loop variable is a non-const reference so that the
        // table's own variant is cleared.
        VariantClear(&c.in);
    }
    OwnedVariant t;
    ASSERT_EQ(changeType(t.get(), boolean, VT_BSTR), S_OK);
    // As text a boolean becomes the word, not the "-1" of its number.
    EXPECT_EQ(fromBstr(t.get().bstrVal), QStringLiteral("True"));
}

}  // namespace
