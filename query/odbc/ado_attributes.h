// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An ADO connection string's attributes turned into a driver's: ADO's names (Data Source,
// User ID, Password, Initial Catalog, Extended Properties) into ODBC's, and the driver chosen,
// which also chooses the target's family.
#include "query/connection_string.h"
#include "query/odbc/attribute_list.h"

namespace vintrel {

struct OdbcTarget;

// An MSDASQL string (or a DSN=/Driver= string without a provider) for the driver it names. A
// driver that is not installed under its name but is known from Windows (windows_names.h) is
// replaced by the installed driver of its family.
Status MsdasqlAttributes(const ConnectionString& cs, OdbcTarget& target, AttributeList& list);

// A SQL Server OLE DB provider's string, for the best installed SQL Server driver.
Status SqlServerAttributes(const AttributeList& attributes, OdbcTarget& target, AttributeList& list);

}  // namespace vintrel
