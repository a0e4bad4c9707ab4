// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The classes a form made in Qt Designer names for its placed controls, for a form compiled
// with uic (CMake's AUTOUIC): Qt Designer writes <header>tavro/form_controls.h</header> for
// Help and SMSMail, and uic's setupUi makes one of these in each control's place. Each is the
// control's placeholder, with the object name, geometry and properties the form gives it; the
// control itself comes to life in it when the host calls tavro::forms::bringToLife on the
// form's window after setupUi (tavro/form_loader.h), exactly as in a form loaded at run time.
// Part of the public headers; the classes carry the names Designer's widget box gives them.

#include <QString>
#include <QWidget>

#include <utility>

namespace tavro::forms {

class ControlPlaceholder : public QWidget {
public:
    ControlPlaceholder(QString progId, QWidget* parent) : QWidget(parent), progId_(std::move(progId)) {}
    // The class of the control that comes to life here: "Tavro.Help" or "Tavro.SMSMail".
    const QString& progId() const { return progId_; }

private:
    QString progId_;
};

}  // namespace tavro::forms

class Help : public tavro::forms::ControlPlaceholder {
public:
    explicit Help(QWidget* parent = nullptr) : ControlPlaceholder(QStringLiteral("Tavro.Help"), parent) {}
};

class SMSMail : public tavro::forms::ControlPlaceholder {
public:
    explicit SMSMail(QWidget* parent = nullptr) : ControlPlaceholder(QStringLiteral("Tavro.SMSMail"), parent) {}
};
