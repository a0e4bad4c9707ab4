// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The resources of the Tavro module, in an ELF section of their own that tools read from the
// file without loading the module.
//
// Section ".tavro.resources" (not loaded at run time) holds, little-endian:
//   "TAVRORES"                 8 bytes
//   version                    u32, 1
//   count                      u32
//   count entries, each:
//     type length, type        u16, UTF-8 ("TYPELIB", "BITMAP", "VERSION", "RCDATA")
//     name length, name        u16, UTF-8 (a number in decimal, or a name such as "_IID_HELP")
//     size, data               u32, bytes; then zero bytes up to a multiple of 4
//
// TYPELIB 1      the type library as ODL text (UTF-8)
// BITMAP 30000   the SMSMail toolbox bitmap, BITMAP 30001 the Help one: device-independent
//                bitmaps (a 40-byte BITMAPINFOHEADER, then the rows bottom-up)
// VERSION 1      the version information in the VS_VERSIONINFO layout
// RCDATA "_IID_HELP", "_SRCIID_HELP", "_IID_SMSMAIL", "_SRCIID_SMSMAIL"
//                a u32 byte count, then the 16-byte interface identifiers (the earlier one
//                first where there are two)

namespace tavro::com {

inline constexpr const char* TAVRO_RESOURCE_SECTION = ".tavro.resources";
inline constexpr const char TAVRO_RESOURCE_MAGIC[8] = {'T', 'A', 'V', 'R', 'O', 'R', 'E', 'S'};

}  // namespace tavro::com
