// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/check/finding.h"

#include "src/shared/logging.h"

#include <QJsonObject>

#include <algorithm>
#include <tuple>

namespace tavro::check {

namespace {

// Orders, counts and filters the findings of a check and words them as text or JSON. Report::sort
// also drops repeats, so it belongs after the last add; toText, toJson and about keep whatever
// order the list has by then. The installation's texts go through printable on their way into
// either output.
int kindOrder(const QString& faultKind)
{
    if (faultKind.isEmpty())
        return 0;
    static const QStringList kinds{QStringLiteral("Alarms"), QStringLiteral("Warnings"),
                                   QStringLiteral("MaterialChange")};
    const qsizetype i = kinds.indexOf(faultKind);
    // indexOf gives -1 for a kind not in the list, which ranks last with 4; the listed ones rank 1
    // to 3, so "Warnings" gives 1 + 1 = 2.
    return i < 0 ? 4 : static_cast<int>(i) + 1;
}

}  // namespace

QString severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error: return QStringLiteral("error");
    case Severity::Warning: return QStringLiteral("warning");
    // Leaves the switch for the return below, which also covers a value outside the enum.
    case Severity::Note: break;
    }
    return QStringLiteral("note");
}

void Report::sort()
{
    // The key serves both the sorting and the removal of repeats. Severity is not in it: of two
    // findings that differ only there, the one added first stays, because the sort is stable.
    const auto key = [](const Finding& f) {
        return std::make_tuple(f.designation, kindOrder(f.faultKind), f.number, f.language, f.resolution, f.kind,
                               f.location, f.message);
    };
    std::stable_sort(findings_.begin(), findings_.end(),
                     [&](const Finding& a, const Finding& b) { return key(a) < key(b); });
    // std::unique drops only equal neighbours, so it depends on the sort just before.
    findings_.erase(std::unique(findings_.begin(), findings_.end(),
                                [&](const Finding& a, const Finding& b) { return key(a) == key(b); }),
                    findings_.end());
}

int Report::count(Severity severity) const
{
    return static_cast<int>(
        std::count_if(findings_.begin(), findings_.end(), [&](const Finding& f) { return f.severity == severity; }));
}

std::vector<Finding> Report::about(const QString& designation, const QString& faultKind, int number) const
{
    std::vector<Finding> out;
    // The designation matches in any case, but the fault kind must be spelled exactly alike.
    for (const Finding& f : findings_)
        if (f.number == number && f.faultKind == faultKind &&
            f.designation.compare(designation, Qt::CaseInsensitive) == 0)
            out.push_back(f);
    return out;
}

QString subjectOf(const Finding& f)
{
    QStringList parts;
    // The number is shown only along with a designation or kind. "M1", "Alarms", 7 and 800 without
    // a language give "M1 Alarms 7, 800 px".
    if (!f.designation.isEmpty() || !f.faultKind.isEmpty()) {
        QString topic = f.designation;
        if (!f.faultKind.isEmpty())
            topic += (topic.isEmpty() ? QString() : QStringLiteral(" ")) + f.faultKind;
        if (f.number > 0)
            topic += u' ' + QString::number(f.number);
        parts << topic;
    }
    if (!f.language.isEmpty())
        parts << f.language;
    if (f.resolution > 0)
        parts << QStringLiteral("%1 px").arg(f.resolution);
    return parts.isEmpty() ? QStringLiteral("installation") : parts.join(QStringLiteral(", "));
}

QString Report::toText() const
{
    QString out;
    for (const Finding& f : findings_)
        // Names and texts of the installation stand in the subject, the location and the message:
        // each is made printable, so that none can start a line of its own or steer a terminal.
        out += QStringLiteral("%1: %2 [%3] %4\n    %5\n")
                   .arg(severityName(f.severity), printable(subjectOf(f)), printable(f.kind), printable(f.location),
                        printable(f.message));
    const auto plural = [](int n, const char* word) {
        return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(word)).arg(n == 1 ? "" : "s");
    };
    out += plural(count(Severity::Error), "error") + QStringLiteral(", ") +
           plural(count(Severity::Warning), "warning") + QStringLiteral(", ") + plural(count(Severity::Note), "note") +
           u'\n';
    return out;
}

QJsonObject toJson(const Finding& f)
{
    // As printable as the text report: a reader of the JSON prints the texts as they come.
    QJsonObject o{{QStringLiteral("severity"), severityName(f.severity)},
                  {QStringLiteral("kind"), printable(f.kind)},
                  {QStringLiteral("location"), printable(f.location)},
                  {QStringLiteral("message"), printable(f.message)}};
    // From here on a field that is empty or 0 is left out, so a reader has to take a missing key
    // as "does not apply".
    if (!f.designation.isEmpty())
        o.insert(QStringLiteral("designation"), printable(f.designation));
    if (!f.faultKind.isEmpty())
        o.insert(QStringLiteral("faultKind"), printable(f.faultKind));
    if (f.number > 0)
        o.insert(QStringLiteral("number"), f.number);
    if (!f.language.isEmpty())
        o.insert(QStringLiteral("language"), printable(f.language));
    if (f.resolution > 0)
        o.insert(QStringLiteral("resolution"), f.resolution);
    return o;
}

QJsonArray Report::toJson() const
{
    QJsonArray a;
    // Qualified because the member toJson hides the free function of the same name here.
    for (const Finding& f : findings_)
        a.append(check::toJson(f));
    return a;
}

}  // namespace tavro::check
