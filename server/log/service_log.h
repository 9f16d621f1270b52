#pragma once
// The service log: "service.log" in the service folder, eight lines an entry,
// moved to "backup.log" when it grows past 3,145,728 bytes. Writing never
// blocks the caller on a bad folder and never raises. An entry is written whole or not at
// all; one that cannot be written is said on standard error (see WriteFailures).

#include <QString>
#include <mutex>

#include "log/write_failures.h"

class ServiceLog {
public:
    static constexpr qint64 kMaxSize = 3145728;

    // An empty folder switches the log off.
    void setFolder(const QString& folder);
    QString folder() const;
    QString path() const;

    void write(const QString& type, const QString& routine, const QString& params,
               const QString& message);
    void writeBanner();

    // The log every part of the service writes to.
    static ServiceLog& instance();

private:
    bool appendText(const QString& text);

    mutable std::mutex mutex_;
    QString folder_;
    WriteFailures failures_{QStringLiteral("the service log")};
};

// Appends one entry to the service's log.
void WriteLogMsg(const QString& type, const QString& routine, const QString& params,
                 const QString& message);
// Appends the start banner.
void NewServiceStart();

// 64-bit size of the file at `path`, 0 when there is none.
qint64 MyGetFileSize(const QString& path);
