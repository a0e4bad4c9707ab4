// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The public reference-counting base as a host's objects use it: identity, interfaces, the
// count and the object's end.
#include "tavro/com_object.h"
#include "tavro/com_ptr.h"
#include "tavro/site.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace tavro::com;

namespace {

// Two interfaces of one object; its end is seen through *deleted.
class Language final : public ComObject<Implements<ITavroLanguage, IID_ITavroLanguage>,
                                        Implements<ITavroVariableService, IID_ITavroVariableService>> {
public:
    // The counter belongs to the test and must outlive the object, because the destructor writes
    // to it through this reference.
    explicit Language(int& deleted) : deleted_(deleted) {}
    // Counting instead of setting a flag lets a test tell one destruction from none and from a
    // repeated one.
    ~Language() override { ++deleted_; }
    HRESULT CurrentLanguage(LONG* language) noexcept override
    {
        *language = 1031;
        return S_OK;
    }
    HRESULT TextForKey(BSTR, BSTR*) noexcept override { return S_FALSE; }
    HRESULT Read(BSTR, VARIANT*, EXCEPINFO*) noexcept override { return E_NOTIMPL; }
    HRESULT Write(BSTR, VARIANT*, EXCEPINFO*) noexcept override { return E_NOTIMPL; }

private:
    int& deleted_;
};

// An interface of the object's own, not in the list: answered through the hook.
// {0E5C7C7B-2B9A-4C59-9E0A-6F0C2A1D3B11}
inline constexpr IID IID_Private{0x0E5C7C7B, 0x2B9A, 0x4C59, {0x9E, 0x0A, 0x6F, 0x0C, 0x2A, 0x1D, 0x3B, 0x11}};
class Private : public IUnknown {
public:
    virtual int secret() noexcept = 0;

protected:
    // Protected and not virtual: a holder of a Private pointer cannot delete the object and has to
    // end its use through Release.
    ~Private() = default;
};

// IUnknown is a base twice here, once under ITavroLanguage and once under Private, so the object
// has two IUnknown parts at different addresses.
class WithPrivate final : public ComObject<Implements<ITavroLanguage, IID_ITavroLanguage>>, public Private {
public:
    // This override and the two below fill the slots of both IUnknown bases. ComObject's own
    // versions do not override those of its sibling Private, so without them the class would stay
    // abstract. Forwarding keeps one count and one identity for both.
    HRESULT QueryInterface(REFIID riid, void** object) noexcept override
    {
        return ComObject::QueryInterface(riid, object);
    }
    ULONG AddRef() noexcept override { return ComObject::AddRef(); }
    ULONG Release() noexcept override { return ComObject::Release(); }
    HRESULT CurrentLanguage(LONG*) noexcept override { return E_NOTIMPL; }
    HRESULT TextForKey(BSTR, BSTR*) noexcept override { return E_NOTIMPL; }
    int secret() noexcept override { return 42; }

private:
    void* findInterface(REFIID riid) noexcept override
    {
        // The cast moves the pointer to the Private part; a bare this converted to void* would
        // give the caller the wrong vtable. No reference is taken here.
        return riid == IID_Private ? static_cast<Private*>(this) : nullptr;
    }
};

TEST(ComObject, answersIUnknownAndEveryListedInterfaceWithOneIdentity)
{
    int deleted = 0;
    // A new object already carries one reference, which adopt takes over without adding another.
    auto object = ComPtr<ITavroLanguage>::adopt(new Language(deleted));
    ComPtr<IUnknown> identity, again;
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, identity.putVoid()), S_OK);
    ComPtr<ITavroVariableService> variables;
    ASSERT_EQ(object->QueryInterface(IID_ITavroVariableService, variables.putVoid()), S_OK);
    ASSERT_TRUE(variables);
    EXPECT_EQ(variables->Read(nullptr, nullptr, nullptr), E_NOTIMPL);
    // Asked through the second interface, IUnknown is the same object.
    ASSERT_EQ(variables->QueryInterface(IID_IUnknown, again.putVoid()), S_OK);
    // COM promises equal pointers only for IUnknown, so identity is compared on that interface.
    EXPECT_EQ(again.get(), identity.get());
    ComPtr<ITavroLanguage> language;
    ASSERT_EQ(variables->QueryInterface(IID_ITavroLanguage, language.putVoid()), S_OK);
    EXPECT_EQ(language.get(), object.get());
    LONG number = 0;
    EXPECT_EQ(language->CurrentLanguage(&number), S_OK);
    EXPECT_EQ(number, 1031);

    // Starts non-null so that the null check below proves the failing call cleared it.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(IID_ITavroSite, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST(ComObject, theLastReleaseDeletesTheObjectOnce)
{
    int deleted = 0;
    auto* object = new Language(deleted);
    ITavroLanguage* language = object;
    // The count starts at 1 on construction, hence 2 here.
    EXPECT_EQ(language->AddRef(), 2u);
    ComPtr<ITavroVariableService> variables;
    ASSERT_EQ(language->QueryInterface(IID_ITavroVariableService, variables.putVoid()), S_OK);
    // AddRef made it 2 and QueryInterface 3, so this leaves 2; the reset below takes it to 1.
    EXPECT_EQ(language->Release(), 2u);
    variables.reset();
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(language->Release(), 0u);
    EXPECT_EQ(deleted, 1);
}

TEST(ComObject, aDerivedClassAnswersItsOwnInterfaceThroughTheHook)
{
    auto object = ComPtr<ITavroLanguage>::adopt(new WithPrivate);
    ComPtr<Private> hidden;
    ASSERT_EQ(object->QueryInterface(IID_Private, hidden.putVoid()), S_OK);
    EXPECT_EQ(hidden->secret(), 42);
    ComPtr<IUnknown> fromHidden, fromListed;
    ASSERT_EQ(hidden->QueryInterface(IID_IUnknown, fromHidden.putVoid()), S_OK);
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, fromListed.putVoid()), S_OK);
    // One query enters through Private's part and the other through the listed interface, yet both
    // must end at the same IUnknown.
    EXPECT_EQ(fromHidden.get(), fromListed.get());
    void* none = nullptr;
    EXPECT_EQ(hidden->QueryInterface(IID_ITavroVariableService, &none), E_NOINTERFACE);
}

TEST(ComObject, referencesTakenAndReleasedOnManyThreadsLeaveTheCountExact)
{
    int deleted = 0;
    auto* object = new Language(deleted);
    ITavroLanguage* language = object;
    std::vector<std::thread> threads;
    // Four threads make 20000 balanced pairs each. The reference from construction stays with the
    // main thread, so the count cannot reach 0 while they run.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([language] {
            for (int i = 0; i < 20000; ++i) {
                language->AddRef();
                language->Release();
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(deleted, 0);
    // A single lost increment or decrement among the 80000 pairs would make this differ from 0 or
    // end the object early.
    EXPECT_EQ(language->Release(), 0u);
    EXPECT_EQ(deleted, 1);
}

}  // namespace
