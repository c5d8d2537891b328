// The oracle tables: what every class and attribute must do, written by hand
// apart from the class descriptions, one header per subsystem. The tests take
// their expectations from them and the stand-in lays out its class tables
// from them, so that an attribute is written by hand in two places only: its
// description row and its oracle row.
//
// Adding a class or an attribute: its rows in its subsystem's header; a new
// subsystem header joins kSubsystems below.
#ifndef KOV_ORACLE_ORACLE_H
#define KOV_ORACLE_ORACLE_H

#include "oracle/accounting.h"
#include "oracle/core.h"
#include "oracle/documents.h"
#include "oracle/parties.h"
#include "oracle/row_types.h"

namespace oracle {

constexpr Subsystem kSubsystems[] = {
    core::kSubsystem,
    documents::kSubsystem,
    accounting::kSubsystem,
    parties::kSubsystem,
};

}  // namespace oracle

#endif
