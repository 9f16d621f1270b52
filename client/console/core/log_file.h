#pragma once
// The console's log file "Porterly.log", written only for unexpected errors.
// Each run's first entry follows a banner; an entry that cannot be written is
// dropped without a message.

#include <QString>

class LogFile {
public:
    // The folder the log lives in; the next entry writes the banner first.
    void init(const QString& folder);
    void write(const QString& text);

    QString path() const;

    static LogFile& instance();

private:
    QString folder_;
    bool bannerPending_ = true;
};
