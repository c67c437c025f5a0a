// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/odbc/driver_profile.h"

#include <filesystem>

#include "query/odbc/profiles.h"

namespace vintrel {
namespace {

// Keeps the ordered table of driver families and picks one by a library's file name. The table is
// made on first use, so a registration during static initialisation finds it ready. Lookups take
// the first match, so a built-in family wins over one registered later. Libraries that match none
// get the unknown profile, whose build step refuses attributes that write files or traces.
std::vector<const OdbcDriverProfile*>& Table() {
  static std::vector<const OdbcDriverProfile*> table = {&kMariaDbProfile, &kMsSqlServerProfile, &kFreeTdsProfile,
                                                        &kPsqlOdbcProfile, &kSqliteOdbcProfile};
  return table;
}

// For drivers of families this program does not know: the attributes that some driver reads as
// a file to write or a trace to take.
Status RefuseWritingAttributes(OdbcTarget&, AttributeList& list, int) {
  for (const ConnectionAttribute& a : list) {
    // The prefix test matches only at the start of the name: "LogFile" is refused, "Catalog" is
    // not.
    const bool writes = Is(a, {"DumpFile", "DumpFileAppend", "DebugFlags", "CommLog", "Debug", "Logdir", "Trace",
                               "TraceFile", "TraceDll"}) ||
                        Lowered(a.name).rfind("log", 0) == 0;
    if (writes)
      return Status::Fail(StatusKind::BadConnectionString,
                          a.name + "= はファイルへの記録やトレースを行うため、この接続文字列では使えません。");
  }
  return Status::Ok();
}

}  // namespace

const std::vector<const OdbcDriverProfile*>& OdbcDriverProfiles() { return Table(); }

void RegisterOdbcDriverProfile(const OdbcDriverProfile& profile) {
  // Registering the same object again changes nothing.
  for (const OdbcDriverProfile* known : Table())
    if (known == &profile) return;
  Table().push_back(&profile);
}

const OdbcDriverProfile& UnknownOdbcProfile() {
  static const OdbcDriverProfile unknown{
      .name = "unknown",
      .build = RefuseWritingAttributes,
      .refuseClosingBrace = true,
  };
  return unknown;
}

const OdbcDriverProfile& ProfileOfLibrary(const std::string& library) {
  // Folders do not count: "/opt/tdsodbc/libmsodbcsql.so" is matched by "msodbcsql", not "tdsodbc".
  const std::string file = Lowered(std::filesystem::path(library).filename().string());
  for (const OdbcDriverProfile* profile : Table())
    for (std::string_view part : profile->libraryNames)
      if (file.find(part) != std::string::npos) return *profile;
  return UnknownOdbcProfile();
}

}  // namespace vintrel
