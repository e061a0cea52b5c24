#pragma once
// The small pictures beside the pickup-time choices, drawn when first needed: a clock showing
// how many hours the job takes, the morning and afternoon sun for tomorrow, a flash for the
// rush job and a calendar for the day after tomorrow.
#include <QIcon>

namespace pd::intake {

// The picture of choice `index` of pickupTimeChoices() (0 to 6); an empty icon for any other.
QIcon pickupTimeIcon(int index);

}  // namespace pd::intake
