#pragma once
// Writes of one kind (voice messages, prompts, the service log) that failed, said on standard
// error with the file and the system's reason. Under systemd that is the journal, which
// usually lives on another file system than the service folder and still takes a line when
// the folder's disk is full. One line a run of failures: a failure is said when the write of
// that kind before it succeeded (or there was none); those that follow it are not, until a
// write of that kind succeeds again.

#include <QString>
#include <atomic>

class WriteFailures {
public:
    // `what` names the kind of file in the line: "the voice message", "the prompt".
    explicit WriteFailures(QString what);

    // Any thread.
    void failed(const QString& file, const QString& reason);
    void succeeded();

private:
    const QString what_;
    std::atomic<bool> failing_{false};
};
