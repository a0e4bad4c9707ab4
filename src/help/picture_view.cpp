// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/shared/failure.h"
#include "src/help/help.h"
#include "src/shared/procedure.h"

namespace tavro {

void Help::BildAnzeigen() noexcept
{
    Procedure p(global_, lcHelp, QStringLiteral("BildAnzeigen"));
    // A picture that cannot be loaded leaves the box with its previous picture and size,
    // which the steps below place and show.
    p([&] { pictureBox().setPicture(module_.pictures().load(state_.BildDatei, module_.installationFolder())); });
    // Taken before any resizing; it stays 0 when the division fails, which the height step tests
    // for.
    double r = 0;
    p([&] {
        if (pictureBox().height() == 0)
            throw Failure(DivisionByZero, QStringLiteral("Division by zero"));
        r = static_cast<double>(pictureBox().width()) / pictureBox().height();
    });
    p([&] { pictureBox().setWidth(surface().width()); });
    p([&] {
        if (r == 0)
            throw Failure(DivisionByZero, QStringLiteral("Division by zero"));
        pictureBox().setHeight(static_cast<Twips>(pictureBox().width() / r));
    });
    p([&] {
        const auto [T, H] = band();
        pictureBox().setTop(T + (H - pictureBox().height()) / 2);
    });
    Twips T = 0, H = 0;
    p([&] { std::tie(T, H) = band(); });
    // With a surface 12000 wide, r 1.5 and H 6000, the height of 8000 is too tall, so the box
    // becomes 9000 by 6000 at left 1500.
    if (p.test([&] { return H < pictureBox().height(); })) {
        p([&] { pictureBox().setHeight(H); });
        p([&] { pictureBox().setWidth(static_cast<Twips>(pictureBox().height() * r)); });
        p([&] { pictureBox().setTop(T); });
    }
    p([&] { pictureBox().setLeft((surface().width() - pictureBox().width()) / 2); });
    p([&] { pictureBox().setVisible(true); });
}

}  // namespace tavro
