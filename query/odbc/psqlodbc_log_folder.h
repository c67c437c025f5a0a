// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// psqlODBC's log kept out of the shared /tmp. The driver takes its log folder only from its
// section of odbcinst.ini, when it is loaded (Debian turns its log on there, and by default it
// writes to /tmp under a name anyone can foresee and plant a link at): the process gets its own
// copy of the driver manager's files, with that folder set to one of the user's own.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/status.h"

namespace vintrel {

// `ini` (the text of an odbcinst.ini) with `Logdir=folder` in each section whose driver is
// psqlODBC and that names no log folder of its own; everything else kept byte for byte.
// `changed` says whether any section was given one.
std::string WithPsqlOdbcLogFolder(std::string_view ini, const std::string& folder, bool& changed);

// The process's copy of the driver manager's odbcinst.ini and odbc.ini, for as long as it lives:
// a folder of its own, <cache>/vintrel/odbc-<host>-<pid> (readable by the user alone), which is
// also psqlODBC's log folder, removed with the object. Made only when the odbcinst.ini unixODBC
// would read ($ODBCSYSINI/$ODBCINSTINI, else the system's) has a psqlODBC section without a
// Logdir; ODBCSYSINI (and ODBCINSTINI, if it was set) then name the copy. Must be made before
// the process's first ODBC call: unixODBC reads where its files are only once. Folders left by
// processes of this host that have ended are removed.
class PsqlOdbcLogFolder {
 public:
  PsqlOdbcLogFolder();
  ~PsqlOdbcLogFolder();
  PsqlOdbcLogFolder(const PsqlOdbcLogFolder&) = delete;
  PsqlOdbcLogFolder& operator=(const PsqlOdbcLogFolder&) = delete;

  // Refused when the folder was needed and could not be made (the message says why); psqlODBC
  // connections are then refused with it (PsqlOdbcLogStatus) rather than logging into /tmp.
  const Status& status() const { return status_; }
  // The folder; empty when none was needed or it could not be made.
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  Status status_ = Status::Ok();
};

// Ok unless a PsqlOdbcLogFolder of this process was needed and could not be made: then why no
// psqlODBC connection is made.
Status PsqlOdbcLogStatus();

}  // namespace vintrel
