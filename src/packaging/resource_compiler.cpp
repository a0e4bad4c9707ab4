// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// tavro-resources FILE: writes the module's resource section, made from the description, for
// the build to put into the module file.
#include "src/packaging/module_resources.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavro-resources FILE\n");
        return 2;
    }
    QFile out(QFile::decodeName(argv[1]));
    const QByteArray resources = tavro::packaging::moduleResources(tavro::packaging::library());
    if (!out.open(QIODevice::WriteOnly) || out.write(resources) != resources.size()) {
        std::fprintf(stderr, "tavro-resources: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
