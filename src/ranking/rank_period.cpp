/*
 * Gives today's local date as YYYY-MM-DD through localtime_r and strftime.
 */
#include "ranking/rank_period.h"

#include <ctime>

namespace roomdesk {

Text TodayLocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    return Text(text, std::strftime(text, sizeof text, "%Y-%m-%d", &local));
}

}  // namespace roomdesk
