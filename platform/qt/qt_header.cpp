// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/qt_header.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>

namespace tavro::qt {

namespace {

// A text colour that reads on the band: white on a dark background, black on a light one.
QColor textOn(const QColor& background) { return background.lightness() < 128 ? Qt::white : Qt::black; }

}  // namespace

QLocale localeOfLanguage(std::int32_t languageId)
{
    // The primary language is the low ten bits of a Windows language id.
    static const std::pair<int, QLocale::Language> languages[] = {
        {0x01, QLocale::Arabic},          {0x04, QLocale::Chinese},   {0x05, QLocale::Czech},
        {0x06, QLocale::Danish},          {0x07, QLocale::German},    {0x08, QLocale::Greek},
        {0x09, QLocale::English},         {0x0A, QLocale::Spanish},   {0x0B, QLocale::Finnish},
        {0x0C, QLocale::French},          {0x0E, QLocale::Hungarian}, {0x10, QLocale::Italian},
        {0x11, QLocale::Japanese},        {0x12, QLocale::Korean},    {0x13, QLocale::Dutch},
        {0x14, QLocale::NorwegianBokmal}, {0x15, QLocale::Polish},    {0x16, QLocale::Portuguese},
        {0x18, QLocale::Romanian},        {0x19, QLocale::Russian},   {0x1B, QLocale::Slovak},
        {0x1D, QLocale::Swedish},         {0x1F, QLocale::Turkish},   {0x24, QLocale::Slovenian},
    };
    const int primary = languageId & 0x3FF;
    for (const auto& [id, language] : languages)
        if (id == primary)
            return QLocale(language);
    return QLocale::c();
}

HeaderBand::HeaderBand(PanelContext& context, QWidget* parent) : QWidget(parent), context_(context)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x40));
    setPalette(palette);
    // The clock shows minutes; a look every second keeps it within a second of the turn.
    clock_.setInterval(1000);
    QObject::connect(&clock_, &QTimer::timeout, this, [this] { update(); });
    clock_.start();
}

QString HeaderBand::machineText() const { return context_.headerFacts ? context_.headerFacts().machine : QString(); }

QString HeaderBand::timeText() const
{
    if (!context_.headerFacts)
        return {};
    const QLocale locale = localeOfLanguage(context_.texts ? context_.texts->language() : 1033);
    return locale.toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

void HeaderBand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!context_.headerFacts)
        return;
    const HeaderFacts facts = context_.headerFacts();
    const QColor background = toQColor(facts.background);
    painter.fillRect(rect(), background);
    painter.setPen(textOn(background));
    // Two fifths of the band's height, as the help's own headings stand in their rows.
    QFont font = context_.font(context_.fontSubstitute, 1.0, true);
    font.setPixelSize(std::max(1, height() * 2 / 5));
    painter.setFont(font);
    const int margin = std::max(1, height() / 4);
    const QRect area = rect().adjusted(margin, 0, -margin, 0);
    const Qt::Alignment start = facts.rightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment end = facts.rightToLeft ? Qt::AlignLeft : Qt::AlignRight;
    painter.drawText(area, int(start | Qt::AlignVCenter), facts.machine);
    painter.drawText(area, int(end | Qt::AlignVCenter), timeText());
}

QtHeader::QtHeader(PanelContext& context, QWidget* parent, const ChildSpec& spec)
    : QtPlaced(context, new HeaderBand(context, parent), spec)
{
    typeName_ = QStringLiteral("Header");
}

}  // namespace tavro::qt
