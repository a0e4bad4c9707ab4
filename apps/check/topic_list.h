// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/check/installation_survey.h"

#include <QJsonArray>
#include <QString>

namespace tavro::check {

// Every topic the installation defines, one line each: designation, kind, number, and the
// languages with a text, a page and a heading, the video and the picture.
QString topicListText(InstallationSurvey& survey);
QJsonArray topicListJson(InstallationSurvey& survey);

}  // namespace tavro::check
