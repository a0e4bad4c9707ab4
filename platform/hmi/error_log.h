#pragma once

#include "src/shared/hmi_services.h"

#include <QString>

#include <cstdio>
#include <memory>
#include <vector>

namespace tavro::hmi {

// Where the error sinks of a process write: one line per report as a warning of its area's
// logging category (tavro.help, tavro.db, ...; reportCategory) and, if set, with its time to a
// log file, and the reports kept in order for the host's dump.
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
    void setEcho(bool toStandardError) { echo_ = toStandardError; }
    void add(const Report& report) noexcept;
    void flush() noexcept;
    const std::vector<Report>& reports() const { return reports_; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const noexcept { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> file_;
    bool echo_ = true;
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
