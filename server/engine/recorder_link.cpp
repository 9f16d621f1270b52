// The channel list kept in step with the recorder: device and channel rows, the
// device-change watch and the once-a-second line-state poll.

#include <QSet>
#include <utility>

#include "db/stores.h"
#include "engine/engine_slot.h"
#include "log/service_log.h"
#include "protocol/console_server.h"
#include "time/clock.h"
#include "velmor/velmor_client.h"
#include "wire/codes.h"

namespace {

const QString kError = QStringLiteral("Ошибка");

// An empty text gives an empty list rather than one empty element, so an empty device list is
// recognised by isEmpty() in refreshChannelRows.
QStringList splitList(const QString& text) {
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('|'));
}

}  // namespace

// The skip list is emptied and the running flags are written without the plan lock before the rows
// are rebuilt; UpdateChannelList then polls line states only if the rebuild succeeded.
void ChannelEngine::prepare() {
    notifySkip_.clear();
    SyncSecretaryActive(false);
    UpdateChannelList();
}

// Returns at once when no recorder link can be made. A nonzero last connect error marks a fresh
// link and forces one full refresh. Then one queued message is examined per call: a device-list
// change, device events or a rename triggers a refresh. Any result other than ok or no-message is
// logged with its code in hex.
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

// Running flags first, then channel rows and line states, then every console holding right 1 is
// told the list changed.
void ChannelEngine::refresh() {
    SyncSecretaryActive(false);
    UpdateChannelList();
    notifyAll();
}

// Returns true only when the recorder gave a non-empty device list and every store call succeeded;
// plans are reloaded then. No link, a failed list call or no devices all deactivate every row,
// reload plans only if that worked, and return false, so no line poll follows.
bool ChannelEngine::refreshChannelRows() {
    ChannelsStore& channels = ctx_.stores->channels;
    QStringList devices;
    if (ctx_.connectVelmor()) {
        QString text;
        if (ctx_.client()->GetDeviceList(text) == velmor::kOk) {
            devices = splitList(text);
        }
    }
    if (devices.isEmpty()) {
        if (channels.deactivateAll()) {
            loadPlans();
        }
        return false;
    }
    QSet<std::pair<QString, QString>> present;
    for (const QString& device : devices) {
        int32_t flags = 0;
        IVelmorClient* client = ctx_.client();
        // A device whose flags cannot be read or that is not in use is skipped, so its channels
        // fall into the deactivation pass below.
        if (client->GetDeviceFlags(device, flags) != velmor::kOk ||
            !(flags & velmor::kDeviceInUse)) {
            continue;
        }
        QString hardText;
        QString userText;
        // Both lists are paired by index; when the second list is shorter, user.value(i) yields an
        // empty user name.
        client->GetChannelList(device, 1, hardText);
        client->GetChannelList(device, 2, userText);
        const QStringList hard = splitList(hardText);
        const QStringList user = splitList(userText);
        for (int i = 0; i < hard.size(); ++i) {
            const QString& h = hard[i];
            const QString u = user.value(i);
            present.insert({device.trimmed(), h.trimmed()});
            const auto known = channels.known(device, h);
            // A failed lookup or write ends the pass with false: plans are not reloaded and the
            // deactivation pass is not reached.
            if (!known.ok) {
                return false;
            }
            if (!(known.value ? channels.activate(device, h, u) : channels.add(device, h, u))) {
                return false;
            }
        }
    }
    // Every other channel is inactive: rows are compared by their (device, channel)
    // pair here, never by names pasted into a statement. Their rows stay.
    const auto keys = channels.keys();
    if (!keys.ok) {
        return false;
    }
    for (const ChannelKey& key : keys.value) {
        if (!present.contains({key.device, key.hardName}) && !channels.deactivate(key.code)) {
            return false;
        }
    }
    // Plans are reloaded only after a complete pass.
    loadPlans();
    return true;
}

// The line poll runs after the lock is released, with reload set and notification off.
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

// With reload, the timer is reset, lineChannels_ is rebuilt from the active rows and every state
// is written. Without it, polls run at most once per 1000 ms, e.g. last poll at 900: a call at
// 1500 returns, one at 1900 polls.
void ChannelEngine::GetStateLines(bool reload, bool notify) {
    IVelmorChannelClient* channel = ctx_.channelClient ? ctx_.channelClient() : nullptr;
    if (!channel) {
        return;
    }
    const int64_t now = appClock().elapsedMs();
    ChannelsStore& channels = ctx_.stores->channels;
    if (reload) {
        lastPollTick_ = now;
        polledOnce_ = true;
        const auto lines = channels.activeLines();
        // On a failed query or no active lines, lineChannels_ keeps its old contents; only the
        // timer was reset.
        if (!lines.ok || lines.value.empty()) {
            return;
        }
        lineChannels_.clear();
        for (const ChannelLine& line : lines.value) {
            lineChannels_.push_back({line.hardName, static_cast<uint8_t>(line.lineState)});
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
        // Any call below that fails leaves the state unknown.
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
        // Logged only when the channel had a known state before, so a channel that stays
        // unreachable is logged once, not every second.
        if (result != velmor::kOk && old != lsUnknown) {
            WriteLogMsg(kError, QStringLiteral("GetStateLines"),
                        QStringLiteral("Вызов функции IVelmorChannelClient"),
                        QStringLiteral("Канал: ") + c.ChannelHardName +
                            QStringLiteral(". Результат $") + velmor::resultHex(result));
        }
        VBool connected = kVFalse;
        // Disconnect whenever still connected, also after a failed query, so the next channel can
        // attach.
        if (channel->IsConnected(connected) == velmor::kOk && fromVBool(connected)) {
            channel->Disconnect();
        }
        c.LineState = state;
        // On reload every state is written even if unchanged.
        if (state != old || reload) {
            channels.setLineState(c.ChannelHardName, state);
            changed = true;
        }
    }
    if (changed && notify) {
        // Consoles that FinishThread already answered with 104 are skipped; the list is cleared so
        // it affects only this one notification.
        notifyAllBut(notifySkip_);
        notifySkip_.clear();
    }
}
