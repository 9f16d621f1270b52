// The channel list kept in step with the recorder: device and channel rows, the
// device-change watch and the once-a-second line-state poll.

#include <QSet>
#include <utility>

#include "db/my_query.h"
#include "engine/engine_slot.h"
#include "host/service_log.h"
#include "protocol/console_server.h"
#include "time/clock.h"
#include "velmor/velmor_client.h"
#include "wire/codes.h"

namespace {

const QString kError = QStringLiteral("Ошибка");

QStringList splitList(const QString& text) {
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('|'));
}

}  // namespace

void ChannelEngine::prepare() {
    notifySkip_.clear();
    SyncSecretaryActive(false);
    UpdateChannelList();
}

void ChannelEngine::CheckVelmorDevices() {
    if (!ctx_.connectVelmor()) {
        return;
    }
    if (ctx_.lastConnectError() != 0) {
        // The link was just made again: everything may have changed meanwhile.
        ctx_.clearLastConnectError();
        refresh();
    }
    IVelmorClient* client = ctx_.client();
    TRecorderMessage message;
    const int32_t result = client->PeekMessage(message);
    if (result == velmor::kOk) {
        const int32_t code = message.code();
        if (code == RM_DEVICE_LIST_CHANGED || code == RM_DEVICE_EVENTS ||
            code == RM_CHANNEL_RENAMED) {
            refresh();
        }
    } else if (result != velmor::kNoMessage) {
        WriteLogMsg(
            kError, QStringLiteral("CheckVelmorDevices"),
            QStringLiteral("FVelmorClient.PeekMessage"),
            QStringLiteral("Ошибка чтения из очереди сообщений #") + velmor::resultHex(result));
    }
}

void ChannelEngine::refresh() {
    SyncSecretaryActive(false);
    UpdateChannelList();
    notifyAll();
}

bool ChannelEngine::refreshChannelRows() {
    TMyQuery& q = *ctx_.query;
    QStringList devices;
    if (ctx_.connectVelmor()) {
        QString text;
        if (ctx_.client()->GetDeviceList(text) == velmor::kOk) {
            devices = splitList(text);
        }
    }
    if (devices.isEmpty()) {
        q.Close();
        q.ClearSQL();
        q.AddSQL(QStringLiteral("update channellist set deviceactive='false', LineState = 3"));
        if (q.ExecSQL()) {
            loadPlans();
        }
        return false;
    }
    QSet<std::pair<QString, QString>> present;
    for (const QString& device : devices) {
        int32_t flags = 0;
        IVelmorClient* client = ctx_.client();
        if (client->GetDeviceFlags(device, flags) != velmor::kOk ||
            !(flags & velmor::kDeviceInUse)) {
            continue;
        }
        QString hardText;
        QString userText;
        client->GetChannelList(device, 1, hardText);
        client->GetChannelList(device, 2, userText);
        const QStringList hard = splitList(hardText);
        const QStringList user = splitList(userText);
        for (int i = 0; i < hard.size(); ++i) {
            const QString& h = hard[i];
            const QString u = user.value(i);
            present.insert({device.trimmed(), h.trimmed()});
            q.Close();
            q.ClearSQL();
            q.AddSQL(
                QStringLiteral("select * from channellist where devicename=:prmStr and "
                               "channelhardname=:prmStr2"));
            q.ParamByName(QStringLiteral("prmStr")).SetValue(device);
            q.ParamByName(QStringLiteral("prmStr2")).SetValue(h);
            if (!q.Open()) {
                return false;
            }
            const bool exists = !q.DataSet().IsEmpty();
            q.Close();
            q.ClearSQL();
            if (exists) {
                q.AddSQL(QStringLiteral(
                    "update channellist set channelusername=:prmStr, deviceactive='true' where "
                    "devicename=:prmStr2 and channelhardname=:prmStr3"));
                q.ParamByName(QStringLiteral("prmStr")).SetValue(u);
                q.ParamByName(QStringLiteral("prmStr2")).SetValue(device);
                q.ParamByName(QStringLiteral("prmStr3")).SetValue(h);
            } else {
                q.AddSQL(QStringLiteral(
                    "insert into channellist (devicename, channelhardname, channelusername, "
                    "secretaryactive, deviceactive, IsStartedByHand) values (:prmStr, :prmStr2, "
                    ":prmStr3, 'false', 'true', 'false')"));
                q.ParamByName(QStringLiteral("prmStr")).SetValue(device);
                q.ParamByName(QStringLiteral("prmStr2")).SetValue(h);
                q.ParamByName(QStringLiteral("prmStr3")).SetValue(u);
            }
            if (!q.ExecSQL()) {
                return false;
            }
        }
    }
    // Every other channel is inactive: rows are compared by their (device, channel)
    // pair here, never by names pasted into a statement. Their rows stay.
    q.Close();
    q.ClearSQL();
    q.AddSQL(QStringLiteral("select code, devicename, channelhardname from channellist"));
    if (!q.Open()) {
        return false;
    }
    QList<int> vanished;
    for (TMyDataSet& ds = q.DataSet(); !ds.Eof(); ds.Next()) {
        const std::pair<QString, QString> key{
            ds.FieldByName(QStringLiteral("devicename")).AsString().trimmed(),
            ds.FieldByName(QStringLiteral("channelhardname")).AsString().trimmed()};
        if (!present.contains(key)) {
            vanished << ds.FieldByName(QStringLiteral("code")).AsInteger();
        }
    }
    for (int code : vanished) {
        q.Close();
        q.ClearSQL();
        q.AddSQL(QStringLiteral(
            "update channellist set deviceactive='false', LineState = 3 where code=:prmInt"));
        q.ParamByName(QStringLiteral("prmInt")).SetValue(code);
        if (!q.ExecSQL()) {
            return false;
        }
    }
    loadPlans();
    return true;
}

void ChannelEngine::UpdateChannelList() {
    bool refreshed = false;
    {
        // Held for the whole update; released on every way out.
        std::lock_guard<std::mutex> lock(critSec_);
        refreshed = refreshChannelRows();
    }
    if (refreshed) {
        GetStateLines(true, false);
    }
}

void ChannelEngine::GetStateLines(bool reload, bool notify) {
    IVelmorChannelClient* channel = ctx_.channelClient ? ctx_.channelClient() : nullptr;
    if (!channel) {
        return;
    }
    const int64_t now = appClock().elapsedMs();
    TMyQuery& q = *ctx_.query;
    if (reload) {
        lastPollTick_ = now;
        polledOnce_ = true;
        q.Close();
        q.ClearSQL();
        q.AddSQL(QStringLiteral(
            "select channelhardname, LineState from channellist where deviceactive = 'true'"));
        if (!q.Open() || q.DataSet().IsEmpty()) {
            return;
        }
        lineChannels_.clear();
        for (TMyDataSet& ds = q.DataSet(); !ds.Eof(); ds.Next()) {
            lineChannels_.push_back(
                {ds.FieldByName(QStringLiteral("channelhardname")).AsString().trimmed(),
                 static_cast<uint8_t>(ds.FieldByName(QStringLiteral("LineState")).AsInteger())});
        }
    } else {
        if (polledOnce_ && now - lastPollTick_ < 1000) {
            return;
        }
        lastPollTick_ = now;
        polledOnce_ = true;
    }

    bool changed = false;
    for (TMyChannel& c : lineChannels_) {
        // A channel with a running thread is left alone: attaching beside an exclusive
        // program would fail and show the channel as missing.
        if (slotOfChannel(c.ChannelHardName)) {
            continue;
        }
        const uint8_t old = c.LineState;
        uint8_t state = lsUnknown;
        int32_t result = channel->Connect(c.ChannelHardName, velmor::kAttachShared, 0, 0);
        if (result == velmor::kOk) {
            VBool line = kVFalse;
            result = channel->GetLineState(line);
            if (result == velmor::kOk) {
                if (!fromVBool(line)) {
                    state = lsNoLine;
                } else {
                    VBool lifted = kVFalse;
                    result = channel->GetHandsetState(lifted);
                    if (result == velmor::kOk) {
                        state = fromVBool(lifted) ? lsHandsetUp : lsHandsetDown;
                    }
                }
            }
        }
        if (result != velmor::kOk && old != lsUnknown) {
            WriteLogMsg(kError, QStringLiteral("GetStateLines"),
                        QStringLiteral("Вызов функции IVelmorChannelClient"),
                        QStringLiteral("Канал: ") + c.ChannelHardName +
                            QStringLiteral(". Результат $") + velmor::resultHex(result));
        }
        VBool connected = kVFalse;
        if (channel->IsConnected(connected) == velmor::kOk && fromVBool(connected)) {
            channel->Disconnect();
        }
        c.LineState = state;
        if (state != old || reload) {
            q.Close();
            q.ClearSQL();
            q.AddSQL(QStringLiteral(
                "update channellist set LineState=:prmInt where channelhardname=:prmStr"));
            q.ParamByName(QStringLiteral("prmInt")).SetValue(int(state));
            q.ParamByName(QStringLiteral("prmStr")).SetValue(c.ChannelHardName);
            q.ExecSQL();
            changed = true;
        }
    }
    if (changed && notify) {
        notifyAllBut(notifySkip_);
        notifySkip_.clear();
    }
}
