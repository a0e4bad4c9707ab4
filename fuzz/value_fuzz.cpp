// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The value conversions on arbitrary texts and numbers: every conversion returns or fails
// with a failure of this system; the 16- and 32-bit conversions round as the double does and
// fail exactly outside their range; a number's text reads back as the same number.
#include "scratch_file.h"

#include "src/shared/failure.h"
#include "src/shared/value.h"

#include <cmath>
#include <cstring>

using namespace tavro;

namespace {

// Runs one conversion and turns a Failure into an empty optional, storing its number where the
// caller asks for it. On success the number stays untouched. Any other exception passes through
// and ends the run as a finding.
template <class F>
std::optional<decltype(std::declval<F>()())> attempt(F&& f, int* number = nullptr)
{
    try {
        return f();
    } catch (const Failure& e) {
        if (number)
            *number = e.number();
        return std::nullopt;
    }
}

void check(bool condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "%s\n", what);
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Value v;
    // The first byte picks the kind and the rest is the payload: 7 gives 7 % 5 = 2, an integer.
    // Kinds 1 and 2 with fewer than 8 bytes left fall through to Value().
    const std::uint8_t kind = data[0] % 5;
    ++data, --size;
    if (kind == 0) {
        v = Value(fuzz::utf8(data, size));
    } else if (kind == 1 && size >= 8) {
        // Copied bytewise because the input need not be aligned; every bit pattern can occur, NaN
        // and the infinities included.
        double d;
        std::memcpy(&d, data, 8);
        v = Value(d);
    } else if (kind == 2 && size >= 8) {
        long long i;
        std::memcpy(&i, data, 8);
        v = Value(i);
    } else if (kind == 3) {
        v = Value(size > 0 && (data[0] & 1));
    } else {
        v = kind == 4 && size == 0 ? Value::null() : Value();
    }

    const auto d = attempt([&] { return v.toDouble(); });
    int failure16 = 0, failure32 = 0;
    const auto i16 = attempt([&] { return v.toInt16(); }, &failure16);
    const auto i32 = attempt([&] { return v.toInt32(); }, &failure32);
    const auto b = attempt([&] { return v.toBool(); });
    const auto t = attempt([&] { return v.toText(); });
    attempt([&] { return v.isGreaterThan(999); });
    // Outside attempt, so here even a Failure ends the run.
    v.describe();

    if (d) {
        // The range is tested after rounding, ties to even by default: -32768.5 becomes -32768 and
        // fits, 32767.5 becomes 32768 and must overflow.
        const double r = std::nearbyint(*d);
        const bool fits16 = std::isfinite(r) && r >= -32768.0 && r <= 32767.0;
        check(fits16 == i16.has_value(), "toInt16 disagrees with toDouble about the range");
        if (i16)
            check(*i16 == r, "toInt16 rounds differently from toDouble");
        else
            check(failure16 == Overflow, "toInt16 fails with another failure than overflow");
        const bool fits32 = std::isfinite(r) && r >= -2147483648.0 && r <= 2147483647.0;
        check(fits32 == i32.has_value(), "toInt32 disagrees with toDouble about the range");
        if (i32)
            check(*i32 == r, "toInt32 rounds differently from toDouble");
        else
            check(failure32 == Overflow, "toInt32 fails with another failure than overflow");
        // NaN differs from 0, so its boolean must be true.
        if (v.isNumber())
            check(b && *b == (*d != 0.0), "a number's boolean is not whether it is 0");
    }
    // Compared as doubles, so an integer beyond 2^53 need only match its rounded value, and -0
    // equals 0.
    if ((v.isDouble() || v.isInteger()) && std::isfinite(*d)) {
        const auto back = attempt([&] { return Value(*t).toDouble(); });
        check(back && *back == *d, "a number's text does not read back as the number");
    }
    return 0;
}
