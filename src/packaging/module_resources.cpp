// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/packaging/module_resources.h"

#include "src/packaging/little_endian.h"
#include "src/packaging/toolbox_bitmaps.h"
#include "src/packaging/type_library.h"
#include "src/packaging/version_info.h"
#include "tavro/resources.h"

#include <vector>

namespace tavro::packaging {

using namespace tavro::com;

namespace {

// Builds the module's resource section as one byte array. moduleResources first collects the
// entries in memory, taking texts, bitmaps and identifier lists from the library description, and
// then writes them one after another behind a short header. Type and name carry 16-bit lengths and
// the data a 32-bit length, so a reader can step from entry to entry.
struct Resource {
    QByteArray type, name, data;
};

QByteArray identifiers(std::vector<GUID> ids)
{
    // The leading number is the length in bytes, not the count: one identifier gives 16, two give
    // 32. The first three fields are written little-endian, the last eight bytes as they stand.
    QByteArray b;
    put32(b, static_cast<std::uint32_t>(ids.size() * sizeof(GUID)));
    for (const GUID& g : ids) {
        put32(b, g.Data1);
        put16(b, g.Data2);
        put16(b, g.Data3);
        b.append(reinterpret_cast<const char*>(g.Data4), 8);
    }
    return b;
}

// The earlier identifier first, then the current one.
std::vector<GUID> listed(const InterfaceDescription& i)
{
    if (i.earlierIid != GUID_NULL)
        return {i.earlierIid, i.iid};
    return {i.iid};
}

}  // namespace

QByteArray moduleResources(const LibraryDescription& l)
{
    std::vector<Resource> resources{{"TYPELIB", "1", typeLibraryText(l)}, {"VERSION", "1", versionInfo(l)}};
    for (const ClassDescription& c : l.classes) {
        resources.push_back({"BITMAP", QByteArray::number(c.toolboxBitmap),
                             c.name == QLatin1String("Help") ? helpToolboxBitmap() : smsmailToolboxBitmap()});
        resources.push_back({"RCDATA", c.iidResource.toUtf8(), identifiers(listed(c.defaultInterface))});
        resources.push_back({"RCDATA", c.sourceIidResource.toUtf8(), identifiers(listed(c.eventInterface))});
    }
    QByteArray b(com::TAVRO_RESOURCE_MAGIC, 8);
    put32(b, 1);
    put32(b, static_cast<std::uint32_t>(resources.size()));
    for (const Resource& r : resources) {
        put16(b, static_cast<std::uint16_t>(r.type.size()));
        b += r.type;
        put16(b, static_cast<std::uint16_t>(r.name.size()));
        b += r.name;
        put32(b, static_cast<std::uint32_t>(r.data.size()));
        b += r.data;
        // Padding keeps the next entry on a multiple of four bytes and is not part of the stored
        // data length. A bitmap named "30001" takes 19 bytes before its 760 bytes of data, 779 in
        // all, so one zero follows.
        while (b.size() % 4)
            b.append('\0');
    }
    return b;
}

}  // namespace tavro::packaging
