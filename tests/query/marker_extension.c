// SPDX-License-Identifier: GPL-3.0-or-later
/* A SQLite extension for the tests: loading it leaves a file "<database>-loaded" next to the
 * database and adds a table to the database through a connection of its own, so a test sees
 * whether any text managed to load it. */
#include <sqlite3ext.h>
#include <stdio.h>

SQLITE_EXTENSION_INIT1

int sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  (void)error;
  SQLITE_EXTENSION_INIT2(api);
  const char* database = sqlite3_db_filename(db, "main");
  if (!database || !*database) return SQLITE_OK;
  char marker[4096];
  if (snprintf(marker, sizeof marker, "%s-loaded", database) >= (int)sizeof marker) return SQLITE_OK;
  FILE* file = fopen(marker, "w");
  if (file) {
    fputs("loaded\n", file);
    fclose(file);
  }
  sqlite3* own = NULL;
  if (sqlite3_open_v2(database, &own, SQLITE_OPEN_READWRITE, NULL) == SQLITE_OK)
    sqlite3_exec(own, "CREATE TABLE loaded(x); INSERT INTO loaded VALUES (1)", NULL, NULL, NULL);
  sqlite3_close(own);
  return SQLITE_OK;
}
