// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ODBC handles the backend allocates, each freed by its owner: a statement before its
// connection is ended, the connection before its handle is freed, and that before the
// environment, as the members that hold them are declared in that order.
#include <sql.h>

#include <memory>

namespace vintrel {

template <SQLSMALLINT Type>
struct OdbcHandleFreer {
  void operator()(SQLHANDLE handle) const { SQLFreeHandle(Type, handle); }
};
template <SQLSMALLINT Type>
using OdbcHandle = std::unique_ptr<void, OdbcHandleFreer<Type>>;

using OdbcEnvironment = OdbcHandle<SQL_HANDLE_ENV>;
using OdbcConnectionHandle = OdbcHandle<SQL_HANDLE_DBC>;
using OdbcStatement = OdbcHandle<SQL_HANDLE_STMT>;

// Allocates a handle of `Type` under `parent` (SQL_NULL_HANDLE for an environment) into `out`,
// which owns whatever the call leaves there.
template <SQLSMALLINT Type>
SQLRETURN AllocateOdbcHandle(SQLHANDLE parent, OdbcHandle<Type>& out) {
  SQLHANDLE handle = SQL_NULL_HANDLE;
  const SQLRETURN rc = SQLAllocHandle(Type, parent, &handle);
  out.reset(handle);
  return rc;
}

// A connection that SQLDriverConnect made on a connection handle, ended by SQLDisconnect; it
// does not own the handle, which must outlive it.
struct OdbcDisconnecter {
  void operator()(SQLHDBC dbc) const { SQLDisconnect(dbc); }
};
using OdbcSession = std::unique_ptr<void, OdbcDisconnecter>;

}  // namespace vintrel
