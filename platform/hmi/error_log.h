// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/hmi_services.h"

#include <QString>

#include <cstdio>
#include <memory>
#include <vector>

namespace tavro::hmi {

// Where the error sinks of a process write: one line per report with its time to the log file,
// if one is set, and the reports kept in order for the host's dump. The reporting code has
// logged each report already, under its own area.
class ErrorLog {
public:
    struct Report {
        double number;
        QString description, source, procedure;
        bool first;
    };

    ErrorLog();
    ~ErrorLog();
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;
    void setFile(const QString& path);
    void add(const Report& report) noexcept;
    void flush() noexcept;
    const std::vector<Report>& reports() const { return reports_; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const noexcept { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::vector<Report> reports_;
};

// The error sink the module creates on its first report. It never throws.
class LoggingErrorSink : public ErrorSink {
public:
    explicit LoggingErrorSink(ErrorLog& log) : log_(log) {}
    void ErrMessage(double& number, QString& description, QString& source, QString& procedure, bool firstCall) override;
    void CloseMe() override;

private:
    ErrorLog& log_;
};

}  // namespace tavro::hmi
