#pragma once
// The console's log file "Porterly.log", written only for unexpected errors.
// Each run's first entry follows a banner. An entry is appended whole with one checked
// write; one that cannot be written (a full disk) is said on standard error, once for a
// run of such failures, and again after an entry has been written.

#include <QString>

class LogFile {
public:
    // The folder the log lives in; the next entry writes the banner first.
    void init(const QString& folder);
    void write(const QString& text);

    QString path() const;

    static LogFile& instance();

private:
    void failed(const QString& reason);

    QString folder_;
    bool bannerPending_ = true;
    bool failing_ = false;  // the last entry could not be written, and that was said
};
