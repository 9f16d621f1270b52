#pragma once
// The schedules: the table plans.

#include <QString>
#include <vector>

#include "db/store.h"
#include "records/plan_rec.h"

class SchedulesStore : public Store {
public:
    using Store::Store;

    // The switched-on schedules of a channel, all but `exceptId` when it is not 0.
    db::Fetched<std::vector<TPlanRec>> activePlansOfChannel(int32_t channelId, int32_t exceptId);
    db::Fetched<bool> exists(int32_t id);
    bool insert(const TPlanRec& plan);
    bool update(const TPlanRec& plan);
    bool remove(int32_t id);
    // The schedules of a channel by its hard name, with their programs' names, by ID.
    db::Fetched<std::vector<TPlanRec>> plansOfChannel(const QString& hardName);
    db::Fetched<bool> programInPlans(int32_t program);
    // The schedules of the channels the schedule thread may switch.
    db::Fetched<std::vector<TPlanRec>> plansOfSwitchableChannels();

private:
    db::Fetched<std::vector<TPlanRec>> plans(const QString& sql, const db::Params& params,
                                             bool withProgramName);
};
