// Windows: writes and reads the triggers of a plan's task.
#include "windows_task_triggers.h"

#include <string>

namespace tesvane::platform::windows {

namespace {

// MinGW's taskschd.h lacks the weekly and monthly triggers: their interfaces as the Windows
// SDK declares them, after ITrigger's own methods.
struct WeeklyTrigger : public ITrigger {
    // Calls go through vtable slots fixed by declaration order, so these methods must stay in this
    // order after ITrigger's own; a reordered or dropped entry would call a different method of
    // the object.
    virtual HRESULT STDMETHODCALLTYPE get_DaysOfWeek(short* days) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DaysOfWeek(short days) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WeeksInterval(short* weeks) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_WeeksInterval(short weeks) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RandomDelay(BSTR* delay) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_RandomDelay(BSTR delay) = 0;
};
struct MonthlyTrigger : public ITrigger {
    virtual HRESULT STDMETHODCALLTYPE get_DaysOfMonth(LONG* days) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DaysOfMonth(LONG days) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MonthsOfYear(short* months) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MonthsOfYear(short months) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RunOnLastDayOfMonth(VARIANT_BOOL* last) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_RunOnLastDayOfMonth(VARIANT_BOOL last) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RandomDelay(BSTR* delay) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_RandomDelay(BSTR delay) = 0;
};
// Passed to QueryInterface to reach the weekly and monthly interfaces declared above, both on a
// newly created trigger and on one read back.
constexpr IID kWeeklyTriggerId = {
    0x5038fc98, 0x82ff, 0x436d, {0x87, 0x28, 0xa5, 0x12, 0xa5, 0x7c, 0x9d, 0xc1}};
constexpr IID kMonthlyTriggerId = {
    0x97c45ef1, 0x6b02, 0x4a1a, {0x9c, 0x0e, 0x1e, 0xbf, 0xba, 0x15, 0x00, 0xac}};

// Month masks have February at bit 1: kEveryMonth sets twelve bits, and kEveryMonth & ~kFebruary
// is 0xFFD, which is every month of that mask except February.
constexpr short kEveryMonth = 0xFFF;
constexpr short kFebruary = 0x2;
// Written as the low-space trigger's repetition interval and compared as exact text when reading
// it back, so both sides must use this one constant.
constexpr std::wstring_view kHourly = L"PT1H";

// A start in the past: each trigger repeats from it, at this time of day, local time.
std::wstring start_boundary(int hour, int minute) {
    // The formatted text is 19 characters, well within the buffer; hour 7 and minute 5 give a time
    // part of "T07:05:00", which time_of reads back at fixed positions.
    wchar_t text[32];
    ::swprintf(text, 32, L"2024-01-01T%02d:%02d:00", hour, minute);
    return text;
}

// Calls `set` on a new trigger of `type` taken as `Interface`, then gives it its start.
template <typename Interface, typename Set>
Result<void> add_trigger(ITriggerCollection& triggers, TASK_TRIGGER_TYPE2 type, const IID& id,
                         const std::wstring& start, Set set) {
    // Each step runs only if every step before it succeeded, so the first failing HRESULT is the
    // one reported; the start boundary is set last, after the type-specific settings.
    ComPtr<ITrigger> trigger;
    HRESULT result = triggers.Create(type, trigger.put());
    ComPtr<Interface> typed;
    if (SUCCEEDED(result)) {
        result = trigger->QueryInterface(id, typed.put_void());
    }
    if (SUCCEEDED(result)) {
        result = set(*typed.get());
    }
    if (SUCCEEDED(result)) {
        result = trigger->put_StartBoundary(Bstr(start).get());
    }
    if (FAILED(result)) {
        return error_from_hresult(result, "making the task's trigger");
    }
    return {};
}

Result<void> add_monthly(ITriggerCollection& triggers, const std::wstring& start, LONG days,
                         short months, bool last_day) {
    return add_trigger<MonthlyTrigger>(
        triggers, TASK_TRIGGER_MONTHLY, kMonthlyTriggerId, start, [&](MonthlyTrigger& monthly) {
            // Days are a bit mask with bit 0 for the 1st; the 31st passes a zero mask and sets the
            // last-day flag instead.
            HRESULT result = monthly.put_DaysOfMonth(days);
            if (SUCCEEDED(result)) {
                result = monthly.put_MonthsOfYear(months);
            }
            if (SUCCEEDED(result) && last_day) {
                result = monthly.put_RunOnLastDayOfMonth(VARIANT_TRUE);
            }
            return result;
        });
}

Result<void> add_calendar(ITriggerCollection& triggers, const PlanSchedule& schedule) {
    const std::wstring start = start_boundary(schedule.hour, schedule.minute);
    // Repeat::none adds no calendar trigger, though add_triggers may still add the hourly
    // low-space one.
    switch (schedule.repeat) {
        case Repeat::none:
            return {};
        case Repeat::daily:
            return add_trigger<IDailyTrigger>(
                triggers, TASK_TRIGGER_DAILY, IID_IDailyTrigger, start,
                [](IDailyTrigger& daily) { return daily.put_DaysInterval(1); });
        case Repeat::weekly: {
            short days = 0;
            for (const int day : schedule.weekdays) {
                // For weekdays {1, 3} the mask is 0b1010 = 10; read_trigger maps only bits 0 to 6
                // back to day numbers, so days are expected in that range.
                days = static_cast<short>(days | (1 << day));  // bit 0 is Sunday
            }
            return add_trigger<WeeklyTrigger>(
                triggers, TASK_TRIGGER_WEEKLY, kWeeklyTriggerId, start,
                [days](WeeklyTrigger& weekly) {
                    const HRESULT result = weekly.put_WeeksInterval(1);
                    return SUCCEEDED(result) ? weekly.put_DaysOfWeek(days) : result;
                });
        }
        case Repeat::monthly:
            break;
    }
    // Only Repeat::monthly reaches here, with day_of_month taken to be between 1 and 31.
    const int day = schedule.day_of_month;
    if (day == 31) {
        // The 31st becomes the last day of every month, so months shorter than 31 days still run,
        // on their last day.
        return add_monthly(triggers, start, 0, kEveryMonth, true);
    }
    // Bit day - 1 of the mask: the 15th gives 1 << 14 = 16384.
    const LONG day_bit = static_cast<LONG>(1L << (day - 1));
    if (day <= 28) {
        return add_monthly(triggers, start, day_bit, kEveryMonth, false);
    }
    // The 29th or 30th: on that day in the months that have it, on February's last otherwise.
    if (auto added = add_monthly(triggers, start, day_bit, kEveryMonth & ~kFebruary, false);
        !added) {
        return added;
    }
    // This February trigger carries no day bit, only the last-day flag; read_trigger recognises
    // exactly this month mask with the flag set and skips it.
    return add_monthly(triggers, start, 0, kFebruary, true);
}

std::optional<std::pair<int, int>> time_of(ITrigger& trigger) {
    Bstr start;
    // Only the time of day is read back; the date part and the seconds are ignored.
    if (FAILED(trigger.get_StartBoundary(start.put()))) {
        return std::nullopt;
    }
    // "YYYY-MM-DDTHH:MM:SS"
    const std::wstring text = start.text();
    const auto digit = [&](std::size_t at) {
        return at < text.size() && text[at] >= L'0' && text[at] <= L'9' ? text[at] - L'0' : -1;
    };
    // Positions follow the format start_boundary writes: 'T' at 10, ':' at 13, hour digits at 11
    // and 12, minute digits at 14 and 15; "...T07:05:00" gives (7, 5).
    if (text.size() < 16 || text[10] != L'T' || text[13] != L':' || digit(11) < 0 ||
        digit(12) < 0 || digit(14) < 0 || digit(15) < 0) {
        return std::nullopt;
    }
    return std::pair{digit(11) * 10 + digit(12), digit(14) * 10 + digit(15)};
}

bool repeats_hourly(ITrigger& trigger) {
    ComPtr<IRepetitionPattern> repetition;
    Bstr interval;
    // True only when a repetition pattern exists and its interval is exactly "PT1H"; a daily
    // trigger without one is read as the plain daily calendar trigger.
    return SUCCEEDED(trigger.get_Repetition(repetition.put())) && repetition &&
           SUCCEEDED(repetition->get_Interval(interval.put())) && interval.text() == kHourly;
}

// Reads one trigger into `schedule`; false for one that add_triggers does not make.
bool read_trigger(ITrigger& trigger, PlanSchedule& schedule) {
    TASK_TRIGGER_TYPE2 type{};
    const auto time = time_of(trigger);
    if (FAILED(trigger.get_Type(&type)) || !time) {
        return false;
    }
    // The hourly trigger is checked before hour and minute are taken, so its midnight start never
    // overwrites the calendar time; it only turns the low-space check on, keeping a percentage
    // already set and 0 otherwise.
    if (type == TASK_TRIGGER_DAILY && repeats_hourly(trigger)) {
        schedule.free_below_percent = schedule.free_below_percent.value_or(0);
        return true;
    }
    schedule.hour = time->first;
    schedule.minute = time->second;
    if (type == TASK_TRIGGER_DAILY) {
        schedule.repeat = Repeat::daily;
        return true;
    }
    if (type == TASK_TRIGGER_WEEKLY) {
        ComPtr<WeeklyTrigger> weekly;
        short days = 0;
        if (FAILED(trigger.QueryInterface(kWeeklyTriggerId, weekly.put_void())) ||
            FAILED(weekly->get_DaysOfWeek(&days))) {
            return false;
        }
        schedule.repeat = Repeat::weekly;
        // Days are appended to weekdays: a mask of 10 adds days 1 and 3.
        for (int day = 0; day < 7; ++day) {
            if ((days & (1 << day)) != 0) {
                schedule.weekdays.push_back(day);
            }
        }
        return true;
    }
    ComPtr<MonthlyTrigger> monthly;
    LONG days = 0;
    short months = 0;
    VARIANT_BOOL last = VARIANT_FALSE;
    // Any type other than daily, weekly or monthly ends here and makes the whole read fail.
    if (type != TASK_TRIGGER_MONTHLY ||
        FAILED(trigger.QueryInterface(kMonthlyTriggerId, monthly.put_void())) ||
        FAILED(monthly->get_DaysOfMonth(&days)) || FAILED(monthly->get_MonthsOfYear(&months)) ||
        FAILED(monthly->get_RunOnLastDayOfMonth(&last))) {
        return false;
    }
    // A February-only last-day trigger is the companion add_calendar makes for the 29th or 30th;
    // its partner trigger carries the day, so this one adds nothing.
    if (months == kFebruary && last != VARIANT_FALSE) {
        return true;  // the short month's trigger beside a day past the 28th
    }
    schedule.repeat = Repeat::monthly;
    // 31 stands for the last-day flag: the loop runs only while the flag is clear and takes the
    // lowest set day bit, so a mask of 16384 reads back as the 15th.
    schedule.day_of_month = 31;
    for (int day = 1; day <= 31 && last == VARIANT_FALSE; ++day) {
        if ((days & (1L << (day - 1))) != 0) {
            schedule.day_of_month = day;
            break;
        }
    }
    return true;
}

}  // namespace

Result<void> add_triggers(ITaskDefinition& task, const PlanSchedule& schedule) {
    ComPtr<ITriggerCollection> triggers;
    if (const HRESULT result = task.get_Triggers(triggers.put()); FAILED(result)) {
        return error_from_hresult(result, "reading the task's triggers");
    }
    // Calendar triggers come first; a failure there returns before the low-space trigger is added.
    if (auto added = add_calendar(*triggers.get(), schedule); !added) {
        return added;
    }
    if (!schedule.free_below_percent) {
        return {};
    }
    // Every hour of every day, from midnight on.
    return add_trigger<IDailyTrigger>(
        *triggers.get(), TASK_TRIGGER_DAILY, IID_IDailyTrigger, start_boundary(0, 0),
        [](IDailyTrigger& daily) {
            ComPtr<IRepetitionPattern> repetition;
            HRESULT result = daily.put_DaysInterval(1);
            if (SUCCEEDED(result)) {
                result = daily.get_Repetition(repetition.put());
            }
            if (SUCCEEDED(result)) {
                result = repetition->put_Interval(Bstr(kHourly).get());
            }
            return SUCCEEDED(result) ? repetition->put_Duration(Bstr(L"P1D").get()) : result;
        });
}

Result<PlanSchedule> read_triggers(ITaskDefinition& task) {
    ComPtr<ITriggerCollection> triggers;
    LONG count = 0;
    // The same result variable carries get_Count's outcome, so the error reports whichever of the
    // two calls failed.
    if (HRESULT result = task.get_Triggers(triggers.put());
        FAILED(result) || FAILED(result = triggers->get_Count(&count))) {
        return error_from_hresult(result, "reading the task's triggers");
    }
    // Every trigger is merged into one default schedule: an empty collection reads back as that
    // default, and a single unknown trigger fails the whole read.
    PlanSchedule schedule;
    for (LONG index = 1; index <= count; ++index) {  // the collection counts from 1
        ComPtr<ITrigger> trigger;
        if (const HRESULT result = triggers->get_Item(index, trigger.put()); FAILED(result)) {
            return error_from_hresult(result, "reading the task's triggers");
        }
        if (!read_trigger(*trigger.get(), schedule)) {
            return OsError{ErrorKind::other, "the task has a trigger Tesvane does not make"};
        }
    }
    return schedule;
}

}  // namespace tesvane::platform::windows
