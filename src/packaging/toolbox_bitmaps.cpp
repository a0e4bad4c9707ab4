// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/packaging/toolbox_bitmaps.h"

#include <QtEndian>

#include <array>
#include <cstdint>

namespace tavro::packaging {

namespace {

// Draws the two toolbox pictures from character rows and packs them into device-independent
// bitmaps. Each public function holds its own rows and passes them with the shared palette to
// bitmap, which writes the header and then the pixels. The rows must match the size set here, as
// the header, the row length and the loops all derive from it.
constexpr int width = 16, height = 15;
using Rgb = std::array<std::uint8_t, 3>;

// A picture drawn from rows of characters, one colour per character.
QByteArray bitmap(const char* const (&rows)[height], Rgb (*colourOf)(char))
{
    // Rows of a bitmap take a multiple of four bytes. Here 16 pixels need 48 bytes, which already
    // fits; a width of 15 would need 45 and be rounded up to 48.
    const int stride = (width * 3 + 3) / 4 * 4;
    // The zero fill also supplies the header fields not set below, among them the compression,
    // where zero means plain pixels.
    QByteArray dib(40 + stride * height, '\0');
    auto* h = reinterpret_cast<uchar*>(dib.data());
    qToLittleEndian<std::uint32_t>(40, h);
    qToLittleEndian<std::int32_t>(width, h + 4);
    qToLittleEndian<std::int32_t>(height, h + 8);  // positive: bottom-up
    qToLittleEndian<std::uint16_t>(1, h + 12);  // planes
    qToLittleEndian<std::uint16_t>(24, h + 14);  // bits per pixel
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(stride * height), h + 20);
    for (int y = 0; y < height; ++y) {
        // The top row of the picture goes last: y = 0 starts at byte 40 + 48 * 14 = 712, and y =
        // 14 directly after the header.
        uchar* row = h + 40 + stride * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            // Reads 16 characters from each row, so a shorter string would be read past its end.
            const Rgb c = colourOf(rows[y][x]);
            row[3 * x] = c[2];  // blue, green, red
            row[3 * x + 1] = c[1];
            row[3 * x + 2] = c[0];
        }
    }
    return dib;
}

// A character not listed, such as the dots in the rows, gets the background colour.
Rgb palette(char c)
{
    switch (c) {
    case '#': return {0x00, 0x00, 0x00};  // outline
    case 'w': return {0xFF, 0xFF, 0xFF};  // paper
    case 'b': return {0x00, 0x00, 0xC0};  // the panel's dark blue
    case 'r': return {0xC0, 0x00, 0x00};  // the alarm's red
    case 'y': return {0xFF, 0xD7, 0x00};  // the letter's seal
    default: return {0xC0, 0xC0, 0xC0};  // the toolbox's grey background
    }
}

}  // namespace

QByteArray helpToolboxBitmap()
{
    static const char* const rows[height] = {
        "..##########....", "..#wwwwwwww##...", "..#wwwbbbwww#...", "..#wwbwwwbww#...", "..#wwwwwwbww#...",
        "..#wwwwwbwww#...", "..#wwwwbwwww#...", "..#wwwwbwwww#...", "..#wwwwwwwww#...", "..#wwwwbwwww#...",
        "..#wwwwwwwww#...", "..#rrrrrrrrr#...", "..#rrrrrrrrr#...", "..###########...", "................",
    };
    return bitmap(rows, palette);
}

QByteArray smsmailToolboxBitmap()
{
    static const char* const rows[height] = {
        "................", "................", "................", "###############.", "##wwwwwwwwwww##.",
        "#w#wwwwwwwww#w#.", "#ww#wwwwwww#ww#.", "#www#wwwww#www#.", "#wwww#wyw#wwww#.", "#wwww#yyy#wwww#.",
        "#www#wwywww#ww#.", "#ww#wwwwwwww#w#.", "#w#wwwwwwwwww##.", "###############.", "................",
    };
    return bitmap(rows, palette);
}

}  // namespace tavro::packaging
