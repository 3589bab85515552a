#pragma once
// Programming of the meter's 25-year daylight-saving table from the frames its
// dialog built: after the enable row, the five blocks of rows (768, 788, 808,
// 828, 848) and only then the first year (767), so a failed block never leaves
// the meter a new first year over old rows; then the first year and the five
// blocks are read back into the window's list (answers 15 and 16..20). No
// question: sending from the dialog was the user's decision. Text 248 after a
// complete run, 249 after a failed row.
#include "config/dst_dates.h"
#include "config/programming.h"

namespace quelvo::config {

PlanProgramacion PlanCambiosHorarios(const TramasFechasCambio& tramas);

// The command without the window's buttons: the window disables its commands
// before the run and enables them by its outcome in its own way of running it.
OrdenProgramacion OrdenCambiosHorarios(const TramasFechasCambio& tramas);

}  // namespace quelvo::config
