#pragma once
// The rows of an event-log reply (112), read in place from the reply's bytes:
// a row is decoded only when it is asked for, so a reply of 100,000 rows is
// never copied row by row.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "records/event_rec.h"

class EventRows {
public:
    EventRows() = default;
    // The rows of a reply 112; nothing when its count does not fit its bytes.
    static std::optional<EventRows> fromReply(const QByteArray& reply);
    // The reply 112 that carries `records`, as the service builds it.
    static QByteArray replyOf(const std::vector<TEventRec>& records);
    static EventRows of(const std::vector<TEventRec>& records) {
        return *fromReply(replyOf(records));
    }

    int size() const { return count_; }
    bool empty() const { return count_ == 0; }

    TEventRec at(int i) const;
    int32_t code(int i) const { return i32(i, eventrec::kCode); }
    double dateTime(int i) const;
    int32_t msgType(int i) const { return i32(i, eventrec::kMsgType); }
    int32_t msgCode(int i) const { return i32(i, eventrec::kMsgCode); }
    int32_t msgWithCmd(int i) const { return i32(i, eventrec::kMsgWithCmd); }
    QString msg(int i) const;
    QString channel(int i) const;
    QString message(int i) const;  // the extra text

private:
    const char* item(int i) const;
    int32_t i32(int i, qsizetype field) const;

    QByteArray bytes_;
    int count_ = 0;
};
